// The exit code of a test program whose tests were skipped, not passed: the
// one CTest's SKIP_RETURN_CODE names for it (cmake/QuarrixModules.cmake).
#pragma once

constexpr int kSkippedExit = 77;
