// A stand-in collision module with exactly the real module's export
// declarations, which records what each export receives. Built as
// collision.dll in its own folder of the staged tree; the partial build
// leaves VSEnableCollisions out.
#include <cstdio>
#include <cstring>

#include "collision_exports.h"
#include "fixture_record.h"

namespace {

FixtureRecord last;

void record(FixtureExport which, OBJHANDLE vessel, const char* body, double lat, double lng, double alt) {
    // The count is the one field that must survive the wipe below; the rest is cleared so that
    // nothing from an earlier call remains.
    int calls = last.calls;
    std::memset(&last, 0, sizeof last);
    last.calls = calls + 1;
    last.which = which;
    last.vessel = vessel;
    // A null name is replaced because printing one with %s is undefined. Longer names are cut to
    // 63 characters and the terminator.
    std::snprintf(last.body, sizeof last.body, "%s", body != nullptr ? body : "(null)");
    last.lat = lat;
    last.lng = lng;
    last.alt = alt;
}

}  // namespace

extern "C" {

// Returns the live record, not a copy, so the pointer is good only while the module stays loaded.
QX_DLLEXPORT const FixtureRecord* QX_CDECL fixtureRecord() { return &last; }

void QX_STDCALL initint(const BridgeTable*) {}
void QX_STDCALL maincall(double, double, double) {}

void QX_STDCALL VSSetTouchdownPoints(OBJHANDLE vessel, VECTOR3 pt1, VECTOR3 pt2, VECTOR3 pt3) {
    record(kFixtureSetTouchdownPoints, vessel, "", 0.0, 0.0, 0.0);
    // The points are stored after record(), which would otherwise zero them again.
    last.pts[0] = pt1;
    last.pts[1] = pt2;
    last.pts[2] = pt3;
}

double QX_STDCALL VSGetATL(OBJHANDLE vessel) {
    record(kFixtureGetATL, vessel, "", 0.0, 0.0, 0.0);
    return kFixtureATL;
}

double QX_STDCALL VSGetElvLoc(OBJHANDLE vessel, double lat, double lng, double alt) {
    record(kFixtureGetElvLoc, vessel, "", lat, lng, alt);
    return kFixtureElvLoc;
}

double QX_STDCALL VSGetAbsElvLoc(const char* bodyName, double lat, double lng, double alt) {
    record(kFixtureGetAbsElvLoc, nullptr, bodyName, lat, lng, alt);
    return kFixtureAbsElvLoc;
}

double QX_STDCALL VSGetAbsMaxElvLoc(const char* bodyName, double lat, double lng) {
    // This export takes no altitude, so 0.0 is recorded and the test expects the same.
    record(kFixtureGetAbsMaxElvLoc, nullptr, bodyName, lat, lng, 0.0);
    return kFixtureAbsMaxElvLoc;
}

void QX_STDCALL VSDisableCollisions(OBJHANDLE vessel) { record(kFixtureDisableCollisions, vessel, "", 0.0, 0.0, 0.0); }

#if !defined(QXT_FIXTURE_PARTIAL)
void QX_STDCALL VSEnableCollisions(OBJHANDLE vessel) { record(kFixtureEnableCollisions, vessel, "", 0.0, 0.0, 0.0); }
#endif
}
