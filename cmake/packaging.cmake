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
endif()

include(CPack)
