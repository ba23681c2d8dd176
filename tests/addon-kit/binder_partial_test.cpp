// A collision module that lacks one of the seven exports counts as not
// installed: the binder never hands out a partial set.
#include <gtest/gtest.h>

#define QXT_VECTOR3 VECTOR3
#include "binder_env.h"
#include "c_binder.h"
#include "fixture_tree.h"

namespace {

class PartialModule : public FixtureTree {
protected:
    PartialModule() : FixtureTree("partial") {}
    void SetUp() override {
        FixtureTree::SetUp();
        if (HasFatalFailure()) return;
        // Six of the seven are there: only the missing one can make it fail.
        ASSERT_NE(GetProcAddress(module_, "VSDisableCollisions"), nullptr);
        ASSERT_EQ(GetProcAddress(module_, "VSEnableCollisions"), nullptr);
    }
};

TEST_F(PartialModule, BindsNoneOfTheSevenAndClearsEveryMember) {
    qxtTerrainApi api = strayTable();
    EXPECT_EQ(qxtBindTerrainApi(&api), 0);
    EXPECT_EQ(setMembers(api), 0);
}

TEST_F(PartialModule, CompiledAsCBindsNone) { EXPECT_EQ(cBindCount(), 0); }

TEST_F(PartialModule, ThirdSetIsAbsentToo) { EXPECT_EQ(cBindCount3(), 0); }

TEST_F(PartialModule, SecondSetIsAbsentToo) {
    qxtTerrainApi2 api = strayTable2();
    EXPECT_EQ(qxtBindTerrainApi2(&api), 0);
    EXPECT_EQ(setMembers(api), 0);
}

}  // namespace
