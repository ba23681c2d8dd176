// The camera's distance following the target's size, and the record of
// state-changing host calls, message boxes included, in the order made.
#include "host_fixture.h"

#include <cstring>

#include "orbiter/orbiter_sdk.h"
#include "quarrix/platform.h"

using namespace hosttest;
using qxhost::CallKind;

namespace {

// Checks two effects of host calls beyond their return values: a size change rescales the camera's
// distance, and the call is noted in a record the whole host shares. Camera tests first aim at a
// vessel from a known distance. Tests that compare an exact sequence clear the record after adding
// their vessels, so that setup cannot shift the indexes. The SizeChange rows run through two
// tests, one for the scaling and one for undoing it.
struct SizeChange {
    double from, to;
};

void PrintTo(const SizeChange& c, std::ostream* os) { *os << c.from << " to " << c.to; }

class CameraFollowsSize : public HostWorld, public ::testing::WithParamInterface<SizeChange> {};

TEST_P(CameraFollowsSize, DistanceToTheTargetScalesWithItsSize) {
    const SizeChange c = GetParam();
    qxhost::VesselDesc d = qxhost::makeVesselDesc("Target", moon);
    d.size = c.from;
    OBJHANDLE target = qxhost::addVessel(d);
    OBJHANDLE other = qxhost::addVessel(qxhost::makeVesselDesc("Other", moon));
    qxhost::setCameraTarget(target, 80.0);

    // Three times c.to gives 67.5, 30, 12 and 3000 for the four rows. None equals the default size
    // of 10, so a camera reacting to the wrong vessel would move in each row.
    oapiGetVesselInterface(other)->SetSize(c.to * 3.0);
    EXPECT_EQ(oapiCameraTargetDist(), 80.0);  // not the target: unchanged

    oapiGetVesselInterface(target)->SetSize(c.to);
    // For 10 to 22.5 the distance becomes 80 * 22.5 / 10 = 180. The tolerance is relative because
    // the results range from 8 to about 22857.
    EXPECT_NEAR(oapiCameraTargetDist(), 80.0 * c.to / c.from, 1e-12 * 80.0 * c.to / c.from);
    EXPECT_EQ(oapiGetSize(target), c.to);  // the size itself changes at once too
}

TEST_P(CameraFollowsSize, ScalingBackByTheRatioRestoresTheDistance) {
    const SizeChange c = GetParam();
    qxhost::VesselDesc d = qxhost::makeVesselDesc("Target", moon);
    d.size = c.from;
    OBJHANDLE target = qxhost::addVessel(d);
    qxhost::setCameraTarget(target, 35.5);
    const double d0 = oapiCameraTargetDist();
    oapiGetVesselInterface(target)->SetSize(c.to);
    const double d1 = oapiCameraTargetDist();
    // The ratio undoes the change without knowing either size: for 10 to 22.5, d1 is 79.875, and
    // 35.5 / 79.875 = 0.444 leads back to 35.5.
    oapiCameraScaleDist(d0 / d1);
    EXPECT_NEAR(oapiCameraTargetDist(), d0, 1e-12 * d0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CameraFollowsSize,
                         ::testing::Values(SizeChange{10.0, 22.5}, SizeChange{10.0, 10.0}, SizeChange{40.0, 4.0},
                                           SizeChange{3.5, 1000.0}));

TEST_F(HostWorld, CameraScaleRefusesFactorsThatAreNoPositiveNumber) {
    OBJHANDLE h = landed("Lander", 0, 0, 0);
    qxhost::setCameraTarget(h, 20.0);
    // Infinity passes a plain f > 0 test and NaN fails every ordered comparison, so the two need
    // different handling from zero and negative factors.
    const double bad[] = {0.0, -2.0, std::nan(""), HUGE_VAL};
    for (double f : bad) oapiCameraScaleDist(f);
    EXPECT_EQ(oapiCameraTargetDist(), 20.0);
    // Refused calls are recorded as well: the record tells what was asked for, not what took
    // effect.
    EXPECT_EQ(qxhost::recordedCalls(CallKind::CameraScaleDist).size(), 4u);
}

TEST_F(HostWorld, StateChangingCallsAreRecordedInOrderWithTheirArguments) {
    OBJHANDLE h = landed("Lander", 0.1, 0.1, 0.0);
    VESSEL* v = oapiGetVesselInterface(h);
    qxhost::clearRecordedCalls();

    const VECTOR3 p1 = v3(0, -2.04, 5), p2 = v3(-1.5, -2.04, -3), p3 = v3(1.5, -2.04, -3);
    v->SetTouchdownPoints(p1, p2, p3);
    v->SetSize(12.5);
    // Reading the state leaves no entry, as the count of four below shows; only the calls that
    // change something do.
    VESSELSTATUS2 s = statusEx(v);
    s.rvel.z += 4.0;
    v->DefSetStateEx(&s);
    oapiCameraScaleDist(0.75);

    const std::vector<qxhost::HostCall> calls = qxhost::recordedCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, CallKind::SetTouchdownPoints);
    EXPECT_EQ(calls[0].vessel, h);
    // memcmp asks for the same bits in each coordinate, so the points may not pass through any
    // arithmetic on their way into the record.
    EXPECT_EQ(std::memcmp(&calls[0].points[0], &p1, sizeof p1), 0);
    EXPECT_EQ(std::memcmp(&calls[0].points[1], &p2, sizeof p2), 0);
    EXPECT_EQ(std::memcmp(&calls[0].points[2], &p3, sizeof p3), 0);
    EXPECT_EQ(calls[1].kind, CallKind::SetSize);
    EXPECT_EQ(calls[1].value, 12.5);
    EXPECT_EQ(calls[2].kind, CallKind::DefSetStateEx);
    EXPECT_EQ(std::memcmp(&calls[2].status, &s, sizeof s), 0);  // the whole record, as handed in
    EXPECT_EQ(calls[3].kind, CallKind::CameraScaleDist);
    EXPECT_EQ(calls[3].value, 0.75);

    qxhost::clearRecordedCalls();
    EXPECT_EQ(qxhost::recordedCallCount(), 0);
}

TEST_F(HostWorld, MessageBoxesAreCapturedInOrderAmongOtherCalls) {
    OBJHANDLE h = landed("Lander", 0, 0, 0);
    qxhost::clearRecordedCalls();
    EXPECT_EQ(qxhostMessageBox(nullptr, "modules\\collision.dll not found. Check installation.", "Error!", MB_OK), IDOK);
    oapiGetVesselInterface(h)->SetSize(3.0);
    EXPECT_EQ(qxhostMessageBox(nullptr, "Collision module Not Found!", "Error!", 0x10), IDOK);
    // A null text comes back as an empty string, so readers of the record can use string functions
    // on it without a null check.
    EXPECT_EQ(qxhostMessageBox(nullptr, nullptr, nullptr, 0), IDOK);

    const std::vector<qxhost::HostCall> calls = qxhost::recordedCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].kind, CallKind::SetSize);
    // The filtered list has indexes of its own: boxes[1] is calls[2], because the SetSize call
    // sits between the first two boxes.
    const std::vector<qxhost::HostCall> boxes = qxhost::recordedCalls(CallKind::MessageBox);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_STREQ(boxes[0].text, "modules\\collision.dll not found. Check installation.");
    EXPECT_STREQ(boxes[0].caption, "Error!");
    EXPECT_EQ(boxes[0].number, 0);
    EXPECT_STREQ(boxes[1].text, "Collision module Not Found!");
    EXPECT_EQ(boxes[1].number, 0x10);
    EXPECT_STREQ(boxes[2].text, "");
}

