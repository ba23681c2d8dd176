#include "provider.h"

#include "entries.h"
#include "maths.h"

#include "quarrix/win32_calls.h"

namespace {

bool bodyaware(const ProviderBinding& p) { return p.rlvbodyalt && p.rlvbodymaxalt; }

}  // namespace

void bindprovider(ProviderBinding& p) {
    p.hasprovider = true;
    HMODULE h = LoadLibraryA("modules\\relivex.dll");
    p.rlvchk = nullptr;
    p.rlvbodyalt = nullptr;
    p.rlvbodymaxalt = nullptr;
    if (!h) {
        p.hasprovider = false;
        return;
    }
    p.rlvgetaltbyvec = qxGetProc<RlvGetAltByVec>(h, "rlvgetaltbyvec");
    p.rlvchk = qxGetProc<RlvChk>(h, "rlvchk");
    p.rlvgetmaxalt = qxGetProc<RlvGetMaxAlt>(h, "rlvgetmaxalt");
    // The body-aware entries count only as a pair.
    RlvBodyAlt bodyalt = qxGetProc<RlvBodyAlt>(h, "rlvbodyalt");
    RlvBodyMaxAlt bodymaxalt = qxGetProc<RlvBodyMaxAlt>(h, "rlvbodymaxalt");
    if (bodyalt && bodymaxalt) {
        p.rlvbodyalt = bodyalt;
        p.rlvbodymaxalt = bodymaxalt;
    }
    // The elevation query calls one pair or the other whenever a provider is
    // bound: a library with neither pair whole counts as no provider.
    if ((!p.rlvgetaltbyvec || !p.rlvgetmaxalt) && !p.rlvbodyalt) p.hasprovider = false;
}

double providermaxalt(const ProviderBinding& p, const pstyp& b) {
    return bodyaware(p) ? p.rlvbodymaxalt(b.name.c_str()) : p.rlvgetmaxalt();
}

double providerdistance(const ProviderBinding& p, const pstyp& b, const VECTOR3& at) {
    return bodyaware(p) ? p.rlvbodyalt(b.name.c_str(), at.x, at.y, at.z) : p.rlvgetaltbyvec(matvec(at, b.gaxes));
}
