// Readers and writers of the version-2 state record: which calls write the
// record back, and that a write changes one field and keeps every other.
#include <cmath>
#include <vector>

#include "core_world.h"
#include "vessel_status.h"

namespace {

// The version, flag and the three count and pointer pairs are held to fixed values, not to the
// expected record: a written record must be version 2 with flag 0 and empty, null lists.
void expectSameRecord(const VESSELSTATUS2& expected, const VESSELSTATUS2& actual) {
    EXPECT_EQ(2u, actual.version);
    EXPECT_EQ(0u, actual.flag);
    EXPECT_EQ(expected.rbody, actual.rbody);
    EXPECT_EQ(expected.base, actual.base);
    EXPECT_EQ(expected.port, actual.port);
    EXPECT_EQ(expected.status, actual.status);
    EXPECT_VEC_EQ(expected.rpos, actual.rpos);
    EXPECT_VEC_EQ(expected.rvel, actual.rvel);
    EXPECT_VEC_EQ(expected.vrot, actual.vrot);
    EXPECT_VEC_EQ(expected.arot, actual.arot);
    EXPECT_EQ(expected.surf_lng, actual.surf_lng);
    EXPECT_EQ(expected.surf_lat, actual.surf_lat);
    EXPECT_EQ(expected.surf_hdg, actual.surf_hdg);
    EXPECT_EQ(0u, actual.nfuel);
    EXPECT_EQ(nullptr, actual.fuel);
    EXPECT_EQ(0u, actual.nthruster);
    EXPECT_EQ(nullptr, actual.thruster);
    EXPECT_EQ(0u, actual.ndockinfo);
    EXPECT_EQ(nullptr, actual.dockinfo);
}

// The record's fields the shifts change, as the host's record names them.
const auto kRpos = &VESSELSTATUS2::rpos;
const auto kArot = &VESSELSTATUS2::arot;
const auto kRvel = &VESSELSTATUS2::rvel;
const auto kVrot = &VESSELSTATUS2::vrot;

// The calling convention is part of the type, so one table can hold all four shift functions.
typedef void(QX_CDECL* ShiftFn)(VESSEL*, double, double, double);

struct ShiftCase {
    const char* why;
    ShiftFn shift;
    VECTOR3 VESSELSTATUS2::*field;  // the one field the shift may change
    bool landed;
    VECTOR3 offset;
    bool writes;
};

// GoogleTest finds this overload by argument type and prints the case's sentence in place of its
// raw bytes.
void PrintTo(const ShiftCase& c, std::ostream* os) {
    *os << c.why;
}

class Shift : public CoreWorld, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(Shift, WritesTheShiftedRecordOrNothing) {
    const ShiftCase& c = GetParam();
    setLanded(c.landed);
    VESSELSTATUS2 before;
    ASSERT_TRUE(qxhost::vesselStatus2(vessel, &before));
    ASSERT_EQ(c.landed ? 1 : 0, before.status);

    c.shift(iface, c.offset.x, c.offset.y, c.offset.z);

