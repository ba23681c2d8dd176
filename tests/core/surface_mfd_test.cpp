// The "3D Surface" display mode: registration, the display object the host
// gets for message 1, and the object's labels, menu, buttons and title.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core_world.h"
#include "surface_mfd.h"
#include "surface_terrain.h"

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

// The lines drawn below the title in the display's latest Update.
std::vector<std::string> drawnLines(const MFD* display) {
    std::vector<std::string> lines;
    qxhost::MfdText t;
    for (int i = 0; qxhost::mfdTextAt(display, i, &t); ++i) lines.emplace_back(t.text);
    return lines;
}

TEST_F(SurfaceMode, WithoutTheTerrainExportsTheTitleAndAPlainLine) {
    clearSurfaceTerrain();
    const int titles = qxhost::mfdTitleCount();
    qxhost::updateMfd(display);
    EXPECT_EQ(titles + 1, qxhost::mfdTitleCount());
    EXPECT_STREQ("3D Surface: N/I", qxhost::mfdTitle(display));
    EXPECT_EQ(std::vector<std::string>{"No terrain values from this collision module"}, drawnLines(display));
    EXPECT_EQ(0, qxhost::recordedCallCount());
    // Every Update draws afresh.
    qxhost::updateMfd(display);
    EXPECT_EQ(1, qxhost::mfdTextCount(display));
}

// Stand-ins for the collision module's exports: answers set by a case, and
// what they were asked.
struct TerrainAnswers {
    int contactResult;
    qxtContactState contact;
    int probeResult;
    qxtTerrainProbe probe;
    OBJHANDLE askedVessel;
    std::string askedBody;
    double askedLat, askedLng;
    int contactCalls, probeCalls;
};
TerrainAnswers g_answers;

int QXT_CALL fakeContact(qxtHandle vessel, qxtContactState* out) {
    ++g_answers.contactCalls;
    g_answers.askedVessel = vessel;
    if (out == nullptr || out->size < sizeof *out) return QXT_BAD_SIZE;
    const unsigned size = out->size;
    *out = g_answers.contact;
    out->size = size;
    return g_answers.contactResult;
}

int QXT_CALL fakeProbe(const char* body, double lat, double lng, qxtTerrainProbe* out) {
    ++g_answers.probeCalls;
    g_answers.askedBody = body != nullptr ? body : "(null)";
    g_answers.askedLat = lat;
    g_answers.askedLng = lng;
    if (out == nullptr || out->size < sizeof *out) return QXT_BAD_SIZE;
    const unsigned size = out->size;
    *out = g_answers.probe;
    out->size = size;
    return g_answers.probeResult;
}

struct DisplayCase {
    const char* name;
    int contactResult;
    int probeResult;
    bool landed;
    bool focus;
    std::vector<std::string> lines;
};

// In flight: 57.6 m above terrain 46.9 to 47.1 m (the heights before the
// lift-off rule); landed: on terrain of 12.3 to 12.5 m, all three points.
qxtContactState flying() {
    qxtContactState c{};
    c.current = 1;
    c.collide = 1;
    c.clearance = 57.64;
    c.atl = 57.6;
    c.points[0].terrain = 46.9;
    c.points[1].terrain = 47.0;
    c.points[2].terrain = 47.1;
    return c;
}

qxtContactState resting() {
    qxtContactState c = flying();
    c.clearance = -0.02;
    c.contacts = 3;
    c.points[0].terrain = 12.3;
    c.points[1].terrain = 12.5;
    c.points[2].terrain = 12.4;
    for (qxtContactPoint& p : c.points) p.contact = 1;
    return c;
}

