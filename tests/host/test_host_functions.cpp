// Host functions beside ground contact: the date stamp, the debug line,
// vessel creation, interfaces, enumeration, names and the state records.
#include "host_fixture.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "orbiter/orbiter_sdk.h"

using namespace hosttest;
using qxhost::CallKind;

namespace {

struct DateCase {
    const char* text;
    // Built as year * 10000 + month * 100 + day with a two-digit year: "Apr 25 2006" is 6 * 10000
    // + 4 * 100 + 25 = 60425. For 2000 the year adds nothing, so January 1 is just 101. Zero is
    // the answer for text that is not a date.
    int value;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DateCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const DateCase& d, std::ostream* os) { *os << '"' << d.text << '"'; }

// The host's yymmdd: the century is dropped.
const DateCase kDates[] = {
    {"Apr 25 2006", 60425},
    {"Jan  1 2000", 101},  // the compiler pads single-digit days with a space
    {"Dec 31 1999", 991231},
    {"Feb 29 2004", 40229},
    {"Aug 28 2016", 160828},
    {"Apr 31 2006", 0},          // no such day
    {"Foo 25 2006", 0},
    {"Apr 25 06", 0},
    {"apr 25 2006", 0},
    {"", 0},
};

class DateStamp : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateStamp, ConvertsCompilerDates) {
    // Date2Int takes a mutable char*, hence the copy. For the empty case &text[0] still points at
    // the string's terminator, so the pointer is valid.
    std::string text = GetParam().text;
    EXPECT_EQ(Date2Int(&text[0]), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Dates, DateStamp, ::testing::ValuesIn(kDates));

// Within one century, as the host's stamps are.
TEST(DateStampOrder, LaterDatesGiveLargerStamps) {
    // The stamps are 60425, 60501 and 70101. The second pair shows that the year outweighs the
    // month, since May to January goes down in the month alone.
    char a[] = "Apr 25 2006", b[] = "May  1 2006", c[] = "Jan  1 2007";
    EXPECT_LT(Date2Int(a), Date2Int(b));
    EXPECT_LT(Date2Int(b), Date2Int(c));
    EXPECT_EQ(Date2Int(nullptr), 0);
}

TEST_F(HostWorld, DebugLineIsTheHostsFixedBuffer) {
    char* line = oapiDebugString();
    ASSERT_NE(line, nullptr);
    // A caller may keep the pointer and write through it later, because a second call gives the
    // same buffer.
    EXPECT_EQ(line, oapiDebugString());
    EXPECT_STREQ(line, "");
    // Fills the buffer to its last usable byte, so the length read back proves that the host sees
    // all of it.
    std::memset(line, 'x', kDebugStringSize - 1);
    line[kDebugStringSize - 1] = '\0';
    EXPECT_EQ(std::strlen(qxhost::debugLine()), static_cast<size_t>(kDebugStringSize - 1));
    // The percent sign must come back as written, not be taken as the start of a format.
    std::strcpy(line, "100% sure");
    EXPECT_STREQ(qxhost::debugLine(), "100% sure");
    qxhost::clearDebugLine();
    EXPECT_STREQ(line, "");
}

// Clearing the whole record first gives every byte a known value, which the memcmp of entire
// records in CreatesVesselsFromAStateRecord needs. The arguments go latitude, longitude, heading.
VESSELSTATUS2 landedRecord(OBJHANDLE body, double lat, double lng, double hdg) {
    VESSELSTATUS2 s;
    std::memset(&s, 0, sizeof s);
    s.version = 2;
    s.rbody = body;
    s.status = 1;
    s.surf_lat = lat;
    s.surf_lng = lng;
    s.surf_hdg = hdg;
    return s;
}

TEST_F(HostWorld, CreatesVesselsFromAStateRecord) {
    const VESSELSTATUS2 s = landedRecord(moon, 0.2, -0.4, 1.0);
    OBJHANDLE h = oapiCreateVesselEx("Eagle", "LunarModule", &s);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(oapiGetVesselByName(const_cast<char*>("Eagle")), h);
    VESSEL* v = oapiGetVesselInterface(h);
    EXPECT_STREQ(v->GetClassNameA(), "LunarModule");
    EXPECT_EQ(v->GetSurfaceRef(), moon);
    // oapiGetEquPos returns longitude before latitude, the reverse of landedRecord. The values 0.2
    // and -0.4 differ in size and sign, so a swap would show.
    double lng = 0, lat = 0, rad = 0;
    oapiGetEquPos(h, &lng, &lat, &rad);
    EXPECT_NEAR(lat, 0.2, 1e-12);
    EXPECT_NEAR(lng, -0.4, 1e-12);
    const std::vector<qxhost::HostCall> made = qxhost::recordedCalls(CallKind::CreateVessel);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].vessel, h);
    EXPECT_STREQ(made[0].text, "Eagle");
    EXPECT_STREQ(made[0].caption, "LunarModule");
    // Compares all bytes, so the recorded call has to hold a full copy of the record and not only
    // the fields creation uses.
    EXPECT_EQ(std::memcmp(&made[0].status, &s, sizeof s), 0);
}

