#include "api_body.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "entries.h"
#include "maths.h"
#include "registry.h"

namespace {

constexpr std::size_t kLongestBodyName = sizeof(NameBuffer::text);

// The axes as the solver keeps them: rows toward lng 0, lng 90 deg, the pole.
void fetchaxes(const BridgeTable& oapi, pstyp& b) {
    if (!b.handle || !oapi.bodyGetAxes) return;
    VECTOR3 a[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    oapi.bodyGetAxes(b.handle, &a[0], &a[1], &a[2]);
    if (!allfinite(a)) return;
    b.gaxes = {a[0].x, a[0].y, a[0].z, a[1].x, a[1].y, a[1].z, a[2].x, a[2].y, a[2].z};
}

// The host's body of that exact name, registered; -1 without one.
int32_t hostbody(Registries& reg, const BridgeTable& oapi, std::string_view name) {
    if (name.empty() || name.size() > kLongestBodyName) return -1;
    if (!oapi.oapiGetGbodyByName || !oapi.oapiGetObjectName || !oapi.oapiGetSize) return -1;
    // The host takes a writable, terminated name: a copy of the caller's.
    char text[kLongestBodyName + 1];
    std::memcpy(text, name.data(), name.size());
    text[name.size()] = '\0';
    OBJHANDLE hb = oapi.oapiGetGbodyByName(text);
    if (!hb) return -1;
    // Names count letter case, whatever the host's own lookup does.
    NameBuffer buf;
    if (readname(oapi, hb, buf) != name) return -1;
    try {
        return registerbody(reg, oapi, hb, name);
    } catch (...) {
        // No memory for the entry: the caller sees an unknown body.
        return -1;
    }
}

}  // namespace

void currentaxes(const BridgeTable& oapi, uint32_t step, pstyp& b) {
    // The solver's axes hold for the step that set them only: a body it met
    // with no vessel it stepped (contact off, or none on it now) has zero or
    // old axes, and the body has turned since.
    if (b.axesstep == 0 || b.axesstep != step) fetchaxes(oapi, b);
}

int32_t apibody(const Registration& r, const char* name) {
    const std::string_view n = callername(name);
    int32_t j = bodyindex(r.registries, n);
    if (j < 0) j = hostbody(r.registries, r.oapi, n);
    pstyp* b = bodyat(r.registries, j);
    if (!b) return -1;
    currentaxes(r.oapi, r.step, *b);
    return j;
}
