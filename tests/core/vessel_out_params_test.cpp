// Out-parameter adapters: the class-name buffer, the status value by index,
// and that each value-returning form gives its own method's answer.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "core_world.h"
#include "vessel_out_params.h"
#include "vessel_passthrough.h"

namespace {

// Fill for bytes that must stay unwritten. It is neither zero nor a character of the names below,
// so a stray terminator or copied letter changes it visibly.
const unsigned char kUntouched = 0x5A;

// One class name as the host is given it. With hasClass false the name is still put into the
// descriptor, so the test shows that the flag decides, not the bytes left in the buffer.
struct ClassNameCase {
    const char* why;
    bool hasClass;
    std::string name;
};

// GoogleTest finds this by argument lookup and prints the reason in place of the struct's raw
// bytes.
void PrintTo(const ClassNameCase& c, std::ostream* os) {
    *os << c.why;
}

class ClassName : public CoreWorld, public ::testing::WithParamInterface<ClassNameCase> {};

// Works on a copy of the vessel's descriptor, hands it back to the host, then checks the adapter's
// output byte by byte on both sides of the 255 limit.
TEST_P(ClassName, FillsExactlyTheFirst255Bytes) {
    const ClassNameCase& c = GetParam();
    qxhost::VesselDesc v;
    ASSERT_TRUE(qxhost::getVessel(vessel, &v));
    v.hasClass = c.hasClass;
    // Clearing first and copying at most size - 1 bytes keeps the array terminated, which the
    // std::string built from it below depends on.
    std::memset(v.className, 0, sizeof v.className);
    std::memcpy(v.className, c.name.data(), std::min(c.name.size(), sizeof v.className - 1));
    ASSERT_TRUE(qxhost::setVessel(vessel, v));
    // The expectation comes from the name as it fitted the descriptor, not from c.name, so a
    // 300-character name is compared in its cut form.
    const std::string given = c.hasClass ? std::string(v.className) : std::string();

    // Larger than the 255 bytes the call may write, so an overrun lands inside this array and is
    // seen as a changed fill byte.
    unsigned char buffer[400];
    std::memset(buffer, kUntouched, sizeof buffer);
    vesselGetClassName(iface, reinterpret_cast<char*>(buffer));

    // At most 254 characters, so byte 254 is zero in every case. "DeltaGlider" has 11 characters:
    // bytes 0 to 10 hold them and bytes 11 to 254 must be zero.
    const size_t copied = std::min<size_t>(given.size(), 254);
    for (size_t i = 0; i < 255; ++i) {
        const unsigned char expected = i < copied ? static_cast<unsigned char>(given[i]) : 0;
        ASSERT_EQ(expected, buffer[i]) << "byte " << i;
    }
    for (size_t i = 255; i < sizeof buffer; ++i) ASSERT_EQ(kUntouched, buffer[i]) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ClassName,
    ::testing::Values(ClassNameCase{"short name, zeros after it", true, "DeltaGlider"},
                      // The host keeps at most 255 characters, already more than the 254 copied.
                      ClassNameCase{"255 characters: the first 254 kept", true, std::string(255, 'k')},
                      ClassNameCase{"300 characters given: the first 254 kept", true, std::string(300, 'm')},
                      ClassNameCase{"no class name: all 255 bytes cleared", false, "ignored"},
                      ClassNameCase{"empty class name", true, ""}));

// Says where the value for an index lies in the record: either scalar is set, or vector and
// component together. All three null means no field, and 0.0 is expected.
struct IndexCase {
    int index;
    double VESSELSTATUS::*scalar;
    VECTOR3 VESSELSTATUS::*vector;
    double VECTOR3::*component;
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << "index " << c.index; }

class StatusValue : public CoreWorld, public ::testing::WithParamInterface<IndexCase> {};

// The expected value is read through member pointers from the host's own record, so the index
// arithmetic is checked against named fields.
TEST_P(StatusValue, CountsTheDoublesFromVrot) {
    const IndexCase c = GetParam();
    VESSELSTATUS vs;
    ASSERT_TRUE(qxhost::vesselStatus(vessel, &vs));
    double expected = 0.0;
    if (c.scalar != nullptr) expected = vs.*(c.scalar);
    if (c.vector != nullptr) expected = (vs.*(c.vector)).*(c.component);
    EXPECT_EQ(expected, vesselGetStatusValue(iface, c.index));
}

// Each vector takes three indexes: vrot has 0 to 2, arot starts at 3, and the scalars follow from
// 6.
INSTANTIATE_TEST_SUITE_P(
    Indexes, StatusValue,
    ::testing::Values(IndexCase{0, nullptr, &VESSELSTATUS::vrot, &VECTOR3::x},
                      IndexCase{1, nullptr, &VESSELSTATUS::vrot, &VECTOR3::y},
                      IndexCase{2, nullptr, &VESSELSTATUS::vrot, &VECTOR3::z},
                      IndexCase{3, nullptr, &VESSELSTATUS::arot, &VECTOR3::x},
                      IndexCase{5, nullptr, &VESSELSTATUS::arot, &VECTOR3::z},
                      IndexCase{6, &VESSELSTATUS::fuel, nullptr, nullptr},
                      IndexCase{7, &VESSELSTATUS::eng_main, nullptr, nullptr},
                      IndexCase{8, &VESSELSTATUS::eng_hovr, nullptr, nullptr},
                      // Outside the nine doubles: 0.0, never a read past the record.
                      IndexCase{-1, nullptr, nullptr, nullptr}, IndexCase{9, nullptr, nullptr, nullptr},
                      IndexCase{INT_MAX, nullptr, nullptr, nullptr}, IndexCase{INT_MIN, nullptr, nullptr, nullptr}));

using StatusValueFields = CoreWorld;

// Literal values of the fixture's vessel, so this check does not depend on the member pointers
// used above.
TEST_F(StatusValueFields, SixIsFuelAndZeroIsVrotX) {
    EXPECT_EQ(0.7, vesselGetStatusValue(iface, 6));
    EXPECT_EQ(0.01, vesselGetStatusValue(iface, 0));
}

using OutParams = CoreWorld;

// Each value is compared right after its own query because d and v are reused. Equality is exact,
// as both sides ask the same unchanged vessel.
TEST_F(OutParams, EachFormGivesItsOwnMethodsAnswer) {
    double d = -1.0;
    iface->GetPeDist(d);
    EXPECT_EQ(d, vesselGetPeDist(iface));
    iface->GetApDist(d);
    EXPECT_EQ(d, vesselGetApDist(iface));
    VECTOR3 v = vec(9, 9, 9);
    iface->GetHorizonAirspeedVector(v);
    EXPECT_VEC_EQ(v, vesselGetHorizonAirspeedVector(iface));
    iface->GetShipAirspeedVector(v);
    EXPECT_VEC_EQ(v, vesselGetShipAirspeedVector(iface));
    iface->GetAngularVel(v);
    EXPECT_VEC_EQ(v, vesselGetAngularVel(iface));
    iface->GetPMI(v);
    EXPECT_VEC_EQ(v, vesselGetPMI(iface));
    EXPECT_EQ(iface->GetPitch(), vesselGetPitch(iface));
    EXPECT_EQ(iface->GetBank(), vesselGetBank(iface));
    EXPECT_EQ(iface->GetAOA(), vesselGetAOA(iface));
    EXPECT_EQ(iface->GetAirspeed(), vesselGetAirspeed(iface));
    EXPECT_EQ(iface->GetCOG_elev(), vesselGetCOG_elev(iface));
    EXPECT_EQ(body, vesselGetSurfaceRef(iface));
    // The fixture's vessel is turned and moving, so these differ and a
    // crossed wire shows.
    EXPECT_NE(vesselGetPitch(iface), vesselGetBank(iface));
}

// The host functions take the vessel handle and the adapters the interface; the same point must
// convert identically through both.
TEST_F(OutParams, FrameConversionsAreTheHosts) {
    const VECTOR3 p = vec(1.0e6, -2.0e5, 3.5e5);
    EXPECT_VEC_EQ(qxhost::vesselGlobal2Local(vessel, p), vesselGlobal2Local(iface, p));
    EXPECT_VEC_EQ(qxhost::vesselLocal2Global(vessel, p), vesselLocal2Global(iface, p));
}

using PassThrough = CoreWorld;

// Levels are set through the adapter and read back twice, from the host and through the adapter's
// getter, so a setter and getter that are wrong in the same way cannot agree unnoticed.
TEST_F(PassThrough, SettersReachTheVessel) {
    vesselSetThrusterGroupLevel(iface, THGROUP_HOVER, 0.625);
    EXPECT_EQ(0.625, qxhost::vesselThrusterGroupLevel(vessel, THGROUP_HOVER));
    EXPECT_EQ(0.625, vesselGetThrusterGroupLevel(iface, THGROUP_HOVER));
    // The main group must still be at zero, which shows that the group argument reaches the host.
    EXPECT_EQ(0.0, vesselGetThrusterGroupLevel(iface, THGROUP_MAIN));
    vesselSetControlSurfaceLevel(iface, AIRCTRL_RUDDER, -0.5);
    EXPECT_EQ(-0.5, qxhost::vesselControlSurfaceLevel(vessel, AIRCTRL_RUDDER));
    EXPECT_EQ(-0.5, vesselGetControlSurfaceLevel(iface, AIRCTRL_RUDDER));
    vesselSetADCtrlMode(iface, 7u);
    EXPECT_EQ(7u, qxhost::vesselADCtrlMode(vessel));
    // Here the host sets the level, so only the getter and its wheel index are under test.
    qxhost::setWheelbrakeLevel(vessel, 2, 0.375);
    EXPECT_EQ(0.375, vesselGetWheelbrakeLevel(iface, 2));

    // Calls recorded earlier would shift the indexes used below.
    qxhost::clearRecordedCalls();
    vesselSetSize(iface, 42.5);
    const VECTOR3 p1 = vec(0, -3, 4), p2 = vec(-2, -3, -2), p3 = vec(2, -3, -2);
    // Recorded as a three-point call, the path taken while no host vertex calls are in use.
    vesselSetTouchdownPoints(iface, &p1, &p2, &p3);
    vesselAddForce(iface, vec(10, 20, 30), vec(1, 2, 3));
    const std::vector<qxhost::HostCall> calls = qxhost::recordedCalls();
    // Stops the test before calls[0] to calls[2] are read from a shorter list.
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(qxhost::CallKind::SetSize, calls[0].kind);
    EXPECT_EQ(42.5, calls[0].value);
    EXPECT_EQ(qxhost::CallKind::SetTouchdownPoints, calls[1].kind);
    EXPECT_VEC_EQ(p1, calls[1].points[0]);
    EXPECT_VEC_EQ(p2, calls[1].points[1]);
    EXPECT_VEC_EQ(p3, calls[1].points[2]);
    EXPECT_EQ(qxhost::CallKind::AddForce, calls[2].kind);
    // Both vectors of the force call are kept in argument order; their values differ, so a swap
    // shows.
    EXPECT_VEC_EQ(vec(10, 20, 30), calls[2].points[0]);
    EXPECT_VEC_EQ(vec(1, 2, 3), calls[2].points[1]);
}

// Compares with the descriptor's own array, so exchanged output pointers are caught where the
// points differ.
TEST_F(PassThrough, TouchdownPointsComeBackInOrder) {
    qxhost::VesselDesc v;
    ASSERT_TRUE(qxhost::getVessel(vessel, &v));
    VECTOR3 a, b, c;
    vesselGetTouchdownPoints(iface, &a, &b, &c);
    EXPECT_VEC_EQ(v.touchdown[0], a);
    EXPECT_VEC_EQ(v.touchdown[1], b);
    EXPECT_VEC_EQ(v.touchdown[2], c);
}

}  // namespace
