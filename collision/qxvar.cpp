#include "qxvar.h"

#include "registry.h"

// Defined in this order so that unloading frees readymark first, then the
// vessel registry, then the body registry (static objects of one unit are
// destroyed in reverse order of definition).
std::vector<pstyp> BodyRegistry;
int32_t BodyCount = 0;
std::vector<vstyp> VesselRegistry;
int32_t VesselCount = 0;

double tdgrid = 0.0;
double probeofs = 0.0;
bool cogclamp = false;
bool tiltenable = false;
int32_t stepvalid = 0;
std::string readymark;
double stepsimt = 0.0;
uint32_t presencestep = 0;

bool isready() { return readymark == kReadyMark; }

void attachstate() { readymark.clear(); }

void releasestate() {
    std::string().swap(readymark);
    std::vector<vstyp>().swap(VesselRegistry);
    VesselCount = 0;
    std::vector<pstyp>().swap(BodyRegistry);
    BodyCount = 0;
    releaseindexes();
}

namespace {

// The library's attach and detach: defined after the state above, so it is
// built after it and torn down before it, on every platform and loader.
struct ModuleLifetime {
    ModuleLifetime() { attachstate(); }
    ~ModuleLifetime() { releasestate(); }
};
ModuleLifetime lifetime;

}  // namespace
