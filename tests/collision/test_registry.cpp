// The body and vessel registries over the fake host: what registration
// stores, when it asks the host, the lookups and their indexes, and the
// cost of a lookup in allocations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <new>
#include <string>

#include "double_bits.h"
#include "fake_bridge.h"
#include "qxvar.h"
#include "registry.h"

// Counts heap allocations, so that a test can show a lookup makes none.
// (GCC cannot see that these replacements pair malloc with free.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
// Grows for the whole test program, GoogleTest and the fake host included, so a test has to
// compare two readings and not the absolute value.
uint64_t g_allocations = 0;
}

// Replaces the global operator for the whole program. malloc(0) may return null, which would look
// like a failure here, so a request for zero bytes asks for one. A real failure has to throw,
// because callers of this form of new do not check for null.
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator above comes from malloc, so both forms of delete must hand it to free.
// The compiler may call the sized form where it knows the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class Registry : public ::testing::Test {
protected:
    // The default argument lets GoogleTest construct the fixture without parameters, while a
    // derived fixture can ask for room for more objects.
    explicit Registry(int maxobjects = 64) : fb(maxobjects) {}

    // qxvar is shared by all tests in the program, so the old state is released before the new
    // world is built. Each test then begins with one body and one vessel on it, neither of them
    // registered yet.
    void SetUp() override {
        releasestate();
        moon = fb.addbody("Moon", 1737400.0);
        lander = fb.addvessel("Lander", moon);
        fb.focus = lander;
    }

    // Runs initint and then clears the call counts, so that the numbers checked later cover only
    // what the test itself triggers. Since initint also empties both registries, tests call this
    // before they register anything.
    void start() {
        fb.runinitint();
        fb.clearcalls();
    }

    qxfake::FakeBridge fb;
    // These are object numbers in the fake host, not registry indexes. fb.handle() turns them into
    // the handles that the registry works with.
    int moon = -1, lander = -1;
};

// ---- name buffers ----------------------------------------------------------------

struct BufCase {
    const char* why;
    int fill;        // characters 'a'.. written from the start
    int zeroat;      // index of a zero character, -1 for none
    size_t length;   // expected length of the string
};

void PrintTo(const BufCase& c, std::ostream* os) { *os << c.why; }

// The last two rows mark the limit of the 256-character buffer: a zero at index 255, its last
// place, and no zero at all, where reading has to stop at the buffer's size.
const BufCase kBufCases[] = {
    {"empty", 0, 0, 0},
    {"a short name stops at its zero", 4, 4, 4},
    {"the zero ends it even with text after it", 256, 10, 10},
    {"255 characters and the zero", 255, 255, 255},
    {"no zero in all 256 characters: all 256", 256, -1, 256},
};

class BufStr : public ::testing::TestWithParam<BufCase> {};

TEST_P(BufStr, TakesCharactersUpToTheFirstZero) {
    const BufCase& c = GetParam();
    char buffer[256];
    std::memset(buffer, 0, sizeof buffer);
    for (int i = 0; i < c.fill; ++i) buffer[i] = static_cast<char>('a' + i % 26);
    // Written after the letters so that it can replace one of them: in the row with 256 letters
    // and a zero at 10, only the first 10 count.
    if (c.zeroat >= 0) buffer[c.zeroat] = '\0';
    const std::string s = bufstr(buffer);
    EXPECT_EQ(s.size(), c.length) << c.why;
    // The length is passed explicitly because one row has no zero, and building the string from
    // the bare pointer would read past the buffer.
    EXPECT_EQ(s, std::string(buffer, c.length)) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Names, BufStr, ::testing::ValuesIn(kBufCases));

// ---- registration ----------------------------------------------------------------