TEST_F(HostWorld, RefusesCreationWithATakenNameNoBodyOrNoRecord) {
    // This record is valid, and each refusal below spoils one thing about the call. "Eagle" is
    // created first so that its name is taken.
    VESSELSTATUS2 s = landedRecord(moon, 0, 0, 0);
    ASSERT_NE(oapiCreateVesselEx("Eagle", nullptr, &s), nullptr);
    // A missing class name is allowed and is reported as null, not as an empty string.
    EXPECT_EQ(oapiGetVesselInterface(oapiGetVesselByName(const_cast<char*>("Eagle")))->GetClassNameA(), nullptr);
    EXPECT_EQ(oapiCreateVesselEx("Eagle", "Other", &s), nullptr);
    VESSELSTATUS2 nobody = s;
    nobody.rbody = nullptr;
    EXPECT_EQ(oapiCreateVesselEx("Falcon", nullptr, &nobody), nullptr);
    EXPECT_EQ(oapiCreateVesselEx("Falcon", nullptr, nullptr), nullptr);
    EXPECT_EQ(oapiCreateVesselEx(nullptr, nullptr, &s), nullptr);
    VESSELSTATUS2 v1 = s;
    v1.version = 1;
    EXPECT_EQ(oapiCreateVesselEx("Falcon", nullptr, &v1), nullptr);
    // A name of 300 characters is refused outright instead of being cut, unlike names read back
    // through oapiGetObjectName.
    const std::string longName(300, 'n');
    EXPECT_EQ(oapiCreateVesselEx(longName.c_str(), nullptr, &s), nullptr);
    // Still only "Eagle": a refused creation must not leave a vessel behind.
    EXPECT_EQ(oapiGetVesselCount(), 1u);
}

TEST_F(HostWorld, OneStableInterfacePerVessel) {
    OBJHANDLE a = landed("A", 0, 0, 0), b = landed("B", 0.1, 0, 0);
    VESSEL* va = oapiGetVesselInterface(a);
    EXPECT_EQ(va, oapiGetVesselInterface(a));
    EXPECT_NE(va, oapiGetVesselInterface(b));
    EXPECT_EQ(va->GetHandle(), a);
    EXPECT_STREQ(va->GetName(), "A");
    EXPECT_EQ(oapiGetFocusInterface(), va);  // the first vessel has the focus
    // The return value is the vessel that had the focus before, and the camera target moves along
    // with the focus.
    EXPECT_EQ(oapiSetFocusObject(b), a);
    EXPECT_EQ(oapiGetFocusInterface(), oapiGetVesselInterface(b));
    EXPECT_EQ(oapiCameraTarget(), b);

    // A removed vessel's interface answers as unknown instead of crashing.
    EXPECT_TRUE(oapiDeleteVessel(b, a));
    EXPECT_EQ(oapiGetVesselInterface(b), nullptr);
    EXPECT_EQ(oapiGetFocusObject(), a);
    // An interface made by hand on the dead handle, because the host no longer gives one out for
    // it.
    VESSEL stale(b);
    EXPECT_EQ(stale.GetSurfaceRef(), nullptr);
    EXPECT_EQ(stale.GetSize(), 0.0);
    EXPECT_EQ(oapiGetSize(b), 0.0);
    EXPECT_FALSE(oapiDeleteVessel(b, nullptr));
    // Its name is free again, for a new vessel with a handle of its own.
    EXPECT_EQ(oapiGetVesselByName(const_cast<char*>("B")), nullptr);
    OBJHANDLE again = landed("B", 0.2, 0, 0);
    ASSERT_NE(again, nullptr);
    // Handles are not reused: the old one stays unknown even while a new vessel carries the same
    // name.
    EXPECT_NE(again, b);
    EXPECT_EQ(oapiGetVesselByName(const_cast<char*>("B")), again);
    EXPECT_EQ(oapiGetVesselInterface(b), nullptr);
}

