# What `cmake --install` puts where. On POSIX the usual tree under the prefix:
# bin/, share/man/man1/, share/doc/tallowmere/. On Windows the folder of the zip:
# the .exe, the README and the licence as text files with CR LF line ends, side
# by side.
#
# The licence goes in two forms: LICENSE (component license) for an install
# and the tarball, and the Debian copyright file with the Debian changelog
# (component debian, installed only when asked for) for the .deb. The package
# rules (cmake/packaging.cmake) pick the components of each package.
include(GNUInstallDirs)
include(${CMAKE_SOURCE_DIR}/cmake/source_date_epoch.cmake)

# Text files with CR LF line ends, as Windows editors want them.
function(tallowmere_crlf_copy source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -D IN=${source} -D OUT=${output} -P ${CMAKE_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/crlf.cmake
    COMMENT "Writing ${output} with CR LF line ends"
    VERBATIM)
endfunction()

# Compressed as Debian ships its documentation: gzip -9n leaves out the file's
# name and time, so the same text gives the same bytes.
function(tallowmere_gzip source)
  find_program(TALLOWMERE_GZIP gzip REQUIRED)
  add_custom_command(
    OUTPUT ${source}.gz
    COMMAND ${TALLOWMERE_GZIP} -9 -n -f -k ${source}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()

if(WIN32)
  set(TALLOWMERE_README_TXT ${CMAKE_BINARY_DIR}/README.txt)
  set(TALLOWMERE_LICENSE_TXT ${CMAKE_BINARY_DIR}/LICENSE.txt)
  tallowmere_crlf_copy(${CMAKE_SOURCE_DIR}/README.md ${TALLOWMERE_README_TXT})
  tallowmere_crlf_copy(${CMAKE_SOURCE_DIR}/LICENSE ${TALLOWMERE_LICENSE_TXT})
  add_custom_target(readme_txt ALL DEPENDS ${TALLOWMERE_README_TXT} ${TALLOWMERE_LICENSE_TXT})

  install(TARGETS tallowmere RUNTIME DESTINATION .)
  install(FILES ${TALLOWMERE_README_TXT} DESTINATION .)
  install(FILES ${TALLOWMERE_LICENSE_TXT} DESTINATION . COMPONENT license)
else()
  # The manual page carries the project's version.
  configure_file(${CMAKE_SOURCE_DIR}/doc/tallowmere.1.in ${CMAKE_BINARY_DIR}/tallowmere.1 @ONLY)

  # The Debian copyright file (machine-readable format 1.0): the licence's text
  # with each line indented by a space and each empty line as " .".
  file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE license_lines)
  set(TALLOWMERE_COPYRIGHT "")
  set(TALLOWMERE_LICENSE_TEXT "")
  set(in_text OFF)
  foreach(line IN LISTS license_lines)
    if(line MATCHES "^Copyright \\(c\\) (.+)$")
      set(TALLOWMERE_COPYRIGHT "${CMAKE_MATCH_1}")
      set(in_text ON)
    elseif(in_text AND TALLOWMERE_LICENSE_TEXT STREQUAL "" AND line STREQUAL "")
      # the empty line between the copyright line and the text
    elseif(in_text AND line STREQUAL "")
      string(APPEND TALLOWMERE_LICENSE_TEXT " .\n")
    elseif(in_text)
      string(APPEND TALLOWMERE_LICENSE_TEXT " ${line}\n")
    endif()
  endforeach()
  if(TALLOWMERE_COPYRIGHT STREQUAL "" OR TALLOWMERE_LICENSE_TEXT STREQUAL "")
    message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line followed by the licence's text")
  endif()
  string(STRIP "${TALLOWMERE_LICENSE_TEXT}" TALLOWMERE_LICENSE_TEXT)
  set(TALLOWMERE_LICENSE_TEXT " ${TALLOWMERE_LICENSE_TEXT}")
  set(TALLOWMERE_DEBIAN_DIR ${CMAKE_BINARY_DIR}/packaging/debian)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/copyright.in
                 ${TALLOWMERE_DEBIAN_DIR}/copyright @ONLY)

  # The changelog's one entry, dated with the packages' time.
  set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${TALLOWMERE_SOURCE_DATE_EPOCH})
  string(TIMESTAMP TALLOWMERE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
  # The package is native (its version has no Debian revision): its one
  # changelog is named plainly, changelog.gz, not changelog.Debian.gz.
  configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in
                 ${TALLOWMERE_DEBIAN_DIR}/changelog @ONLY)

  tallowmere_gzip(${CMAKE_BINARY_DIR}/tallowmere.1)
  tallowmere_gzip(${TALLOWMERE_DEBIAN_DIR}/changelog)
  add_custom_target(compressed_docs ALL
    DEPENDS ${CMAKE_BINARY_DIR}/tallowmere.1.gz ${TALLOWMERE_DEBIAN_DIR}/changelog.gz)

  set(doc_dir ${CMAKE_INSTALL_DOCDIR})
  install(TARGETS tallowmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/tallowmere.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${doc_dir})
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir} COMPONENT license)
  install(FILES ${TALLOWMERE_DEBIAN_DIR}/copyright ${TALLOWMERE_DEBIAN_DIR}/changelog.gz
          DESTINATION ${doc_dir} COMPONENT debian EXCLUDE_FROM_ALL)
endif()