TEST_F(Registry, RegistrationStoresTheHostsValuesAndSnapsTheTouchdownPoints) {
    fb.obj(lander).td[0] = {0.123, -1.04, 2.26};
    fb.obj(lander).td[1] = {-1.5, -2.04, -3.0};
    fb.obj(lander).td[2] = {0.35, 0.25, -0.75};
    fb.obj(lander).cogelev = 2.5;
    fb.obj(lander).size = 12.0;
    start();
    // The second argument says whether to skip the body. With false, the vessel's body is
    // registered along with it.
    registervessel(fb.handle(lander), false);

    ASSERT_EQ(qxvar.BodyCount, 1);
    ASSERT_EQ(qxvar.BodyRegistry.size(), 1u);
    const pstyp& b = qxvar.BodyRegistry[0];
    EXPECT_EQ(b.name, "Moon");
    EXPECT_EQ(b.radius, 1737400.0);
    // Both matrices of a new body entry start as all zeros. memcmp checks the nine elements at
    // once and would also notice a -0.0.
    const MATRIX3 zero{};
    EXPECT_EQ(std::memcmp(&b.vaxes, &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&b.gaxes, &zero, sizeof zero), 0);

    ASSERT_EQ(qxvar.VesselCount, 1);
    ASSERT_EQ(qxvar.VesselRegistry.size(), 1u);
    const vstyp& e = qxvar.VesselRegistry[0];
    EXPECT_EQ(e.name, "Lander");
    EXPECT_EQ(e.handle, fb.handle(lander));
    EXPECT_EQ(e.cogelev, 2.5);
    EXPECT_EQ(e.size, 12.0);
    EXPECT_EQ(e.body, 0);
    EXPECT_EQ(e.atl, 0.0);
    EXPECT_EQ(e.restalt, 0.0);
    EXPECT_FALSE(e.valid);
    EXPECT_TRUE(e.collide);
    EXPECT_TRUE(e.tilt);
    EXPECT_EQ(e.spare, 0);
    // basetd keeps the host's values to the bit, while lasttd holds the snapped ones. Snapping the
    // first array too would fail here, for example at 0.123.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(bits(e.basetd[k].x), bits(fb.obj(lander).td[k].x)) << k;
        EXPECT_EQ(bits(e.basetd[k].y), bits(fb.obj(lander).td[k].y)) << k;
        EXPECT_EQ(bits(e.basetd[k].z), bits(fb.obj(lander).td[k].z)) << k;
    }
    // The third point covers the delicate cases: 0.35 lies just below the half step and gives 0.3,
    // 0.25 is a tie that goes to the even 0.2, and -0.75 is a tie that goes to -0.8.
    const VECTOR3 snapped[3] = {{0.1, -1.0, 2.3}, {-1.5, -2.0, -3.0}, {0.3, 0.2, -0.8}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(bits(e.lasttd[k].x), bits(snapped[k].x)) << k;
        EXPECT_EQ(bits(e.lasttd[k].y), bits(snapped[k].y)) << k;
        EXPECT_EQ(bits(e.lasttd[k].z), bits(snapped[k].z)) << k;
    }
}

TEST_F(Registry, RegisteringTwiceLeavesOneUnchangedEntryButAsksTheHostAgain) {
    start();
    const OBJHANDLE h = fb.handle(lander);
    registervessel(h, false);
    // This must be a copy. A reference would follow any change to the entry, and the checks below
    // would compare it with itself.
    const vstyp first = qxvar.VesselRegistry[0];
    // The host's answers change between the two calls, so an entry that was filled again would
    // show different values.
    fb.obj(lander).cogelev = 9.0;
    fb.obj(lander).size = 99.0;
    fb.obj(lander).td[0] = {7, 7, 7};
    fb.setname(lander, "Renamed");
    registervessel(h, false);

    ASSERT_EQ(qxvar.VesselCount, 1);
    ASSERT_EQ(qxvar.BodyCount, 1);
    const vstyp& e = qxvar.VesselRegistry[0];
    EXPECT_EQ(e.name, first.name);
    EXPECT_EQ(e.cogelev, first.cogelev);
    EXPECT_EQ(e.size, first.size);
    EXPECT_EQ(std::memcmp(e.basetd, first.basetd, sizeof e.basetd), 0);
    EXPECT_EQ(std::memcmp(e.lasttd, first.lasttd, sizeof e.lasttd), 0);
    // Interface, body and both names are read every time; the rest once.
    EXPECT_EQ(fb.called(kSlotOapiGetVesselInterface), 2u);
    EXPECT_EQ(fb.called(kSlotVesselGetSurfaceRef), 2u);
    // Two registrations, each reading the name of the body and the name of the vessel.
    EXPECT_EQ(fb.called(kSlotOapiGetObjectName), 4u);
    EXPECT_EQ(fb.called(kSlotVesselGetCOG_elev), 1u);
    EXPECT_EQ(fb.called(kSlotVesselGetTouchdownPoints), 1u);
    EXPECT_EQ(fb.called(kSlotOapiGetSize), 2u);  // the body's radius and the vessel's size
}

