# What every doctest entry of ctest gets, kestra_doctest_entry_checks(<tests>):
# - a time limit of its own. ctest stops an entry past it by killing its whole
#   process tree, and what the entry printed is lost; so the limits inside an
#   entry nest below it, and each says what it waited for when it runs out
#   (scripts/wine-env.sh: the port lock's wait, the preparation of a screen
#   and Wine prefix, the program's own time);
# - a failure when it ran no case: a filter that matches nothing (a renamed
#   file or test case) makes doctest report "test cases: 0" and exit 0, an
#   entry that tests nothing and passes.
set(KESTRA_TEST_TIMEOUT 600)
function(kestra_doctest_entry_checks)
  set_tests_properties(${ARGN} PROPERTIES TIMEOUT ${KESTRA_TEST_TIMEOUT}
                                          FAIL_REGULAR_EXPRESSION "test cases: *0 [|]")
endfunction()
