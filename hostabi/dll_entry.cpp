// The entry the loader calls in a DLL of the freestanding host-ABI build:
// no runtime to start or stop, so straight to the module's DllMain. The
// module has no constructors of static objects to run.
#include <windows.h>

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return DllMain(instance, reason, reserved);
}

}  // extern "C"
