// The terrain API and maincall over a host whose every answer comes from the
// input, with the terrain provider answering from it too. No crash, no
// undefined behaviour, no non-finite value handed to the host (checked in
// the bridge's setter slots), elevations always on the grid, and one
// registry entry per vessel handle at most.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "collision_exports.h"
#include "fuzz_bridge.h"
#include "grid_check.h"
#include "provider.h"
#include "qxvar.h"
#include "registry.h"

namespace {

// Aborting is how a broken promise reaches the fuzzer as a crash; a plain return would let the run
// go on and lose the input that caused it.
void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// As the module is right after loading: no host functions, not ready.
void unloadedstate() {
    releasestate();
    qxvar.oapi = BridgeTable{};
}

void start(FuzzInput& in) {
    // initint comes first because it fixes the settings; the provider and setting overrides below
    // have to follow it to last.
    initint(&fuzzbridge::table());
    // The provider binding is the module's own; here it answers from the
    // input, or is absent.
    qxvar.provider.hasprovider = in.flag();
    qxvar.provider.rlvgetaltbyvec = fuzzbridge::provider_altbyvec;
    qxvar.provider.rlvgetmaxalt = fuzzbridge::provider_maxalt;
    // Settings are fixed by initint; vary them so that their paths run too.
    qxvar.cogclamp = in.flag();
    qxvar.tiltenable = !in.flag();
}

// The braces make the three reads run left to right, so the same bytes always give the same x, y
// and z; plain function arguments would leave that order open.
VECTOR3 point(FuzzInput& in) { return {in.number(), in.number(), in.number()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    // Has to precede start, since the table handed to initint answers from this input.
    fuzzbridge::use(&in);
    if (in.flag()) {
        start(in);
    } else {
        unloadedstate();
    }

    char namebuf[401];
    // Stops after 64 operations or when the bytes run out. An operation already begun still
    // finishes, because reads past the end give zero.
    for (int op = 0; op < 64 && !in.empty(); ++op) {
        // Residues 0 to 2 share maincall, so it runs more often than the rest. A byte of 20 gives
        // 2 and steps the module; 29 gives 11, which has no case and goes to default.
        switch (in.byte() % 18) {
        case 0:
        case 1:
        case 2: {
            const double simt = in.number(), simdt = in.number(), mjd = in.number();
            maincall(simt, simdt, mjd);
            break;
        }
        case 3: {
            const OBJHANDLE h = fuzzbridge::vesselhandle(in);
            const VECTOR3 a = point(in), b = point(in), c = point(in);
            VSSetTouchdownPoints(h, a, b, c);
            break;
        }
        case 4:
            // The result is not examined; this call is covered by the registry checks after the
            // switch.
            VSGetATL(fuzzbridge::vesselhandle(in));
            break;
        case 5: {
            const OBJHANDLE h = fuzzbridge::vesselhandle(in);
            const double lat = in.number(), lng = in.number(), alt = in.number();
            // With a step of 0.1, 12.3 passes because it rounds to 123 steps and back to itself,
            // while 12.34 also rounds to 123 steps and aborts.
            requireongrid(VSGetElvLoc(h, lat, lng, alt), 0.1, "VSGetElvLoc");
            break;
        }
        case 6: {
            const char* name = fuzzbridge::bodyname(in, namebuf);
            const double lat = in.number(), lng = in.number(), alt = in.number();
            requireongrid(VSGetAbsElvLoc(name, lat, lng, alt), 0.1, "VSGetAbsElvLoc");
            break;
        }
        case 7: {
            const char* name = fuzzbridge::bodyname(in, namebuf);
            const double lat = in.number(), lng = in.number();
            requireongrid(VSGetAbsMaxElvLoc(name, lat, lng), 0.1, "VSGetAbsMaxElvLoc");
            break;
        }
        case 8:
            VSDisableCollisions(fuzzbridge::vesselhandle(in));
            break;
        case 9:
            VSEnableCollisions(fuzzbridge::vesselhandle(in));
            break;
        case 10:
            // A second initint, or the module's state as unloading leaves it.
            if (in.flag()) {
                start(in);
            } else {
                // Clears only the mark, so later calls meet a module that is not ready while its
                // registries and host table are still filled, unlike after unloadedstate.
                qxvar.readymark.clear();
            }
            break;
        case 12: {
            const char* name = fuzzbridge::bodyname(in, namebuf);
            const double lat = in.number(), lng = in.number();
            VSTerrainProbe p{};
            // A single byte lets the claimed size be anything from 0 to 255, so short and
            // oversized records are tried too.
            p.size = in.flag() ? sizeof p : static_cast<uint32_t>(in.byte());
            const int32_t r = VSProbeTerrain(name, lat, lng, in.flag() ? &p : nullptr);
            if (r == VS_OK) {
                require(std::isfinite(p.slope) && p.slope >= 0.0 && p.slope <= 3.1415927, "probe slope");
                // Also catches VS_OK for a record that was never filled: an all-zero normal is off
                // by 1.
                require(std::fabs(p.north * p.north + p.east * p.east + p.up * p.up - 1.0) < 1e-9, "probe normal");
            }
            // Relies on the numeric order of the result codes; a code above VS_PARTIAL_DATA leaves
            // the height unchecked.
            if (r <= VS_PARTIAL_DATA) requireongrid(p.gridheight, 0.1, "VSProbeTerrain");
            break;
        }
        case 13: {
            const char* name = fuzzbridge::bodyname(in, namebuf);
            const double lat = in.number(), lng = in.number(), radius = in.number(), footprint = in.number(),
                         slope = in.number();
            VSLandingSite s{};
            s.size = sizeof s;
            const int32_t r = VSCheckLandingSite(name, lat, lng, radius, footprint, slope, &s);
            // The comparison of lowest and highest is false for not-a-number, so it rejects that
            // as well as a swapped pair.
            require(r != VS_OK || (s.samples == 197 && s.nodata == 0 && s.lowest <= s.highest), "landing site");
            break;
        }
        case 14: {
            VSContactState c{};
            c.size = sizeof c;
            const int32_t r = VSGetContactState(fuzzbridge::vesselhandle(in), &c);
            require(r != VS_OK || (c.current == 1 && c.contacts >= 0 && c.contacts <= 3), "contact state");
            break;
        }
        case 15: {
            const char* name = fuzzbridge::bodyname(in, namebuf);
            const VECTOR3 o = point(in), d = point(in);
            const double length = in.number();
            VSRayHit h{};
            h.size = in.flag() ? sizeof h : static_cast<uint32_t>(in.byte());
            // The name and origin are read even when the ray starts from a vessel, so both forms
            // use up the input alike before the flag.
            const int32_t r = in.flag() ? VSCastTerrainRay(name, o, d, length, &h)
                                        : VSCastTerrainRayFromVessel(fuzzbridge::vesselhandle(in), d, length, &h);
            if (r < VS_NOT_STARTED && h.size == sizeof h) {
                // No distance can satisfy this for a negative or not-a-number length, so a
                // full-size record with such a length must come back with VS_NOT_STARTED or a
                // higher code.
                require(std::isfinite(h.distance) && h.distance >= 0.0 && h.distance <= length, "ray distance");
                require(h.samples >= 0 && h.samples <= 1 + 4096 + 60 && h.nodata <= h.samples, "ray cost");
            }
            break;
        }
        case 16: {
            const char* name = fuzzbridge::bodyname(in, namebuf);
            double latlng[16];
            // At most 8 pairs, which fill latlng exactly; with fewer, the tail stays uninitialised
            // and must not be read by the call.
            const int count = in.byte() % 9;
            for (int k = 0; k < 2 * count; ++k) latlng[k] = in.number();
            // Room for eight records of any size the first one may claim.
            alignas(8) unsigned char room[8 * 256] = {};
            VSTerrainProbe* out = reinterpret_cast<VSTerrainProbe*>(room);
            // The largest size a byte can claim is 255, and eight such records take 2040 of the
            // 2048 bytes.
            out[0].size = in.flag() ? sizeof out[0] : static_cast<uint32_t>(in.byte());
            const int32_t r = VSProbeTerrainBatch(name, latlng, count, in.byte() % 3, out);
            // Indexing out[k] matches the record spacing only when the claimed size is the real
            // one, so other sizes are not looked into.
            if (r <= VS_PARTIAL_DATA && out[0].size == sizeof out[0]) {
                for (int k = 0; k < count; ++k) requireongrid(out[k].gridheight, 0.1, "VSProbeTerrainBatch");
            }
            break;
        }
        case 17: {
            const char* name = fuzzbridge::bodyname(in, namebuf);
            const double lat = in.number(), lng = in.number();
            VSSurfaceVelocity v{};
            v.size = sizeof v;
            const int32_t r = VSGetSurfaceVelocity(name, lat, lng, &v);
            require(r >= VS_NOT_STARTED || (std::isfinite(v.east) && std::isfinite(v.rate)), "surface velocity");
            break;
        }
        default:
            // Switches the binding between operations, so later calls can find terrain data gone
            // or back again.
            qxvar.provider.hasprovider = in.flag();
            break;
        }
        // The bound is 9: eight handles plus null.
        require(qxvar.VesselCount >= 0 && qxvar.VesselCount <= fuzzbridge::kVesselHandles + 1,
                "vessel registry grew past the distinct handles");
        // The registry may be longer than its count, never shorter. The check above has already
        // ruled out a negative count, which the cast would turn into a huge one.
        require(qxvar.VesselRegistry.size() >= static_cast<size_t>(qxvar.VesselCount), "vessel count past the registry's end");
        require(qxvar.BodyCount >= 0 && qxvar.BodyRegistry.size() >= static_cast<size_t>(qxvar.BodyCount), "body count past the registry's end");
        // An empty mark is a valid state here, but one with content must be accepted by isready.
        require(qxvar.readymark.empty() || isready(), "readiness mark corrupted");
    }
    // The bridge holds a pointer to the local input, which would dangle once this function
    // returns.
    fuzzbridge::use(nullptr);
    return 0;
}
