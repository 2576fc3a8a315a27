# What `cmake --install` puts where. On POSIX the usual tree under the prefix:
# bin/, share/man/man1/, share/doc/tallowmere/. On Windows the folder of the zip:
# the .exe and the README as a text file with CR LF line ends, side by side.
include(GNUInstallDirs)

if(WIN32)
  set(TALLOWMERE_README_TXT ${CMAKE_BINARY_DIR}/README.txt)
  add_custom_command(
    OUTPUT ${TALLOWMERE_README_TXT}
    COMMAND ${CMAKE_COMMAND} -D IN=${CMAKE_SOURCE_DIR}/README.md -D OUT=${TALLOWMERE_README_TXT}
            -P ${CMAKE_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/crlf.cmake
    COMMENT "Writing README.txt with CR LF line ends"
    VERBATIM)
  add_custom_target(readme_txt ALL DEPENDS ${TALLOWMERE_README_TXT})

  install(TARGETS tallowmere RUNTIME DESTINATION .)
  install(FILES ${TALLOWMERE_README_TXT} DESTINATION .)
else()
  # The manual page carries the project's version.
  configure_file(${CMAKE_SOURCE_DIR}/doc/tallowmere.1.in ${CMAKE_BINARY_DIR}/tallowmere.1 @ONLY)

  install(TARGETS tallowmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/tallowmere.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
