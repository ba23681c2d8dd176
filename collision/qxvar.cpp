#include "qxvar.h"

#include <cstdlib>

// Built when the library is attached, before any entry can be called, and
// torn down when it is unloaded: the one module-wide object.
qxvartyp qxvar;

qxvartyp::qxvartyp()
    : oapi{},
      extras{},
      BodyCount(0),
      VesselCount(0),
      bodiesbyname{nullptr, 0, 0, false},
      vesselsbyhandle{nullptr, 0, 0, false},
      tdgrid(0.0),
      probeofs(0.0),
      cogclamp(false),
      tiltenable(false),
      stepvalid(0),
      provider{false, nullptr, nullptr, nullptr, nullptr, nullptr},
      stepsimt(0.0),
      presencestep(0) {
    attachstate();
}

qxvartyp::~qxvartyp() { releasestate(); }

bool isready() { return qxvar.readymark == kReadyMark; }

void attachstate() { qxvar.readymark.clear(); }

void clearindex(IndexTable& t) {
    if (t.slots)
        for (uint32_t i = 0; i < t.capacity; ++i) t.slots[i] = -1;
    t.used = 0;
    t.unusable = false;
}

namespace {

void freeindex(IndexTable& t) {
    std::free(t.slots);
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
    std::vector<vstyp>().swap(qxvar.VesselRegistry);
    qxvar.VesselCount = 0;
    std::vector<pstyp>().swap(qxvar.BodyRegistry);
    qxvar.BodyCount = 0;
    freeindex(qxvar.vesselsbyhandle);
    freeindex(qxvar.bodiesbyname);
}