TEST_F(HostWorld, ObjectsAreEnumeratedBodiesFirst) {
    OBJHANDLE sun = qxhost::addBody(qxhost::makeBodyDesc("Sun", 6.96e8, 1.99e30));
    OBJHANDLE a = landed("A", 0, 0, 0), b = landed("B", 0.1, 0, 0);
    // The fixture's moon and the sun come first, then the vessels, so a vessel's object index is
    // the body count plus its vessel index: b is 2 + 1 = 3.
    EXPECT_EQ(oapiGetObjectCount(), 4u);
    EXPECT_EQ(oapiGetObjectByIndex(0), moon);
    EXPECT_EQ(oapiGetObjectByIndex(1), sun);
    EXPECT_EQ(oapiGetObjectByIndex(2), a);
    EXPECT_EQ(oapiGetObjectByIndex(3), b);
    EXPECT_EQ(oapiGetObjectByIndex(4), nullptr);
    EXPECT_EQ(oapiGetObjectByIndex(-1), nullptr);
    EXPECT_EQ(oapiGetVesselCount(), 2u);
    EXPECT_EQ(oapiGetVesselByIndex(1), b);
    EXPECT_EQ(oapiGetVesselByIndex(2), nullptr);
    EXPECT_EQ(oapiGetGbodyByIndex(1), sun);
    EXPECT_EQ(oapiGetGbodyByName(const_cast<char*>("Moon")), moon);
    EXPECT_EQ(oapiGetObjectByName(const_cast<char*>("B")), b);
    EXPECT_EQ(oapiGetObjectByName(const_cast<char*>("nobody")), nullptr);
    EXPECT_EQ(oapiGetObjectType(moon), qxhost::kObjTypePlanet);
    EXPECT_EQ(oapiGetObjectType(a), qxhost::kObjTypeVessel);
    EXPECT_EQ(oapiGetObjectType(nullptr), qxhost::kObjTypeInvalid);
    EXPECT_EQ(oapiGetSize(moon), kMoonRadius);
    EXPECT_EQ(oapiGetMass(moon), kMoonMass);
}

TEST_F(HostWorld, NamesAreCutToTheBufferAndAlwaysTerminated) {
    OBJHANDLE h = landed("Apollo-11", 0, 0, 0);
    // One byte longer than the length passed below, so the last '#' acts as a guard. A length of 5
    // leaves room for four characters and the terminator.
    char buf[6];
    std::memset(buf, '#', sizeof buf);
    oapiGetObjectName(h, buf, 5);
    EXPECT_STREQ(buf, "Apol");
    EXPECT_EQ(buf[5], '#');  // nothing written past the length given
    char full[255];
    oapiGetObjectName(moon, full, 255);
    EXPECT_STREQ(full, "Moon");
    // An unknown object still writes an empty string, so the buffer does not go on showing "Moon".
    oapiGetObjectName(nullptr, full, 255);
    EXPECT_STREQ(full, "");
    oapiGetObjectName(h, nullptr, 255);  // no buffer: nothing happens
}

TEST_F(HostWorld, VersionOneRecordKeepsItsDoublesFromVrotOn) {
    qxhost::VesselDesc d = qxhost::makeVesselDesc("Probe", moon);
    d.vrot = v3(0.1, 0.2, 0.3);
    d.fuel = 0.625;
    d.engMain = 0.5;
    d.engHovr = 0.25;
    OBJHANDLE h = qxhost::addVessel(d);
    VESSELSTATUS s{};
    oapiGetVesselInterface(h)->GetStatus(s);
    // Reads the record as a run of doubles to pin its binary layout: 0 to 2 are vrot, 6 is fuel, 7
    // the main and 8 the hover engine level. A member added or moved in between would shift these
    // indices.
    const double* doubles = &s.vrot.x;
    EXPECT_EQ(doubles[0], 0.1);
    EXPECT_EQ(doubles[2], 0.3);
    EXPECT_EQ(doubles[6], 0.625);
    EXPECT_EQ(doubles[7], 0.5);
    EXPECT_EQ(doubles[8], 0.25);
    EXPECT_EQ(s.rbody, moon);
}

TEST_F(HostWorld, StatusExLeavesRecordsOfAnotherVersionAlone) {
    OBJHANDLE h = landed("Lander", 0, 0, 0);
    VESSELSTATUS2 s;
    // A fill pattern instead of zeros, so that any write by GetStatusEx shows up in the comparison
    // with the copy.
    std::memset(&s, 0x5a, sizeof s);
    s.version = 1;
    VESSELSTATUS2 copy = s;
    oapiGetVesselInterface(h)->GetStatusEx(&s);
    EXPECT_EQ(std::memcmp(&s, &copy, sizeof s), 0);
    oapiGetVesselInterface(h)->GetStatusEx(nullptr);
}

