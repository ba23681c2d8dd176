// The terrain API when memory runs out: registering a vessel allocates its
// entry, and an export called by another module must give its answer for a
// vessel without an entry instead of throwing into its caller.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <ostream>
#include <string>

#include "collision_exports.h"
#include "fake_bridge.h"
#include "qxvar.h"

// Every allocation fails while the flag is set. (GCC cannot see that these
// replacements pair malloc with free.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
bool g_failallocations = false;
}

void* operator new(std::size_t n) {
    if (!g_failallocations)
        if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr double kAlt = 8.0;

struct NoMemoryCase {
    const char* what;
    void (*call)(OBJHANDLE vessel);
};

void PrintTo(const NoMemoryCase& c, std::ostream* os) { *os << c.what; }

const NoMemoryCase kNoMemoryCases[] = {
    {"VSSetTouchdownPoints",
     [](OBJHANDLE v) { VSSetTouchdownPoints(v, {0.0, -2.04, 5.0}, {-1.5, -2.04, -3.0}, {1.5, -2.04, -3.0}); }},
    {"VSGetATL", [](OBJHANDLE v) { EXPECT_EQ(VSGetATL(v), kAlt); }},
    {"VSGetElvLoc", [](OBJHANDLE v) { EXPECT_EQ(VSGetElvLoc(v, 0.0, 0.0, kAlt), 0.0); }},
    {"VSDisableCollisions", [](OBJHANDLE v) { VSDisableCollisions(v); }},
    {"VSEnableCollisions", [](OBJHANDLE v) { VSEnableCollisions(v); }},
};

class NoMemory : public ::testing::TestWithParam<NoMemoryCase> {};

TEST_P(NoMemory, AnExportForAnUnknownVesselAnswersWithoutAnEntryAndThrowsNothing) {
    // Registries freed and a name too long to be kept inside its string: the
    // entry cannot be made without the heap.
    releasestate();
    qxfake::FakeBridge fb;
    const int moon = fb.addbody("Moon", 1500.0);
    const int lander = fb.addvessel("Lunar excursion module, descent stage", moon);
    fb.place(lander, 0.0, 0.0, kAlt);
    fb.focus = lander;
    fb.runinitint();

    g_failallocations = true;
    bool threw = false;
    try {
        GetParam().call(fb.handle(lander));
    } catch (...) {
        threw = true;
    }
    g_failallocations = false;
    EXPECT_FALSE(threw) << GetParam().what << " let an allocation failure through";
    EXPECT_EQ(qxvar.VesselCount, 0);

    // With memory again the same call registers the vessel as usual.
    GetParam().call(fb.handle(lander));
    EXPECT_EQ(qxvar.VesselCount, 1);
}

// initint loads the provider by a path that takes the heap to build on the
// loader stand-in: without memory the module still starts.
TEST(NoMemoryAtStart, InitintThrowsNothingAndMakesTheModuleReady) {
    releasestate();
    qxfake::FakeBridge fb;
    g_failallocations = true;
    bool threw = false;
    try {
        fb.runinitint();
    } catch (...) {
        threw = true;
    }
    g_failallocations = false;
    EXPECT_FALSE(threw);
    EXPECT_TRUE(isready());
}

INSTANTIATE_TEST_SUITE_P(Exports, NoMemory, ::testing::ValuesIn(kNoMemoryCases),
                         [](const ::testing::TestParamInfo<NoMemoryCase>& info) {
                             return std::string(info.param.what);
                         });

}  // namespace
