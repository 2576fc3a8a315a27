# The one time every package records (archive members, the Debian changelog):
# SOURCE_DATE_EPOCH when the environment gives it, else the time of the last
# commit, so that the same sources give the same packages bit for bit.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(TALLOWMERE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE TALLOWMERE_SOURCE_DATE_EPOCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT TALLOWMERE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    string(TIMESTAMP TALLOWMERE_SOURCE_DATE_EPOCH "%s" UTC)
    message(WARNING "Neither SOURCE_DATE_EPOCH nor a git history: the packages record the time "
                    "of this configuration and will differ from any other build.")
  endif()
endif()
if(NOT TALLOWMERE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${TALLOWMERE_SOURCE_DATE_EPOCH}")
endif()
