// Under Wine a process that ends while one of its threads is still starting
// may die of a segmentation fault instead of ending with its exit code.
// GoogleTest starts such a thread itself (on Windows, the first test result
// of a thread starts one that watches for that thread's end), often just
// before a short run ends. A test program's main calls this before it
// returns: it waits until every thread of the process has started.
#pragma once

void waitForStartingThreads();
