// A program of one passing, one skipped and one failing test, run by
// skip_exit_check.cmake with a filter per case to see the exit code that the
// whole-program main gives each mix.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

TEST(Probe, Passes) { EXPECT_EQ(1 + 1, 2); }

TEST(Probe, Skips) { GTEST_SKIP() << "skipped on purpose"; }

TEST(Probe, Fails) { EXPECT_EQ(1 + 1, 3) << "failing on purpose"; }

#ifdef _WIN32
namespace {

bool g_startAThread = false;

// Called by the loader in every new thread once it is set up, before the
// main's own callback counts it started: the check reads this line to see
// that the program did not end before the thread got that far.
void NTAPI sayStarted(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_THREAD_ATTACH || !g_startAThread) return;
    static const char line[] = "probe: a thread started\n";
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, sizeof line - 1, &written, nullptr);
}

DWORD WINAPI waitForever(LPVOID) {
    Sleep(INFINITE);
    return 0;
}

// Starts a thread as late as a run can, after its last line: the main
// returns next, and without waiting would often end before the thread has
// started.
class StartAThreadAtTheEnd : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        if (!g_startAThread) return;
        HANDLE thread = CreateThread(nullptr, 0, waitForever, nullptr, 0, nullptr);
        if (thread) CloseHandle(thread);
    }
};

const bool g_listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StartAThreadAtTheEnd);
    return true;
}();

}  // namespace

extern "C" __attribute__((section(".CRT$XLAA"), used)) const PIMAGE_TLS_CALLBACK qxProbeSaysStarted = sayStarted;

// The run ends with a thread that was just started and never ends.
TEST(Probe, StartsAThread) { g_startAThread = g_listening; }
#endif
