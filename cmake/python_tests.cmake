# One rule for the Python suites that drive other programs (tmux, Wine, Xvfb,
# xdotool, sox): each is registered wherever its build is, and one whose
# program is missing is skipped with the reason, neither passed nor left out.
# The suite says which program is missing and exits 77, which CTest takes for a
# skip (SKIP_RETURN_CODE); where python3 itself is missing the test only says
# so, and is skipped on that line.
find_package(Python3 COMPONENTS Interpreter)

# Registers the test `name` that runs the Python script `script` with the
# arguments after it.
function(tallowmere_add_python_test name script)
  if(Python3_Interpreter_FOUND)
    # The interpreter by path, not as a target: a cross build's emulator must
    # not be put in front of a host program.
    add_test(NAME ${name} COMMAND ${Python3_EXECUTABLE} ${script} ${ARGN})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  else()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: python3 was not found")
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
  endif()
endfunction()
