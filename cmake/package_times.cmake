# Run by CPack on the staged files before it packs them: every file, folder and
# link gets SOURCE_DATE_EPOCH as its time, so that the tarball and the zip
# record the same times whenever and wherever they are built (the .deb takes
# its times from SOURCE_DATE_EPOCH by itself).
find_program(TALLOWMERE_TOUCH touch)
if(NOT TALLOWMERE_TOUCH)
  message(WARNING "touch not found: the package records the build's file times")
  return()
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(APPEND staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
foreach(path IN LISTS staged)
  execute_process(COMMAND ${TALLOWMERE_TOUCH} -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${path}"
                  RESULT_VARIABLE touched)
  if(NOT touched EQUAL 0)
    message(FATAL_ERROR "cannot set the time of ${path}")
  endif()
endforeach()
