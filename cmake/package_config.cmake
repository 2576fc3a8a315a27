# Read by CPack once per generator (CPACK_GENERATOR names it).

# The time every package records: SOURCE_DATE_EPOCH as CPack runs, else the
# one worked out when the project was configured (cmake/source_date_epoch.cmake).
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TALLOWMERE_SOURCE_DATE_EPOCH}")
endif()

# Each package's licence in the form its users expect (cmake/install_rules.cmake):
# the tarball and the zip everything an install gives, LICENSE included; the
# .deb the Debian copyright file and changelog in place of LICENSE.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      ${build_dir} ${CPACK_PACKAGE_NAME} Unspecified /
      ${build_dir} ${CPACK_PACKAGE_NAME} debian /)
endif()

# A cross build's Depends: dpkg-shlibdeps reads the target's libraries where
# the cross toolchain keeps them, in Debian's cross packages, whose shlibs files
# name the target's packages with an architecture qualifier (libc6:arm64) or
# name the cross package itself (libgcc-s1-arm64-cross), and leave some
# unversioned. The .deb names the target's own packages, each at least at the
# version the binary was linked against.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_TALLOWMERE_CROSS_LIBRARIES)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(arch "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
  set(work "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps")
  file(MAKE_DIRECTORY "${work}/debian")
  file(WRITE "${work}/debian/control" "")  # dpkg-shlibdeps wants one, even empty
  execute_process(
    COMMAND dpkg-shlibdeps -O -l${CPACK_TALLOWMERE_CROSS_LIBRARIES} ${CPACK_TALLOWMERE_TOOL}
    WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps failed on ${CPACK_TALLOWMERE_TOOL}: ${errors}")
  endif()
  string(REPLACE ", " ";" cross_depends "${CMAKE_MATCH_1}")
  set(depends "")
  foreach(dependency IN LISTS cross_depends)
    if(NOT dependency MATCHES "^([^ :(]+)(:[a-z0-9]+)?( \\(.+\\))?$")
      message(FATAL_ERROR "dpkg-shlibdeps gave a dependency of an unknown form: ${dependency}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(version "${CMAKE_MATCH_3}")
    string(REGEX REPLACE "-${arch}-cross$" "" name "${name}")
    if(version STREQUAL "")
      execute_process(COMMAND dpkg-query -W -f=\${Version} ${name}-${arch}-cross
                      OUTPUT_VARIABLE linked RESULT_VARIABLE status)
      string(REGEX REPLACE "-[^-]*$" "" linked "${linked}")  # the upstream version
      if(NOT status EQUAL 0 OR linked STREQUAL "")
        message(FATAL_ERROR "no version of ${name}-${arch}-cross, the library linked against")
      endif()
      set(version " (>= ${linked})")
    endif()
    list(APPEND depends "${name}${version}")
  endforeach()
  list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()
