# Packages made by CPack from the install rules: a tarball and a .deb on POSIX,
# a zip on Windows. Name, version and description come from project().
set(CPACK_PACKAGE_VENDOR "${TALLOWMERE_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${TALLOWMERE_VENDOR} <${TALLOWMERE_CONTACT}>")
# Line by line, as the .deb's control file shows it.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "tallowmere pulls every embedded RIFF WAVE file out of a game's RAS archive"
  "and writes each one, byte for byte, as wave1.wav, wave2.wav, ... into a"
  "directory of your choice. It reports every file it writes and ends with"
  "their count and total size.")
# Installed binaries carry no symbols: smaller, and what Debian expects.
set(CPACK_STRIP_FILES ON)

# Packages that rebuild bit for bit: every time in them is SOURCE_DATE_EPOCH
# (cmake/source_date_epoch.cmake, cmake/package_config.cmake), the staged files
# are dated with it (cmake/package_times.cmake) and the archives are packed
# again in a fixed order (cmake/package_repack.cmake). The config file also
# picks each package's components (cmake/install_rules.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_config.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_times.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_repack.cmake)
set(CPACK_TALLOWMERE_SOURCE_DATE_EPOCH ${TALLOWMERE_SOURCE_DATE_EPOCH})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The C and C++ libraries the binary links, with the versions it needs, as
  # dpkg-shlibdeps reads them from the binary (needs dpkg-dev).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # A cross build names the target's architecture, not the build machine's:
  # Debian's name in the .deb, the processor's in the tarball's name.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  endif()
  if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
  endif()
  if(CMAKE_CROSSCOMPILING)
    # dpkg-shlibdeps runs on the tool where the cross toolchain keeps the
    # target's libraries; cmake/package_config.cmake turns what it finds into
    # the target's own package names.
    set(CPACK_TALLOWMERE_CROSS_LIBRARIES ${CMAKE_FIND_ROOT_PATH}/lib)
    get_target_property(tool_dir tallowmere BINARY_DIR)
    set(CPACK_TALLOWMERE_TOOL ${tool_dir}/tallowmere)
  endif()
endif()

include(CPack)
