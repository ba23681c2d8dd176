// A plug-in for the loader's tests. It keeps the arguments of its last
// opcPostStep and what the host's world said at that moment, and leaves a
// trace of every entry in the host's debug line ("I<tag> P<tag> E<tag>"), so
// the order across several plug-ins, and ExitModule after the library is
// gone, can be checked.
#include <cstdio>
#include <cstring>

#include "orbiter/orbiter_sdk.h"

#ifndef PROBE_TAG
#define PROBE_TAG "?"
#endif

namespace {

HINSTANCE g_instance = nullptr;
int g_initCalls = 0;
int g_postSteps = 0;
double g_args[3] = {0, 0, 0};
double g_hostTime = 0, g_hostMjd = 0;

void trace(const char* what) {
    char* line = oapiDebugString();
    const size_t used = std::strlen(line);
    std::snprintf(line + used, static_cast<size_t>(kDebugStringSize) - used, "%s%s ", what, PROBE_TAG);
}

}  // namespace

extern "C" {

QX_DLLEXPORT void InitModule(HINSTANCE instance) {
    g_instance = instance;
    ++g_initCalls;
    trace("I");
}

QX_DLLEXPORT void opcPostStep(double simt, double simdt, double mjd) {
    g_args[0] = simt;
    g_args[1] = simdt;
    g_args[2] = mjd;
    g_hostTime = oapiGetSimTime();
    g_hostMjd = oapiGetSimMJD();
    ++g_postSteps;
    trace("P");
}

QX_DLLEXPORT void ExitModule(HINSTANCE instance) {
    trace(instance == g_instance ? "E" : "X");
}

// For the tests: what the plug-in saw.
QX_DLLEXPORT void probeState(double* args, double* hostTimeAndMjd, int* initCalls, int* postSteps,
                             HINSTANCE* instance) {
    for (int i = 0; i < 3; ++i) args[i] = g_args[i];
    hostTimeAndMjd[0] = g_hostTime;
    hostTimeAndMjd[1] = g_hostMjd;
    *initCalls = g_initCalls;
    *postSteps = g_postSteps;
    *instance = g_instance;
}

}  // extern "C"
