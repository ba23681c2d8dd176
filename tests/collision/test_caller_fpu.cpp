// The module's entries under a caller that traps floating-point exceptions:
// a zero camera distance (0/0 in the camera's scale factor) and a terrain
// answer that is not a number go through maincall and the terrain API
// without a trap, give the answers they give under the default settings,
// and hand the caller back its own masks and exception flags as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "caller_fpu.h"
#include "collision_exports.h"
#include "fake_bridge.h"

using qxfake::FakeBridge;

#if QX_TEST_HAS_X87

namespace {

constexpr double kRadius = 1500.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double nanterrain(const VECTOR3&, void*) { return kNaN; }
double flatterrain(const VECTOR3&, void*) { return kRadius + 12.3; }

enum class Entry { Maincall, ElvLoc, AbsElvLoc, AbsMaxElvLoc, Atl };

struct TrapCase {
    const char* name;
    double cameradist;  // the camera's distance to the lander, its target
    bool nanprovider;   // the provider answers NaN (else flat terrain at 12.3 m)
    Entry entry;
    bool flagsbefore = false;  // the caller has flags of its own raised already
};

void PrintTo(const TrapCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const TrapCase kTrapCases[] = {
    {"MaincallCameraAtItsTarget", 0.0, false, Entry::Maincall},
    {"MaincallProviderNotANumber", 50.0, true, Entry::Maincall},
    {"MaincallBoth", 0.0, true, Entry::Maincall},
    {"ElvLocProviderNotANumber", 50.0, true, Entry::ElvLoc},
    {"AbsElvLocProviderNotANumber", 50.0, true, Entry::AbsElvLoc},
    {"AbsMaxElvLocProviderNotANumber", 50.0, true, Entry::AbsMaxElvLoc},
    {"AtlAfterCameraAtItsTarget", 0.0, true, Entry::Atl},
    {"MaincallBothCallersFlagsKept", 0.0, true, Entry::Maincall, true},
    {"AbsElvLocCallersFlagsKept", 50.0, true, Entry::AbsElvLoc, true},
};

// Flags of the caller's own earlier arithmetic: in the x87 unit the
// denormal-operand flag alone (bit 1; an exact product of the smallest
// subnormal, so the module's own inexact results differ from it), in SSE
// the inexact flag (bit 5).
void raisecallerflags() {
    volatile long double a = std::numeric_limits<long double>::denorm_min();
    a = a * 2.0L;
    volatile double c = 1.0, d = 3.0;
    c = c / d;
}

// What one entry left behind: its answer, and the host calls it made.
struct Outcome {
    double answer = 0.0;
    int touchdowncalls = 0;
    int cameracalls = 0;
    double cameradist = 0.0;
};

class CallerTraps : public ::testing::TestWithParam<TrapCase> {
protected:
    FakeBridge fb;
    int moon = -1;
    int lander = -1;

    void SetUp() override {
        moon = fb.addbody("Moon", kRadius);
        lander = fb.addvessel("Lander", moon);
        fb.place(lander, 0.3, -0.7, 14.5);
        fb.focus = lander;
        fb.runinitint();
        fb.cameratarget = lander;
        fb.camerascaleswithsize = true;
    }

    // A fresh world state for one run: the case's camera and provider, the
    // vessel's last applied points forgotten by a new initint.
    void prepare(const TrapCase& c) {
        fb.runinitint();
        fb.cameradist = c.cameradist;
        fb.setprovider(c.nanprovider ? nanterrain : flatterrain, nullptr, kRadius + 100.0);
        fb.clearcalls();
    }

    double call(Entry e) {
        switch (e) {
        case Entry::Maincall:
            maincall(0.0, 0.01, 60000.0);
            return 0.0;
        case Entry::ElvLoc:
            return VSGetElvLoc(fb.handle(lander), 0.3, -0.7, 14.5);
        case Entry::AbsElvLoc:
            return VSGetAbsElvLoc("Moon", 0.3, -0.7, 14.5);
        case Entry::AbsMaxElvLoc:
            return VSGetAbsMaxElvLoc("Moon", 0.3, -0.7);
        case Entry::Atl:
            maincall(0.0, 0.01, 60000.0);
            return VSGetATL(fb.handle(lander));
        }
        return 0.0;
    }

    Outcome outcome(double answer) {
        Outcome o;
        o.answer = answer;
        o.touchdowncalls = static_cast<int>(fb.countcalls(kSlotVesselSetTouchdownPoints).n);
        o.cameracalls = static_cast<int>(fb.countcalls(kSlotOapiCameraScaleDist).n);
        o.cameradist = fb.cameradist;
        return o;
    }
};

TEST_P(CallerTraps, NoTrapSameAnswerCallersMasksAndFlagsBack) {
    const TrapCase& c = GetParam();

    prepare(c);
    const Outcome plain = outcome(call(c.entry));

    prepare(c);
    const FpuSettings own = readfpu();
    const FpuSettings traps = trapping(own);
    clearfpuflags();
    writefpu(traps);
    if (c.flagsbefore) raisecallerflags();
    const FpuFlags before = readfpuflags();
    // Under the trapping settings nothing but the call itself: a NaN compared
    // here would trap in the test.
    volatile double answer = call(c.entry);
    // An x87 instruction of the caller's: it traps if the call left an
    // unmasked x87 exception pending.
    volatile long double touch = 1.0L;
    touch = touch * 2.0L;
    const FpuSettings after = readfpu();
    const FpuFlags flags = readfpuflags();
    clearfpuflags();
    writefpu(own);

    EXPECT_EQ(after.x87, traps.x87) << "the caller's x87 control word is not back";
    EXPECT_EQ(after.mxcsr & ~0x3Fu, traps.mxcsr & ~0x3Fu) << "the caller's MXCSR masks and modes are not back";
    EXPECT_EQ(before.x87, c.flagsbefore ? 0x02u : 0u);
    EXPECT_EQ(before.mxcsr, c.flagsbefore ? 0x20u : 0u);
    EXPECT_EQ(flags.x87, before.x87) << "the caller's x87 exception flags are not as they were";
    EXPECT_EQ(flags.mxcsr, before.mxcsr) << "the caller's SSE exception flags are not as they were";

    const Outcome trapped = outcome(answer);
    if (std::isnan(plain.answer)) {
        EXPECT_TRUE(std::isnan(trapped.answer));
    } else {
        EXPECT_EQ(trapped.answer, plain.answer);
    }
    EXPECT_TRUE(std::isfinite(trapped.answer));
    EXPECT_EQ(trapped.touchdowncalls, plain.touchdowncalls);
    EXPECT_EQ(trapped.cameracalls, plain.cameracalls);
    EXPECT_EQ(std::isnan(trapped.cameradist), std::isnan(plain.cameradist));
    if (!std::isnan(plain.cameradist)) {
        EXPECT_EQ(trapped.cameradist, plain.cameradist);
    }
    // The zero distance gives no factor: the camera is not scaled.
    if (c.cameradist == 0.0 && c.entry == Entry::Maincall) {
        EXPECT_EQ(trapped.cameracalls, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CallerTraps, ::testing::ValuesIn(kTrapCases),
                         [](const ::testing::TestParamInfo<TrapCase>& i) { return std::string(i.param.name); });

}  // namespace

#endif
