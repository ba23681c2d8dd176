#include "provider.h"

#include "maths.h"
#include "qxvar.h"

#include "quarrix/win32_calls.h"

namespace {

bool bodyaware() { return qxvar.provider.rlvbodyalt && qxvar.provider.rlvbodymaxalt; }

}  // namespace

void bindprovider() {
    ProviderBinding& p = qxvar.provider;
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

double providermaxalt(const pstyp& b) {
    return bodyaware() ? qxvar.provider.rlvbodymaxalt(b.name.c_str()) : qxvar.provider.rlvgetmaxalt();
}

double providerdistance(const pstyp& b, const VECTOR3& p) {
    return bodyaware() ? qxvar.provider.rlvbodyalt(b.name.c_str(), p.x, p.y, p.z)
                       : qxvar.provider.rlvgetaltbyvec(matvec(p, b.gaxes));
}
