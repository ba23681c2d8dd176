// The collision module's state, owned by qxvar: the host functions, the
// registries, the settings that initint fixes, where the steps stand, the
// provider binding and the readiness mark. The stages are handed the parts
// they use (TerrainSource, Registration, or a part itself); only the
// library's entries and the calls at the end of this file reach qxvar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "contact_state.h"
#include "elevation.h"
#include "entries.h"
#include "module_settings.h"
#include "provider.h"
#include "quarrix/bridge_table.h"
#include "quarrix/host_extras.h"
#include "quarrix/host_types.h"
#include "registry.h"
#include "solver.h"
#include "step_clock.h"

// Every module-wide value of the collision module, in one record with one
// owner, qxvar below. Loading the library attaches it, initint resets it,
// unloading (or the core's exitint) releases it; nothing else creates or
// frees any of it, so no teardown depends on the order of definitions. The
// parts a stage takes are its bases, so each is handed as itself and their
// fields are still qxvar's own (qxvar.tdgrid, qxvar.BodyCount).
struct qxvartyp : Registries, ModuleSettings, StepClock {
    // The host functions: the module's own copy of the core's bridge table,
    // filled whole by initint; zero before it and after exitint.
    BridgeTable oapi;
    // The host functions past the table, from a core that hands them
    // (initextras); zero without them, and from each initint on.
    HostExtras extras;

    ProviderBinding provider;
    std::string readymark;

    qxvartyp();
    ~qxvartyp();
    qxvartyp(const qxvartyp&) = delete;
    qxvartyp& operator=(const qxvartyp&) = delete;
};

extern qxvartyp qxvar;

constexpr const char* kReadyMark = "TheStratoid";
bool isready();

// Attaching the library: not ready until initint.
void attachstate();
// initint's defaults, after the table is copied and the provider bound:
// both registries and their indexes emptied (their memory kept), the
// settings as they start, and the module ready.
void resetstate();
// Unloading: readymark emptied, then the vessel and body registries freed
// with every string in their entries, then their indexes. Idempotent.
void releasestate();

// The parts of qxvar as the stages take them.
inline TerrainSource terrainsource() { return {qxvar.provider, qxvar}; }
inline Registration registration() { return {qxvar, qxvar.oapi, qxvar.tdgrid, qxvar.presencestep}; }

// The registries' lookups and registration over qxvar.
inline pstyp* bodyat(int32_t i) { return bodyat(qxvar, i); }
inline vstyp* vesselat(int32_t i) { return vesselat(qxvar, i); }
inline int32_t vesselindex(OBJHANDLE h) { return vesselindex(qxvar, h); }
inline int32_t bodyindex(std::string_view name) { return bodyindex(qxvar, name); }
inline vstyp* vesselentry(OBJHANDLE h) { return vesselentry(qxvar, h); }
inline void registervessel(OBJHANDLE h, bool skipbody) { registervessel(registration(), h, skipbody); }
// Index of the vessel's entry, registering it when unknown; -1 when there is
// none (not ready, a vessel named "ThePlanet", or no memory for an entry).
inline int32_t findvessel(OBJHANDLE h) { return isready() ? findvessel(registration(), h) : -1; }

// What a step of the solver is handed: qxvar's parts.
inline StepParts stepparts() {
    return {qxvar.oapi, qxvar.extras, qxvar, qxvar, qxvar, terrainsource()};
}
