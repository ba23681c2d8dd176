#include "host_program.h"

#include "orbiter/orbiter_sdk.h"
#include "quarrix/platform.h"

#if !defined(QX_HOST_ABI) && !defined(QUARRIX_REAL_SDK)
void* hostProgramProc(const char* name) { return qxHostProgramProc(name); }
#else
void* hostProgramProc(const char* name) {
    HMODULE host = GetModuleHandleA(nullptr);
    return host ? reinterpret_cast<void*>(GetProcAddress(host, name)) : nullptr;
}
#endif
