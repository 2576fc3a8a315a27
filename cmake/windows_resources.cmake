# The version resource and the application manifest of tallowmere.exe, compiled
# in with the resource compiler (windres with MinGW-w64): Explorer's Properties
# show the file's description and version, and Windows runs it as the invoking
# user, without compatibility shims and with long paths where the system allows.

# Windows wants four version numbers; the project's missing ones count as 0.
set(TALLOWMERE_VERSION_NUMBERS "")
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND TALLOWMERE_VERSION_NUMBERS 0)
  else()
    list(APPEND TALLOWMERE_VERSION_NUMBERS ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN TALLOWMERE_VERSION_NUMBERS "," TALLOWMERE_VERSION_COMMAS)
list(JOIN TALLOWMERE_VERSION_NUMBERS "." TALLOWMERE_VERSION_DOTS)

set(TALLOWMERE_RESOURCE_DIR ${CMAKE_BINARY_DIR}/packaging/windows)
set(TALLOWMERE_MANIFEST ${TALLOWMERE_RESOURCE_DIR}/tallowmere.exe.manifest)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/tallowmere.exe.manifest.in
               ${TALLOWMERE_MANIFEST} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/tallowmere.rc.in
               ${TALLOWMERE_RESOURCE_DIR}/tallowmere.rc @ONLY)
target_sources(tallowmere PRIVATE ${TALLOWMERE_RESOURCE_DIR}/tallowmere.rc)
# The manifest is read by the resource compiler, not by CMake's dependency scan.
set_source_files_properties(${TALLOWMERE_RESOURCE_DIR}/tallowmere.rc PROPERTIES
                            OBJECT_DEPENDS ${TALLOWMERE_MANIFEST})
