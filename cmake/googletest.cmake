# GoogleTest: the installed package when there is one for the target; otherwise
# built from source, from a source tree the system ships if it has one (Debian's
# googletest package), else downloaded.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  include(FetchContent)
  find_path(TALLOWMERE_GOOGLETEST_SOURCE CMakeLists.txt
            PATHS /usr/src/googletest NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(TALLOWMERE_GOOGLETEST_SOURCE AND NOT FETCHCONTENT_SOURCE_DIR_GOOGLETEST)
    set(FETCHCONTENT_SOURCE_DIR_GOOGLETEST ${TALLOWMERE_GOOGLETEST_SOURCE})
  endif()
  FetchContent_Declare(googletest
    URL https://github.com/google/googletest/archive/refs/tags/v1.14.0.tar.gz)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  FetchContent_MakeAvailable(googletest)
  # Newer GoogleTest source trees define these names themselves.
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
endif()
include(GoogleTest)
