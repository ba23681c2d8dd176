// A module of the host-ABI build with a static object that its constructor
// sets up by asking the system (so the compiler cannot make it a constant):
// the runtime's entry must run that constructor, before the module's DllMain.
// It imports nothing from orbiter.exe, which makes it the import check's
// fixture for a module that asks the host for nothing, too.
#include <windows.h>

namespace {

struct Stamp {
    HANDLE heap;
    Stamp() : heap(GetProcessHeap()) {}
};

Stamp g_stamp;
HANDLE g_seenByDllMain = nullptr;

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_seenByDllMain = g_stamp.heap;
    return TRUE;
}

__declspec(dllexport) HANDLE __cdecl staticInitHeap() { return g_stamp.heap; }
__declspec(dllexport) HANDLE __cdecl staticInitSeenByDllMain() { return g_seenByDllMain; }

}  // extern "C"