TEST_F(Registry, SkippingTheBodyMakesNoBodyEntryAndDoesNotReadItsName) {
    start();
    registervessel(fb.handle(lander), true);
    EXPECT_EQ(qxvar.BodyCount, 0);
    EXPECT_TRUE(qxvar.BodyRegistry.empty());
    EXPECT_EQ(qxvar.VesselCount, 1);
    // The one name read is the vessel's own. A count of 2 would mean that the body's name was
    // asked for although it was skipped.
    EXPECT_EQ(fb.called(kSlotOapiGetObjectName), 1u);
}

TEST_F(Registry, AVesselNamedThePlanetNeverGetsAnEntry) {
    const int planet = fb.addvessel("ThePlanet", moon);
    start();
    registervessel(fb.handle(planet), false);
    EXPECT_EQ(qxvar.BodyCount, 1);  // its body's entry stays
    EXPECT_EQ(qxvar.VesselCount, 0);
    // The refused vessel is never stored, so each findvessel misses the index and goes through
    // registration again. With the one request from registervessel above, the count is 2, 3 and 4
    // after the three calls.
    for (int call = 1; call <= 3; ++call) {
        EXPECT_EQ(findvessel(fb.handle(planet)), -1);
        EXPECT_EQ(fb.called(kSlotOapiGetVesselInterface), static_cast<uint64_t>(1 + call)) << "asked again on every call";
    }
    EXPECT_EQ(qxvar.VesselCount, 0);
}

TEST_F(Registry, OnlyTheExactNameThePlanetIsRefused) {
    const int a = fb.addvessel("theplanet", moon);
    const int b = fb.addvessel("ThePlanet2", moon);
    const int c = fb.addvessel("ThePlane", moon);
    start();
    // findvessel registers on a miss, so the indexes follow the order of these calls. The lander
    // was never registered and takes no index.
    EXPECT_EQ(findvessel(fb.handle(a)), 0);
    EXPECT_EQ(findvessel(fb.handle(b)), 1);
    EXPECT_EQ(findvessel(fb.handle(c)), 2);
}

TEST_F(Registry, VesselsOnOneBodyShareItsEntry) {
    const int second = fb.addvessel("Rover", moon);
    const int mars = fb.addbody("Mars", 3389500.0);
    const int third = fb.addvessel("Probe", mars);
    start();
    registervessel(fb.handle(lander), false);
    registervessel(fb.handle(second), false);
    EXPECT_EQ(qxvar.BodyCount, 1);
    EXPECT_EQ(fb.called(kSlotOapiGetSize), 3u);  // one radius, two sizes
    registervessel(fb.handle(third), false);
    EXPECT_EQ(qxvar.BodyCount, 2);
    EXPECT_EQ(bodyindex("Moon"), 0);
    EXPECT_EQ(bodyindex("Mars"), 1);
    EXPECT_EQ(qxvar.BodyRegistry[1].radius, 3389500.0);
    // Vessels are numbered across all bodies: the third one registered gets index 2, although it
    // is the first on its body.
    EXPECT_EQ(vesselindex(fb.handle(third)), 2);
}

TEST_F(Registry, BodyNamesCompareExactly) {
    const int lower = fb.addbody("moon", 1.0);
    const int v = fb.addvessel("Other", lower);
    start();
    registervessel(fb.handle(lander), false);
    registervessel(fb.handle(v), false);
    EXPECT_EQ(qxvar.BodyCount, 2);
    EXPECT_EQ(bodyindex("Moon"), 0);
    EXPECT_EQ(bodyindex("moon"), 1);
    // The misses cover a difference in case, a name that is only a prefix, and a trailing space.
    EXPECT_EQ(bodyindex("MOON"), -1);
    EXPECT_EQ(bodyindex("Moo"), -1);
    EXPECT_EQ(bodyindex("Moon "), -1);
    EXPECT_EQ(bodyindex(""), -1);
}

// A host told 255 characters that still writes all 256 without a zero.
void QX_CDECL overrunningname(OBJHANDLE, char* buffer, int) { std::memset(buffer, 'x', 256); }
// A host that writes nothing at all.
void QX_CDECL silentname(OBJHANDLE, char*, int) {}

TEST_F(Registry, LongNamesAreCutAtTheBuffer) {
    const std::string longname(300, 'n');
    fb.setname(lander, longname.c_str());
    start();
    registervessel(fb.handle(lander), false);
    // Told 255, the host writes 255 characters and no zero; the rest of the
    // buffer was zeroed before the call.
    EXPECT_EQ(qxvar.VesselRegistry[0].name, std::string(255, 'n'));
}

