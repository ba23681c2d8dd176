// The terrain API's second set through the built collision module, bound with
// the add-on kit's binder and called from C++ and from C (c_binder.c) for
// every case: each answer and fallback, and the same record either way.
// The module runs over a fake host, in a tree of its own beside the test
// provider, whose terrain rises toward the pole: its slope is known exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#define QXT_VECTOR3 VECTOR3
#include "binder_env.h"
#include "c_binder.h"
#include "fake_bridge.h"
#include "quarrix/bridge_table.h"
#include "quarrix/platform.h"

using qxfake::FakeBridge;

namespace {

// A small body, so that the terrain's slope is steep.
constexpr double kMoon = 1500.0;
constexpr double kBase = 100.0;  // terrain height at the equator
constexpr double kRise = 300.0;  // and kRise more at the north pole
// The four points around a probed point sample a curve of radius about
// 1700 m one metre apart: (1 / 1700)^2 and the provider's rounding.
constexpr double kSlopeTolerance = 1e-6;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The terrain r(lat) = R + kBase + kRise sin(lat) (the fake body's axes are
// the global ones): its slope is atan(r'(lat) / r(lat)), rising northward.
double slopeat(double lat) {
    return std::atan2(kRise * std::cos(lat), kMoon + kBase + kRise * std::sin(lat));
}

typedef void(QX_STDCALL* InitintFn)(const BridgeTable*);
typedef void(QX_STDCALL* MaincallFn)(double, double, double);
typedef void(QX_CDECL* ProviderAnswerFn)(double, double, double, double);
typedef void(QX_CDECL* ProviderMaxAltFn)(double);
typedef void(QX_CDECL* ProviderResetFn)();
typedef void(QX_CDECL* ProviderNoDataFn)(double, double, double, double);

enum class Call { Probe, Site, Contact };
enum class Record { Full, Null, Short, Longer };
// Rising: everywhere; EastMissing: none from 0.45 m east of the case's point
// on (its probe has no slope, its area lacks the eastern half).
enum class Terrain { Rising, NoAnswer, LimitAtZero, EastMissing };
// Whose contact state: the lander (processed), a rover on another body,
// the lander with contact off, a handle Quarrix has never seen, null.
enum class Who { Lander, Rover, Disabled, Stranger, Null };

struct Case {
    const char* name;
    Call call;
    int32_t result;
    bool started = true;
    const char* body = "Moon";
    double lat = 0.3, lng = 0.1;
    double radius = 40.0, footprint = 10.0, maxslope = 0.25;
    Who who = Who::Lander;
    Record record = Record::Full;
    Terrain terrain = Terrain::Rising;
};

void PrintTo(const Case& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

Case probe(const char* name, int32_t result) { return Case{name, Call::Probe, result}; }
Case site(const char* name, int32_t result) { return Case{name, Call::Site, result}; }
Case contact(const char* name, int32_t result) { return Case{name, Call::Contact, result}; }
template <typename F>
Case with(Case c, F f) {
    f(c);
    return c;
}

const Case kCases[] = {
    probe("ProbeOk", QXT_OK),
    with(probe("ProbeNotStarted", QXT_NOT_STARTED), [](Case& c) { c.started = false; }),
    with(probe("ProbeNullRecord", QXT_NULL_POINTER), [](Case& c) { c.record = Record::Null; }),
    with(probe("ProbeShortRecord", QXT_BAD_SIZE), [](Case& c) { c.record = Record::Short; }),
    with(probe("ProbeLongerRecord", QXT_OK), [](Case& c) { c.record = Record::Longer; }),
    with(probe("ProbeLatitudeNaN", QXT_BAD_ARGUMENT), [](Case& c) { c.lat = kNaN; }),
    with(probe("ProbeLatitudePastThePole", QXT_BAD_ARGUMENT), [](Case& c) { c.lat = 1.6; }),
    with(probe("ProbeUnknownBody", QXT_UNKNOWN_BODY), [](Case& c) { c.body = "Venus"; }),
    with(probe("ProbeNullBody", QXT_UNKNOWN_BODY), [](Case& c) { c.body = nullptr; }),
    with(probe("ProbeNoAnswer", QXT_NO_TERRAIN_DATA), [](Case& c) { c.terrain = Terrain::NoAnswer; }),
    with(probe("ProbeLimitAtTheMeanRadius", QXT_NO_TERRAIN_DATA), [](Case& c) { c.terrain = Terrain::LimitAtZero; }),
    with(probe("ProbeNoTerrainEastOfIt", QXT_PARTIAL_DATA), [](Case& c) { c.terrain = Terrain::EastMissing; }),
    site("SiteOk", QXT_OK),
    with(site("SiteNotStarted", QXT_NOT_STARTED), [](Case& c) { c.started = false; }),
    with(site("SiteNullRecord", QXT_NULL_POINTER), [](Case& c) { c.record = Record::Null; }),
    with(site("SiteShortRecord", QXT_BAD_SIZE), [](Case& c) { c.record = Record::Short; }),
    with(site("SiteRadiusZero", QXT_BAD_ARGUMENT), [](Case& c) { c.radius = 0.0; }),
    with(site("SiteFootprintTooWide", QXT_BAD_ARGUMENT), [](Case& c) { c.footprint = 81.0; }),
    with(site("SiteLimitNaN", QXT_BAD_ARGUMENT), [](Case& c) { c.maxslope = kNaN; }),
    with(site("SiteLongitudeInfinite", QXT_BAD_ARGUMENT),
         [](Case& c) { c.lng = std::numeric_limits<double>::infinity(); }),
    with(site("SiteUnknownBody", QXT_UNKNOWN_BODY), [](Case& c) { c.body = "moon"; }),
    with(site("SiteNoAnswer", QXT_NO_TERRAIN_DATA), [](Case& c) { c.terrain = Terrain::NoAnswer; }),
    with(site("SiteEasternHalfMissing", QXT_PARTIAL_DATA), [](Case& c) { c.terrain = Terrain::EastMissing; }),
    contact("ContactOk", QXT_OK),
    with(contact("ContactNotStarted", QXT_NOT_STARTED), [](Case& c) { c.started = false; }),
    with(contact("ContactNullRecord", QXT_NULL_POINTER), [](Case& c) { c.record = Record::Null; }),
    with(contact("ContactShortRecord", QXT_BAD_SIZE), [](Case& c) { c.record = Record::Short; }),
    with(contact("ContactOnAnotherBody", QXT_NOT_CURRENT), [](Case& c) { c.who = Who::Rover; }),
    with(contact("ContactOff", QXT_CONTACT_OFF), [](Case& c) { c.who = Who::Disabled; }),
    with(contact("ContactStranger", QXT_UNKNOWN_VESSEL), [](Case& c) { c.who = Who::Stranger; }),
    with(contact("ContactNullVessel", QXT_UNKNOWN_VESSEL), [](Case& c) { c.who = Who::Null; }),
};

// Room for any record and a tail past it that no call may touch.
struct Buffer {
    union {
        qxtTerrainProbe probe;
        qxtLandingSite site;
        qxtContactState contact;
        unsigned char bytes[256];
    };
};

class SecondSet : public ::testing::TestWithParam<Case> {
protected:
    std::filesystem::path home, tree;
    HMODULE module = nullptr;
    FakeBridge fb;
    int moon = -1, lander = -1, rover = -1;

    void SetUp() override {
        home = std::filesystem::current_path();
        // One tree per case: the cases run as processes side by side.
        tree = home.parent_path() / (std::string("second-set-") + GetParam().name);
        std::error_code ignored;
        std::filesystem::remove_all(tree, ignored);
        std::filesystem::create_directories(tree / "modules");
        const auto over = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(home / "modules" / "collision.dll", tree / "modules" / "collision.dll", over);
        std::filesystem::copy_file(home / "providers" / "test" / "relivex.dll", tree / "modules" / "relivex.dll",
                                   over);
        std::filesystem::current_path(tree);
        module = LoadLibraryA("modules\\collision.dll");
        ASSERT_NE(module, nullptr);

        moon = fb.addbody("Moon", kMoon);
        lander = fb.addvessel("Lander", moon);
        fb.place(lander, 0.3, 0.1, 500.0);
        rover = fb.addvessel("Rover", fb.addbody("Mars", 3389500.0));
        fb.focus = lander;
    }

    void TearDown() override {
        if (module) FreeLibrary(module);
        std::filesystem::current_path(home);
        std::error_code ignored;
        std::filesystem::remove_all(tree, ignored);
    }

    // Started with the terrain of the case, one step taken.
    void start(const Case& c) {
        auto init = qxGetProc<InitintFn>(module, "initint");
        auto step = qxGetProc<MaincallFn>(module, "maincall");
        ASSERT_TRUE(init && step);
        init(&fb.table);
        HMODULE provider = LoadLibraryA("modules\\relivex.dll");
        ASSERT_NE(provider, nullptr);
        auto reset = qxGetProc<ProviderResetFn>(provider, "rlvtestreset");
        auto answer = qxGetProc<ProviderAnswerFn>(provider, "rlvtestsetanswer");
        auto maxalt = qxGetProc<ProviderMaxAltFn>(provider, "rlvtestsetmaxalt");
        auto nodata = qxGetProc<ProviderNoDataFn>(provider, "rlvtestsetnodata");
        ASSERT_TRUE(reset && answer && maxalt && nodata);
        reset();
        answer(kMoon + kBase, 0.0, 0.0, kRise);
        qxtTerrainApi first;
        ASSERT_EQ(qxtBindTerrainApi(&first), 1);
        first.VSEnableCollisions(fb.handle(rover));  // known, never processed
        if (c.who == Who::Disabled) first.VSDisableCollisions(fb.handle(lander));
        step(12.5, 0.1, 60000.0);
        if (c.terrain == Terrain::NoAnswer) answer(kNaN, 0.0, 0.0, 0.0);
        if (c.terrain == Terrain::LimitAtZero) maxalt(0.0);
        // East of the point: the direction's part along the local east
        // (-sin lng, cos lng, 0) is the distance east over the radius.
        if (c.terrain == Terrain::EastMissing) nodata(-std::sin(c.lng), std::cos(c.lng), 0.0, 0.45 / kMoon);
        FreeLibrary(provider);
    }

    OBJHANDLE who(const Case& c) {
        switch (c.who) {
            case Who::Lander:
            case Who::Disabled: return fb.handle(lander);
            case Who::Rover: return fb.handle(rover);
            case Who::Stranger: return fb.handle(fb.addvessel("Stranger", moon));
            case Who::Null: return nullptr;
        }
        return nullptr;
    }

    static void prepare(const Case& c, Buffer& b) {
        std::memset(&b, 0x5a, sizeof b);
        unsigned int size = 0;
        switch (c.call) {
            case Call::Probe: size = sizeof(qxtTerrainProbe); break;
            case Call::Site: size = sizeof(qxtLandingSite); break;
            case Call::Contact: size = sizeof(qxtContactState); break;
        }
        // Short: below the first version, which each record's first grown
        // member begins.
        if (c.record == Record::Short) {
            switch (c.call) {
                case Call::Probe: size = offsetof(qxtTerrainProbe, nx) - 1; break;
                case Call::Site: size -= 1; break;
                case Call::Contact: size = offsetof(qxtContactState, abovehighest) - 1; break;
            }
        }
        if (c.record == Record::Longer) size += 16;
        std::memcpy(b.bytes, &size, sizeof size);
    }

    // The call from C++ through the binder, or from C.
    int call(const Case& c, OBJHANDLE vessel, Buffer& b, bool fromc) {
        prepare(c, b);
        const bool null = c.record == Record::Null;
        qxtTerrainApi2 api;
        if (qxtBindTerrainApi2(&api) != 1) return -1;
        switch (c.call) {
            case Call::Probe: {
                qxtTerrainProbe* out = null ? nullptr : &b.probe;
                return fromc ? cProbeTerrain(c.body, c.lat, c.lng, out) : api.VSProbeTerrain(c.body, c.lat, c.lng, out);
            }
            case Call::Site: {
                qxtLandingSite* out = null ? nullptr : &b.site;
                return fromc ? cCheckLandingSite(c.body, c.lat, c.lng, c.radius, c.footprint, c.maxslope, out)
                             : api.VSCheckLandingSite(c.body, c.lat, c.lng, c.radius, c.footprint, c.maxslope, out);
            }
            case Call::Contact: {
                qxtContactState* out = null ? nullptr : &b.contact;
                return fromc ? cGetContactState(vessel, out) : api.VSGetContactState(vessel, out);
            }
        }
        return -1;
    }
};

TEST_P(SecondSet, AnswersAlikeFromCAndCpp) {
    const Case& c = GetParam();
    if (c.started) start(c);
    ASSERT_FALSE(HasFatalFailure());
    const OBJHANDLE vessel = who(c);
    Buffer cpp, fromc;
    const int rcpp = call(c, vessel, cpp, false);
    const int rc = call(c, vessel, fromc, true);
    EXPECT_EQ(rcpp, c.result);
    EXPECT_EQ(rc, c.result);
    EXPECT_EQ(std::memcmp(cpp.bytes, fromc.bytes, sizeof cpp.bytes), 0) << "the same record from C and C++";

    // Whatever the case, nothing past the first version's record is written,
    // and the caller's size stays.
    Buffer untouched;
    prepare(c, untouched);
    std::size_t written = 0;
    switch (c.call) {
        case Call::Probe: written = sizeof(qxtTerrainProbe); break;
        case Call::Site: written = sizeof(qxtLandingSite); break;
        case Call::Contact: written = sizeof(qxtContactState); break;
    }
    const bool refused = c.record == Record::Null || c.record == Record::Short;
    const std::size_t from = refused ? 0 : written;
    EXPECT_EQ(std::memcmp(cpp.bytes + from, untouched.bytes + from, sizeof cpp.bytes - from), 0);
    if (refused) return;
    EXPECT_EQ(std::memcmp(cpp.bytes, untouched.bytes, sizeof(unsigned int)), 0) << "size";

    if (c.call == Call::Probe) {
        const qxtTerrainProbe& p = cpp.probe;
        const bool data = c.result == QXT_OK;
        const bool height = data || c.result == QXT_PARTIAL_DATA;
        EXPECT_EQ(p.hasdata, height ? 1 : 0);
        EXPECT_EQ(p.hasslope, data ? 1 : 0);
        EXPECT_NEAR(p.height, height ? kBase + kRise * std::sin(c.lat) : 0.0, 1e-6);
        EXPECT_NEAR(p.gridheight, height ? std::nearbyint(10.0 * (kBase + kRise * std::sin(c.lat))) / 10.0 : 0.0,
                    1e-9);
        const double slope = data ? slopeat(c.lat) : 0.0;
        EXPECT_NEAR(p.slope, slope, kSlopeTolerance);
        EXPECT_NEAR(p.north, -std::sin(slope), kSlopeTolerance) << "rising northward: the normal leans south";
        EXPECT_NEAR(p.east, 0.0, kSlopeTolerance);
        EXPECT_NEAR(p.up, std::cos(slope), kSlopeTolerance);
        EXPECT_EQ(p.spacing, 1.0);
        EXPECT_EQ(p.maxalt, c.result < 10 && c.terrain != Terrain::LimitAtZero ? 1e9 : 0.0);
    } else if (c.call == Call::Site) {
        const qxtLandingSite& s = cpp.site;
        if (c.result == QXT_OK) {
            EXPECT_EQ(s.samples, 197);
            EXPECT_EQ(s.nodata, 0);
            // Highest and lowest on the meridian, 40 m north and south.
            const double d = c.radius / kMoon;
            EXPECT_NEAR(s.highest, kBase + kRise * std::sin(c.lat + d), 1e-6);
            EXPECT_NEAR(s.lowest, kBase + kRise * std::sin(c.lat - d), 1e-6);
            // The slope is steepest where the terrain is: southward.
            EXPECT_NEAR(s.steepest, slopeat(c.lat - d), kSlopeTolerance);
            EXPECT_EQ(s.fits, 1) << "0.17 rad under a limit of 0.25";
            EXPECT_NEAR(s.spotlat, c.lat, 1e-12);
        } else if (c.result == QXT_PARTIAL_DATA) {
            // The 90 samples east of the point lack data, and the 17 on its
            // meridian a slope (the points 1 m east of them have none).
            EXPECT_EQ(s.samples, 197);
            EXPECT_EQ(s.nodata, 90 + 17);
            EXPECT_EQ(s.fits, 1) << "the western half";
            // The northernmost sample lies on the meridian: a height, no
            // slope, and the highest point of the area.
            const double d = c.radius / kMoon;
            EXPECT_NEAR(s.highest, kBase + kRise * std::sin(c.lat + d), 1e-6);
            EXPECT_NEAR(s.lowest, kBase + kRise * std::sin(c.lat - d), 1e-6);
            EXPECT_LT(s.spotlng, c.lng);
        } else {
            EXPECT_EQ(s.fits, 0);
            EXPECT_EQ(s.highest, 0.0);
            EXPECT_EQ(s.steepest, 0.0);
        }
    } else {
        const qxtContactState& k = cpp.contact;
        EXPECT_EQ(k.current, c.result == QXT_OK ? 1 : 0);
        if (c.result == QXT_OK) {
            // 500 m up, its own points 2 m below its centre of gravity (and
            // up to 0.01 m lower, 5 m out on this small body).
            const double highest = std::fmax(k.points[0].terrain, std::fmax(k.points[1].terrain, k.points[2].terrain));
            EXPECT_NEAR(k.abovehighest, 500.0 - 2.0 - highest, 1e-9);
            EXPECT_EQ(k.clearance, std::fmin(k.points[0].clearance, std::fmin(k.points[1].clearance,
                                                                            k.points[2].clearance)))
                << "the lowest point's";
            for (const qxtContactPoint& p : k.points) {
                EXPECT_NEAR(p.terrain, kBase + kRise * std::sin(c.lat), 2.0) << "near the vessel's own latitude";
                EXPECT_NEAR(p.clearance, 498.0 - p.terrain, 0.02);
                EXPECT_EQ(p.contact, 0);
                EXPECT_EQ(p.hasdata, 1);
            }
            EXPECT_EQ(k.contacts, 0);
            EXPECT_NEAR(k.atl, 500.0 - 2.0, 1e-9) << "more than 5 m up the heights are left out";
            EXPECT_EQ(k.simt, 12.5) << "the step's simulation time";
            EXPECT_EQ(k.touchdowns, 0u);
            EXPECT_EQ(k.updates, 0u);
            EXPECT_EQ(k.pushouts, 0u);
        }
        EXPECT_EQ(k.collide, c.who == Who::Disabled ? 0 : c.result == QXT_OK || c.who == Who::Rover ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SecondSet, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
