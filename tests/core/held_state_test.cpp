// State changes asked for inside a step wait for the host's next pre-step,
// where it takes them as asked; a vessel deleted in between is left out.
#include <vector>

#include "core_world.h"
#include "held_state.h"
#include "vessel_status.h"

namespace {

// Checks how changes to a vessel's state are held between beginHoldingState and endHoldingState
// and written out by applyHeldState, which the tests call themselves in place of the host's
// pre-step. The evidence is the host's record of DefSetStateEx calls. Held changes live outside
// the fixture, so TearDown drops them before the base class resets the host, and none reaches the
// next test.
class HeldState : public CoreWorld {
protected:
    void TearDown() override {
        dropHeldState();
        CoreWorld::TearDown();
    }
};

TEST_F(HeldState, AChangeInsideAStepIsMadeAtTheNextPreStep) {
    VESSELSTATUS2 before;
    ASSERT_TRUE(qxhost::vesselStatus2(vessel, &before));
    beginHoldingState();
    vesselShiftRpos(iface, 0.0, 0.0, 2.0);
    vesselShiftRpos(iface, 0.0, 0.0, 3.0);
    endHoldingState();
    EXPECT_TRUE(qxhost::recordedCalls(qxhost::CallKind::DefSetStateEx).empty()) << "nothing during the step";

    applyHeldState();
    const std::vector<qxhost::HostCall> writes = qxhost::recordedCalls(qxhost::CallKind::DefSetStateEx);
    ASSERT_EQ(1u, writes.size()) << "the two offsets in one change";
    // Exact equality: the offsets must arrive as one sum, 2.0 + 3.0 = 5.0, with no rounding beyond
    // that of a single addition.
    EXPECT_EQ(before.rpos.z + 5.0, writes[0].status.rpos.z);
    EXPECT_EQ(before.rpos.x, writes[0].status.rpos.x);

    qxhost::clearRecordedCalls();
    applyHeldState();
    EXPECT_TRUE(qxhost::recordedCalls(qxhost::CallKind::DefSetStateEx).empty()) << "each change made once";
}

TEST_F(HeldState, OutsideAStepAChangeIsMadeAtOnce) {
    vesselShiftRpos(iface, 1.0, 0.0, 0.0);
    EXPECT_EQ(1u, qxhost::recordedCalls(qxhost::CallKind::DefSetStateEx).size());
}

TEST_F(HeldState, AStatusAfterAnOffsetComesAfterIt) {
    // Starts from status 0, so the 1 expected at the end can only come from the held change.
    setLanded(false);
    beginHoldingState();
    vesselShiftRpos(iface, 0.0, 4.0, 0.0);
    vesselSetFlightStatus(iface, 1);
    endHoldingState();
    applyHeldState();
    const std::vector<qxhost::HostCall> writes = qxhost::recordedCalls(qxhost::CallKind::DefSetStateEx);
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(1, writes[0].status.status);
}

TEST_F(HeldState, AVesselDeletedBeforeThePreStepIsLeftOut) {
    qxhost::VesselDesc d = qxhost::makeVesselDesc("Second", body);
    OBJHANDLE second = qxhost::addVessel(d);
    ASSERT_NE(second, nullptr);
    VESSEL* secondIface = qxhost::vesselInterface(second);
    beginHoldingState();
    // The vessel to be deleted is queued first, so leaving it out must not stop the change behind
    // it.
    vesselShiftRpos(secondIface, 0.0, 1.0, 0.0);
    vesselShiftRpos(iface, 0.0, 1.0, 0.0);
    endHoldingState();
    ASSERT_TRUE(qxhost::removeVessel(second));
    qxhost::clearRecordedCalls();
    applyHeldState();
    const std::vector<qxhost::HostCall> writes = qxhost::recordedCalls(qxhost::CallKind::DefSetStateEx);
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(vessel, writes[0].vessel);
}

}  // namespace
