// The "3D Surface" display mode: registration, the display object the host
// gets for message 1, and the object's labels, menu, buttons and title.
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core_world.h"
#include "quarrix/math_constants.h"
#include "surface_mfd.h"
#include "surface_terrain.h"

namespace {

// Drives the "3D Surface" display through the simulated host: the fixture registers the mode, has
// the host open a display for the vessel, and the tests then read back what the host recorded.
// Later fixtures add terrain answers by putting two plain functions in place of the collision
// module's exports; these share one global record of answers to give and questions received. A
// display test sets the vessel's state and those answers first, then asks the host for an Update,
// and only then compares the drawn lines, because an Update draws from what it is told at that
// moment.
class SurfaceMode : public CoreWorld {
protected:
    // The mode must be registered before openMfd can use its id. The recorders are cleared last,
    // so that a test expecting zero calls counts only its own actions and not the setup's.
    void SetUp() override {
        CoreWorld::SetUp();
        mode = registerSurfaceMFDMode();
        display = qxhost::openMfd(mode, 512, 256, iface);
        ASSERT_NE(nullptr, display);
        qxhost::clearRecordedCalls();
        qxhost::clearHostCallCounts();
    }

    // Closes the display while the world beneath it still exists. The null check covers a failed
    // opening and the test that closes the display itself.
    void TearDown() override {
        if (display) qxhost::closeMfd(display);
        CoreWorld::TearDown();
    }

