// The terrain-height provider "modules\relivex.dll": its binding and every
// call into it. Nothing else in the module calls the provider.
#pragma once

#include "quarrix/callconv.h"
#include "quarrix/host_types.h"

struct pstyp;

// The classic entries: a vector from the body's centre in the global frame's
// orientation, and the altitude below which the provider has terrain.
typedef double(QX_CDECL* RlvGetAltByVec)(VECTOR3 v);
typedef int(QX_CDECL* RlvChk)();
typedef double(QX_CDECL* RlvGetMaxAlt)();
// The body-aware entries: asked with the body entry's name and a point in
// the body's own frame.
typedef double(QX_CDECL* RlvBodyAlt)(const char* body, double x, double y, double z);
typedef double(QX_CDECL* RlvBodyMaxAlt)(const char* body);

// Held by the module's state (qxvar.provider) and handed to every call below.
struct ProviderBinding {
    // A provider is bound whose entries the elevation query can call: one
    // pair or the other whole.
    bool hasprovider;
    RlvGetAltByVec rlvgetaltbyvec;
    RlvChk rlvchk;  // bound, never called
    RlvGetMaxAlt rlvgetmaxalt;
    // Bound only as a pair (both null otherwise); then asked instead of the
    // classic entries.
    RlvBodyAlt rlvbodyalt;
    RlvBodyMaxAlt rlvbodymaxalt;
};

// Binds "modules\relivex.dll", relative to the host's working directory.
// The handle is not kept and the library is never freed. Without the
// library the classic addresses stay as an earlier binding left them.
void bindprovider(ProviderBinding& p);

// The provider's altitude limit for body b, through whichever entry it has:
// a body-aware provider is asked about the body by name, a classic one is not
// told the body. Only to be asked while hasprovider holds.
double providermaxalt(const ProviderBinding& p, const pstyp& b);

// The provider's distance from b's centre to the terrain along at, a point
// in b's own frame: a body-aware provider is handed the point itself, a
// classic one the point turned into the global frame's orientation by b.gaxes.
double providerdistance(const ProviderBinding& p, const pstyp& b, const VECTOR3& at);