TEST_F(HostWorld, RecordKeepsAtMostItsLimitAndCountsTheRest) {
    OBJHANDLE h = landed("Lander", 0, 0, 0);
    qxhost::clearRecordedCalls();
    qxhost::setCallRecordLimit(2);
    // The sizes run from 1 to 5. With a limit of 2 the record keeps the earliest calls, 1.0 and
    // 2.0, and the later three only raise the dropped count.
    for (int i = 0; i < 5; ++i) oapiGetVesselInterface(h)->SetSize(1.0 + i);
    EXPECT_EQ(qxhost::recordedCallCount(), 2);
    EXPECT_EQ(qxhost::droppedCallCount(), 3);
    EXPECT_EQ(qxhost::recordedCalls()[1].value, 2.0);
    EXPECT_EQ(oapiGetSize(h), 5.0);  // dropping the record does not drop the call
}

TEST_F(HostWorld, HostCallsAreCountedByName) {
    OBJHANDLE h = landed("Lander", 0, 0, 0);
    qxhost::clearHostCallCounts();
    for (int i = 0; i < 3; ++i) oapiGetSize(h);
    oapiGetVesselInterface(h)->GetSurfaceRef();
    EXPECT_EQ(qxhost::hostCallCount("oapiGetSize"), 3);
    EXPECT_EQ(qxhost::hostCallCount("oapiGetVesselInterface"), 1);
    EXPECT_EQ(qxhost::hostCallCount("VESSEL::GetSurfaceRef"), 1);
    // Three size queries, one interface lookup and one VESSEL method make 5. Methods are counted
    // under their class-qualified name but share the total with the free functions.
    EXPECT_EQ(qxhost::hostCallTotal(), 5);
    double alt = 0;
    oapiGetFocusAltitude(&alt);  // one host call, not two
    EXPECT_EQ(qxhost::hostCallCount("oapiGetFocusAltitude"), 1);
    EXPECT_EQ(qxhost::hostCallCount("oapiGetAltitude"), 0);
    EXPECT_EQ(qxhost::hostCallTotal(), 6);
    EXPECT_EQ(qxhost::hostCallCount("noSuchFunction"), 0);
    qxhost::clearHostCallCounts();
    EXPECT_EQ(qxhost::hostCallTotal(), 0);
}

}  // namespace
