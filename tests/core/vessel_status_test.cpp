// Readers and writers of the version-2 state record: which calls write the
// record back, and that a write changes one field and keeps every other.
#include <vector>

#include "core_world.h"
#include "vessel_status.h"

namespace {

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

typedef void(QX_CDECL* ShiftFn)(VESSEL*, double, double, double);

struct ShiftCase {
    const char* why;
    ShiftFn shift;
    VECTOR3 VESSELSTATUS2::*field;  // the one field the shift may change
    bool landed;
    VECTOR3 offset;
    bool writes;
};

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
        ShiftCase{"rpos on a landed vessel: nothing written", &vesselShiftRpos, kRpos, true, {0, 0, 5.0}, false},
        ShiftCase{"rpos in free flight: z raised by 5", &vesselShiftRpos, kRpos, false, {0, 0, 5.0}, true},
        ShiftCase{"rpos in free flight: every component", &vesselShiftRpos, kRpos, false, {-1.5, 2.25, 1e-9}, true},
        ShiftCase{"arot on a landed vessel is written", &vesselShiftArot, kArot, true, {0.1, 0, 0}, true},
        ShiftCase{"rvel on a landed vessel is written", &vesselShiftRvel, kRvel, true, {0, 2.0, 0}, true},
        ShiftCase{"vrot on a landed vessel is written", &vesselShiftVrot, kVrot, true, {0, 0, -1.0}, true},
        ShiftCase{"arot, zero offset: nothing written", &vesselShiftArot, kArot, true, {0, 0, 0}, false},
        ShiftCase{"rvel, zero offset: nothing written", &vesselShiftRvel, kRvel, false, {0, 0, 0}, false},
        ShiftCase{"vrot, zero offset: nothing written", &vesselShiftVrot, kVrot, false, {0, 0, 0}, false},
        ShiftCase{"vrot in free flight", &vesselShiftVrot, kVrot, false, {0.5, 0, 0}, true}));

struct FlightStatusCase {
    int from, to;
};

class SetFlightStatus : public CoreWorld, public ::testing::WithParamInterface<FlightStatusCase> {};

TEST_P(SetFlightStatus, AlwaysWritesTheRecordBack) {
    const FlightStatusCase c = GetParam();
    setLanded(c.from == 1);
    VESSELSTATUS2 before;
    ASSERT_TRUE(qxhost::vesselStatus2(vessel, &before));

    vesselSetFlightStatus(iface, c.to);

    const std::vector<qxhost::HostCall> writes = qxhost::recordedCalls(qxhost::CallKind::DefSetStateEx);
    ASSERT_EQ(1u, writes.size());
    VESSELSTATUS2 expected = before;
    expected.status = c.to;
    expectSameRecord(expected, writes[0].status);
}

INSTANTIATE_TEST_SUITE_P(Statuses, SetFlightStatus,
                         ::testing::Values(FlightStatusCase{0, 0}, FlightStatusCase{1, 1}, FlightStatusCase{0, 1},
                                           FlightStatusCase{1, 0}));

using StatusReaders = CoreWorld;

TEST_F(StatusReaders, GiveTheHostsFieldsAndWriteNothing) {
    for (bool landed : {false, true}) {
        setLanded(landed);
        VESSELSTATUS2 vs;
        ASSERT_TRUE(qxhost::vesselStatus2(vessel, &vs));
        EXPECT_VEC_EQ(vs.arot, vesselGetArot(iface));
        EXPECT_VEC_EQ(vs.vrot, vesselGetVrot(iface));
        EXPECT_EQ(landed ? 1 : 0, vesselGetFlightStatus(iface));
        EXPECT_EQ(0, qxhost::recordedCallCount());
    }
}

}  // namespace
