// The "3D Surface" display as the host uses it across its binary interface:
// message 1 through the mode's procedure, the host's 28 bytes of the base
// filled into the object the core made, Update drawing the title through
// the host's MFD::Title and its lines with TextOutA, the buttons, the menu
// read as 9-byte records, the host's question for its class, and deletion
// through the virtual destructor.
#include <cstring>
#include <string>
#include <vector>

#include "hostabi_env.h"
#include "staged_tree.h"
#include "surface_mfd.h"
#include "surface_terrain.h"

namespace {

const double kRadius = 1737400.0;

class HostAbiDisplayTest : public StagedTree {
protected:
    void SetUp() override {
        StagedTree::SetUp();
        vessel_ = addMoonLander(kRadius);
        install("modules/collision.dll", "collision.dll");
        install("providers/test/relivex.dll", "relivex.dll");
        core_ = loadCore();
        ASSERT_GE(core_, 0);
        // Level terrain 25 m high under the lander.
        setProviderAnswer(kRadius + 25.0);
        mode_ = qxhost::findMfdMode("3D Surface");
        ASSERT_NE(-1, mode_);
        iface_ = testHost().vesselInterface(vessel_);
        ASSERT_NE(nullptr, iface_);
    }

    OBJHANDLE vessel_ = nullptr;
    int core_ = -1;
    int mode_ = -1;
    VESSEL* iface_ = nullptr;
};

template <typename T>
T at(const unsigned char* base, int offset) {
    T v;
    std::memcpy(&v, base + offset, sizeof v);
    return v;
}

TEST_F(HostAbiDisplayTest, TheObjectHoldsTheHostsWholeBase) {
    const int id = testHost().openDisplay(mode_, 512, 256, iface_);
    ASSERT_GE(id, 0);
    HostAbiDisplay info;
    ASSERT_TRUE(testHost().displayInfo(id, &info));
    // The host writes its whole base into it (28 bytes, 40 in its 64-bit
    // build): the block must hold them.
    EXPECT_GE(info.heapBytes, static_cast<unsigned long>(kMfdBaseBytes));
    unsigned char base[kMfdBaseBytes];
    ASSERT_TRUE(testHost().displayBase(id, base));
    // What the module's constructor put there (the font cell the host
    // fills in; the module's view of it is the line spacing, below).
    EXPECT_EQ(512u, at<uint32_t>(base, kMfdW));
    EXPECT_EQ(256u, at<uint32_t>(base, kMfdH));
    EXPECT_EQ(iface_, at<VESSEL*>(base, kMfdPV));
    EXPECT_NE(nullptr, at<void*>(base, kMfdHost));  // the host's record
    EXPECT_EQ(0, testHost().defaultVirtuals(id));
    ASSERT_TRUE(testHost().closeDisplay(id));
    ASSERT_TRUE(testHost().displayInfo(id, &info));
    EXPECT_EQ(1, info.destroyed);
}

// The font cell the test host fills into every display it makes.
struct TestHostFont : MFD {
    static void give(MFD* display) {
        display->*(&TestHostFont::cw) = 10;
        display->*(&TestHostFont::ch) = 18;
    }
};

// The host asks every display object whether it is of its newer display
// class, by a dynamic_cast that reads the run-time type record before the
// object's virtual table: the display has one, naming its class, and is
// not taken for the newer class. The control: the test host's own display
// of that class, read the same way, is one.
TEST_F(HostAbiDisplayTest, TheHostFindsTheDisplaysClassAndNotItsNewerOne) {
    char name[64];
    ASSERT_EQ(1, testHost().ownNewerDisplayClass(name, sizeof name));
    EXPECT_STREQ(".?AVMFD2@@", name);
    const int id = testHost().openDisplay(mode_, 256, 256, iface_);
    ASSERT_GE(id, 0);
    EXPECT_EQ(0, testHost().displayClass(id, name, sizeof name)) << "-1: no run-time type record before its table";
    EXPECT_STREQ(".?AVSurfaceMFD@@", name);
    EXPECT_TRUE(testHost().closeDisplay(id));
}

// The display of the host-ABI core drawn by the test host, line by line
// against the MinGW-built display of the same code, bound to the same
// module, with the same font cell, drawn by the host stand-in on the same
// world: the same text at the same places.
void expectTheWin32Display(int id, OBJHANDLE vessel, unsigned width, unsigned height) {
    testHost().updateDisplay(id);
    HostAbiDisplay info;
    ASSERT_TRUE(testHost().displayInfo(id, &info));
    EXPECT_EQ(1, info.titles);
    EXPECT_STREQ("3D Surface: N/I", info.title);

    HMODULE collision = LoadLibraryA("modules\\collision.dll");
    ASSERT_NE(nullptr, collision);
    bindSurfaceTerrain(collision);
    const WPARAM size = static_cast<WPARAM>(width | (height << 16));
    MFD* win32 = reinterpret_cast<MFD*>(
        SurfaceMFDMsgProc(1, 0, size, reinterpret_cast<LPARAM>(qxhost::vesselInterface(vessel))));
    ASSERT_NE(nullptr, win32);
    TestHostFont::give(win32);
    qxhost::updateMfd(win32);
    EXPECT_STREQ(info.title, qxhost::mfdTitle(win32));
    const int count = qxhost::mfdTextCount(win32);
    std::vector<qxhost::MfdText> want(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) qxhost::mfdTextAt(win32, i, &want[static_cast<size_t>(i)]);
    delete win32;
    clearSurfaceTerrain();
    FreeLibrary(collision);

    // The terrain contact's lines, not the line of a display without values.
    ASSERT_GT(count, 1);
    ASSERT_EQ(count, info.texts);
    for (int i = 0; i < count; ++i) {
        EXPECT_STREQ(want[static_cast<size_t>(i)].text, info.text[i]) << "line " << i;
        EXPECT_EQ(want[static_cast<size_t>(i)].x, info.textX[i]) << "line " << i;
        EXPECT_EQ(want[static_cast<size_t>(i)].y, info.textY[i]) << "line " << i;
    }
}

std::vector<std::string> drawnLines(int id) {
    HostAbiDisplay info;
    std::vector<std::string> lines;
    if (!testHost().displayInfo(id, &info)) return lines;
    for (int i = 0; i < info.texts; ++i) lines.emplace_back(info.text[i]);
    return lines;
}

TEST_F(HostAbiDisplayTest, UpdateDrawsWhatTheWin32BuildsDisplayDraws) {
    qxhost::runSteps(5, 0.1);
    const int id = testHost().openDisplay(mode_, 512, 512, iface_);
    ASSERT_GE(id, 0);
    expectTheWin32Display(id, vessel_, 512, 512);
    EXPECT_TRUE(testHost().closeDisplay(id));
}

// Numbers where the system's C runtime writes them otherwise: a vertical
// speed of exactly 0.25 m/s (a tie: "0.2"), terrain 10^12 m high (in
// exponent form, "1.00e+12", and marked as impossible).
TEST_F(HostAbiDisplayTest, NumbersAreWrittenAsTheWin32BuildWritesThem) {
    setProviderAnswer(kRadius + 1e12);
    qxhost::runSteps(5, 0.1);
    // Lifted off on the body's x axis, going up at 0.25 m/s exactly.
    qxhost::VesselDesc d{};
    ASSERT_TRUE(qxhost::getVessel(vessel_, &d));
    d.status = 0;
    d.rpos = {kRadius + 100.0, 0.0, 0.0};
    d.rvel = {0.25, 0.0, 0.0};
    ASSERT_TRUE(qxhost::setVessel(vessel_, d));
    const int id = testHost().openDisplay(mode_, 512, 512, iface_);
    ASSERT_GE(id, 0);
    expectTheWin32Display(id, vessel_, 512, 512);
    testHost().updateDisplay(id);
    const std::vector<std::string> lines = drawnLines(id);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    EXPECT_NE(all.find("Vertical speed 0.2 m/s\n"), std::string::npos) << all;
    // The short form: the long one is wider than the 46 characters of the display.
    EXPECT_NE(all.find("Legs 1.00e+12? 1.00e+12? 1.00e+12? m\n"), std::string::npos) << all;
    EXPECT_NE(all.find("? Height 1.00e+12 m impossible on Moon\n"), std::string::npos) << all;
    EXPECT_TRUE(testHost().closeDisplay(id));
}

// The module's own view of the font cell the host filled in: its lines are
// the font's 18 pixels apart on a display 256 high, where a sixteenth is
// 16, and a sixteenth (32) apart on one 512 high.
TEST_F(HostAbiDisplayTest, LinesAreTheHostsFontApart) {
    qxhost::runSteps(5, 0.1);
    const struct {
        unsigned height;
        int pitch;
    } cases[] = {{256, 18}, {512, 32}};
    for (const auto& c : cases) {
        const int id = testHost().openDisplay(mode_, 512, c.height, iface_);
        ASSERT_GE(id, 0);
        testHost().updateDisplay(id);
        HostAbiDisplay info;
        ASSERT_TRUE(testHost().displayInfo(id, &info));
        ASSERT_GT(info.texts, 4);
        for (int i = 0; i < info.texts; ++i) EXPECT_EQ((i + 2) * c.pitch, info.textY[i]) << c.height << " line " << i;
        EXPECT_TRUE(testHost().closeDisplay(id));
    }
}

TEST_F(HostAbiDisplayTest, ButtonsAndTheMenuAsTheHostReadsThem) {
    const int id = testHost().openDisplay(mode_, 256, 256, iface_);
    ASSERT_GE(id, 0);
    EXPECT_STREQ("HLT", testHost().buttonLabel(id, 0));
    EXPECT_STREQ("SAV", testHost().buttonLabel(id, 1));
    EXPECT_EQ(nullptr, testHost().buttonLabel(id, 2));
    EXPECT_EQ(nullptr, testHost().buttonLabel(id, -1));
    EXPECT_TRUE(testHost().consumeButton(id, 0, 1));
    EXPECT_TRUE(testHost().consumeButton(id, 7, 3));
    EXPECT_FALSE(testHost().consumeButton(id, 1, 2));
    EXPECT_FALSE(testHost().consumeButton(id, 1, 0));
    const char* line1[4] = {};
    const char* line2[4] = {};
    char sel[4] = {};
    ASSERT_EQ(2, testHost().buttonMenu(id, line1, line2, sel, 4));
    EXPECT_STREQ("Quick Orbiter shutdown", line1[0]);
    EXPECT_EQ(nullptr, line2[0]);
    EXPECT_EQ('Q', sel[0]);
    // The second record at byte 9 (17 in the 64-bit build), where the host
    // looks for it.
    EXPECT_STREQ("Save mode switch", line1[1]);
    EXPECT_EQ(nullptr, line2[1]);
    EXPECT_EQ('S', sel[1]);
    EXPECT_TRUE(testHost().closeDisplay(id));
}

}  // namespace
