#include "starting_threads.h"

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>

namespace {

volatile LONG g_started = 0;
volatile LONG g_ended = 0;

// The loader calls a program's TLS callbacks in each new thread once it is
// set up, before the thread's own function, and in each thread that ends.
void NTAPI onThread(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH) InterlockedIncrement(&g_started);
    if (reason == DLL_THREAD_DETACH) InterlockedIncrement(&g_ended);
}

// The threads of this process besides the calling one, or -1.
int otherThreads() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 e;
    e.dwSize = sizeof e;
    int n = 0;
    const DWORD process = GetCurrentProcessId(), self = GetCurrentThreadId();
    for (BOOL more = Thread32First(snapshot, &e); more; more = Thread32Next(snapshot, &e))
        if (e.th32OwnerProcessID == process && e.th32ThreadID != self) ++n;
    CloseHandle(snapshot);
    return n;
}

}  // namespace

// Between the runtime's own callbacks (.CRT$XLA ... .CRT$XLZ).
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK qxOnThreadStartOrEnd = onThread;

void waitForStartingThreads() {
    // A thread that is there but not yet started is one the snapshot counts
    // and the callback has not. A thread that never reports (none of ours)
    // holds the end up ten seconds at most.
    for (int waited = 0; waited < 10000; ++waited) {
        if (otherThreads() <= g_started - g_ended) return;
        Sleep(1);
    }
}

#else

void waitForStartingThreads() {}

#endif
