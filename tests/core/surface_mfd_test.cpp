// The "3D Surface" display mode: registration, the display object the host
// gets for message 1, and the object's labels, menu, buttons and title.
#include <climits>
#include <cstring>

#include "core_world.h"
#include "surface_mfd.h"

namespace {

class SurfaceMode : public CoreWorld {
protected:
    void SetUp() override {
        CoreWorld::SetUp();
        mode = registerSurfaceMFDMode();
        display = qxhost::openMfd(mode, 512, 256, iface);
        ASSERT_NE(nullptr, display);
        qxhost::clearRecordedCalls();
        qxhost::clearHostCallCounts();
    }

    void TearDown() override {
        if (display) qxhost::closeMfd(display);
        CoreWorld::TearDown();
    }

    int mode = -1;
    MFD* display = nullptr;
};

TEST_F(SurfaceMode, IsRegisteredAsThe3DSurfaceModeOnKeyL) {
    const int index = qxhost::mfdModeCount() - 1;
    qxhost::MfdModeInfo info;
    ASSERT_TRUE(qxhost::mfdModeAt(index, &info));
    EXPECT_EQ(mode, info.id);
    EXPECT_STREQ("3D Surface", info.name);
    EXPECT_EQ(0x26u, info.key);
    EXPECT_EQ(&SurfaceMFDMsgProc, info.msgproc);
    EXPECT_TRUE(info.active);
}

TEST_F(SurfaceMode, MessageOneMakesADisplayOfThePackedSize) {
    EXPECT_EQ(512u, display->Width());
    EXPECT_EQ(256u, display->Height());
    EXPECT_EQ(iface, display->Vessel());
    EXPECT_NE(nullptr, dynamic_cast<SurfaceMFD*>(display));
}

TEST_F(SurfaceMode, OtherMessagesMakeNothing) {
    const int before = qxhost::openMfdCount();
    const WPARAM packed = (WPARAM(256) << 16) | WPARAM(512);
    for (UINT msg : {0u, 2u, 3u, 0x10000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(0, SurfaceMFDMsgProc(msg, 0, packed, reinterpret_cast<LPARAM>(iface))) << msg;
    }
    EXPECT_EQ(before, qxhost::openMfdCount());
}

struct LabelCase {
    int bt;
    const char* label;
};

class Labels : public SurfaceMode, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(Labels, OnlyTheFirstTwoButtonsHaveLabels) {
    const LabelCase c = GetParam();
    const char* label = display->ButtonLabel(c.bt);
    if (c.label == nullptr) {
        EXPECT_EQ(nullptr, label);
    } else {
        ASSERT_NE(nullptr, label);
        EXPECT_STREQ(c.label, label);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, Labels,
                         ::testing::Values(LabelCase{0, "HLT"}, LabelCase{1, "SAV"}, LabelCase{2, nullptr},
                                           LabelCase{-1, nullptr}, LabelCase{INT_MAX, nullptr},
                                           LabelCase{INT_MIN, nullptr}));

struct ButtonCase {
    int bt, event;
    bool consumed;
};

class Buttons : public SurfaceMode, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(Buttons, ConsumedExactlyOnLeftButtonDownAndNothingHappens) {
    const ButtonCase c = GetParam();
    EXPECT_EQ(c.consumed, display->ConsumeButton(c.bt, c.event));
    EXPECT_EQ(0, qxhost::recordedCallCount());
    EXPECT_EQ(0, qxhost::hostCallTotal());
}

INSTANTIATE_TEST_SUITE_P(Events, Buttons,
                         ::testing::Values(ButtonCase{0, 1, true}, ButtonCase{7, 3, true}, ButtonCase{1, 2, false},
                                           ButtonCase{1, 0, false}, ButtonCase{-5, 0x81, true},
                                           ButtonCase{0, -2, false}));

TEST_F(SurfaceMode, MenuHasTheTwoEntries) {
    const MFDBUTTONMENU* menu = nullptr;
    ASSERT_EQ(2, display->ButtonMenu(&menu));
    ASSERT_NE(nullptr, menu);
    EXPECT_STREQ("Quick Orbiter shutdown", menu[0].line1);
    EXPECT_EQ(nullptr, menu[0].line2);
    EXPECT_EQ('Q', menu[0].selchar);
    EXPECT_STREQ("Save mode switch", menu[1].line1);
    EXPECT_EQ(nullptr, menu[1].line2);
    EXPECT_EQ('S', menu[1].selchar);
}

TEST_F(SurfaceMode, MenuCountWithoutAPointerIsStillTwo) {
    EXPECT_EQ(2, display->ButtonMenu(nullptr));
}

TEST_F(SurfaceMode, UpdateDrawsOnlyTheTitle) {
    const int titles = qxhost::mfdTitleCount();
    qxhost::updateMfd(display);
    EXPECT_EQ(titles + 1, qxhost::mfdTitleCount());
    EXPECT_STREQ("3D Surface: N/I", qxhost::mfdTitle(display));
    EXPECT_EQ(0, qxhost::recordedCallCount());
}

TEST_F(SurfaceMode, TheHostDestroysTheDisplay) {
    const int open = qxhost::openMfdCount();
    EXPECT_TRUE(qxhost::closeMfd(display));
    EXPECT_EQ(open - 1, qxhost::openMfdCount());
    display = nullptr;
}

}  // namespace