TEST_F(Registry, AHostWritingAllOfTheBufferGives256Characters) {
    // The module works from its own copy of the table, handed over during initint, so the slot has
    // to be replaced before start().
    fb.table.oapiGetObjectName = overrunningname;
    start();
    registervessel(fb.handle(lander), false);
    EXPECT_EQ(qxvar.VesselRegistry[0].name, std::string(256, 'x'));
    EXPECT_EQ(qxvar.BodyRegistry[0].name, std::string(256, 'x'));
    EXPECT_EQ(bodyindex(std::string(256, 'x')), 0);
}

TEST_F(Registry, AHostWritingNothingGivesTheEmptyName) {
    fb.table.oapiGetObjectName = silentname;
    start();
    registervessel(fb.handle(lander), false);
    // Stops the test before the element access below if no entry was made.
    ASSERT_EQ(qxvar.VesselCount, 1);
    EXPECT_EQ(qxvar.VesselRegistry[0].name, "");
    EXPECT_EQ(qxvar.BodyRegistry[0].name, "");
}

// ---- findvessel --------------------------------------------------------------------

TEST_F(Registry, FindVesselBeforeInitintAnswersMinusOneWithoutAskingTheHost) {
    // The fake's table is not handed over yet; the module's copy is as
    // attaching left it.
    fb.clearcalls();
    // start() has not run in this test. A lookup at this stage has to fail quietly: no host call,
    // no new entry.
    EXPECT_EQ(findvessel(fb.handle(lander)), -1);
    EXPECT_EQ(fb.totalslotcalls(), 0u) << fb.callsummary();
    EXPECT_EQ(qxvar.VesselCount, 0);
    EXPECT_TRUE(qxvar.VesselRegistry.empty());
}

TEST_F(Registry, FindVesselRegistersAnUnknownVesselWithoutItsBody) {
    start();
    // The handle is not in the index yet, so findvessel registers the vessel with its body skipped
    // and answers the index of the new entry.
    const int32_t i = findvessel(fb.handle(lander));
    ASSERT_EQ(i, 0);
    EXPECT_EQ(qxvar.BodyCount, 0);
    const vstyp& e = qxvar.VesselRegistry[0];
    EXPECT_TRUE(e.collide);
    EXPECT_TRUE(e.tilt);
    // The body index is 0 although BodyRegistry is still empty, so a 0 here does not prove that a
    // body entry exists.
    EXPECT_EQ(e.body, 0);
    EXPECT_EQ(bits(e.lasttd[0].y), bits(-2.0));

    // The total covers every slot, so an unchanged number means that the second lookup was
    // answered from the index alone.
    const uint64_t before = fb.totalslotcalls();
    EXPECT_EQ(findvessel(fb.handle(lander)), 0);
    EXPECT_EQ(fb.totalslotcalls(), before) << "a known vessel is found without the host; " << fb.callsummary();
    EXPECT_EQ(qxvar.VesselCount, 1);
}

TEST_F(Registry, AHandleWithoutAVesselGetsNoEntryAndNothingIsAskedOfIt) {
    start();
    // The fake now answers with a null vessel. Registration has to stop right after asking for the
    // interface, since the later calls would all be made on that null vessel.
    fb.obj(lander).deleted = true;
    EXPECT_EQ(findvessel(fb.handle(lander)), -1);
    EXPECT_EQ(qxvar.VesselCount, 0);
    EXPECT_EQ(fb.called(kSlotVesselGetSurfaceRef), 0u) << "no surface reference asked of a null vessel";
    EXPECT_EQ(fb.called(kSlotVesselGetTouchdownPoints), 0u) << "no touchdown points asked of a null vessel";
    EXPECT_EQ(fb.called(kSlotVesselGetCOG_elev), 0u);
}

