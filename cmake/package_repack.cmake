# Run by CPack on the packages it made, before it copies them to the build
# folder. The tarball and the zip list their members in the order the file
# system gave them, and the tarball names the owner who built it: each is made
# again with its members sorted by name, owned by root and dated
# SOURCE_DATE_EPOCH, so that every machine packs the same bytes. (The .deb's
# members are sorted and owned by root already.)
set(epoch "$ENV{SOURCE_DATE_EPOCH}")

function(unpack package into)
  file(REMOVE_RECURSE "${into}")
  file(MAKE_DIRECTORY "${into}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${package}"
                  WORKING_DIRECTORY "${into}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB top RELATIVE "${into}" "${into}/*")
  set(top "${top}" PARENT_SCOPE)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(unpacked "${package}.members")
  if(package MATCHES "\\.tar\\.gz$")
    find_program(TALLOWMERE_TAR NAMES gtar tar REQUIRED)
    find_program(TALLOWMERE_GZIP gzip REQUIRED)
    unpack("${package}" "${unpacked}")
    execute_process(
      COMMAND ${TALLOWMERE_TAR} --sort=name --mtime=@${epoch} --owner=0 --group=0
              --numeric-owner --format=gnu -cf - ${top}
      COMMAND ${TALLOWMERE_GZIP} -9 -n
      WORKING_DIRECTORY "${unpacked}" OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
  elseif(package MATCHES "\\.zip$")
    find_program(TALLOWMERE_ZIP zip REQUIRED)
    unpack("${package}" "${unpacked}")
    file(GLOB_RECURSE members RELATIVE "${unpacked}" LIST_DIRECTORIES true "${unpacked}/*")
    list(SORT members)
    list(JOIN members "\n" listing)
    file(WRITE "${unpacked}.list" "${listing}\n")
    foreach(member IN LISTS members)
      execute_process(COMMAND touch -h -d "@${epoch}" "${unpacked}/${member}"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    file(REMOVE "${package}")
    # -X: no owner and no extra time fields; the times a zip holds are local
    # times, so the same zone on every machine.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${TALLOWMERE_ZIP} -X -9 -q "${package}" -@
                    WORKING_DIRECTORY "${unpacked}" INPUT_FILE "${unpacked}.list"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE "${unpacked}" "${unpacked}.list")
endforeach()