TEST_F(HostWorld, StatusExFillsTheVersionTwoFields) {
    OBJHANDLE h = landed("Lander", 0.3, -0.2, 0.9);
    VESSELSTATUS2 s;
    std::memset(&s, 0x5a, sizeof s);
    s.version = 2;
    // The rest of the record still holds the fill pattern, so the zero count and null pointers
    // checked below must have been written by the call.
    s.flag = 0;
    oapiGetVesselInterface(h)->GetStatusEx(&s);
    EXPECT_EQ(s.rbody, moon);
    EXPECT_EQ(s.status, 1);
    EXPECT_NEAR(s.surf_lat, 0.3, 1e-15);
    EXPECT_NEAR(s.surf_lng, -0.2, 1e-15);
    EXPECT_NEAR(s.surf_hdg, 0.9, 1e-15);
    EXPECT_EQ(s.nfuel, 0u);
    EXPECT_EQ(s.fuel, nullptr);
    EXPECT_EQ(s.thruster, nullptr);
    EXPECT_EQ(s.dockinfo, nullptr);
    // The position is measured from the moon's centre, and the resting vessel's origin lies 2 m
    // above the surface radius.
    EXPECT_NEAR(norm(s.rpos), kMoonRadius + 2.0, 1e-6);
}

TEST_F(HostWorld, FlightControlsAndForcesAreKept) {
    OBJHANDLE h = flying("Probe", v3(kMoonRadius + 1000.0, 0, 0));
    VESSEL* v = oapiGetVesselInterface(h);
    v->SetThrusterGroupLevel(THGROUP_HOVER, 0.4);
    v->SetControlSurfaceLevel(AIRCTRL_RUDDER, -0.5);
    v->SetADCtrlMode(7);
    // The vessel is on the x axis, so the moon's pull acts along x and the y velocity read after
    // the step shows this force alone.
    v->AddForce(v3(0, 1000.0, 0), v3(0, 0, 1));
    EXPECT_EQ(v->GetThrusterGroupLevel(THGROUP_HOVER), 0.4);
    EXPECT_EQ(v->GetControlSurfaceLevel(AIRCTRL_RUDDER), -0.5);
    EXPECT_EQ(qxhost::vesselADCtrlMode(h), 7u);
    EXPECT_VEC_NEAR(qxhost::vesselPendingForce(h), v3(0, 1000.0, 0), 0.0);
    qxhost::step(1.0);
    EXPECT_VEC_NEAR(qxhost::vesselPendingForce(h), v3(0, 0, 0), 0.0);  // used up by the step
    VESSELSTATUS2 s{};
    qxhost::vesselStatus2(h, &s);
    EXPECT_NEAR(s.rvel.y, 1.0, 1e-12);  // 1000 N on 1000 kg for 1 s
}

TEST_F(HostWorld, ApsidesOfACircularOrbit) {
    const double r = kMoonRadius + 100000.0, mu = qxhost::bodyGM(moon);
    qxhost::VesselDesc d = qxhost::makeVesselDesc("Orbiter", moon);
    d.rpos = v3(r, 0, 0);
    // Speed sqrt(mu / r) at right angles to the radius makes the orbit circular, so both apsides
    // equal r. They are distances from the moon's centre, not heights, and the calls return the
    // body they refer to.
    d.rvel = v3(0, 0, std::sqrt(mu / r));
    OBJHANDLE h = qxhost::addVessel(d);
    double pe = 0, ap = 0;
    EXPECT_EQ(oapiGetVesselInterface(h)->GetPeDist(pe), moon);
    EXPECT_EQ(oapiGetVesselInterface(h)->GetApDist(ap), moon);
    EXPECT_NEAR(pe, r, 1e-6 * r);
    EXPECT_NEAR(ap, r, 1e-6 * r);
}

TEST_F(HostWorld, ResetEmptiesTheWorldAndOldHandlesAnswerAsUnknown) {
    OBJHANDLE h = landed("Lander", 0, 0, 0);
    VESSEL* v = oapiGetVesselInterface(h);
    // Moves the clock off zero first, so that the zero time after the reset means something.
    qxhost::step(1.0);
    qxhost::reset();
    EXPECT_EQ(oapiGetVesselCount(), 0u);
    EXPECT_EQ(oapiGetObjectCount(), 0u);
    EXPECT_EQ(oapiGetSimTime(), 0.0);
    EXPECT_EQ(oapiGetFocusInterface(), nullptr);
    EXPECT_EQ(oapiGetSize(h), 0.0);
    // Called through a pointer obtained before the reset, so the interface object itself has to
    // outlive the vessel it stood for.
    EXPECT_EQ(v->GetSurfaceRef(), nullptr);
    EXPECT_EQ(oapiGetSize(moon), 0.0);
}

}  // namespace
