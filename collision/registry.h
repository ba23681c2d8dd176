// Body and vessel registries: registration on first sight and lookups.
// Lookups go through indexes kept beside the arrays, so a step costs the same
// whatever the number of entries; entries are never removed or reordered.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "entries.h"
#include "quarrix/bridge_table.h"
#include "quarrix/host_types.h"

// The name of the vessel standing for the planet itself: it never gets an
// entry, and the solver never moves it.
constexpr std::string_view kPlanetName = "ThePlanet";

// A host name buffer: 256 characters, the host being told 255.
struct NameBuffer {
    char text[256];
};

// The characters of buffer up to its first zero, or all 256 without one.
std::string bufstr(const char (&buffer)[256]);
// Fills buf with the host's name of h and returns its text (bufstr's rule)
// without copying it.
std::string_view readname(const BridgeTable& oapi, OBJHANDLE h, NameBuffer& buf);

// What registration works with: the registries it appends to, the host it
// asks about the vessel and its body, and what a new entry starts from (the
// grid its own points are snapped to, the step it counts as listed in).
struct Registration {
    Registries& registries;
    const BridgeTable& oapi;
    double tdgrid;
    uint32_t step;
};

// The entry as while no terrain moves the vessel's points: lasttd its own
// points (basetd) snapped to tdgrid, made for no heights, no plane and no
// target (kMadeForOwn).
void applyownpoints(vstyp& e, double tdgrid);

// Registers the vessel of handle h (and, unless skipbody, its body) when it
// has no entry.
void registervessel(const Registration& r, OBJHANDLE h, bool skipbody);
// Index of the body entry named name, appending one for the host's body hb
// (its radius from the host) when there is none; -1 when it cannot be made.
int32_t registerbody(Registries& reg, const BridgeTable& oapi, OBJHANDLE hb, std::string_view name);
// Fills e afresh as registration does, from the host's vessel vi of handle
// h named vname: readvessel, then makevessel.
void fillvessel(const Registration& r, vstyp& e, OBJHANDLE h, VESSEL* vi, std::string_view vname);
// What an entry is made from, as the host gives it for vessel vi of handle h.
void readvessel(const BridgeTable& oapi, OBJHANDLE h, VESSEL* vi, double& cogelev, double& size,
                VECTOR3 (&basetd)[3]);
// e made afresh from those values, listed in step: also for a new vessel the
// host has given an old handle.
void makevessel(vstyp& e, OBJHANDLE h, std::string_view vname, double cogelev, double size,
                const VECTOR3 (&basetd)[3], double tdgrid, uint32_t step);
// Index of the vessel's entry, registering it when unknown; -1 when there is
// none (a vessel named "ThePlanet", or no memory for an entry).
int32_t findvessel(const Registration& r, OBJHANDLE h);

// Lookups without registration; -1 when absent.
int32_t vesselindex(const Registries& reg, OBJHANDLE h);
int32_t bodyindex(const Registries& reg, std::string_view name);

// The vessel's entry itself, through vesselat: findvessel's (registering)
// and vesselindex's (not); null where they find none. Valid until the next
// registration.
vstyp* findvesselentry(const Registration& r, OBJHANDLE h);
vstyp* vesselentry(Registries& reg, OBJHANDLE h);
const vstyp* vesselentry(const Registries& reg, OBJHANDLE h);
// A caller's zero-terminated body name (null is the empty name), read no
// further than one past the longest name a body can have.
std::string_view callername(const char* name);