    int mode = -1;
    // Made and destroyed by the host. A test that closes it must store the replacement or nullptr
    // here, since TearDown closes whatever this holds.
    MFD* display = nullptr;
};

TEST_F(SurfaceMode, IsRegisteredAsThe3DSurfaceModeOnKeyL) {
    // SetUp has just registered the mode, so it is expected as the last entry; the id comparison
    // below confirms that this entry is the right one.
    const int index = qxhost::mfdModeCount() - 1;
    qxhost::MfdModeInfo info;
    ASSERT_TRUE(qxhost::mfdModeAt(index, &info));
    EXPECT_EQ(mode, info.id);
    EXPECT_STREQ("3D Surface", info.name);
    EXPECT_EQ(0x26u, info.key);
    EXPECT_EQ(&SurfaceMFDMsgProc, info.msgproc);
    EXPECT_TRUE(info.active);
}

// Width and height differ, so a display that swapped the two halves of the packed size would fail
// here. The cast shows that the object is the mode's own class and not merely some MFD.
TEST_F(SurfaceMode, MessageOneMakesADisplayOfThePackedSize) {
    EXPECT_EQ(512u, display->Width());
    EXPECT_EQ(256u, display->Height());
    EXPECT_EQ(iface, display->Vessel());
    EXPECT_NE(nullptr, dynamic_cast<SurfaceMFD*>(display));
}

TEST_F(SurfaceMode, OtherMessagesMakeNothing) {
    const int before = qxhost::openMfdCount();
    // Height in the upper 16 bits and width in the lower: 256 * 65536 + 512 = 16777728. Size and
    // vessel are usable ones, so only the message number can be the reason for the refusal.
    const WPARAM packed = (WPARAM(256) << 16) | WPARAM(512);
    for (UINT msg : {0u, 2u, 3u, 0x10000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(0, SurfaceMFDMsgProc(msg, 0, packed, reinterpret_cast<LPARAM>(iface))) << msg;
    }
    // A zero answer alone would not show a display that was made and then lost; the unchanged
    // count does.
    EXPECT_EQ(before, qxhost::openMfdCount());
}

// One button and the label expected for it; nullptr means that no label may be returned, not even
// an empty one.
struct LabelCase {
    int bt;
    const char* label;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the case in messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const LabelCase& c, std::ostream* os) { *os << "button " << c.bt; }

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

// 2 is the first number past the labels and -1 the last before them; the two int extremes catch a
// range check that relies on arithmetic with the number.
INSTANTIATE_TEST_SUITE_P(Buttons, Labels,
                         ::testing::Values(LabelCase{0, "HLT"}, LabelCase{1, "SAV"}, LabelCase{2, nullptr},
                                           LabelCase{-1, nullptr}, LabelCase{INT_MAX, nullptr},
                                           LabelCase{INT_MIN, nullptr}));

struct ButtonCase {
    int bt, event;
    bool consumed;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << "button " << c.bt << ", event " << c.event; }

class Buttons : public SurfaceMode, public ::testing::WithParamInterface<ButtonCase> {};

// The answer follows bit 0 of the event alone, whatever the button. The two counts then show that
// a consumed press reached neither the recorded calls nor any counted host function.
TEST_P(Buttons, ConsumedExactlyOnLeftButtonDownAndNothingHappens) {
    const ButtonCase c = GetParam();
    EXPECT_EQ(c.consumed, display->ConsumeButton(c.bt, c.event));
    EXPECT_EQ(0, qxhost::recordedCallCount());
    EXPECT_EQ(0, qxhost::hostCallTotal());
}

// Events 1, 3 and 0x81 have bit 0 set, the latter two with other bits beside it; 0, 2 and -2 have
// it clear. Button -5 is consumed too, so the button number must not be checked here.
INSTANTIATE_TEST_SUITE_P(Events, Buttons,
                         ::testing::Values(ButtonCase{0, 1, true}, ButtonCase{7, 3, true}, ButtonCase{1, 2, false},
                                           ButtonCase{1, 0, false}, ButtonCase{-5, 0x81, true},
                                           ButtonCase{0, -2, false}));

TEST_F(SurfaceMode, MenuHasTheTwoEntries) {
    // Starts as nullptr so that the check after the call proves the display filled it in.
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

// The null pointer asks for the count only, so the entries must not be written through it.
TEST_F(SurfaceMode, MenuCountWithoutAPointerIsStillTwo) {
    EXPECT_EQ(2, display->ButtonMenu(nullptr));
}

// The lines drawn below the title in the display's latest Update.
std::vector<std::string> drawnLines(const MFD* display) {
    std::vector<std::string> lines;
    qxhost::MfdText t;
    // The host's answer for an index past the last text is false, which ends the loop; nothing
    // drawn gives an empty vector.
    for (int i = 0; qxhost::mfdTextAt(display, i, &t); ++i) lines.emplace_back(t.text);
    return lines;
}

TEST_F(SurfaceMode, WithoutTheTerrainExportsTheTitleAndAPlainLine) {
    clearSurfaceTerrain();
    // Counted before the Update, so that the check below shows exactly one title set per Update.
    const int titles = qxhost::mfdTitleCount();
    qxhost::updateMfd(display);
    EXPECT_EQ(titles + 1, qxhost::mfdTitleCount());
    EXPECT_STREQ("3D Surface: N/I", qxhost::mfdTitle(display));
    EXPECT_EQ(std::vector<std::string>{"No terrain values from this collision module"}, drawnLines(display));
    EXPECT_EQ(0, qxhost::recordedCallCount());
    // Every Update draws afresh.
    qxhost::updateMfd(display);
    // Still one line after two Updates: the second replaced the first's text instead of adding to
    // it.
    EXPECT_EQ(1, qxhost::mfdTextCount(display));
}

// Stand-ins for the collision module's exports: answers set by a case, and
// what they were asked.
struct TerrainAnswers {
    // Returned as it is by fakeContact; the record below is handed over whatever this code says,
    // so a display that ignored the code would show figures it should not.
    int contactResult;
    qxtContactState contact;
    int probeResult;
    qxtTerrainProbe probe;
    // The arguments of the latest call only; an earlier call's are overwritten.
    OBJHANDLE askedVessel;
    std::string askedBody;
    double askedLat, askedLng;
    // Counts include calls refused for their size, since the functions count before they check.
    int contactCalls, probeCalls;
};
// Global because the exports are plain function pointers and cannot carry a test's state.
// SurfaceDisplay::SetUp resets it, so nothing is left over from the test before.
TerrainAnswers g_answers;

// Notes the question first, then checks the caller's record, then copies the prepared answer. A
// record smaller than this build's is refused before any byte is written to it.
int QXT_CALL fakeContact(qxtHandle vessel, qxtContactState* out) {
    ++g_answers.contactCalls;
    g_answers.askedVessel = vessel;
    if (out == nullptr || out->size < sizeof *out) return QXT_BAD_SIZE;
    // The assignment below replaces the whole record, its size included, and flying() and
    // resting() leave size at 0; the caller's own value is therefore kept and put back.
    const unsigned size = out->size;
    *out = g_answers.contact;
    out->size = size;
    return g_answers.contactResult;
}

int QXT_CALL fakeProbe(const char* body, double lat, double lng, qxtTerrainProbe* out) {
    ++g_answers.probeCalls;
    // Constructing a std::string from a null pointer is undefined, so a null name is recorded as a
    // text that a comparison with "Moon" will report.
    g_answers.askedBody = body != nullptr ? body : "(null)";
    g_answers.askedLat = lat;
    g_answers.askedLng = lng;
    if (out == nullptr || out->size < sizeof *out) return QXT_BAD_SIZE;
    const unsigned size = out->size;
    *out = g_answers.probe;
    out->size = size;
    return g_answers.probeResult;
}

// One row of the table: what the two exports answer, the vessel's state, and every line expected
// below the title, in order.
struct DisplayCase {
    const char* name;
    int contactResult;
    int probeResult;
    // Chooses the world's state and the contact record together, resting() or flying(), so the two
    // agree.
    bool landed;
    // False reopens the display without a vessel, and then neither export may be called.
    bool hasVessel;
    std::vector<std::string> lines;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

// In flight: 57.6 m above terrain 46.5 to 47.4 m (the heights before the
// lift-off rule); landed: on terrain of 12.1 to 12.5 m, all three points.
// Both differ across the footprint as much as a 3.2 deg slope makes them.
qxtContactState flying() {
    // Zeroing leaves contacts and each point's contact flag at 0, which gives "contact 0 of 3
    // points".
    qxtContactState c{};
    c.current = 1;
    c.collide = 1;
    // Drawn to one decimal, 57.64 reads "57.6".
    c.clearance = 57.64;
    c.atl = 57.6;
    c.points[0].terrain = 46.5;
    c.points[1].terrain = 47.0;
    c.points[2].terrain = 47.4;
    for (qxtContactPoint& p : c.points) p.hasdata = 1;
    return c;
}

qxtContactState resting() {
    // Takes the current, collide and data flags from flying(). The atl of 57.6 stays as well, and
    // no landed line may show it.
    qxtContactState c = flying();
    // Rounds to zero at one decimal; the expected text is "0.0", without a minus sign.
    c.clearance = -0.02;
    c.contacts = 3;
    c.points[0].terrain = 12.1;
    c.points[1].terrain = 12.5;
    c.points[2].terrain = 12.4;
    for (qxtContactPoint& p : c.points) p.contact = 1;
    return c;
}

// Radians in one degree, about 0.01745; the probe's slope is in radians, the tables and the drawn
// lines in degrees.
constexpr double kDeg = kPi / 180.0;

// The probe's answer for ground of the given slope falling toward the given
// azimuth (degrees from north toward east), its height under the centre.
qxtTerrainProbe slopeProbe(double height, double slopeDeg, double downhillDeg) {
    qxtTerrainProbe p{};
    p.size = sizeof p;
    p.hasdata = 1;
    p.hasslope = 1;
    p.height = height;
    p.gridheight = height;
    p.slope = slopeDeg * kDeg;
    // The ground's unit normal leans downhill: its level part has length sin(slope) and points
    // along the azimuth, its upright part is cos(slope). For 3.2 deg toward 45 deg, north and east
    // are both about 0.0395 and up is about 0.9984. At slope 0 the level part vanishes and the
    // azimuth has no effect.
    p.north = std::sin(p.slope) * std::cos(downhillDeg * kDeg);
    p.east = std::sin(p.slope) * std::sin(downhillDeg * kDeg);
    p.up = std::cos(p.slope);
    p.spacing = 1.0;
    return p;
}

// The two speeds come from the world's vessel, not from the answers. When contact is off or not
// current, the clearance gives way to a message, the three heights to the one under the centre,
// and the contact count is dropped. An unknown vessel or a module not started ends the text after
// one message. Missing data and missing slope both read "Slope n/a" while the points' heights
// stay.
const DisplayCase kDisplayCases[] = {
    {"InFlight", QXT_OK, QXT_OK, false, true,
     {"Probe", "Clearance 57.6 m", "Vertical speed 1.5 m/s", "Horizontal speed 4.3 m/s, drift SE", "Terrain under points 46.5 47.0 47.4 m",
      "Slope 3.2 deg, downhill NE (45.0 deg)", "In flight, contact 0 of 3 points"}},
    {"Landed", QXT_OK, QXT_OK, true, true,
     {"Probe", "Clearance 0.0 m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under points 12.1 12.5 12.4 m",
      "Slope 3.2 deg, downhill NE (45.0 deg)", "Landed, contact 3 of 3 points"}},
    {"NoTerrainData", QXT_OK, QXT_NO_TERRAIN_DATA, false, true,
     {"Probe", "Clearance 57.6 m", "Vertical speed 1.5 m/s", "Horizontal speed 4.3 m/s, drift SE",
      "Terrain under points 46.5 47.0 47.4 m", "Slope n/a", "In flight, contact 0 of 3 points"}},
    {"NoSlopeAround", QXT_OK, QXT_PARTIAL_DATA, false, true,
     {"Probe", "Clearance 57.6 m", "Vertical speed 1.5 m/s", "Horizontal speed 4.3 m/s, drift SE", "Terrain under points 46.5 47.0 47.4 m", "Slope n/a",
      "In flight, contact 0 of 3 points"}},
    {"ContactOff", QXT_CONTACT_OFF, QXT_OK, true, true,
     {"Probe", "Terrain contact off", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under centre 12.3 m",
      "Slope 3.2 deg, downhill NE (45.0 deg)", "Landed"}},
    {"NotCurrent", QXT_NOT_CURRENT, QXT_OK, false, true,
     {"Probe", "Terrain values not current", "Vertical speed 1.5 m/s", "Horizontal speed 4.3 m/s, drift SE",
      "Terrain under centre 47.0 m", "Slope 3.2 deg, downhill NE (45.0 deg)", "In flight"}},
    {"NotYetKnown", QXT_UNKNOWN_VESSEL, QXT_OK, false, true, {"Probe", "No terrain values yet"}},
    {"NotStarted", QXT_NOT_STARTED, QXT_OK, false, true, {"Probe", "Terrain contact not started"}},
    {"NoVessel", QXT_OK, QXT_OK, false, false, {"No vessel"}},
};

// Adds the two answering functions to SurfaceMode. Plain TEST_F tests use this fixture too; they
// must not call GetParam, which has a value only in the parameterized ones.
class SurfaceDisplay : public SurfaceMode, public ::testing::WithParamInterface<DisplayCase> {
protected:
    void SetUp() override {
        SurfaceMode::SetUp();
        // Cleared before the functions are installed, so the call counts of each test start at
        // zero.
        g_answers = TerrainAnswers{};
        setSurfaceTerrain(SurfaceTerrain{&fakeProbe, &fakeContact});
    }
    void TearDown() override {
        // The installed functions outlive a test unless removed; taking them out first keeps a
        // later test from drawing with these answers.
        clearSurfaceTerrain();
        SurfaceMode::TearDown();
    }
};

TEST_P(SurfaceDisplay, ShowsItsVesselsTerrainBelowTheTitle) {
    const DisplayCase& c = GetParam();
    setLanded(c.landed);
    // The vessel is fixed when a display is opened, so having none needs a new display. The old
    // one is closed first, and TearDown closes the new one.
    if (!c.hasVessel) {
        qxhost::closeMfd(display);
        display = qxhost::openMfd(mode, 512, 256, nullptr);
        ASSERT_NE(nullptr, display);
    }
    g_answers.contactResult = c.contactResult;
    g_answers.contact = c.landed ? resting() : flying();
    g_answers.probeResult = c.probeResult;
    // The result code and the record's flags are kept consistent: QXT_OK sets both flags,
    // QXT_PARTIAL_DATA leaves height without slope, and QXT_NO_TERRAIN_DATA clears both.
    g_answers.probe = slopeProbe(c.landed ? 12.3 : 47.0, c.probeResult == QXT_OK ? 3.2 : 0.0, 45.0);
    g_answers.probe.hasdata = c.probeResult != QXT_NO_TERRAIN_DATA;
    g_answers.probe.hasslope = c.probeResult == QXT_OK;

    qxhost::updateMfd(display);
    EXPECT_STREQ("3D Surface: N/I", qxhost::mfdTitle(display));
    EXPECT_EQ(c.lines, drawnLines(display));
    if (!c.hasVessel) {
        EXPECT_EQ(0, g_answers.contactCalls + g_answers.probeCalls);
        return;
    }
    EXPECT_EQ(vessel, g_answers.askedVessel);
    // Cases that end after one message need not ask the probe, so its arguments are checked only
    // where it was called.
    if (g_answers.probeCalls > 0) {
        double lng = 0.0, lat = 0.0, rad = 0.0;
        // The host gives longitude first, while the probe takes latitude first. Exact comparison
        // is right here, because the display should pass the values on without converting them.
        oapiGetEquPos(vessel, &lng, &lat, &rad);
        EXPECT_EQ("Moon", g_answers.askedBody);
        EXPECT_EQ(lat, g_answers.askedLat) << "latitude first";
        EXPECT_EQ(lng, g_answers.askedLng);
    }
    // One line under another, below the title, inside the display.
    qxhost::MfdText previous{}, t{};
    // Each y must exceed the one before, and the first must exceed 0; the start of every line must
    // lie in the left half.
    for (int i = 0; qxhost::mfdTextAt(display, i, &t); ++i) {
        EXPECT_GT(t.y, i == 0 ? 0 : previous.y);
        EXPECT_LT(t.y, static_cast<int>(display->Height()));
        EXPECT_LT(t.x, static_cast<int>(display->Width()) / 2);
        previous = t;
    }
    EXPECT_EQ(0, qxhost::recordedCallCount()) << "the display changes nothing";
}

// Each name becomes part of the test's name, so a new row needs a unique one made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, SurfaceDisplay, ::testing::ValuesIn(kDisplayCases),
                         [](const ::testing::TestParamInfo<DisplayCase>& i) { return std::string(i.param.name); });

// A display belongs to the vessel it was opened for, which need not be the
// focus vessel: with the focus on another vessel elsewhere it still shows
// its own vessel, and asks about it.
TEST_F(SurfaceDisplay, ShowsItsOwnVesselNotTheFocusVessel) {
    setLanded(true);
    qxhost::VesselDesc d = qxhost::makeVesselDesc("Flyer", body);
    // 5000 m above the 1737400 m sphere, on the z axis: far enough from the landed vessel that its
    // position and "In flight" status could not pass for the other's.
    d.rpos = {0.0, 0.0, 1737400.0 + 5000.0};
    const OBJHANDLE flyer = qxhost::addVessel(d);
    ASSERT_NE(nullptr, flyer);
    // The focus moves after SetUp has opened the display, so a display that looked up the focus on
    // each Update would show Flyer.
    qxhost::setFocus(flyer);
    g_answers.contactResult = QXT_OK;
    g_answers.contact = resting();
    g_answers.probeResult = QXT_OK;
    g_answers.probe = slopeProbe(12.3, 3.2, 45.0);
    qxhost::updateMfd(display);
    const std::vector<std::string> lines = drawnLines(display);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Probe", lines.front());
    EXPECT_EQ("Landed, contact 3 of 3 points", lines.back());
    EXPECT_EQ(vessel, g_answers.askedVessel);
    double lng = 0.0, lat = 0.0, rad = 0.0;
    oapiGetEquPos(vessel, &lng, &lat, &rad);
    EXPECT_EQ(lat, g_answers.askedLat);
    EXPECT_EQ(lng, g_answers.askedLng);
}

// The line of the slope, found by its start ("" when none is drawn).
std::string slopeLine(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
        // Only a line that begins with the word counts; "? Points too level for the slope" also
        // speaks of the slope but does not match.
        if (l.compare(0, 6, "Slope ") == 0) return l;
    }
    return "";
}

struct DownhillCase {
    const char* why;
    double slopeDeg, downhillDeg;
    const char* line;
};

// Eight compass points, each covering 45 deg around its own direction: S runs from 157.5 to 202.5,
// so 200 is still S, and N runs from 337.5 over 0 to 22.5, so 359.7 is N and must not fall past
// the end of a name table. A slope of 0.04 deg reads 0.0, and no direction is drawn for it.
const DownhillCase kDownhill[] = {
    {"falling north", 3.2, 0.0, "Slope 3.2 deg, downhill N (0.0 deg)"},
    {"falling east", 3.2, 90.0, "Slope 3.2 deg, downhill E (90.0 deg)"},
    {"falling south by south west", 3.2, 200.0, "Slope 3.2 deg, downhill S (200.0 deg)"},
    {"falling south west", 12.5, 225.0, "Slope 12.5 deg, downhill SW (225.0 deg)"},
    {"falling north west", 3.2, 315.0, "Slope 3.2 deg, downhill NW (315.0 deg)"},
    {"just west of north", 3.2, 359.7, "Slope 3.2 deg, downhill N (359.7 deg)"},
    {"level to the last digit", 0.04, 120.0, "Slope 0.0 deg"},
};

// Adds nothing to the fixture; it gives this test a suite name of its own.
class Downhill : public SurfaceDisplay {};

// The direction downhill is the level part of the probe's normal, given as
// a compass point and degrees from north toward east.
TEST_F(Downhill, EachDirectionNamedFromTheNormal) {
    setLanded(true);
    g_answers.contactResult = QXT_OK;
    for (const DownhillCase& c : kDownhill) {
        // Renewed for every row. The points of resting() differ by only 0.4 m, whereas 12.5 deg
        // over a width of 5.6 m makes about 1.24 m; with the first height lowered to 11.0 they
        // differ by 1.5 m, so the steep row is not doubted.
        g_answers.contact = resting();
        // Heights that differ as much as the steepest of these slopes makes them.
        g_answers.contact.points[0].terrain = 11.0;
        g_answers.probeResult = QXT_OK;
        g_answers.probe = slopeProbe(12.3, c.slopeDeg, c.downhillDeg);
        qxhost::updateMfd(display);
        EXPECT_EQ(c.line, slopeLine(drawnLines(display))) << c.why;
    }
}

// Figures that cannot all be right carry a "?" and a line that says why;
// figures that can be right are drawn as they come. The vessel is landed,
// upright on the sphere: its footprint, seen from above, has a longest side
// of 8.5 m and a smallest width of 5.6 m.
struct DoubtCase {
    const char* why;
    double heights[3];
    double clearance;
    double centre;  // under the vessel's centre; not a number: no data there
    double slopeDeg;
    std::vector<std::string> lines;  // from the clearance on
    int nodata = 0;                  // bit k: no terrain data under point k
};

// Serves two purposes: as a point's height it is a bad figure still flagged as data, as the
// centre's height it tells the test to answer that there is no data.
const double kNoData = std::nan("");
const double kAlien = -3189499.0;  // a height from a provider made for another body

// Rows stand on either side of each limit. A tenth of the 1737400 m radius is 173740 m: 173700
// passes, 174000 is marked. Over 5.6 m, 1.6 deg makes about 0.16 m, which heights drawn to 0.1 m
// should show; 0.5 deg makes about 0.07 m over 8.5 m, which they can hide. Points 1.9 m from the
// centre's height pass, 39 m do not, and a 12 deg slope excuses more than two metres. Only the
// figures concerned get a mark, and each row expects at most one reason.
const DoubtCase kDoubts[] = {
    {"a provider made for another body",
     {kAlien, kAlien, kAlien}, 3189501.0, kAlien, 1.6,
     {"Clearance 3189501.0? m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Legs -3189499.0? -3189499.0? -3189499.0? m",
      "Slope 1.6? deg, downhill E (90.0 deg)", "Landed, contact 3 of 3 points",
      "? Height -3189499.0 m impossible on Moon"}},
    {"one point's height not a number",
     {kNoData, 12.5, 12.4}, kNoData, 12.3, 3.2,
     {"Clearance ? m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under points ? 12.5 12.4 m",
      "Slope 3.2 deg, downhill E (90.0 deg)", "Landed, contact 3 of 3 points",
      "? Height not a number"}},
    {"only the height under the centre beyond a tenth of the radius",
     {12.1, 12.5, 12.4}, 0.0, 174000.0, 3.2,
     {"Clearance 0.0 m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under points 12.1 12.5 12.4 m",
      "Slope 3.2? deg, downhill E (90.0 deg)", "Landed, contact 3 of 3 points",
      "? Height 174000.0 m impossible on Moon"}},
    {"heights just within a tenth of the radius",
     {173700.0, 173700.0, 173700.0}, 0.0, 173700.0, 0.0,
     {"Clearance 0.0 m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under points 173700.0 173700.0 173700.0 m",
      "Slope 0.0 deg", "Landed, contact 3 of 3 points"}},
    {"points level beside a 1.6 deg slope",
     {0.0, 0.0, 0.0}, 0.0, 0.0, 1.6,
     {"Clearance 0.0? m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under points 0.0? 0.0? 0.0? m",
      "Slope 1.6? deg, downhill E (90.0 deg)", "Landed, contact 3 of 3 points",
      "? Points too level for the slope"}},
    {"points level beside a slope the rounding can hide",
     {0.0, 0.0, 0.0}, 0.0, 0.0, 0.5,
     {"Clearance 0.0 m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under points 0.0 0.0 0.0 m",
      "Slope 0.5 deg, downhill E (90.0 deg)", "Landed, contact 3 of 3 points"}},
    {"points as far apart as the slope makes them",
     {0.0, 0.1, 0.2}, 0.0, 0.1, 1.6,
     {"Clearance 0.0 m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under points 0.0 0.1 0.2 m",
      "Slope 1.6 deg, downhill E (90.0 deg)", "Landed, contact 3 of 3 points"}},
    {"points at the sphere over terrain 39 m high",
     {0.0, 0.0, 0.0}, 0.0, 39.0, 0.0,
     {"Clearance 0.0? m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under points 0.0? 0.0? 0.0? m", "Slope 0.0 deg",
      "Landed, contact 3 of 3 points", "? Points far from the 39.0 m under the centre"}},
    {"the centre within two metres of the points",
     {47.0, 47.0, 47.0}, 0.0, 48.9, 0.0,
     {"Clearance 0.0 m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under points 47.0 47.0 47.0 m", "Slope 0.0 deg",
      "Landed, contact 3 of 3 points"}},
    {"the centre's 12 deg slope covering its distance from the points",
     {40.0, 40.5, 41.2}, 0.0, 44.0, 12.0,
     {"Clearance 0.0 m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under points 40.0 40.5 41.2 m",
      "Slope 12.0 deg, downhill E (90.0 deg)", "Landed, contact 3 of 3 points"}},
    {"no data under the centre: nothing to hold the points against, whose heights still show",
     {0.0, 0.0, 0.0}, 0.0, kNoData, 0.0,
     {"Clearance 0.0 m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under points 0.0 0.0 0.0 m",
      "Slope n/a", "Landed, contact 3 of 3 points"}},
    {"no data under the centre, one leg on 46 m and two without",
     {46.0, 0.0, 0.0}, 0.0, kNoData, 0.0,
     {"Clearance 0.0? m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under points 46.0 n/a n/a m",
      "Slope n/a", "Landed, contact 3 of 3 points", "? No terrain data under 2 of 3 points"},
     6},
    {"one point without terrain data: its 0.0 is no height, the clearance over it is the mean radius's",
     {0.0, 12.5, 12.4}, 0.0, 12.3, 3.2,
     {"Clearance 0.0? m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under points n/a 12.5 12.4 m",
      "Slope 3.2 deg, downhill E (90.0 deg)", "Landed, contact 3 of 3 points",
      "? No terrain data under 1 of 3 points"},
     1},
    {"no point with terrain data, the centre with some",
     {0.0, 0.0, 0.0}, 0.0, 39.0, 1.6,
     {"Clearance 0.0? m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "Terrain under points n/a n/a n/a m",
      "Slope 1.6 deg, downhill E (90.0 deg)", "Landed, contact 3 of 3 points",
      "? No terrain data under 3 of 3 points"},
     7},
    {"no data under the points nor the centre",
     {0.0, 0.0, 0.0}, 0.0, kNoData, 0.0,
     {"Clearance 0.0? m", "Vertical speed 0.0 m/s", "Horizontal speed 0.0 m/s", "No terrain data", "Landed, contact 3 of 3 points",
      "? No terrain data under 3 of 3 points"},
     7},
};

class Doubts : public SurfaceDisplay {};

TEST_F(Doubts, FiguresThatCannotBeRightAreMarked) {
    setLanded(true);
    g_answers.contactResult = QXT_OK;
    for (const DoubtCase& c : kDoubts) {
        g_answers.contact = resting();
        for (int k = 0; k < 3; ++k) {
            g_answers.contact.points[k].terrain = c.heights[k];
            // Bit k of nodata takes the flag from point k: 6 is binary 110, so points 1 and 2 lose
            // it and point 0 keeps it; 7 clears all three.
            g_answers.contact.points[k].hasdata = (c.nodata >> k) & 1 ? 0 : 1;
        }
        g_answers.contact.clearance = c.clearance;
        g_answers.probe = slopeProbe(c.centre, c.slopeDeg, 90.0);
        g_answers.probeResult = QXT_OK;
        // NaN compares unequal even to itself, so std::isnan is needed here. The result is set to
        // QXT_OK just above for every row, so one row's missing data does not carry over to the
        // next.
        if (std::isnan(c.centre)) {
            g_answers.probeResult = QXT_NO_TERRAIN_DATA;
            g_answers.probe.hasdata = g_answers.probe.hasslope = 0;
        }
        qxhost::updateMfd(display);
        std::vector<std::string> lines = drawnLines(display);
        ASSERT_FALSE(lines.empty()) << c.why;
        EXPECT_EQ("Probe", lines.front()) << c.why;
        // The rows list their lines from the clearance on, so the vessel's name is removed once it
        // has been checked.
        lines.erase(lines.begin());
        EXPECT_EQ(c.lines, lines) << c.why;
    }
}

// A module of version 1 has no data flag in its points (the member was
// spare, 0): their heights are shown and judged as they come.
TEST_F(Doubts, AVersionOneModulesPointsAreTakenAsTheyCome) {
    setLanded(true);
    // The false says that the points carry no data flag. With flags cleared as below, a display
    // that still read them would draw "n/a" for all three heights.
    setSurfaceTerrain(SurfaceTerrain{&fakeProbe, &fakeContact, false});
    g_answers.contactResult = QXT_OK;
    g_answers.contact = resting();
    for (qxtContactPoint& p : g_answers.contact.points) p.hasdata = 0;
    g_answers.probeResult = QXT_OK;
    g_answers.probe = slopeProbe(12.3, 3.2, 90.0);
    qxhost::updateMfd(display);
    const std::vector<std::string> lines = drawnLines(display);
    const std::vector<std::string> expected = {"Probe",
                                               "Clearance 0.0 m",
                                               "Vertical speed 0.0 m/s",
                                               "Horizontal speed 0.0 m/s",
                                               "Terrain under points 12.1 12.5 12.4 m",
                                               "Slope 3.2 deg, downhill E (90.0 deg)",
                                               "Landed, contact 3 of 3 points"};
    EXPECT_EQ(expected, lines);
}

// Seen from above: a vessel turned on its side in flight shows the ground a
// footprint of no width, so level points say nothing against the slope;
// upside down its footprint is whole again.
TEST_F(Doubts, TheFootprintIsSeenFromAbove) {
    g_answers.contactResult = QXT_OK;
    g_answers.contact = flying();
    // All points level beside a 1.6 deg slope: the combination that is doubted whenever the
    // footprint has its full width.
    for (qxtContactPoint& p : g_answers.contact.points) p.terrain = 0.0;
    g_answers.probeResult = QXT_OK;
    g_answers.probe = slopeProbe(0.0, 1.6, 90.0);
    const std::string doubt = "? Points too level for the slope";
    for (const double roll : {0.0, kPi / 2}) {
        // Reads the vessel's present state and changes only its attitude, so position and flight
        // status stay as they were.
        qxhost::VesselDesc d;
        ASSERT_TRUE(qxhost::getVessel(vessel, &d));
        // Above the body's global +x side; unturned, the vessel's own up
        // lies level, turned a quarter about its z axis it points down.
        d.arot = {0.0, 0.0, roll};
        ASSERT_TRUE(qxhost::setVessel(vessel, d));
        qxhost::updateMfd(display);
        const std::vector<std::string> lines = drawnLines(display);
        ASSERT_FALSE(lines.empty());
        // Both sides are truth values: the doubt must be the last line when turned a quarter and
        // must not be when unturned, where the flight status ends the text.
        EXPECT_EQ(roll != 0.0, lines.back() == doubt) << "roll " << roll << ": " << lines.back();
    }
}

// The host's font cell, as the host fills it into every display it makes.
struct FontCell : MFD {
    // C++ lets a derived class form a pointer to a protected base member only through its own
    // name. The result has type int MFD::*, so it can be applied to any display without a cast.
    static int MFD::*height() { return &FontCell::ch; }
    static void give(MFD* display, int width) { display->*(&FontCell::cw) = width; }
};

// The lines a sixteenth of the height apart, or a line of the host's font
// where that is taller, so that they never overlap; a font cell that is no
// height, or taller than the whole display, is not taken.
TEST_F(SurfaceDisplay, LinesAreTheFontsHeightApartWhereThatIsMoreThanASixteenth) {
    g_answers.contactResult = QXT_OK;
    g_answers.contact = flying();
    g_answers.probeResult = QXT_OK;
    g_answers.probe = slopeProbe(47.0, 3.2, 45.0);
    // 256 / 16 = 16, so a font of 18 wins and one of 12 does not; 512 / 16 = 32 beats 18; 128 / 16
    // = 8 and 100 / 16 = 6 give way to 16 and 9. Fonts of 0, -20 and 257, one more than the
    // display's height, fall back to 16.
    const struct {
        unsigned height;
        int font;
        int pitch;
    } cases[] = {{256, 18, 18}, {256, 16, 16}, {256, 12, 16}, {512, 18, 32}, {128, 16, 16},
                 {100, 9, 9},   {256, 0, 16},  {256, -20, 16}, {256, 257, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " pixels high, font " + std::to_string(c.font));
        qxhost::closeMfd(display);
        display = qxhost::openMfd(mode, 512, c.height, iface);
        ASSERT_NE(nullptr, display);
        // Set between opening and Update, as the host would have filled it in before the first
        // drawing.
        display->*FontCell::height() = c.font;
        qxhost::updateMfd(display);
        const int count = qxhost::mfdTextCount(display);
        ASSERT_GE(count, 5);
        qxhost::MfdText t{};
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(qxhost::mfdTextAt(display, i, &t));
            // The first line sits two pitches down, which leaves room for the title: with a pitch
            // of 18 the lines are at 36, 54, 72 and so on.
            EXPECT_EQ((i + 2) * c.pitch, t.y) << "line " << i;
        }
    }
}

TEST_F(SurfaceMode, TextDrawnOutsideAnUpdateIsNotKept) {
    // Its address serves only as a handle that belongs to no display being updated.
    char dc;
    EXPECT_EQ(0, qxTextOut(reinterpret_cast<HDC>(&dc), 0, 0, "stray", 5));
    EXPECT_EQ(0, qxhost::mfdTextCount(display));
}

TEST_F(SurfaceMode, TheHostDestroysTheDisplay) {
    const int open = qxhost::openMfdCount();
    EXPECT_TRUE(qxhost::closeMfd(display));
    EXPECT_EQ(open - 1, qxhost::openMfdCount());
    // Already destroyed by the host; without this TearDown would close it a second time.
    display = nullptr;
}

}  // namespace

