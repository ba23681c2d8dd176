// A stand-in collision module for the core module's tests, built in three
// variants: with initint, initextras, maincall and exitint, with initint
// only, and with maincall only. It records what the core hands it; the tests read that through the
// probe exports.
#include <cstdint>
#include <cstring>

#include "quarrix/bridge_table.h"
#include "quarrix/callconv.h"
#include "quarrix/host_extras.h"

namespace {

BridgeTable g_copy;
const BridgeTable* g_seen = nullptr;
int g_initintCalls = 0;
int g_maincallCalls = 0;
int g_exitintCalls = 0;
HostExtras g_extras;
int g_extrasCalls = 0;
int g_initintsBeforeExtras = 0;
uint64_t g_lastStep[3] = {0, 0, 0};

}  // namespace

extern "C" {

#if defined(QX_PROBE_INITINT)
QX_DEF_EXPORT void QX_STDCALL initint(const BridgeTable* table) {
    std::memcpy(&g_copy, table, sizeof g_copy);
    g_seen = table;
    ++g_initintCalls;
}
#endif

#if defined(QX_PROBE_INITEXTRAS)
QX_DEF_EXPORT void QX_STDCALL initextras(const HostExtras* extras) {
    std::memset(&g_extras, 0, sizeof g_extras);
    if (extras) std::memcpy(&g_extras, extras, extras->size < sizeof g_extras ? extras->size : sizeof g_extras);
    g_initintsBeforeExtras = g_initintCalls;
    ++g_extrasCalls;
}
#endif

#if defined(QX_PROBE_MAINCALL)
QX_DEF_EXPORT void QX_STDCALL maincall(double simt, double simdt, double mjd) {
    // Byte copies: the values are kept exactly as they arrived.
    std::memcpy(&g_lastStep[0], &simt, sizeof simt);
    std::memcpy(&g_lastStep[1], &simdt, sizeof simdt);
    std::memcpy(&g_lastStep[2], &mjd, sizeof mjd);
    ++g_maincallCalls;
}
#endif

#if defined(QX_PROBE_EXITINT)
QX_DEF_EXPORT void QX_STDCALL exitint() {
    ++g_exitintCalls;
}
#endif

QX_DEF_EXPORT int QX_CDECL probeInitintCalls() {
    return g_initintCalls;
}

// The table as it was when initint ran.
QX_DEF_EXPORT const BridgeTable* QX_CDECL probeTableCopy() {
    return &g_copy;
}

// The address initint was handed (the core's own table).
QX_DEF_EXPORT const BridgeTable* QX_CDECL probeTableSeen() {
    return g_seen;
}

// The extras record as initextras got it, how often, and how many initint
// calls came before it.
QX_DEF_EXPORT const HostExtras* QX_CDECL probeExtras() { return &g_extras; }
QX_DEF_EXPORT int QX_CDECL probeExtrasCalls() { return g_extrasCalls; }
QX_DEF_EXPORT int QX_CDECL probeInitintsBeforeExtras() { return g_initintsBeforeExtras; }

QX_DEF_EXPORT int QX_CDECL probeMaincallCalls() {
    return g_maincallCalls;
}

QX_DEF_EXPORT int QX_CDECL probeExitintCalls() {
    return g_exitintCalls;
}

QX_DEF_EXPORT void QX_CDECL probeLastStep(uint64_t bits[3]) {
    for (int i = 0; i < 3; ++i) bits[i] = g_lastStep[i];
}

}  // extern "C"
