// The main of a GoogleTest program that CTest runs as a whole (the Windows
// build under Wine, one run per program): a run whose every selected test
// passed or was skipped, with at least one skipped or none selected, ends
// with kSkippedExit, so that CTest counts it as skipped (the program's
// SKIP_RETURN_CODE), not as passed. A failure still ends with 1. Under Wine
// the exit code must not be lost to a thread still starting as it ends.
#include <gtest/gtest.h>

#include "gtest_skip_main.h"
#include "starting_threads.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    waitForStartingThreads();
    if (result != 0) return result;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (unit.test_to_run_count() == 0 || unit.skipped_test_count() > 0) return kSkippedExit;
    return 0;
}