    const std::vector<qxhost::HostCall> writes = qxhost::recordedCalls(qxhost::CallKind::DefSetStateEx);
    if (!c.writes) {
        EXPECT_TRUE(writes.empty());
        return;
    }
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(vessel, writes[0].vessel);
    // The host's record as it was, but for the shifted field.
    VESSELSTATUS2 expected = before;
    const VECTOR3 was = before.*c.field;
    expected.*c.field = vec(was.x + c.offset.x, was.y + c.offset.y, was.z + c.offset.z);
    expectSameRecord(expected, writes[0].status);
}

INSTANTIATE_TEST_SUITE_P(
    Nudges, Shift,
    ::testing::Values(
        ShiftCase{"rpos, zero offset: nothing written", &vesselShiftRpos, kRpos, false, {0, 0, 0}, false},
        ShiftCase{"rpos, negative zeros count as zero", &vesselShiftRpos, kRpos, false, {-0.0, 0, -0.0}, false},
        ShiftCase{"rpos in free flight: z raised by 5", &vesselShiftRpos, kRpos, false, {0, 0, 5.0}, true},
        ShiftCase{"rpos in free flight: every component", &vesselShiftRpos, kRpos, false, {-1.5, 2.25, 1e-9}, true},
        ShiftCase{"arot on a landed vessel is written", &vesselShiftArot, kArot, true, {0.1, 0, 0}, true},
        ShiftCase{"rvel on a landed vessel: the ground's, nothing written", &vesselShiftRvel, kRvel, true,
                  {0, 2.0, 0}, false},
        ShiftCase{"vrot on a landed vessel: its altitude there, nothing written", &vesselShiftVrot, kVrot,
                  true, {0, 0, -1.0}, false},
        ShiftCase{"arot, zero offset: nothing written", &vesselShiftArot, kArot, true, {0, 0, 0}, false},
        ShiftCase{"rvel, zero offset: nothing written", &vesselShiftRvel, kRvel, false, {0, 0, 0}, false},
        ShiftCase{"vrot, zero offset: nothing written", &vesselShiftVrot, kVrot, false, {0, 0, 0}, false},
        ShiftCase{"vrot in free flight", &vesselShiftVrot, kVrot, false, {0.5, 0, 0}, true}));

using LandedShift = CoreWorld;

// Landed, the host reads the vessel's altitude from vrot.x and holds it
// where it is: a move is made as its part along the vessel's radial.
TEST_F(LandedShift, MovesTheAltitudeByTheOffsetsRadialPart) {
    setLanded(true);
    VESSELSTATUS2 before;
    ASSERT_TRUE(qxhost::vesselStatus2(vessel, &before));
    const double r = std::sqrt(before.rpos.x * before.rpos.x + before.rpos.y * before.rpos.y +
                               before.rpos.z * before.rpos.z);
    ASSERT_GT(r, 0.0);
    const VECTOR3 out = {before.rpos.x / r, before.rpos.y / r, before.rpos.z / r};
    // 5 m outward and 3 m across it: the altitude rises by 5.
    VECTOR3 across = {out.y, -out.x, 0.0};
    const double a = std::sqrt(across.x * across.x + across.y * across.y);
    across = {across.x / a * 3.0, across.y / a * 3.0, 0.0};
    vesselShiftRpos(iface, out.x * 5.0 + across.x, out.y * 5.0 + across.y, out.z * 5.0 + across.z);

    const std::vector<qxhost::HostCall> writes = qxhost::recordedCalls(qxhost::CallKind::DefSetStateEx);
    ASSERT_EQ(1u, writes.size());
    VESSELSTATUS2 expected = before;
    expected.vrot.x = before.vrot.x + 5.0;
    EXPECT_NEAR(expected.vrot.x, writes[0].status.vrot.x, 1e-9);
    expected.vrot.x = writes[0].status.vrot.x;
    expectSameRecord(expected, writes[0].status);
}

struct FlightStatusCase {
    int from, to;
};

void PrintTo(const FlightStatusCase& c, std::ostream* os) { *os << "status " << c.from << " to " << c.to; }

class SetFlightStatus : public CoreWorld, public ::testing::WithParamInterface<FlightStatusCase> {};

TEST_P(SetFlightStatus, AlwaysWritesTheRecordBack) {
    const FlightStatusCase c = GetParam();
    setLanded(c.from == 1);
    VESSELSTATUS2 before;
    ASSERT_TRUE(qxhost::vesselStatus2(vessel, &before));

    vesselSetFlightStatus(iface, c.to);

    const std::vector<qxhost::HostCall> writes = qxhost::recordedCalls(qxhost::CallKind::DefSetStateEx);
    ASSERT_EQ(1u, writes.size());
    const VESSELSTATUS2& w = writes[0].status;
    VESSELSTATUS2 expected = before;
    expected.status = c.to;
    if (c.from != c.to || c.to == 1) {
        // The rotation fields take the new status's meaning, and a landed
        // record is one of a vessel put down on its points (checked in
        // StatusMeaning below); everything else is kept.
        expected.arot = w.arot;
        expected.vrot = w.vrot;
        expected.surf_lng = w.surf_lng;
        expected.surf_lat = w.surf_lat;
        expected.surf_hdg = w.surf_hdg;
    }
    expectSameRecord(expected, w);
}

INSTANTIATE_TEST_SUITE_P(Statuses, SetFlightStatus,
                         ::testing::Values(FlightStatusCase{0, 0}, FlightStatusCase{1, 1}, FlightStatusCase{0, 1},
                                           FlightStatusCase{1, 0}));

// The rotation matrix the host gives for its attitude angles a (measured in
// the host: GetRotationMatrix is Rz(z) Ry(y) Rx(x) transposed).
MATRIX3 hostEuler(const VECTOR3& a) {
    const double cx = std::cos(a.x), sx = std::sin(a.x), cy = std::cos(a.y), sy = std::sin(a.y);
    const double cz = std::cos(a.z), sz = std::sin(a.z);
    MATRIX3 m;
    m.m11 = cy * cz; m.m12 = sx * sy * cz - cx * sz; m.m13 = cx * sy * cz + sx * sz;
    m.m21 = cy * sz; m.m22 = sx * sy * sz + cx * cz; m.m23 = cx * sy * sz - sx * cz;
    m.m31 = -sy;     m.m32 = sx * cy;                m.m33 = cx * cy;
    MATRIX3 t;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) t.data[i * 3 + j] = m.data[j * 3 + i];
    }
    return t;
}

