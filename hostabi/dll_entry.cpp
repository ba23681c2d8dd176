// The entry the loader calls in a DLL of the freestanding host-ABI build.
// There is no runtime to start or stop, but what the Microsoft runtime's
// entry does for constructors of static objects is done here too, so that
// one added to the module is not skipped: the compiler puts a pointer to
// each object's initializer in a section .CRT$XCU, the linker lays the
// .CRT$XC* sections out in the order of their names, and the markers below
// in .CRT$XCA and .CRT$XCZ bound them. They run once, on attach, before
// DllMain. (A static object with a destructor would need atexit, which this
// runtime does not have: such a module does not link.)
#include <cstdint>
#include <windows.h>

extern "C" {

typedef void(__cdecl* Initializer)();

#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
__declspec(allocate(".CRT$XCA")) const Initializer __xc_a = nullptr;
__declspec(allocate(".CRT$XCZ")) const Initializer __xc_z = nullptr;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        // As addresses: the entries lie between two objects the compiler
        // takes for unrelated ones. The linker pads with zeros.
        uintptr_t at = reinterpret_cast<uintptr_t>(&__xc_a) + sizeof(Initializer);
        const uintptr_t end = reinterpret_cast<uintptr_t>(&__xc_z);
        __asm__("" : "+r"(at));
        for (; at < end; at += sizeof(Initializer)) {
            const Initializer init = *reinterpret_cast<const volatile Initializer*>(at);
            if (init != nullptr) init();
        }
    }
    return DllMain(instance, reason, reserved);
}

}  // extern "C"
