// The library's entries from the core: initint, initextras, maincall and
// exitint.
#include "collision_exports.h"
#include "extended_precision.h"
#include "provider.h"
#include "qxvar.h"
#include "registry.h"
#include "solver.h"
#include "terrain_query.h"

extern "C" {

void QX_STDCALL initint(const BridgeTable* table) {
    // A null table has nothing to copy: the module stays as it was.
    if (!table) return;
    ExtendedPrecisionScope fpu;
    qxvar.oapi = *table;  // all 114 slots, null ones included; no pointer kept
    // Extras come after initint, from a core that has them.
    qxvar.extras = HostExtras{};
    bindprovider(qxvar.provider);
    resetstate();
}

void QX_STDCALL initextras(const HostExtras* extras) {
    qxvar.extras = HostExtras{};
    if (!isready() || !extras || extras->size < kHostExtrasV1Size) return;
    // Version 1 is all this module knows; a longer record's rest is not read.
    qxvar.extras.size = static_cast<uint32_t>(kHostExtrasV1Size);
    qxvar.extras.version = 1;
    qxvar.extras.surfaceElevation = extras->surfaceElevation;
}

void QX_STDCALL exitint() {
    // The core's adapters in the table go with the core, but a terrain add-on
    // may hold this module loaded past it: back to the state before initint,
    // with no host function left to call.
    releasestate();
    qxvar.oapi = BridgeTable{};
    qxvar.extras = HostExtras{};
}

void QX_STDCALL maincall(double simt, double, double) {
    // Before initint there are no host functions to call.
    if (!isready()) return;
    // Touchdown times in the contact state are the host's simulation times.
    qxvar.stepsimt = simt;
    ExtendedPrecisionScope fpu;
    try {
        solvestep(stepparts());
        notespins(qxvar, qxvar.oapi, qxvar.stepsimt);
    } catch (...) {
        // Only an allocation can fail here; the host must not see it.
    }
}

}  // extern "C"