void expectSameMatrix(const MATRIX3& a, const MATRIX3& b) {
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a.data[i], b.data[i], 1e-9) << "element " << i;
}


using StatusMeaning = CoreWorld;

// Lifted off, arot is the vessel's global attitude and vrot its spin (none).
TEST_F(StatusMeaning, LandedToFlightGivesTheGlobalAttitudeAndNoSpin) {
    setLanded(true);
    const MATRIX3 global = qxhost::vesselRotation(vessel);
    vesselSetFlightStatus(iface, 0);
    const std::vector<qxhost::HostCall> writes = qxhost::recordedCalls(qxhost::CallKind::DefSetStateEx);
    ASSERT_EQ(1u, writes.size());
    expectSameMatrix(global, hostEuler(writes[0].status.arot));
    EXPECT_EQ(0.0, writes[0].status.vrot.x);
    EXPECT_EQ(0.0, writes[0].status.vrot.y);
    EXPECT_EQ(0.0, writes[0].status.vrot.z);
}

// Put down, landed or not before, the record has no attitude (arot.x above
// 4, as the host's scenario reader writes it): the host places the vessel
// on its points where it is, with its heading, as it lands a scenario's
// vessel. One in flight gets its place and heading from the host.
TEST_F(StatusMeaning, PutDownTheVesselLiesOnItsPointsWhereItIs) {
    for (bool wasLanded : {false, true}) {
        setLanded(wasLanded);
        VESSELSTATUS2 before;
        ASSERT_TRUE(qxhost::vesselStatus2(vessel, &before));
        double lng = 0.0, lat = 0.0, rad = 0.0, hdg = 0.0;
        oapiGetEquPos(vessel, &lng, &lat, &rad);
        oapiGetHeading(vessel, &hdg);
        qxhost::clearRecordedCalls();
        vesselSetFlightStatus(iface, 1);
        const std::vector<qxhost::HostCall> writes = qxhost::recordedCalls(qxhost::CallKind::DefSetStateEx);
        ASSERT_EQ(1u, writes.size());
        const VESSELSTATUS2& w = writes[0].status;
        EXPECT_EQ(1, w.status);
        EXPECT_GT(w.arot.x, 4.0) << "no attitude";
        EXPECT_NEAR(wasLanded ? before.surf_lng : lng, w.surf_lng, 1e-12);
        EXPECT_NEAR(wasLanded ? before.surf_lat : lat, w.surf_lat, 1e-12);
        EXPECT_NEAR(wasLanded ? before.surf_hdg : hdg, w.surf_hdg, 1e-12);
        VESSELSTATUS2 after;
        ASSERT_TRUE(qxhost::vesselStatus2(vessel, &after));
        EXPECT_EQ(1, after.status);
    }
}

using StatusReaders = CoreWorld;

TEST_F(StatusReaders, GiveTheHostsFieldsAndWriteNothing) {
    for (bool landed : {false, true}) {
        setLanded(landed);
        VESSELSTATUS2 vs;
        ASSERT_TRUE(qxhost::vesselStatus2(vessel, &vs));
        EXPECT_VEC_EQ(vs.arot, vesselGetArot(iface));
        EXPECT_VEC_EQ(vs.vrot, vesselGetVrot(iface));
        EXPECT_EQ(landed ? 1 : 0, vesselGetFlightStatus(iface));
        // The count is taken after setLanded and vesselStatus2 too, so neither of them may show up
        // as a recorded call.
        EXPECT_EQ(0, qxhost::recordedCallCount());
    }
}

}  // namespace