namespace {

// Every line inside the display at the host's font: the longer form where
// it fits, the shorter where not, cut where neither fits (a font cell of no
// width, or wider than the display, taken as a 32nd of it).
TEST_F(Doubts, EveryLineFitsTheDisplaysWidth) {
    setLanded(true);
    g_answers.contactResult = QXT_OK;
    g_answers.contact = resting();
    for (qxtContactPoint& p : g_answers.contact.points) p.terrain = kAlien;
    // Mixes a point without data among the impossible heights, so that the long figures and "n/a"
    // share a line.
    g_answers.contact.points[2].hasdata = 0;
    g_answers.contact.clearance = 3189501.0;
    g_answers.probeResult = QXT_OK;
    g_answers.probe = slopeProbe(kAlien, 1.6, 90.0);
    // Lines start at a twentieth of the width. At 512 and 8 pixels the 40-character form ends at
    // 25 + 320 = 345 and fits; at 256 it would end at 332, so the 25-character form is used,
    // ending at 212. At 11 pixels that one would end at 287 and is cut. A cell of 0 is taken as
    // 512 / 32 = 16, one of 300 as 256 / 32 = 8.
    const struct {
        unsigned width;
        int cell, taken;
        const char* doubt;  // the line of rule 1 as it reads there
    } cases[] = {
        {512, 8, 8, "? Height -3189499.0 m impossible on Moon"},
        {256, 8, 8, "? Impossible -3189499.0 m"},
        {256, 11, 11, "? Impossible -3189499"},
        {512, 0, 16, "? Impossible -3189499.0 m"},
        {256, 300, 8, "? Impossible -3189499.0 m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " pixels, font " + std::to_string(c.cell));
        qxhost::closeMfd(display);
        display = qxhost::openMfd(mode, c.width, 256, iface);
        ASSERT_NE(nullptr, display);
        FontCell::give(display, c.cell);
        qxhost::updateMfd(display);
        qxhost::MfdText t{};
        std::vector<std::string> lines;
        for (int i = 0; qxhost::mfdTextAt(display, i, &t); ++i) {
            // Reckoned with the cell width the display should have taken, not the one it was
            // given, which may be 0 or wider than the display.
            EXPECT_LE(t.x + static_cast<int>(std::strlen(t.text)) * c.taken, static_cast<int>(c.width)) << t.text;
            EXPECT_EQ(static_cast<int>(c.width / 20), t.x);
            lines.emplace_back(t.text);
        }
        // Seven lines from the name to the contact count come first, so the first reason for doubt
        // is at index 7.
        ASSERT_GE(lines.size(), 8u);
        EXPECT_EQ(c.doubt, lines[7]);
    }
}

}  // namespace
