# How a GoogleTest program's cases become CTest tests, labelled by what they
# show, so that each build runs the tests of what differs in it: the test
# presets of CMakePresets.json pick them by label. The labels:
#   core      the core and the console library, on the unit tests' fakes
#   platform  one system's own calls, made for real
#   threads   the tool's threads: the waves written at once, the archive read
#             in order, an extraction through them
#   differential  the waves written at once held to one at a time, a failure
#             at every point (on the fakes)
#   decoding  the scan, the RIFF header and the wave format, read from bytes
#   e2e       the built tool, run on archives the tests make
#   smoke     the tool's main job from outside: an extraction, end to end
#   gib       archives of gibibytes (sparse files): the native build only
#   terminal  the tool on a real terminal or console (tmux, Wine's console)
#   corpus    the fuzz targets' saved inputs, replayed
#   fixture   the generator of the tests' archives
#   support   the tests' own tools
# A test may carry several (an extraction end to end is e2e, smoke and threads).
#
#   tallowmere_add_gtest(TARGET LABELS label...
#                        [GROUP label[,label...] filter]... [TIMEOUT seconds]
#                        [ONLY filter] [PREFIX prefix] [EXTRA_ARGS argument...])
#
# ONLY (no GROUP beside it) runs the cases that a GoogleTest filter names, with
# EXTRA_ARGS after the program's name, as tests named PREFIX and the case's
# name, so that one program can run its cases twice, another way the second
# time. Every case gets LABELS; a case that a GROUP's GoogleTest filter (positive
# patterns only) names gets that group's labels too, the first group that names
# it winning. Natively each case is a CTest test of its own. Under an emulator
# that starts processes dearly (Wine), each group is two tests, each running
# every other case of the group (tests/support/run_gtest_resuming.py): one
# process each, and a new one for the cases left only where a case kills it.

include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/python_tests.cmake)

function(tallowmere_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT;ONLY;PREFIX" "LABELS;GROUP;EXTRA_ARGS")
  # A case without TIMEOUT has CTest's own limit; a shard (below) has six times
  # the case's, or 30 minutes.
  if(arg_TIMEOUT)
    set(case_timeout TIMEOUT ${arg_TIMEOUT})
    math(EXPR shard_timeout "${arg_TIMEOUT} * 6")
  else()
    set(case_timeout "")
    set(shard_timeout 1800)
  endif()
  if(arg_ONLY AND arg_GROUP)
    message(FATAL_ERROR "tallowmere_add_gtest(${target}): ONLY or GROUP, not both")
  endif()
  list(LENGTH arg_GROUP group_words)
  math(EXPR odd "${group_words} % 2")
  if(odd)
    message(FATAL_ERROR "tallowmere_add_gtest(${target}): GROUP takes a label and a filter")
  endif()

  # Each group's filter leaves out what an earlier group named; the cases no
  # group names come last.
  set(claimed "")
  set(groups "")
  while(arg_GROUP)
    list(POP_FRONT arg_GROUP group_labels group_filter)
    string(REPLACE "," ";" group_labels "${group_labels}")
    string(REPLACE ";" "_" group_name "${group_labels}")
    list(APPEND groups "${group_name}")
    set(labels_${group_name} ${arg_LABELS} ${group_labels})
    if(claimed)
      set(filter_${group_name} "${group_filter}-${claimed}")
      string(APPEND claimed ":${group_filter}")
    else()
      set(filter_${group_name} "${group_filter}")
      set(claimed "${group_filter}")
    endif()
  endwhile()
  list(APPEND groups rest)
  set(labels_rest ${arg_LABELS})
  if(claimed)
    set(filter_rest "*-${claimed}")
  elseif(arg_ONLY)
    set(filter_rest "${arg_ONLY}")
  else()
    set(filter_rest "*")
  endif()

  list(TRANSFORM CMAKE_CROSSCOMPILING_EMULATOR PREPEND "--emulator=" OUTPUT_VARIABLE emulator_options)
  foreach(group IN LISTS groups)
    if(TALLOWMERE_GTEST_ONE_PROCESS)
      if(group STREQUAL "rest")
        set(name ${arg_PREFIX}${target})
      else()
        set(name ${arg_PREFIX}${target}.${group})
      endif()
      # Two shards a group, so that two tests run side by side on a machine's
      # cores even where one group holds the long cases.
      foreach(shard 0 1)
        tallowmere_add_python_test(${name}.shard${shard}
                                   ${PROJECT_SOURCE_DIR}/tests/support/run_gtest_resuming.py
                                   ${emulator_options} --shard=${shard}/2 $<TARGET_FILE:${target}>
                                   --gtest_filter=${filter_${group}} ${arg_EXTRA_ARGS})
        set_tests_properties(${name}.shard${shard} PROPERTIES LABELS "${labels_${group}}"
                             TIMEOUT ${shard_timeout})
      endforeach()
    else()
      # Listing the cases under an emulator can take longer than the default 5
      # seconds on a busy machine. Every table names its cases, so a test's name
      # is the case's own (NO_PRETTY_VALUES keeps the parameter's dump out of it).
      set(found "${arg_PREFIX}${target}_${group}_tests")
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                           NO_PRETTY_VALUES TEST_FILTER "${filter_${group}}"
                           TEST_PREFIX "${arg_PREFIX}" EXTRA_ARGS ${arg_EXTRA_ARGS}
                           TEST_LIST "${found}" PROPERTIES ${case_timeout})
      # The labels are set once the cases are known, by a file CTest reads after
      # the one that found them: the discovery's own PROPERTIES cannot carry
      # a list, and a test may have several labels.
      set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${found}_labels.cmake")
      file(WRITE "${labels_file}"
           "if(${found})\n  set_tests_properties(\${${found}} PROPERTIES LABELS \"${labels_${group}}\")\nendif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
    endif()
  endforeach()
endfunction()
