// The binder against a stand-in collision module that has the real module's
// export declarations and records what each export receives: all seven are
// bound at the module's own addresses, and every argument and result crosses
// in order and unchanged, calling convention included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#define QXT_VECTOR3 VECTOR3
#include "binder_env.h"
#include "c_binder.h"
#include "fixture_record.h"
#include "fixture_tree.h"

namespace {

OBJHANDLE fakeHandle(uintptr_t value) { return reinterpret_cast<OBJHANDLE>(value); }

class FixtureModule : public FixtureTree {
protected:
    FixtureModule() : FixtureTree("full") {}
    void SetUp() override {
        FixtureTree::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the lookup below would go on with a null module_.
        if (HasFatalFailure()) return;
        record_ = qxGetProc<FixtureRecordFn>(module_, "fixtureRecord");
        ASSERT_NE(record_, nullptr);
    }

    // Points at code inside the module, so it must not be called once a test has freed module_.
    FixtureRecordFn record_ = nullptr;
};

TEST_F(FixtureModule, BindsAllSevenAtTheModulesOwnAddresses) {
    // Starting from stray addresses means that a member the binder failed to write cannot pass for
    // the module's export.
    qxtTerrainApi api = strayTable();
    ASSERT_EQ(qxtBindTerrainApi(&api), 1);
    const struct {
        const char* name;
        // The seven pointer types differ, so they are cast to one common type to fit a single
        // table. They are only compared in this form, never called.
        qxtProc bound;
    } exports[] = {
        {"VSSetTouchdownPoints", reinterpret_cast<qxtProc>(api.VSSetTouchdownPoints)},
        {"VSGetATL", reinterpret_cast<qxtProc>(api.VSGetATL)},
        {"VSGetElvLoc", reinterpret_cast<qxtProc>(api.VSGetElvLoc)},
        {"VSGetAbsElvLoc", reinterpret_cast<qxtProc>(api.VSGetAbsElvLoc)},
        {"VSGetAbsMaxElvLoc", reinterpret_cast<qxtProc>(api.VSGetAbsMaxElvLoc)},
        {"VSDisableCollisions", reinterpret_cast<qxtProc>(api.VSDisableCollisions)},
        {"VSEnableCollisions", reinterpret_cast<qxtProc>(api.VSEnableCollisions)},
    };
    for (const auto& e : exports) {
        EXPECT_EQ(e.bound, qxGetProc<qxtProc>(module_, e.name)) << e.name;
    }
}

struct CallCase {
    const char* what;
    std::function<double(const qxtTerrainApi&)> call;  // NaN for exports without a result
    double result;
    FixtureRecord expected;  // calls not compared
};

FixtureRecord expect(FixtureExport which, OBJHANDLE vessel, const char* body, double lat, double lng, double alt,
                     VECTOR3 p1 = {}, VECTOR3 p2 = {}, VECTOR3 p3 = {}) {
    FixtureRecord r;
    std::memset(&r, 0, sizeof r);
    r.which = which;
    r.vessel = vessel;
    std::snprintf(r.body, sizeof r.body, "%s", body);
    r.lat = lat;
    r.lng = lng;
    r.alt = alt;
    r.pts[0] = p1;
    r.pts[1] = p2;
    r.pts[2] = p3;
    return r;
}

// Marks a call without a result. It is defined ahead of kCalls because the rows copy it while the
// table is being initialised.
const double kNoResult = std::nan("");

// The elevation rows mostly use a different value for each argument, so swapped ones show: 0.25,
// -2.75 and 1500.0 have to arrive as lat, lng and alt in that order.
const CallCase kCalls[] = {
    {"touchdown points: three vectors by value, 76 bytes",
     [](const qxtTerrainApi& a) {
         // The last coordinate, -3.0e300, is far beyond the range of a float, so it also shows a
         // narrowing on the way.
         a.VSSetTouchdownPoints(fakeHandle(0x1010), VECTOR3{0.0, -2.04, 5.0}, VECTOR3{-1.5, -2.04, -3.0},
                                VECTOR3{1.5, -2.04, -3.0e300});
         return kNoResult;
     },
     kNoResult,
     expect(kFixtureSetTouchdownPoints, fakeHandle(0x1010), "", 0, 0, 0, {0.0, -2.04, 5.0}, {-1.5, -2.04, -3.0},
            {1.5, -2.04, -3.0e300})},
    {"altitude above the terrain",
     [](const qxtTerrainApi& a) { return a.VSGetATL(fakeHandle(0x2020)); }, kFixtureATL,
     expect(kFixtureGetATL, fakeHandle(0x2020), "", 0, 0, 0)},
    {"vessel elevation: latitude first, then longitude, then altitude",
     [](const qxtTerrainApi& a) { return a.VSGetElvLoc(fakeHandle(0x3030), 0.25, -2.75, 1500.0); },
     kFixtureElvLoc, expect(kFixtureGetElvLoc, fakeHandle(0x3030), "", 0.25, -2.75, 1500.0)},
    {"body elevation by name",
     [](const qxtTerrainApi& a) { return a.VSGetAbsElvLoc("Moon", -1.5, 3.0, -20.5); }, kFixtureAbsElvLoc,
     expect(kFixtureGetAbsElvLoc, nullptr, "Moon", -1.5, 3.0, -20.5)},
    {"body elevation with a null name",
     [](const qxtTerrainApi& a) { return a.VSGetAbsElvLoc(nullptr, 0.5, 0.5, 0.0); }, kFixtureAbsElvLoc,
     expect(kFixtureGetAbsElvLoc, nullptr, "(null)", 0.5, 0.5, 0.0)},
    {"highest terrain by name: latitude first",
     [](const qxtTerrainApi& a) { return a.VSGetAbsMaxElvLoc("Mars", 1.25, -0.125); }, kFixtureAbsMaxElvLoc,
     expect(kFixtureGetAbsMaxElvLoc, nullptr, "Mars", 1.25, -0.125, 0.0)},
    {"contact off",
     [](const qxtTerrainApi& a) {
         a.VSDisableCollisions(fakeHandle(0x4040));
         return kNoResult;
     },
     kNoResult, expect(kFixtureDisableCollisions, fakeHandle(0x4040), "", 0, 0, 0)},
    {"contact on",
     [](const qxtTerrainApi& a) {
         a.VSEnableCollisions(fakeHandle(0x5050));
         return kNoResult;
     },
     kNoResult, expect(kFixtureEnableCollisions, fakeHandle(0x5050), "", 0, 0, 0)},
};

// Compares doubles exactly, since the values are only passed along and never computed with. The
// call count is left to the caller, and EXPECT rather than ASSERT lets one run report all
// differing fields.
void expectRecord(const FixtureRecord& got, const FixtureRecord& want) {
    EXPECT_EQ(got.which, want.which);
    EXPECT_EQ(got.vessel, want.vessel);
    EXPECT_STREQ(got.body, want.body);
    EXPECT_EQ(got.lat, want.lat);
    EXPECT_EQ(got.lng, want.lng);
    EXPECT_EQ(got.alt, want.alt);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(got.pts[k].x, want.pts[k].x) << "point " << k;
        EXPECT_EQ(got.pts[k].y, want.pts[k].y) << "point " << k;
        EXPECT_EQ(got.pts[k].z, want.pts[k].z) << "point " << k;
    }
}

