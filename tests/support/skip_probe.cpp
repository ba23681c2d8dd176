// A program of one passing, one skipped and one failing test, run by
// skip_exit_check.cmake with a filter per case to see the exit code that the
// whole-program main gives each mix.
#include <gtest/gtest.h>

TEST(Probe, Passes) { EXPECT_EQ(1 + 1, 2); }

TEST(Probe, Skips) { GTEST_SKIP() << "skipped on purpose"; }

TEST(Probe, Fails) { EXPECT_EQ(1 + 1, 3) << "failing on purpose"; }