TEST_F(Registry, ASecondInitintStartsBothRegistriesAtIndexZero) {
    const int rover = fb.addvessel("Rover", moon);
    start();
    registervessel(fb.handle(lander), false);
    registervessel(fb.handle(rover), false);
    // Marks the old entries with values a fresh entry never has, so that anything carried over
    // past the second initint shows up below.
    qxvar.VesselRegistry[1].atl = 5;
    qxvar.VesselRegistry[1].restalt = 6;
    qxvar.VesselRegistry[1].valid = true;
    qxvar.VesselRegistry[1].body = 3;
    qxvar.VesselRegistry[1].collide = false;
    qxvar.BodyRegistry[0].gaxes.m11 = 1;

    start();
    EXPECT_EQ(qxvar.VesselCount, 0);
    EXPECT_EQ(qxvar.BodyCount, 0);
    EXPECT_EQ(vesselindex(fb.handle(rover)), -1);
    EXPECT_EQ(bodyindex("Moon"), -1);

    registervessel(fb.handle(rover), false);
    // The rover had index 1 before and gets 0 now, so an index kept from before a second initint
    // must not be used afterwards.
    ASSERT_EQ(vesselindex(fb.handle(rover)), 0);
    EXPECT_EQ(vesselindex(fb.handle(lander)), -1);
    const vstyp& e = qxvar.VesselRegistry[0];
    EXPECT_EQ(e.atl, 0.0);
    EXPECT_EQ(e.restalt, 0.0);
    EXPECT_FALSE(e.valid);
    EXPECT_EQ(e.body, 0);
    EXPECT_TRUE(e.collide);
    ASSERT_EQ(bodyindex("Moon"), 0);
    // The Moon takes index 0 again, the same place where the matrix was marked with 1, and must
    // start from zeros there.
    EXPECT_EQ(qxvar.BodyRegistry[0].gaxes.m11, 0.0);
}

// ---- many entries ------------------------------------------------------------------

class ManyEntries : public Registry {
protected:
    // The test needs 150 bodies and 150 * 12 = 1800 vessels besides the Moon and the lander, 1952
    // objects in all, which is more than the default of 64 allows.
    ManyEntries() : Registry(2200) {}
};

TEST_F(ManyEntries, EveryVesselAndBodyIsFoundAtItsIndexInCreationOrder) {
    constexpr int kBodies = 150;
    constexpr int kPerBody = 12;
    int vessels[kBodies][kPerBody];
    for (int b = 0; b < kBodies; ++b) {
        // The radius differs from body to body, so an entry stored under the wrong index is
        // noticed.
        const int body = fb.addbody(("Body" + std::to_string(b)).c_str(), 1000.0 + b);
        for (int k = 0; k < kPerBody; ++k)
            vessels[b][k] = fb.addvessel(("V" + std::to_string(b) + "-" + std::to_string(k)).c_str(), body);
    }
    start();
    // Going body by body makes the first vessel of each body create that body's entry, so body b
    // gets index b.
    for (int b = 0; b < kBodies; ++b)
        for (int k = 0; k < kPerBody; ++k) registervessel(fb.handle(vessels[b][k]), false);

    ASSERT_EQ(qxvar.BodyCount, kBodies);
    ASSERT_EQ(qxvar.VesselCount, kBodies * kPerBody);
    for (int b = 0; b < kBodies; ++b) {
        const std::string name = "Body" + std::to_string(b);
        ASSERT_EQ(bodyindex(name), b) << name;
        EXPECT_EQ(qxvar.BodyRegistry[b].radius, 1000.0 + b);
        for (int k = 0; k < kPerBody; ++k) {
            // For b = 2 and k = 3 this is 2 * 12 + 3 = 27, the number of vessels registered before
            // this one.
            const int32_t i = b * kPerBody + k;
            // A miss would not answer -1 here: findvessel would register the vessel again and
            // return an index of 1800 or more.
            ASSERT_EQ(findvessel(fb.handle(vessels[b][k])), i);
            EXPECT_EQ(qxvar.VesselRegistry[i].name, "V" + std::to_string(b) + "-" + std::to_string(k));
        }
    }
    // vesselindex only looks up and leaves the registry as it is, while findvessel would have
    // added the lander.
    EXPECT_EQ(vesselindex(fb.handle(lander)), -1);
    EXPECT_EQ(vesselindex(nullptr), -1);
    EXPECT_EQ(bodyindex("Body150"), -1);
}

TEST_F(Registry, LookupsOfKnownEntriesMakeNoAllocation) {
    const int rover = fb.addvessel("Rover", moon);
    start();
    registervessel(fb.handle(lander), false);
    registervessel(fb.handle(rover), false);
    const OBJHANDLE h = fb.handle(rover);
    const char name[] = "Moon";

    // Handle and name are prepared before this reading, and the results are checked only after the
    // difference is taken, so that allocations by the test itself are not counted.
    const uint64_t before = g_allocations;
    // Registering a known vessel still reads both names from the host, so that path has to manage
    // without the heap as well.
    registervessel(h, false);
    const int32_t found = findvessel(h);
    const int32_t byhandle = vesselindex(h);
    const int32_t byname = bodyindex(name);
    const uint64_t made = g_allocations - before;

    EXPECT_EQ(made, 0u);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(byhandle, 1);
    EXPECT_EQ(byname, 0);
}

}  // namespace
