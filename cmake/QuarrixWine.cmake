# The Windows tests run under Wine in a prefix of the build's own
# (build/<preset>/wine-prefix), never in the user's ~/.wine. The set-up test
# makes it once, checks it and starts its Wine server apart from every
# test's output; the clean-up test stops that server after the last test.
# scripts/wine-prefix.sh says why.
set(QX_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh --prefix ${QX_WINE_PREFIX})

find_program(QX_FLOCK NAMES flock REQUIRED)
add_test(NAME wine_prefix_start
    COMMAND ${QX_FLOCK} --close ${QX_WINE_PREFIX}.lock ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh start ${QX_WINE_PREFIX})
add_test(NAME wine_prefix_stop
    COMMAND ${QX_FLOCK} --close ${QX_WINE_PREFIX}.lock ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh stop ${QX_WINE_PREFIX})
set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine_prefix)
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine_prefix)
