// Host answers no real host gives, over the fake host in-process: each still
// gets a defined, prompt result.
#include <gtest/gtest.h>

#include <cstdint>

#include "collision_exports.h"
#include "fake_bridge.h"
#include "qxvar.h"

namespace {

struct CountCase {
    const char* why;
    int64_t count;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.why; }

class ImpossibleVesselCount : public ::testing::TestWithParam<CountCase> {};

// A count of 2^31 or more is no number of vessels (the host indexes them
// with an int): the step ends at once instead of asking the host for two
// billion vessels by index on its simulation thread.
TEST_P(ImpossibleVesselCount, EndsTheStepAtOnce) {
    qxfake::FakeBridge fb;
    const int moon = fb.addbody("Moon", 1737400.0);
    const int v = fb.addvessel("Lander", moon);
    fb.focus = v;
    fb.runinitint();
    fb.setheights({12.3});
    fb.vesselcountoverride = GetParam().count;
    fb.clearcalls();
    maincall(0.0, 0.1, 51544.5);
    EXPECT_EQ(0u, fb.called(kSlotOapiGetVesselByIndex)) << "vessels asked for by index";
    EXPECT_TRUE(fb.calls.empty());
    EXPECT_EQ(0, qxvar.VesselCount);
}

INSTANTIATE_TEST_SUITE_P(Counts, ImpossibleVesselCount,
                         ::testing::Values(CountCase{"2^31", 0x80000000LL}, CountCase{"2^32 - 1", 0xffffffffLL},
                                           CountCase{"2^32 - 2", 0xfffffffeLL}));

}  // namespace
