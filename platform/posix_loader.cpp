#include "quarrix/win32_calls.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

HMODULE loadlibrary(const char* path) {
    std::string unixPath(path);
    for (char& c : unixPath) {
        if (c == '\\') c = '/';
    }
    // A bare name would search the library path; Win32 looks in the working
    // directory first, so keep relative names relative to it.
    if (unixPath.find('/') == std::string::npos) unixPath = "./" + unixPath;
    // Win32 resolves a relative path against the working directory of the
    // moment; the dynamic loader would match it against the names of
    // libraries loaded before from another directory. Make it absolute.
    if (unixPath[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) unixPath = std::string(cwd) + "/" + unixPath;
    }
    return dlopen(unixPath.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

HMODULE LoadLibraryA(const char* path) {
    if (path == nullptr) return nullptr;
    // Win32 throws nothing into its caller: a path that cannot be built for
    // want of memory is a library that cannot be loaded.
    try {
        return loadlibrary(path);
    } catch (...) {
        return nullptr;
    }
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (module == nullptr || name == nullptr) return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) {
    if (module == nullptr) return 0;
    return dlclose(module) == 0 ? 1 : 0;
}

int MessageBoxA(HWND, const char* text, const char* caption, unsigned) {
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    return IDOK;
}