TEST_F(FixtureModule, EveryCallCrossesWithItsArgumentsInOrder) {
    qxtTerrainApi api;
    ASSERT_EQ(qxtBindTerrainApi(&api), 1);
    // Each call twice: a calling-convention mismatch leaves the stack off by
    // the arguments' size and shows at the latest on the repeat.
    for (int round = 0; round < 2; ++round) {
        for (const CallCase& c : kCalls) {
            SCOPED_TRACE(c.what);
            // The count is copied before the call because record_() returns the live record, which
            // the call itself changes. A rise of exactly one shows that one export ran, once.
            int before = record_()->calls;
            double result = c.call(api);
            EXPECT_EQ(record_()->calls, before + 1);
            // NaN compares unequal even to itself, so rows without a result need isnan instead of
            // EXPECT_EQ.
            if (std::isnan(c.result)) {
                EXPECT_TRUE(std::isnan(result));
            } else {
                EXPECT_EQ(result, c.result);
            }
            expectRecord(*record_(), c.expected);
        }
    }
}

TEST_F(FixtureModule, CompiledAsCBindsAllSevenAndPassesItsOwnVectors) {
    EXPECT_EQ(cBindCount(), 7);

    // The C side builds its vectors from consecutive triples, so the third point is 3.0, -1e-300,
    // 7e300. It uses the header's own vector type while the module takes VECTOR3, so the two
    // layouts have to agree.
    const double coords[9] = {0.125, -2.5, 5.0, -3.0, -2.5, -3.25, 3.0, -1e-300, 7e300};
    ASSERT_EQ(cSetTouchdownPoints(fakeHandle(0x6060), coords), 1);
    expectRecord(*record_(), expect(kFixtureSetTouchdownPoints, fakeHandle(0x6060), "", 0, 0, 0,
                                    {0.125, -2.5, 5.0}, {-3.0, -2.5, -3.25}, {3.0, -1e-300, 7e300}));

    EXPECT_EQ(cGetElvLoc(fakeHandle(0x7070), -0.5, 1.75, 42.0), kFixtureElvLoc);
    expectRecord(*record_(), expect(kFixtureGetElvLoc, fakeHandle(0x7070), "", -0.5, 1.75, 42.0));
}

TEST_F(FixtureModule, BindingTakesNoHoldOnTheModule) {
    qxtTerrainApi api;
    ASSERT_EQ(qxtBindTerrainApi(&api), 1);
    // A second bind, so that a reference taken on each bind would also keep the module loaded past
    // the single FreeLibrary below.
    ASSERT_EQ(qxtBindTerrainApi(&api), 1);
    // The terrain add-on unloads its module: the binder must not have kept
    // it loaded, and now finds nothing.
    ASSERT_TRUE(FreeLibrary(module_));
    // Keeps TearDown from freeing the module a second time.
    module_ = nullptr;
    // Until this call the table still holds addresses inside the unloaded module; the failed bind
    // is what clears them.
    EXPECT_EQ(qxtBindTerrainApi(&api), 0);
    EXPECT_EQ(setMembers(api), 0);
}

// A collision module of the seven only (as every module before the second
// set): the seven bind as before, the second set not at all.
TEST_F(FixtureModule, AModuleOfTheSevenOnlyBindsTheSevenButNotTheSecondSet) {
    ASSERT_EQ(GetProcAddress(module_, "VSProbeTerrain"), nullptr);
    qxtTerrainApi2 second = strayTable2();
    EXPECT_EQ(qxtBindTerrainApi2(&second), 0);
    EXPECT_EQ(setMembers(second), 0);
    EXPECT_EQ(cBindCount2(), 0);
    EXPECT_EQ(cBindCount3(), 0) << "nor the third";
    qxtTerrainApi api = strayTable();
    EXPECT_EQ(qxtBindTerrainApi(&api), 1);
    EXPECT_EQ(setMembers(api), 7);
    EXPECT_EQ(cBindCount(), 7);
    // Calls through the table as well, so the seven are shown to be usable after the failed bind
    // of the second set.
    EXPECT_EQ(api.VSGetATL(fakeHandle(0x51)), kFixtureATL);
}

}  // namespace
