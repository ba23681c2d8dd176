#include "qxvar.h"

#include <cstdlib>

// Built when the library is attached, before any entry can be called, and
// torn down when it is unloaded: the one module-wide object.
qxvartyp qxvar;

qxvartyp::qxvartyp()
    : Registries{},
      ModuleSettings{},
      StepClock{},
      oapi{},
      extras{},
      provider{false, nullptr, nullptr, nullptr, nullptr, nullptr} {
    attachstate();
}

qxvartyp::~qxvartyp() { releasestate(); }

bool isready() { return qxvar.readymark == kReadyMark; }

void attachstate() { qxvar.readymark.clear(); }

namespace {

void freeindex(IndexTable& t) {
    std::free(t.slots);
    // The null left here makes a second release harmless: free ignores null.
    t = IndexTable{nullptr, 0, 0, false};
}

}  // namespace

void resetstate() {
    qxvar.BodyRegistry.clear();
    qxvar.BodyCount = 0;
    qxvar.VesselRegistry.clear();
    qxvar.VesselCount = 0;
    clearindex(qxvar.bodiesbyname);
    clearindex(qxvar.vesselsbyhandle);
    qxvar.tdgrid = 0.1;
    qxvar.probeofs = 1000.0;
    qxvar.readymark = kReadyMark;
    qxvar.cogclamp = false;
    qxvar.tiltenable = true;
}

void releasestate() {
    std::string().swap(qxvar.readymark);
    // Swapping with a temporary frees the storage, which clear would keep.
    std::vector<vstyp>().swap(qxvar.VesselRegistry);
    qxvar.VesselCount = 0;
    std::vector<pstyp>().swap(qxvar.BodyRegistry);
    qxvar.BodyCount = 0;
    freeindex(qxvar.vesselsbyhandle);
    freeindex(qxvar.bodiesbyname);
}
