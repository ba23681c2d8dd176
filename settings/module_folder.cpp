/*
 * Asks the loader which module holds an address compiled into this library, then cuts that
 * module's path just after its last separator.
 */
#include "module_folder.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {
// An address inside this library.
void anchor() {}
}  // namespace

std::string thisModuleFolder() {
    std::string path;
#if defined(_WIN32)
    HMODULE self = nullptr;
    // The unchanged-refcount flag takes no reference, so no FreeLibrary is owed.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&anchor), &self)) {
        return "";
    }
    char buf[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameA(self, buf, MAX_PATH);
    // A path that does not fit returns the size passed, so n == MAX_PATH means truncated.
    if (n == 0 || n >= MAX_PATH) return "";
    path.assign(buf, n);
#else
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&anchor), &info) == 0 || info.dli_fname == nullptr) return "";
    path = info.dli_fname;
#endif
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
