// A module of the host-ABI build with a static object that its constructor
// sets up by asking the system (so the compiler cannot make it a constant):
// the runtime's entry must run that constructor, before the module's DllMain,
// and only once: not again when a thread starts.
// It imports nothing from orbiter.exe, which makes it the import check's
// fixture for a module that asks the host for nothing, too.
#include <windows.h>

namespace {

int g_constructed = 0;
int g_threadAttaches = 0;

struct Stamp {
    HANDLE heap;
    Stamp() : heap(GetProcessHeap()) { ++g_constructed; }
};

Stamp g_stamp;
HANDLE g_seenByDllMain = nullptr;

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_seenByDllMain = g_stamp.heap;
    if (reason == DLL_THREAD_ATTACH) ++g_threadAttaches;
    return TRUE;
}

__declspec(dllexport) HANDLE __cdecl staticInitHeap() { return g_stamp.heap; }
__declspec(dllexport) HANDLE __cdecl staticInitSeenByDllMain() { return g_seenByDllMain; }
__declspec(dllexport) int __cdecl staticInitConstructed() { return g_constructed; }
__declspec(dllexport) int __cdecl staticInitThreadAttaches() { return g_threadAttaches; }

}  // extern "C"