const DisplayCase kDisplayCases[] = {
    {"InFlight", QXT_OK, QXT_OK, false, true,
     {"Probe", "Clearance 57.6 m", "Terrain 46.9 47.0 47.1 m", "Slope 3.2 deg", "Contact 0 of 3 points", "In flight"}},
    {"Landed", QXT_OK, QXT_OK, true, true,
     {"Probe", "Clearance 0.0 m", "Terrain 12.3 12.5 12.4 m", "Slope 3.2 deg", "Contact 3 of 3 points", "Landed"}},
    {"NoTerrainData", QXT_OK, QXT_NO_TERRAIN_DATA, false, true,
     {"Probe", "Clearance 57.6 m", "No terrain data", "Contact 0 of 3 points", "In flight"}},
    {"NoSlopeAround", QXT_OK, QXT_PARTIAL_DATA, false, true,
     {"Probe", "Clearance 57.6 m", "Terrain 46.9 47.0 47.1 m", "Slope n/a", "Contact 0 of 3 points", "In flight"}},
    {"ContactOff", QXT_CONTACT_OFF, QXT_OK, true, true, {"Probe", "Terrain contact off", "Landed"}},
    {"NotCurrent", QXT_NOT_CURRENT, QXT_OK, false, true, {"Probe", "Terrain values not current", "In flight"}},
    {"NotYetKnown", QXT_UNKNOWN_VESSEL, QXT_OK, false, true, {"Probe", "No terrain values yet"}},
    {"NotStarted", QXT_NOT_STARTED, QXT_OK, false, true, {"Probe", "Terrain contact not started"}},
    {"NoFocusVessel", QXT_OK, QXT_OK, false, false, {"No focus vessel"}},
};

class SurfaceDisplay : public SurfaceMode, public ::testing::WithParamInterface<DisplayCase> {
protected:
    void SetUp() override {
        SurfaceMode::SetUp();
        g_answers = TerrainAnswers{};
        setSurfaceTerrain(SurfaceTerrain{&fakeProbe, &fakeContact});
    }
    void TearDown() override {
        clearSurfaceTerrain();
        SurfaceMode::TearDown();
    }
};

TEST_P(SurfaceDisplay, ShowsTheFocusVesselsTerrainBelowTheTitle) {
    const DisplayCase& c = GetParam();
    setLanded(c.landed);
    if (!c.focus) {
        // An empty world: no focus vessel.
        qxhost::reset();
    } else {
        qxhost::setFocus(vessel);
    }
    g_answers.contactResult = c.contactResult;
    g_answers.contact = c.landed ? resting() : flying();
    g_answers.probeResult = c.probeResult;
    g_answers.probe.size = sizeof g_answers.probe;
    g_answers.probe.hasdata = c.probeResult != QXT_NO_TERRAIN_DATA;
    g_answers.probe.hasslope = c.probeResult == QXT_OK;
    g_answers.probe.slope = c.probeResult == QXT_OK ? 3.2 * 3.14159265358979323846 / 180.0 : 0.0;
    g_answers.probe.up = 1.0;

    qxhost::updateMfd(display);
    EXPECT_STREQ("3D Surface: N/I", qxhost::mfdTitle(display));
    EXPECT_EQ(c.lines, drawnLines(display));
    if (!c.focus) {
        // The reset forgot the display; it is this test's to delete.
        delete display;
        display = nullptr;
        return;
    }
    EXPECT_EQ(vessel, g_answers.askedVessel);
    if (g_answers.probeCalls > 0) {
        double lng = 0.0, lat = 0.0, rad = 0.0;
        oapiGetEquPos(vessel, &lng, &lat, &rad);
        EXPECT_EQ("Moon", g_answers.askedBody);
        EXPECT_EQ(lat, g_answers.askedLat) << "latitude first";
        EXPECT_EQ(lng, g_answers.askedLng);
    }
    // One line under another, below the title, inside the display.
    qxhost::MfdText previous{}, t{};
    for (int i = 0; qxhost::mfdTextAt(display, i, &t); ++i) {
        EXPECT_GT(t.y, i == 0 ? 0 : previous.y);
        EXPECT_LT(t.y, static_cast<int>(display->Height()));
        EXPECT_LT(t.x, static_cast<int>(display->Width()) / 2);
        previous = t;
    }
    EXPECT_EQ(0, qxhost::recordedCallCount()) << "the display changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfaceDisplay, ::testing::ValuesIn(kDisplayCases),
                         [](const ::testing::TestParamInfo<DisplayCase>& i) { return std::string(i.param.name); });

TEST_F(SurfaceMode, TextDrawnOutsideAnUpdateIsNotKept) {
    char dc;
    EXPECT_EQ(0, qxTextOut(reinterpret_cast<HDC>(&dc), 0, 0, "stray", 5));
    EXPECT_EQ(0, qxhost::mfdTextCount(display));
}

TEST_F(SurfaceMode, TheHostDestroysTheDisplay) {
    const int open = qxhost::openMfdCount();
    EXPECT_TRUE(qxhost::closeMfd(display));
    EXPECT_EQ(open - 1, qxhost::openMfdCount());
    display = nullptr;
}

}  // namespace
