// Without the terrain add-on in the process the binder answers "not
// installed" and sets nothing, even with the collision module's file on disk.
#include <gtest/gtest.h>

#include <cstring>

// The header's own vector type here, as an add-on without the host SDK's
// headers has it.
#include "binder_env.h"
#include "c_binder.h"
#include "header_cxx98.h"
#include "header_strict.h"

// The table starts out full of stray non-null addresses, so a count of 0 afterwards can only come
// from the binder writing null over them.
TEST(BinderWithoutTerrainAddon, BindsNothingAndClearsEveryMember) {
    qxtTerrainApi api = strayTable();
    // Guards the test itself: unless all seven members start out set, finding none set later would
    // show nothing.
    ASSERT_EQ(setMembers(api), 7);
    EXPECT_EQ(qxtBindTerrainApi(&api), 0);
    EXPECT_EQ(setMembers(api), 0);
}

TEST(BinderWithoutTerrainAddon, NullTableIsNotInstalled) { EXPECT_EQ(qxtBindTerrainApi(nullptr), 0); }

TEST(BinderWithoutTerrainAddon, CompiledAsCBindsNothing) {
    EXPECT_EQ(cBindCount(), 0);
    // Three points of x, y, z each. With nothing bound the wrapper returns 0, so the null vessel
    // goes no further.
    const double coords[9] = {0, -2, 5, -3, -2, -3, 3, -2, -3};
    EXPECT_EQ(cSetTouchdownPoints(nullptr, coords), 0);
}

TEST(BinderWithoutTerrainAddon, CompiledUnderStrictWarningsBindsNothing) {
    EXPECT_EQ(strictBindCount(), 0);
}

TEST(BinderWithoutTerrainAddon, CompiledAsCxx98BindsNothing) { EXPECT_EQ(cxx98BindCount(), 0); }

TEST(BinderWithoutTerrainAddon, SecondSetBindsNothingAndClearsEveryMember) {
    qxtTerrainApi2 api = strayTable2();
    ASSERT_EQ(setMembers(api), 3);
    EXPECT_EQ(qxtBindTerrainApi2(&api), 0);
    EXPECT_EQ(setMembers(api), 0);
    EXPECT_EQ(qxtBindTerrainApi2(nullptr), 0);
    EXPECT_EQ(cBindCount2(), 0);
    EXPECT_EQ(strictBindCount2(), 0);
    qxtTerrainProbe probe{};
    // The probe is made ready as for a real call, so the -1 below stands for the missing binding.
    probe.size = sizeof probe;
    EXPECT_EQ(cProbeTerrain("Moon", 0.1, 0.2, &probe), -1) << "not bound, not called";
}

TEST(BinderWithoutTerrainAddon, ThirdSetBindsNothingAndClearsEveryMember) {
    qxtTerrainApi3 api;
    // setMembers has no overload for the third set. Filling the table with 0x5a bytes makes every
    // member non-null, and the five checks by name show that each was cleared.
    std::memset(&api, 0x5a, sizeof api);
    EXPECT_EQ(qxtBindTerrainApi3(&api), 0);
    EXPECT_EQ(api.VSGetTerrainApiVersion, nullptr);
    EXPECT_EQ(api.VSCastTerrainRay, nullptr);
    EXPECT_EQ(api.VSCastTerrainRayFromVessel, nullptr);
    EXPECT_EQ(api.VSProbeTerrainBatch, nullptr);
    EXPECT_EQ(api.VSGetSurfaceVelocity, nullptr);
    EXPECT_EQ(qxtBindTerrainApi3(nullptr), 0);
    EXPECT_EQ(cBindCount3(), 0);
    EXPECT_EQ(strictBindCount3(), 0);
    EXPECT_EQ(cGetTerrainApiVersion(), -1) << "not bound, not called";
}
