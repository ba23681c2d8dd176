// MFD modes: registration, the host opening a display through the mode's
// message procedure, the drawn title, destruction, unregistration.
#include "host_fixture.h"

#include "orbiter/orbiter_sdk.h"

using namespace hosttest;
using qxhost::CallKind;

namespace {

int g_destroyed = 0;
UINT g_lastMsg = 0, g_lastMfd = 0;

class ProbeMFD : public MFD {
public:
    ProbeMFD(DWORD w, DWORD h, VESSEL* v) : MFD(w, h, v) {}
    ~ProbeMFD() override { ++g_destroyed; }
    void Update(HDC hDC) override { Title(hDC, "Probe: ready"); }
};

// The size arrives packed in wparam, width in the low 16 bits and height in the next 16: 512 x 256
// comes as 0x01000200. The result is the display's address as an integer, with 0 meaning no
// display. The host takes over the object, and closeMfd ends its life.
intptr_t probeMsgProc(UINT msg, UINT mfd, WPARAM wparam, LPARAM lparam) {
    g_lastMsg = msg;
    g_lastMfd = mfd;
    if (msg != 1) return 0;
    auto* display = new ProbeMFD(static_cast<DWORD>(wparam & 0xFFFF), static_cast<DWORD>((wparam >> 16) & 0xFFFF),
                                 reinterpret_cast<VESSEL*>(lparam));
    return reinterpret_cast<intptr_t>(display);
}

char g_name[] = "Probe Mode";

class MfdModes : public HostWorld {
protected:
    int registerProbe() {
        MFDMODESPEC modeSpec;
        modeSpec.name = g_name;
        modeSpec.key = 0x26;
        modeSpec.msgproc = probeMsgProc;
        return oapiRegisterMFDMode(modeSpec);
    }
};

struct DisplaySize {
    unsigned width, height;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DisplaySize. A failing case then reads "512x256" instead of raw bytes.
void PrintTo(const DisplaySize& d, std::ostream* os) { *os << d.width << "x" << d.height; }

class MfdOpen : public MfdModes, public ::testing::WithParamInterface<DisplaySize> {};

TEST_P(MfdOpen, HostPacksTheSizeAndPassesTheVessel) {
    OBJHANDLE h = landed("Lander", 0, 0, 0);
    const int id = registerProbe();
    MFD* display = qxhost::openMfd(id, GetParam().width, GetParam().height, oapiGetVesselInterface(h), 2);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(g_lastMsg, 1u);
    EXPECT_EQ(g_lastMfd, 2u);
    EXPECT_EQ(display->Width(), GetParam().width);
    EXPECT_EQ(display->Height(), GetParam().height);
    EXPECT_EQ(display->Vessel(), oapiGetVesselInterface(h));
    EXPECT_TRUE(qxhost::closeMfd(display));
}

// The mirrored pair shows up swapped halves, 65535 fills the whole upper half of wparam
// (0xFFFF0001), and 0 x 0 makes wparam zero yet must still give a display.
INSTANTIATE_TEST_SUITE_P(Sizes, MfdOpen,
                         ::testing::Values(DisplaySize{512, 256}, DisplaySize{256, 512}, DisplaySize{1, 65535},
                                           DisplaySize{0, 0}));

TEST_F(MfdModes, RegistrationIsRecordedAndFoundByName) {
    const int id = registerProbe();
    EXPECT_GE(id, 0);
    EXPECT_EQ(qxhost::findMfdMode("Probe Mode"), id);
    qxhost::MfdModeInfo info{};
    // Index 0 is this mode only as long as the fixture starts with no mode registered.
    ASSERT_TRUE(qxhost::mfdModeAt(0, &info));
    EXPECT_STREQ(info.name, "Probe Mode");
    EXPECT_EQ(info.key, 0x26u);
    EXPECT_EQ(info.msgproc, &probeMsgProc);
    EXPECT_TRUE(info.active);

    EXPECT_TRUE(oapiUnregisterMFDMode(id));
    EXPECT_FALSE(oapiUnregisterMFDMode(id));
    EXPECT_EQ(qxhost::findMfdMode("Probe Mode"), -1);
    EXPECT_EQ(qxhost::openMfd(id, 512, 256, nullptr), nullptr);

    const std::vector<qxhost::HostCall> calls = qxhost::recordedCalls();
    // The refused second unregistration is recorded too, with result 0.0, while the qxhost lookups
    // and openMfd add no entries.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, CallKind::RegisterMFDMode);
    EXPECT_STREQ(calls[0].text, "Probe Mode");
    EXPECT_EQ(calls[0].key, 0x26u);
    EXPECT_EQ(calls[0].number, id);
    EXPECT_EQ(calls[1].kind, CallKind::UnregisterMFDMode);
    EXPECT_EQ(calls[1].value, 1.0);
    EXPECT_EQ(calls[2].value, 0.0);
}

TEST_F(MfdModes, DisplayDrawsItsTitleAndIsDestroyedByTheHost) {
    const int id = registerProbe();
    MFD* display = qxhost::openMfd(id, 512, 256, nullptr);
    ASSERT_NE(display, nullptr);
    EXPECT_STREQ(qxhost::mfdTitle(display), "");
    qxhost::updateMfd(display);
    EXPECT_STREQ(qxhost::mfdTitle(display), "Probe: ready");
    EXPECT_STREQ(qxhost::lastMfdTitle(), "Probe: ready");
    EXPECT_EQ(qxhost::mfdTitleCount(), 1);
    const int before = g_destroyed;
    EXPECT_EQ(qxhost::openMfdCount(), 1);
    EXPECT_TRUE(qxhost::closeMfd(display));
    EXPECT_EQ(g_destroyed, before + 1);
    EXPECT_EQ(qxhost::openMfdCount(), 0);
    EXPECT_FALSE(qxhost::closeMfd(display));  // not open any more
}

TEST_F(MfdModes, OtherMessagesMakeNoDisplay) {
    const int id = registerProbe();
    EXPECT_EQ(qxhost::sendMfdMessage(id, 2, 0, 0, 0), 0);
    EXPECT_EQ(g_lastMsg, 2u);
    // Message 1 would have made a display had it reached probeMsgProc, so 0 here shows that an
    // unknown id is not dispatched.
    EXPECT_EQ(qxhost::sendMfdMessage(id + 100, 1, 0, 0, 0), 0);
}

TEST_F(MfdModes, RegistrationWithoutNameOrProcedureIsRefused) {
    MFDMODESPEC modeSpec;
    modeSpec.name = nullptr;
    modeSpec.key = 1;
    modeSpec.msgproc = probeMsgProc;
    EXPECT_EQ(oapiRegisterMFDMode(modeSpec), -1);
    // The name is made good before the procedure is taken away, so each refusal has a single
    // cause.
    modeSpec.name = g_name;
    modeSpec.msgproc = nullptr;
    EXPECT_EQ(oapiRegisterMFDMode(modeSpec), -1);
    EXPECT_EQ(qxhost::findMfdMode("Probe Mode"), -1);
}

TEST_F(MfdModes, BaseClassDefaultsHandleNothing) {
    ProbeMFD display(10, 20, nullptr);
    // ProbeMFD overrides none of the functions called below, so the virtual calls end in the
    // defaults of MFD.
    MFD& base = display;
    char keys[256] = {};
    EXPECT_FALSE(base.ConsumeKeyImmediate(keys));
    EXPECT_FALSE(base.ConsumeKeyBuffered(0x26));
    EXPECT_FALSE(base.ConsumeButton(0, PANEL_MOUSE_LBDOWN));
    EXPECT_EQ(base.ButtonLabel(0), nullptr);
    const MFDBUTTONMENU* menu = nullptr;
    EXPECT_EQ(base.ButtonMenu(&menu), 0);
    EXPECT_EQ(menu, nullptr);
}

}  // namespace
