// What the host SDK's own library gives every module: the version stamp and
// the load and unload entry. Built only where no real SDK library is linked.
#include "core_exports.h"
#include "orbiter/orbiter_sdk.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace {

// The SDK release the module is built for, as the host's Date2Int reads it.
char g_sdkDate[] = "Apr 25 2006";

}  // namespace

extern "C" QX_DLLEXPORT int QX_CDECL GetModuleVersion() {
    static const int version = Date2Int(g_sdkDate);
    return version;
}

// ExitModule is called here as well as by the host; it does its work only
// once, so the call at unload is a no-op after the host's.
#if defined(_WIN32)

BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        InitLib(hinstDLL);
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        // Only on FreeLibrary: at process exit other libraries, the host's
        // among them, may be gone already.
        ExitModule(hinstDLL);
    }
    return TRUE;
}

#else

namespace {

// The module's own handle, as the loader gave it to whoever loaded us.
HINSTANCE ownHandle() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&GetModuleVersion), &info) == 0 || info.dli_fname == nullptr) {
        return nullptr;
    }
    void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (self != nullptr) dlclose(self);
    return static_cast<HINSTANCE>(self);
}

__attribute__((constructor)) void attachModule() {
    InitLib(ownHandle());
}

__attribute__((destructor)) void detachModule() {
    ExitModule(nullptr);
}

}  // namespace

#endif
