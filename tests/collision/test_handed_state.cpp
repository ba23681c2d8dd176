// The collision module's stages over the state they are handed: each test
// builds the parts a stage takes (a provider binding, settings, registries,
// the fake host's table) and leaves the module's own state as unloading
// leaves it, not ready and empty. A stage that read qxvar instead of its
// arguments would find no grid, no provider and no entries there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "api_body.h"
#include "contact_state.h"
#include "elevation.h"
#include "entries.h"
#include "fake_bridge.h"
#include "maths.h"
#include "module_settings.h"
#include "provider.h"
#include "quarrix/callconv.h"
#include "qxvar.h"
#include "registry.h"
#include "solver.h"
#include "step_clock.h"
#include "terrain_probe.h"

namespace {

constexpr double kMoon = 1737400.0;

// A classic provider whose terrain lies `height` above the mean radius, and
// which keeps the last point it was asked about.
double gHeight = 0.0;
VECTOR3 gAsked{};
double QX_CDECL distanceto(VECTOR3 v) {
    gAsked = v;
    return kMoon + gHeight;
}
double QX_CDECL highlimit() { return 1e9; }

ProviderBinding classicprovider() { return {true, distanceto, nullptr, highlimit, nullptr, nullptr}; }

pstyp moon() {
    pstyp b{};
    b.name = "Moon";
    b.radius = kMoon;
    b.gaxes = MATRIX3{1, 0, 0, 0, 1, 0, 0, 0, 1};
    return b;
}

double length(const VECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

class HandedState : public ::testing::Test {
protected:
    void SetUp() override { releasestate(); }
    void TearDown() override {
        // A registry's index tables are plain memory, which releasestate
        // frees for the module's own; these are the test's.
        std::free(reg.bodiesbyname.slots);
        std::free(reg.vesselsbyhandle.slots);
        EXPECT_FALSE(isready());
        EXPECT_EQ(qxvar.BodyCount, 0);
        EXPECT_EQ(qxvar.VesselCount, 0);
    }

    Registries reg;
};

// ---- the elevation query: the grid and the offset handed in --------------------

struct ElevationCase {
    const char* why;
    double tdgrid, probeofs;
    bool mode;
    double lat, lng, alt;
    double height;    // the provider's terrain above the mean radius
    double expected;  // the query's answer
    double askedat;   // the distance from the centre the provider is asked at
};

void PrintTo(const ElevationCase& c, std::ostream* os) { *os << c.why; }

const ElevationCase kElevationCases[] = {
    {"rounded to a half-metre grid", 0.5, 1000.0, false, 0.0, 0.0, 0.0, 12.3, 12.5, kMoon + 1000.0},
    {"rounded to a metre grid", 1.0, 1000.0, false, 0.0, 0.0, 0.0, 12.3, 12.0, kMoon + 1000.0},
    {"asked from its own offset above the altitude", 0.5, 250.0, false, 0.0, 0.0, 40.0, 12.3, 12.5,
     kMoon + 40.0 + 250.0},
    {"the highest query: twice the radius, no offset", 0.5, 250.0, true, 0.0, 0.0, 40.0, 12.3, 12.5,
     2.0 * kMoon + 40.0},
};

class HandedElevation : public HandedState, public ::testing::WithParamInterface<ElevationCase> {};

TEST_P(HandedElevation, UsesTheSettingsAndProviderItIsHanded) {
    const ElevationCase& c = GetParam();
    const ProviderBinding provider = classicprovider();
    ModuleSettings settings;
    settings.tdgrid = c.tdgrid;
    settings.probeofs = c.probeofs;
    gHeight = c.height;
    bool hasdata = false;
    const double e = getelevation({provider, settings}, moon(), c.mode, c.lat, c.lng, c.alt, &hasdata);
    EXPECT_EQ(e, c.expected);
    EXPECT_TRUE(hasdata);
    EXPECT_NEAR(length(gAsked), c.askedat, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandedElevation, ::testing::ValuesIn(kElevationCases));

// Latitude first, as the terrain API takes it: the point asked about lies
// north of the equator by lat, east of the prime meridian by lng.
TEST_F(HandedState, ElevationTakesLatitudeThenLongitude) {
    const ProviderBinding provider = classicprovider();
    ModuleSettings settings;
    settings.tdgrid = 0.1;
    const double lat = 0.5, lng = 0.25;
    getelevation({provider, settings}, moon(), false, lat, lng, 0.0);
    const double r = length(gAsked);
    EXPECT_NEAR(gAsked.z / r, std::sin(lat), 1e-12);
    EXPECT_NEAR(std::atan2(gAsked.y, gAsked.x), lng, 1e-12);
    double raw = 0.0;
    ASSERT_TRUE(heightfrommean({provider, settings}, moon(), 1e9, lat, lng, raw));
    EXPECT_NEAR(gAsked.z / length(gAsked), std::sin(lat), 1e-12);
    EXPECT_NEAR(std::atan2(gAsked.y, gAsked.x), lng, 1e-12);
}

TEST_F(HandedState, WithoutAProviderThereIsNoTerrain) {
    ProviderBinding provider = classicprovider();
    provider.hasprovider = false;
    ModuleSettings settings;
    settings.tdgrid = 0.5;
    gHeight = 12.3;
    bool hasdata = true;
    EXPECT_EQ(getelevation({provider, settings}, moon(), false, 0.0, 0.0, 0.0, &hasdata), 0.0);
    EXPECT_FALSE(hasdata);
    double raw = 0.0;
    EXPECT_FALSE(heightfrommean({provider, settings}, moon(), 1e9, 0.0, 0.0, raw));
}

struct GridCase {
    double t, tdgrid, expected;
};

TEST(HandedGrid, GridRoundTakesItsGrid) {
    const GridCase cases[] = {
        {12.3, 0.5, 12.5}, {12.3, 1.0, 12.0}, {-0.74, 0.5, -0.5}, {kNoElevation, 0.5, 0.0}, {NAN, 0.5, 0.0}};
    for (const GridCase& c : cases) EXPECT_EQ(gridround(c.t, c.tdgrid), c.expected) << c.t << " on " << c.tdgrid;
}

// The probe's unrounded height, asked from the offset handed in.
TEST_F(HandedState, ProbeHeightIsAskedFromTheOffsetItIsHanded) {
    const ProviderBinding provider = classicprovider();
    ModuleSettings settings;
    settings.tdgrid = 0.5;
    settings.probeofs = 300.0;
    gHeight = 12.3;
    double h = 0.0;
    ASSERT_TRUE(rawheight({provider, settings}, moon(), true, {0.0, 0.0, 1.0}, h));
    EXPECT_NEAR(h, 12.3, 1e-9) << "not rounded to the grid";
    EXPECT_NEAR(gAsked.z, kMoon + 300.0, 1e-6);
    EXPECT_EQ(providerlimit(provider, moon()), 1e9);
}

// A body the host has, found by name and registered in the registries handed in.
TEST_F(HandedState, ApiBodyRegistersInTheRegistriesItIsHanded) {
    qxfake::FakeBridge fb;
    fb.addbody("Moon", kMoon);
    const int32_t j = apibody(Registration{reg, fb.table, 0.1, 1}, "Moon");
    ASSERT_EQ(j, 0);
    ASSERT_EQ(reg.BodyCount, 1);
    EXPECT_EQ(bodyat(reg, 0)->radius, kMoon);
    EXPECT_FALSE(bodyat(reg, 0)->solverseen) << "the solver has not met it";
    EXPECT_EQ(apibody(Registration{reg, fb.table, 0.1, 1}, "Mars"), -1);
}

// ---- touching: within the grid handed in ------------------------------------

struct TouchCase {
    double clearance, tdgrid;
    bool touches;
};

TEST(HandedTouch, WithinTheGridItIsHanded) {
    const TouchCase cases[] = {
        {0.1, 0.1, true},   {0.1 + 0.9 * kSameValue, 0.1, true}, {0.1 + 2 * kSameValue, 0.1, false},
        {0.4, 0.1, false},  {0.4, 0.5, true},                    {0.5 + 2 * kSameValue, 0.5, false},
        {-3.0, 0.1, true},
    };
    for (const TouchCase& c : cases)
        EXPECT_EQ(touches(c.clearance, c.tdgrid), c.touches) << c.clearance << " on " << c.tdgrid;
}

// ---- registration into the registries handed in ------------------------------

TEST_F(HandedState, RegistrationFillsTheRegistriesItIsHanded) {
    qxfake::FakeBridge fb;
    const int body = fb.addbody("Moon", kMoon);
    const int lander = fb.addvessel("Lander", body);
    // A grid of 2 m moves each of the fake's own points (0, -2, 5),
    // (-1.5, -2, -3), (1.5, -2, -3): ties go to even multiples.
    const Registration r{reg, fb.table, 2.0, 7};
    registervessel(r, fb.handle(lander), false);

    ASSERT_EQ(reg.BodyCount, 1);
    ASSERT_EQ(reg.VesselCount, 1);
    const pstyp* b = bodyat(reg, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "Moon");
    EXPECT_EQ(b->radius, kMoon);
    EXPECT_TRUE(b->solverseen);
    const vstyp* e = vesselat(reg, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "Lander");
    EXPECT_EQ(e->seenstep, 7u);
    const VECTOR3 snapped[3] = {{0, -2, 4}, {-2, -2, -4}, {2, -2, -4}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(e->lasttd[k].x, snapped[k].x) << k;
        EXPECT_EQ(e->lasttd[k].y, snapped[k].y) << k;
        EXPECT_EQ(e->lasttd[k].z, snapped[k].z) << k;
    }

    // Found again, not made twice.
    EXPECT_EQ(findvessel(r, fb.handle(lander)), 0);
    EXPECT_EQ(reg.VesselCount, 1);
    EXPECT_EQ(vesselindex(reg, fb.handle(lander)), 0);
    EXPECT_EQ(bodyindex(reg, "Moon"), 0);
    EXPECT_EQ(vesselentry(reg, fb.handle(lander)), vesselat(reg, 0));
}

// ---- the contact bookkeeping: the grid, the time and the step handed in -------

TEST_F(HandedState, ContactIsNotedWithTheGridAndTimeItIsHanded) {
    qxfake::FakeBridge fb;
    ModuleSettings settings;
    settings.tdgrid = 0.5;
    vstyp e{};
    // Points 0.4 m, 0.6 m and 0 m above the terrain under them.
    const PointPlace points[3] = {{0.1, 0.2, 10.4}, {0.1, 0.2, 10.6}, {0.1, 0.2, 10.0}};
    const double rawh[3] = {10.0, 10.0, 10.0};
    notecontact(fb.table, settings, 42.0, e, points, rawh, 12.0);
    EXPECT_EQ(e.ptcontact, 0b101);
    EXPECT_EQ(e.stepsimt, 42.0);
    EXPECT_EQ(e.stepalt, 12.0);
    EXPECT_TRUE(e.hasstate);
    EXPECT_TRUE(e.onground);
    EXPECT_EQ(e.touchdowns, 0u) << "in contact at its first step: put there";
}

TEST_F(HandedState, PresenceCountsTheStepsItIsHanded) {
    qxfake::FakeBridge fb;
    const int body = fb.addbody("Moon", kMoon);
    const int lander = fb.addvessel("Lander", body);
    StepClock clock;
    clock.presencestep = 4;
    beginpresence(clock);
    EXPECT_EQ(clock.presencestep, 5u);
    registervessel(Registration{reg, fb.table, 0.1, 3}, fb.handle(lander), true);
    const vstyp* e = vesselat(reg, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(ispresent(*e, clock.presencestep));
    notepresent(reg, clock.presencestep, fb.handle(lander));
    EXPECT_TRUE(ispresent(*e, clock.presencestep));
    EXPECT_EQ(reg.BodyCount, 0) << "skipbody registers the vessel alone";
}

// ---- the solver's step: the table, settings, registries, clock and terrain handed in

TEST_F(HandedState, TheSolversStepUsesThePartsItIsHanded) {
    qxfake::FakeBridge fb;
    const int body = fb.addbody("Moon", kMoon);
    const int lander = fb.addvessel("Lander", body);
    fb.focus = lander;
    // Landed on flat terrain 12.3 m up; on a half-metre grid that is 12.5.
    fb.place(lander, 0.3, -0.7, 2.0 + 12.5);
    fb.obj(lander).landed = true;
    gHeight = 12.3;
    const ProviderBinding provider = classicprovider();
    const HostExtras extras{};
    ModuleSettings settings;
    settings.tdgrid = 0.5;
    settings.tiltenable = true;
    StepClock clock;
    clock.presencestep = 8;
    clock.stepsimt = 3.5;
    solvestep({fb.table, extras, settings, clock, reg, {provider, settings}});

    EXPECT_EQ(clock.stepvalid, 1);
    EXPECT_EQ(clock.presencestep, 9u);
    ASSERT_EQ(reg.VesselCount, 1);
    const vstyp* e = vesselat(reg, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->seenstep, 9u);
    EXPECT_EQ(e->stepsimt, 3.5);
    const qxfake::FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
    ASSERT_NE(td, nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(td->p[k].y, -2.0 - 12.5) << "point " << k << ", moved on the grid handed in";
}

}  // namespace
