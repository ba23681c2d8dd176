// Fault paths end to end: the host stand-in loads Quarrix-core.dll from the
// staged tree, which loads whatever collision module (and provider) the test
// put into its working tree. Whatever goes wrong, the host keeps stepping,
// and no vessel state, touchdown point, size or camera factor it is handed
// is ever a value that is not finite.
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "bridge_fill.h"
#include "quarrix/terrain_api.h"
#include "staged_tree.h"
#include "terrain_pack.h"

namespace {

// The provider's test controls are cdecl, while the collision module's exports below are stdcall.
// In a 32-bit build a wrong convention here would unbalance the stack on the call rather than fail
// to compile, since the pointers come from a lookup by name.
typedef void(QX_CDECL* SetMaxAltFn)(double maxalt);
typedef int(QX_CDECL* CountFn)();

typedef double(QX_STDCALL* GetAtlFn)(OBJHANDLE);
typedef double(QX_STDCALL* GetElvLocFn)(OBJHANDLE, double, double, double);
typedef double(QX_STDCALL* GetAbsElvLocFn)(const char*, double, double, double);
typedef double(QX_STDCALL* GetAbsMaxElvLocFn)(const char*, double, double);
typedef void(QX_STDCALL* SetTouchdownPointsFn)(OBJHANDLE, VECTOR3, VECTOR3, VECTOR3);
typedef void(QX_STDCALL* CollisionsFn)(OBJHANDLE);
typedef void(QX_STDCALL* InitintFn)(const BridgeTable*);

// The provider answers a distance from the body's centre, whereas the terrain API answers a height
// over the sphere. A test that wants terrain 12.3 m high therefore has the provider answer kRadius
// + 12.3.
const double kRadius = 1737400.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Paths inside the staged tree. Whichever variant a test picks is installed under the one fixed
// name, collision.dll or relivex.dll, so the core loads it as it would the real module.
const char kRealCollision[] = "modules/collision.dll";
const char kInitintOnly[] = "test/core/initint-only/collision.dll";
const char kMaincallOnly[] = "test/core/maincall-only/collision.dll";
const char kTestProvider[] = "providers/test/relivex.dll";
const char kNoAltByVec[] = "providers/no-altbyvec/relivex.dll";
const char kNoMaxAlt[] = "providers/no-maxalt/relivex.dll";
const char kDemProvider[] = "providers/dem/relivex.dll";

bool finite(const VECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

qxtVector3 qv(double x, double y, double z) { return qxtVector3{x, y, z}; }

// Each test starts from a populated host world with no core in it yet. The order from there
// matters: install the modules, load the core, and then set the provider's answer, because the
// test controls are exports of the provider itself. Assertions on recorded calls cover the time
// since the last clearRecordedCalls.
class FaultPath : public StagedTree {
protected:
    void SetUp() override {
        StagedTree::SetUp();
        // The body comes first because both vessel descriptions are built from its handle.
        body = qxhost::addBody(qxhost::makeBodyDesc("Moon", kRadius, 7.342e22));
        ASSERT_NE(nullptr, body);
        lander = qxhost::addVessel(landedLander(body));
        ASSERT_NE(nullptr, lander);
        // A second vessel falling toward the surface from 30 m.
        qxhost::VesselDesc h = qxhost::makeVesselDesc("Hopper", body);
        // The height is taken from the bare sphere: over terrain 12.3 m high the hopper starts
        // 17.7 m above the ground, so it is a vessel in motion beside the resting lander.
        h.rpos = qxhost::equToRelative(body, 0.21, -0.41, kRadius + 30.0);
        hopper = qxhost::addVessel(h);
        ASSERT_NE(nullptr, hopper);
        // A distance other than zero, so that a camera factor has something to act on; the test of
        // distance zero overrides it.
        qxhost::setCameraTarget(lander, 40.0);
    }

    // A null argument leaves that module out of the working tree, which is how the cases without a
    // collision module or without a provider are made. It has to run before loadCore.
    void installCore(const char* collision, const char* provider) {
        if (collision) install(collision, "collision.dll");
        if (provider) install(provider, "relivex.dll");
    }

    // The real collision module and the test provider, the core loaded, the
    // terrain this high everywhere. Returns the plug-in id.
    int startOnTerrain(double height) {
        installCore(kRealCollision, kTestProvider);
        const int id = loadCore();
        // Skipped when the load failed, so that no call goes to a provider that may not be there.
        // The negative id is handed back, and callers assert on it before going on.
        if (id >= 0) setProviderAnswer(kRadius + height);
        return id;
    }

    // Reaches the provider through its test export, so it needs a provider that has that export:
    // the tests call it just for runs with a provider installed, after the load.
    void setMaxAlt(double maxalt) { callModule<SetMaxAltFn>("modules\\relivex.dll", "rlvtestsetmaxalt", maxalt); }
    // Calls one of the provider's counters by its export name, such as "rlvtestaltcalls", and so
    // tells whether the collision module asked the provider at all, whatever it did with the
    // answer.
    int providerCount(const char* name) { return callModule<CountFn>("modules\\relivex.dll", name); }

    // A file that is no library where a module is looked for.
    void writeModule(const char* name, const std::string& content) {
        // Truncating lets a test replace a file that is already there, as the damaged pack does.
        // Binary mode keeps newline bytes as they are, without which a pack's contents would be
        // altered on Windows.
        std::ofstream out(work_ / "modules" / name, std::ios::binary | std::ios::trunc);
        out << content;
        ASSERT_TRUE(out.good());
    }

    // Steps the world and checks that the host went on: time advanced.
    void runAndExpectHostRunning(int steps) {
        // Twenty steps of 0.1 s must move the clock by 2.0 s. The tolerance is for the rounding
        // that builds up when 0.1, which has no exact binary form, is added again and again.
        const double t0 = qxhost::simTime();
        qxhost::runSteps(steps, 0.1);
        EXPECT_NEAR(t0 + 0.1 * steps, qxhost::simTime(), 1e-6);
    }

    // Filters by vessel because the hopper can be given points too, and its updates would
    // otherwise be taken for the lander's.
    std::vector<qxhost::HostCall> touchdownUpdates(OBJHANDLE vessel) {
        std::vector<qxhost::HostCall> out;
        for (const qxhost::HostCall& c : qxhost::recordedCalls(qxhost::CallKind::SetTouchdownPoints))
            if (c.vessel == vessel) out.push_back(c);
        return out;
    }

    // Nothing the host was handed, and nothing it holds, is not finite.
    void expectAllFinite() {
        // The recorded calls and the present state are both checked: a bad value may have been
        // handed over and then overwritten by a later step, which the final state alone would not
        // show. Calls made before the last clearRecordedCalls are out of reach here.
        for (const qxhost::HostCall& c : qxhost::recordedCalls()) {
            switch (c.kind) {
            case qxhost::CallKind::SetTouchdownPoints:
                EXPECT_TRUE(finite(c.points[0]) && finite(c.points[1]) && finite(c.points[2])) << "touchdown points";
                break;
            case qxhost::CallKind::SetSize:
            case qxhost::CallKind::CameraScaleDist:
                EXPECT_TRUE(std::isfinite(c.value)) << "size or camera factor " << c.value;
                break;
            case qxhost::CallKind::DefSetStateEx:
                EXPECT_TRUE(finite(c.status.rpos) && finite(c.status.rvel) && finite(c.status.arot) &&
                            finite(c.status.vrot))
                    << "state record";
                EXPECT_TRUE(std::isfinite(c.status.surf_lat) && std::isfinite(c.status.surf_lng) &&
                            std::isfinite(c.status.surf_hdg))
                    << "state record surface position";
                break;
            default:
                break;
            }
        }
        for (OBJHANDLE v : {lander, hopper}) {
            qxhost::VesselDesc d;
            // A fatal failure in a helper leaves the helper alone, not the test that called it, so
            // the caller's remaining steps, the unload among them, still run.
            ASSERT_TRUE(qxhost::getVessel(v, &d));
            EXPECT_TRUE(finite(d.rpos) && finite(d.rvel) && finite(d.arot) && finite(d.vrot)) << d.name;
            EXPECT_TRUE(finite(d.touchdown[0]) && finite(d.touchdown[1]) && finite(d.touchdown[2])) << d.name;
            EXPECT_TRUE(std::isfinite(d.size)) << d.name;
        }
        EXPECT_TRUE(std::isfinite(qxhost::camera().distance));
    }

    // A failed bind is recorded as a test failure but does not stop the caller, so tests check a
    // member for null before calling through it. The pointers lead into the collision module and
    // are good just as long as that module stays loaded.
    qxtTerrainApi bind() {
        qxtTerrainApi api;
        EXPECT_EQ(1, qxtBindTerrainApi(&api));
        return api;
    }

    OBJHANDLE body = nullptr;
    OBJHANDLE lander = nullptr;
    OBJHANDLE hopper = nullptr;
};

// ---------------------------------------------------------------- a broken or missing collision module

struct ModuleCase {
    // Either collision or junk describes what stands at modules/collision.dll. A null junk writes
    // nothing, while an empty string writes a file of zero length, so the two are different cases.
    const char* why;
    const char* collision;  // staged path, null: none installed
    const char* junk;       // instead: a file of this content as modules/collision.dll
    // Message boxes expected from loading the core: 2 when the module cannot be loaded, 1 when it
    // lacks maincall, 0 when it lacks initint.
    int boxes;
};

void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.why; }

class BrokenCollisionModule : public FaultPath, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(BrokenCollisionModule, HostRunsOnWithoutTerrainContact) {
    const ModuleCase c = GetParam();
    installCore(c.collision, kTestProvider);
    // Tests the pointer, not the text: "" must pass here so that the empty file gets written.
    if (c.junk) writeModule("collision.dll", c.junk);
    const int id = loadCore();
    ASSERT_GE(id, 0);
    // Counted before the first step, so the boxes are those of the load. Nothing was cleared since
    // the fixture began.
    EXPECT_EQ(static_cast<size_t>(c.boxes), qxhost::recordedCalls(qxhost::CallKind::MessageBox).size());
    runAndExpectHostRunning(20);
    // With no working collision module nobody moves the points or sizes, even though a sound
    // provider is installed in each of these cases.
    EXPECT_TRUE(qxhost::recordedCalls(qxhost::CallKind::SetTouchdownPoints).empty());
    EXPECT_TRUE(qxhost::recordedCalls(qxhost::CallKind::SetSize).empty());
    expectAllFinite();
    EXPECT_TRUE(qxhost::unloadPlugin(id));
    // The host must also outlive the unload, when a module that never started properly is taken
    // down.
    runAndExpectHostRunning(2);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, BrokenCollisionModule,
    ::testing::Values(ModuleCase{"collision module missing: two boxes", nullptr, nullptr, 2},
                      ModuleCase{"an empty file for the collision module: as missing", nullptr, "", 2},
                      ModuleCase{"a text file for the collision module: as missing", nullptr, "not a library\n", 2},
                      ModuleCase{"collision module without initint: no box, no step", kMaincallOnly, nullptr, 0},
                      ModuleCase{"collision module without maincall: one box", kInitintOnly, nullptr, 1}));

// ---------------------------------------------------------------- provider faults

enum class Update { None, Some, Any };

// One row is a provider and the two answers it is told to give. For the providers lacking an
// export the answers are sound ones, so a touchdown update in those rows would mean that the
// incomplete provider was used.
struct ProviderCase {
    const char* why;
    const char* provider;  // staged path, null: none installed
    double answer;         // what rlvgetaltbyvec answers (test provider controls)
    double maxalt;
    // None and Some are checked against the number of updates. Any leaves that number open: the
    // extreme but finite answers, such as 1e300, need only keep what reaches the host finite.
    Update update;         // touchdown updates for the lander over the run
};

void PrintTo(const ProviderCase& c, std::ostream* os) { *os << c.why; }

class ProviderFault : public FaultPath, public ::testing::WithParamInterface<ProviderCase> {};

TEST_P(ProviderFault, NoNonFiniteValueReachesTheHost) {
    const ProviderCase c = GetParam();
    installCore(kRealCollision, c.provider);
    const int id = loadCore();
    ASSERT_GE(id, 0);
    // A missing or incomplete provider is an accepted setup, so unlike a missing collision module
    // it raises no box.
    EXPECT_TRUE(qxhost::recordedCalls(qxhost::CallKind::MessageBox).empty());
    // Without a provider there is no module to take these calls. The answers are set after the
    // load and before the first step, so the whole run sees them.
    if (c.provider) {
        setProviderAnswer(c.answer);
        setMaxAlt(c.maxalt);
    }
    // Drops what was recorded during the load, so the update count below belongs to the 30 steps
    // alone.
    qxhost::clearRecordedCalls();
    runAndExpectHostRunning(30);
    expectAllFinite();
    const size_t updates = touchdownUpdates(lander).size();
    if (c.update == Update::None) {
        EXPECT_EQ(0u, updates);
    } else if (c.update == Update::Some) {
        EXPECT_LT(0u, updates);
    }
    // The terrain API answers on the grid whatever the provider says.
    const qxtTerrainApi api = bind();
    // If the bind failed, the failure is already recorded, and calling through the null members
    // would end the whole test program instead of one case.
    if (api.VSGetAbsElvLoc) {
        const double h = api.VSGetAbsElvLoc("Moon", 0.2, -0.4, 0.0);
        EXPECT_TRUE(std::isfinite(h)) << h;
        const double m = api.VSGetAbsMaxElvLoc("Moon", 0.2, -0.4);
        EXPECT_TRUE(std::isfinite(m)) << m;
        const double l = api.VSGetElvLoc(lander, 0.2, -0.4, 0.0);
        EXPECT_TRUE(std::isfinite(l)) << l;
    }
    EXPECT_TRUE(qxhost::unloadPlugin(id));
}

INSTANTIATE_TEST_SUITE_P(
    Providers, ProviderFault,
    ::testing::Values(
        ProviderCase{"no provider: the smooth sphere", nullptr, 0.0, 0.0, Update::None},
        ProviderCase{"provider without rlvgetaltbyvec counts as absent", kNoAltByVec, kRadius + 12.3, 1e9, Update::None},
        ProviderCase{"provider without rlvgetmaxalt counts as absent", kNoMaxAlt, kRadius + 12.3, 1e9, Update::None},
        ProviderCase{"a sound provider moves the points", kTestProvider, kRadius + 12.3, 1e9, Update::Some},
        ProviderCase{"answers not-a-number: no data", kTestProvider, kNaN, 1e9, Update::None},
        ProviderCase{"answers plus infinity: no data", kTestProvider, kInf, 1e9, Update::None},
        ProviderCase{"answers minus infinity: no data", kTestProvider, -kInf, 1e9, Update::None},
        ProviderCase{"a maximum altitude that is not a number: no data", kTestProvider, kRadius + 12.3, kNaN, Update::None},
        ProviderCase{"answers the largest double", kTestProvider, std::numeric_limits<double>::max(), 1e9, Update::Any},
        ProviderCase{"answers 1e300", kTestProvider, 1e300, 1e9, Update::Any},
        ProviderCase{"answers a terrain 1e12 m high", kTestProvider, kRadius + 1e12, 1e9, Update::Any},
        ProviderCase{"answers a terrain 1e12 m deep", kTestProvider, kRadius - 1e12, 1e9, Update::Any}));

// A provider lacking an export counts as absent: neither export is ever
// called, so the missing one cannot be.
class IncompleteProvider : public FaultPath, public ::testing::WithParamInterface<const char*> {};

// The two providers still carry the test controls and counters, so the answer can be set and the
// calls counted. An elevation of 0.0 instead of 12.3 shows that the answer was not used; the
// counters show that it was not even asked for.
TEST_P(IncompleteProvider, IsNeverCalled) {
    installCore(kRealCollision, GetParam());
    const int id = loadCore();
    ASSERT_GE(id, 0);
    setProviderAnswer(kRadius + 12.3);
    runAndExpectHostRunning(5);
    const qxtTerrainApi api = bind();
    ASSERT_NE(nullptr, api.VSGetAbsElvLoc);
    EXPECT_EQ(0.0, api.VSGetAbsElvLoc("Moon", 0.2, -0.4, 0.0));
    EXPECT_EQ(0, providerCount("rlvtestaltcalls"));
    EXPECT_EQ(0, providerCount("rlvtestmaxaltcalls"));
    EXPECT_TRUE(qxhost::unloadPlugin(id));
}

INSTANTIATE_TEST_SUITE_P(Providers, IncompleteProvider, ::testing::Values(kNoAltByVec, kNoMaxAlt));

// A provider file that is no library (empty, or text) counts as no provider.
class JunkProvider : public FaultPath, public ::testing::WithParamInterface<const char*> {};

// The counterpart of the incomplete provider for a file that cannot be loaded at all: the load
// raises no box, the collision module runs on the smooth sphere, and the lander gets no updates.
TEST_P(JunkProvider, CountsAsNoProvider) {
    installCore(kRealCollision, nullptr);
    writeModule("relivex.dll", GetParam());
    const int id = loadCore();
    ASSERT_GE(id, 0);
    EXPECT_TRUE(qxhost::recordedCalls(qxhost::CallKind::MessageBox).empty());
    qxhost::clearRecordedCalls();
    runAndExpectHostRunning(10);
    EXPECT_TRUE(touchdownUpdates(lander).empty());
    expectAllFinite();
    EXPECT_TRUE(qxhost::unloadPlugin(id));
}

// The second text begins with the two letters that open a Windows executable but has no valid
// header after them, so a glance at the first bytes would not tell it from a library.
INSTANTIATE_TEST_SUITE_P(Providers, JunkProvider, ::testing::Values("", "MZ not a library at all\n"));

// ---------------------------------------------------------------- the DEM provider's packs

// The DEM provider with the whole Moon in one pack of one tile, 12.3 m high
// everywhere, damaged or not: a damaged pack leaves the Moon without data
// (the plain sphere), says why, and nothing else changes.
struct PackCase {
    // damage edits the bytes of a finished pack in place, and reason is a part of the text
    // expected from the provider's status. The row with both null is the control: it shows that
    // the same setup does lift the lander when the pack is whole.
    const char* why;
    void (*damage)(std::vector<char>& bytes);  // null: the pack as written
    const char* reason;                        // in rlvdemstatus; null: ""
};

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.why; }

class DemPack : public FaultPath, public ::testing::WithParamInterface<PackCase> {};

TEST_P(DemPack, ADamagedPackLeavesTheBodyWithoutDataAndTheHostRunning) {
    const PackCase& c = GetParam();
    installCore(kRealCollision, kDemProvider);
    writeModule("relivex.cfg", "body Moon 1737400 moon.qxtp\n");
    qxpack::PackGrid g;
    g.body = "Moon";
    // Posts lie at the centres of one-degree cells: 180 rows run from 89.5 down to -89.5 and 360
    // columns from -179.5 to 179.5. With the tile as large as the grid, damage to one tile takes
    // away the whole Moon.
    g.firstLat = 89.5;
    g.firstLng = -179.5;
    g.latSpacing = 1.0;
    g.lngSpacing = 1.0;
    g.rows = 180;
    g.cols = 360;
    g.tileRows = 180;
    g.tileCols = 360;
    g.version = qxpack::kFormatVersionPlain;   // "a bad tile" flips a byte of the plain tile
    const std::string pack = (work_ / "modules" / "moon.qxtp").string();
    std::string error;
    // Every one of the 64800 posts has the same height, so interpolation gives 12.3 wherever the
    // test asks and the place of the lander does not matter.
    ASSERT_TRUE(qxpack::writePack(pack, g, std::vector<double>(180 * 360, 12.3), &error)) << error;
    if (c.damage) {
        std::ifstream in(pack, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Closed before writeModule opens the same file for truncation; on Windows a file still
        // open for reading can refuse that.
        in.close();
        c.damage(bytes);
        writeModule("moon.qxtp", std::string(bytes.begin(), bytes.end()));
    }
    const int id = loadCore();
    ASSERT_GE(id, 0);
    EXPECT_TRUE(qxhost::recordedCalls(qxhost::CallKind::MessageBox).empty());
    qxhost::clearRecordedCalls();
    runAndExpectHostRunning(20);
    expectAllFinite();
    // Compares two truths, so it checks both directions: a whole pack must bring updates and a
    // damaged one must bring none.
    EXPECT_EQ(c.damage == nullptr, !touchdownUpdates(lander).empty()) << c.why;
    const qxtTerrainApi api = bind();
    ASSERT_NE(nullptr, api.VSGetAbsElvLoc);
    const double h = api.VSGetAbsElvLoc("Moon", 0.2, -0.4, 0.0);
    // Without data the height falls back to the sphere, which is 0.0 and not an error value. The
    // tolerance covers the rounding of 12.3 added to a radius of 1737400, where neighbouring
    // doubles are about 2.3e-10 apart.
    EXPECT_NEAR(h, c.damage ? 0.0 : 12.3, 1e-9) << c.why;
    // Read after the steps because a tile's checksum is examined when the tile is first needed:
    // for "a bad tile" the status has nothing to report right after the load. Keeping it as a
    // std::string copies the text before the unload takes the module's memory away.
    const std::string status = callModule<const char*(QX_CDECL*)()>("modules\\relivex.dll", "rlvdemstatus");
    if (c.reason)
        EXPECT_NE(status.find(c.reason), std::string::npos) << status;
    else
        EXPECT_EQ(status, "");
    EXPECT_TRUE(qxhost::unloadPlugin(id));
}

// The offsets follow the pack's layout: a header of 256 bytes with the version at byte 4, then the
// tiles, then the index at the end. Cutting 200 bytes in thus ends inside the header, dropping the
// last 20 bytes shortens the index, and byte 256 + 1000 falls within the single tile.
INSTANTIATE_TEST_SUITE_P(
    Packs, DemPack,
    ::testing::Values(
        PackCase{"a sound pack: the lander rests on it", nullptr, nullptr},
        PackCase{"cut short in the header", [](std::vector<char>& b) { b.resize(200); }, "ends inside the pack header"},
        PackCase{"cut short in the tile", [](std::vector<char>& b) { b.resize(b.size() - 20); }, "inside the tile index"},
        PackCase{"not a pack", [](std::vector<char>& b) { b.assign(4096, 'Z'); }, "not a terrain pack"},
        PackCase{"a later version", [](std::vector<char>& b) { b[4] = 9; }, "format version 9"},
        PackCase{"a bad tile", [](std::vector<char>& b) { b[256 + 1000] ^= 0x7F; }, "checksum does not match"}));

// ---------------------------------------------------------------- the camera

TEST_F(FaultPath, CameraAtDistanceZeroIsLeftAlone) {
    const int id = startOnTerrain(12.3);
    ASSERT_GE(id, 0);
    // Replaces the fixture's distance of 40 before the first step, so no step of this run sees
    // another distance.
    qxhost::setCameraTarget(lander, 0.0);
    qxhost::clearRecordedCalls();
    runAndExpectHostRunning(5);
    EXPECT_FALSE(touchdownUpdates(lander).empty()) << "the lander must have been updated for this to show anything";
    EXPECT_TRUE(qxhost::recordedCalls(qxhost::CallKind::CameraScaleDist).empty());
    EXPECT_EQ(0.0, qxhost::camera().distance);
    expectAllFinite();
    EXPECT_TRUE(qxhost::unloadPlugin(id));
}

// ---------------------------------------------------------------- the terrain API around the module's life

TEST_F(FaultPath, TerrainApiBeforeInitintAsksNothingAndAnswersTheFallbacks) {
    install(kRealCollision, "collision.dll");
    install(kTestProvider, "relivex.dll");
    // Loads the module directly, without the core, so initint has not run and the module has been
    // given no table of host functions.
    HMODULE m = LoadLibraryA("modules\\collision.dll");
    ASSERT_NE(nullptr, m);
    // The fixture's own setup is dropped from the counts, so the total checked at the end belongs
    // to the exports called in between.
    qxhost::clearHostCallCounts();
    const OBJHANDLE h = lander;
    const VECTOR3 p{0.0, -2.0, 5.0};
    EXPECT_EQ(0.0, qxGetProc<GetAtlFn>(m, "VSGetATL")(h));
    EXPECT_EQ(0.0, qxGetProc<GetElvLocFn>(m, "VSGetElvLoc")(h, 0.2, -0.4, 0.0));
    EXPECT_EQ(0.0, qxGetProc<GetAbsElvLocFn>(m, "VSGetAbsElvLoc")("Moon", 0.2, -0.4, 0.0));
    EXPECT_EQ(0.0, qxGetProc<GetAbsElvLocFn>(m, "VSGetAbsElvLoc")(nullptr, 0.2, -0.4, 0.0));
    EXPECT_EQ(0.0, qxGetProc<GetAbsMaxElvLocFn>(m, "VSGetAbsMaxElvLoc")("Moon", 0.2, -0.4));
    // These three return nothing, so the host call total below is what shows that they were
    // refused.
    qxGetProc<SetTouchdownPointsFn>(m, "VSSetTouchdownPoints")(h, p, p, p);
    qxGetProc<CollisionsFn>(m, "VSDisableCollisions")(h);
    qxGetProc<CollisionsFn>(m, "VSEnableCollisions")(h);
    EXPECT_EQ(0, qxhost::hostCallTotal());
    EXPECT_EQ(0, providerCount("rlvtestaltcalls"));
    FreeLibrary(m);
}

TEST_F(FaultPath, TerrainApiAfterUnloadIsNotInstalled) {
    const int id = startOnTerrain(12.3);
    ASSERT_GE(id, 0);
    runAndExpectHostRunning(3);
    qxtTerrainApi api = bind();
    ASSERT_NE(nullptr, api.VSGetAbsElvLoc);
    EXPECT_NEAR(12.3, api.VSGetAbsElvLoc("Moon", 0.2, -0.4, 0.0), 1e-9);

    // From here the pointers in api lead into a module that is gone. They are not called again;
    // the test binds afresh instead.
    ASSERT_TRUE(qxhost::unloadPlugin(id));
    // The binder finds no collision module any more: every member null.
    qxtTerrainApi after;
    EXPECT_EQ(0, qxtBindTerrainApi(&after));
    EXPECT_EQ(nullptr, after.VSGetATL);
    EXPECT_EQ(nullptr, after.VSGetAbsElvLoc);
    runAndExpectHostRunning(3);
    expectAllFinite();
}

TEST_F(FaultPath, SecondStartBeginsWithEmptyRegistries) {
    int id = startOnTerrain(12.3);
    ASSERT_GE(id, 0);
    runAndExpectHostRunning(3);
    EXPECT_NEAR(12.3, bind().VSGetAbsElvLoc("Moon", 0.2, -0.4, 0.0), 1e-9);

    // The host unloads and loads the plug-in again: the collision module
    // starts once more and knows no body until its first step.
    ASSERT_TRUE(qxhost::unloadPlugin(id));
    id = loadCore();
    ASSERT_GE(id, 0);
    EXPECT_TRUE(qxhost::recordedCalls(qxhost::CallKind::MessageBox).empty());
    // The provider was loaded anew along with the core, so its answer has to be set again.
    setProviderAnswer(kRadius + 12.3);
    // The provider would already answer 12.3 here. The 0.0 shows that the list of bodies did not
    // survive the unload and is filled by stepping, not by the load.
    EXPECT_EQ(0.0, bind().VSGetAbsElvLoc("Moon", 0.2, -0.4, 0.0));
    runAndExpectHostRunning(3);
    EXPECT_NEAR(12.3, bind().VSGetAbsElvLoc("Moon", 0.2, -0.4, 0.0), 1e-9);
    expectAllFinite();
    EXPECT_TRUE(qxhost::unloadPlugin(id));
}

// initint a second time on the running module (with a table filled as the
// core fills its own): both registries start afresh, the terrain contact
// goes on, and nothing the host is handed is not finite.
TEST_F(FaultPath, SecondInitintOnTheRunningModuleStartsAfresh) {
    const int id = startOnTerrain(12.3);
    ASSERT_GE(id, 0);
    runAndExpectHostRunning(3);
    const qxtTerrainApi api = bind();
    ASSERT_NE(nullptr, api.VSGetAbsElvLoc);
    EXPECT_NEAR(12.3, api.VSGetAbsElvLoc("Moon", 0.2, -0.4, 0.0), 1e-9);

    // The module is already loaded, so this returns the same instance and adds a reference. The
    // FreeLibrary at the end gives that reference back before the unload; otherwise the module
    // would outlive the core.
    HMODULE m = LoadLibraryA("modules\\collision.dll");
    ASSERT_NE(nullptr, m);
    const InitintFn again = qxGetProc<InitintFn>(m, "initint");
    ASSERT_NE(nullptr, again);
    // Lives until the test ends, past the steps and the unload, so the module's pointers into it
    // stay good for as long as the module can run.
    BridgeTable table{};
    fillBridgeTable(table);
    qxhost::clearRecordedCalls();
    again(&table);
    EXPECT_EQ(0, qxhost::recordedCallCount()) << "initint changes nothing in the host";
    EXPECT_EQ(0.0, api.VSGetAbsElvLoc("Moon", 0.2, -0.4, 0.0)) << "no body known before the next step";

    runAndExpectHostRunning(3);
    EXPECT_NEAR(12.3, api.VSGetAbsElvLoc("Moon", 0.2, -0.4, 0.0), 1e-9);
    expectAllFinite();
    FreeLibrary(m);
    EXPECT_TRUE(qxhost::unloadPlugin(id));
}

// ---------------------------------------------------------------- odd vessels

TEST_F(FaultPath, VesselNamedThePlanetIsNeverTouched) {
    // Added before the core loads, so the vessel is there from the first step and is passed over
    // because of its name, not because it came late.
    qxhost::VesselDesc v = qxhost::makeVesselDesc("ThePlanet", body);
    v.status = 1;
    v.surfLat = -0.1;
    v.surfLng = 0.3;
    const OBJHANDLE planet = qxhost::addVessel(v);
    ASSERT_NE(nullptr, planet);
    const int id = startOnTerrain(12.3);
    ASSERT_GE(id, 0);
    qxhost::clearRecordedCalls();
    runAndExpectHostRunning(10);
    // The lander's updates prove that the collision module was at work; without them the empty
    // list for the other vessel would prove nothing.
    EXPECT_FALSE(touchdownUpdates(lander).empty());
    EXPECT_TRUE(touchdownUpdates(planet).empty());
    for (const qxhost::HostCall& c : qxhost::recordedCalls(qxhost::CallKind::SetSize)) EXPECT_NE(planet, c.vessel);

    // Through the terrain API it has no entry: the host's altitude, no
    // elevation, and switching it on changes nothing.
    const qxtTerrainApi api = bind();
    api.VSEnableCollisions(planet);
    EXPECT_DOUBLE_EQ(qxhost::vesselAltitude(planet), api.VSGetATL(planet));
    // The terrain is 12.3 m high everywhere, so 0.0 is the answer for a vessel without an entry,
    // not the height of the ground there.
    EXPECT_EQ(0.0, api.VSGetElvLoc(planet, -0.1, 0.3, 0.0));
    runAndExpectHostRunning(3);
    EXPECT_TRUE(touchdownUpdates(planet).empty());
    expectAllFinite();
    EXPECT_TRUE(qxhost::unloadPlugin(id));
}

// Each row spoils at least one component, in a different point or axis from row to row, so a check
// that looked at a single point or at one axis would let some row through.
struct PointsCase {
    const char* why;
    qxtVector3 p1, p2, p3;
};

void PrintTo(const PointsCase& c, std::ostream* os) { *os << c.why; }

class NonFiniteTouchdownPoints : public FaultPath, public ::testing::WithParamInterface<PointsCase> {};

// Another add-on gives the lander touchdown points that are not finite: its
// updates stop, the host keeps its last good points, and good points given
// later bring the terrain contact back.
TEST_P(NonFiniteTouchdownPoints, SkipTheVesselUntilGoodPointsCome) {
    const PointsCase c = GetParam();
    const int id = startOnTerrain(12.3);
    ASSERT_GE(id, 0);
    // The steps give the lander its entry and its terrain points in the host. Those are the last
    // good points that must stay in place later.
    runAndExpectHostRunning(3);
    const qxtTerrainApi api = bind();
    ASSERT_NE(nullptr, api.VSSetTouchdownPoints);
    qxhost::VesselDesc before;
    ASSERT_TRUE(qxhost::getVessel(lander, &before));

    api.VSSetTouchdownPoints(lander, c.p1, c.p2, c.p3);
    qxhost::clearRecordedCalls();
    runAndExpectHostRunning(10);
    EXPECT_TRUE(touchdownUpdates(lander).empty());
    qxhost::VesselDesc after;
    ASSERT_TRUE(qxhost::getVessel(lander, &after));
    // Compared exactly, without a tolerance: the host's points must not have been written at all,
    // not even with nearly the same values.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(before.touchdown[k].x, after.touchdown[k].x);
        EXPECT_EQ(before.touchdown[k].y, after.touchdown[k].y);
        EXPECT_EQ(before.touchdown[k].z, after.touchdown[k].z);
    }
    expectAllFinite();

    // Three finite points apart from each other. Two steps are enough for the updates to return,
    // with no restart of the module and no call to switch collisions on.
    api.VSSetTouchdownPoints(lander, qv(0.0, -2.04, 5.0), qv(-1.5, -2.04, -3.0), qv(1.5, -2.04, -3.0));
    qxhost::clearRecordedCalls();
    runAndExpectHostRunning(2);
    EXPECT_FALSE(touchdownUpdates(lander).empty());
    expectAllFinite();
    EXPECT_TRUE(qxhost::unloadPlugin(id));
}

INSTANTIATE_TEST_SUITE_P(
    Points, NonFiniteTouchdownPoints,
    ::testing::Values(PointsCase{"not-a-number", qv(kNaN, -2.0, 5.0), qv(-1.5, -2.0, -3.0), qv(1.5, -2.0, -3.0)},
                      PointsCase{"plus infinity", qv(0.0, -2.0, 5.0), qv(-1.5, -2.0, kInf), qv(1.5, -2.0, -3.0)},
                      PointsCase{"minus infinity", qv(0.0, -2.0, 5.0), qv(-1.5, -2.0, -3.0), qv(1.5, -kInf, -3.0)},
                      PointsCase{"all three not finite", qv(kNaN, kNaN, kNaN), qv(kInf, kInf, kInf),
                                 qv(-kInf, -kInf, -kInf)}));

// ---------------------------------------------------------------- the core gone, the collision module held

// The terrain add-on keeps the collision module loaded past the core's end
// (its binder leaves the reference to it). The core's table handed the
// collision module adapter functions that lived in the core: once the core
// is unloaded, every export must answer as before the start and never call
// through that table.
TEST_F(FaultPath, AfterTheCoreUnloadsAHeldCollisionModuleOnlyRefuses) {
    // Height 5 is chosen over the usual 12.3 because 1737405 - 1737400 is exact in doubles, so the
    // check before the unload can ask for equality.
    const int id = startOnTerrain(5.0);
    ASSERT_GE(id, 0);
    runAndExpectHostRunning(5);
    // This reference must be taken before the unload: it is what keeps the module's code mapped,
    // and the pointers bound below callable, once the core has let go of it.
    HMODULE held = LoadLibraryA("modules\\collision.dll");
    ASSERT_NE(nullptr, held);
    const qxtTerrainApi api = bind();
    qxtTerrainApi2 api2;
    ASSERT_EQ(1, qxtBindTerrainApi2(&api2));
    qxtTerrainApi3 api3;
    ASSERT_EQ(1, qxtBindTerrainApi3(&api3));
    typedef void(QX_STDCALL * MaincallFn)(double, double, double);
    const MaincallFn maincall = qxGetProc<MaincallFn>(held, "maincall");
    ASSERT_NE(nullptr, maincall);
    // Started: the lander has its entry and the terrain is there.
    ASSERT_EQ(5.0, api.VSGetAbsElvLoc("Moon", 0.2, -0.4, 10.0));

    ASSERT_TRUE(qxhost::unloadPlugin(id));
    // Drops the calls made while running and unloading, so the count near the end covers just the
    // exports called on the held module.
    qxhost::clearRecordedCalls();

    EXPECT_EQ(0.0, api.VSGetATL(lander));
    EXPECT_EQ(0.0, api.VSGetElvLoc(lander, 0.2, -0.4, 10.0));
    EXPECT_EQ(0.0, api.VSGetAbsElvLoc("Moon", 0.2, -0.4, 10.0));
    EXPECT_EQ(0.0, api.VSGetAbsMaxElvLoc("Moon", 0.2, -0.4));
    api.VSSetTouchdownPoints(lander, qv(0.0, -2.0, 5.0), qv(-1.5, -2.0, -3.0), qv(1.5, -2.0, -3.0));
    api.VSDisableCollisions(lander);
    api.VSEnableCollisions(lander);
    // A step asked for directly, as the core would do it. It returns nothing, so that it did no
    // work shows in the count of recorded calls.
    maincall(1.0, 0.1, 51544.5);
    qxtTerrainProbe probe;
    // The caller states the size of its struct before the call; each struct handed to these newer
    // calls is prepared the same way.
    probe.size = sizeof probe;
    EXPECT_EQ(QXT_NOT_STARTED, api2.VSProbeTerrain("Moon", 0.2, -0.4, &probe));
    qxtLandingSite site;
    site.size = sizeof site;
    EXPECT_EQ(QXT_NOT_STARTED, api2.VSCheckLandingSite("Moon", 0.2, -0.4, 50.0, 10.0, 0.2, &site));
    qxtContactState state;
    state.size = sizeof state;
    EXPECT_EQ(QXT_NOT_STARTED, api2.VSGetContactState(lander, &state));
    qxtRayHit ray;
    // Filling the result with a pattern first means that a zero read afterwards was written by the
    // call and was not there by chance. The size is set after the fill, which would otherwise
    // overwrite it.
    std::memset(&ray, 0x5a, sizeof ray);
    ray.size = sizeof ray;
    EXPECT_EQ(QXT_NOT_STARTED, api3.VSCastTerrainRay("Moon", qv(1737500.0, 0.0, 0.0), qv(-1.0, 0.0, 0.0), 200.0, &ray));
    EXPECT_EQ(0, ray.hit);
    EXPECT_EQ(0, ray.samples);
    // Filled again because the call before has already cleared the fields; left as they were, they
    // would pass without this call doing anything.
    std::memset(&ray, 0x5a, sizeof ray);
    ray.size = sizeof ray;
    EXPECT_EQ(QXT_NOT_STARTED, api3.VSCastTerrainRayFromVessel(lander, qv(0.0, -1.0, 0.0), 200.0, &ray));
    EXPECT_EQ(0, ray.hit);
    EXPECT_EQ(0, ray.samples);
    // Two places as latitude and longitude pairs, one after the other, which is why the count
    // passed below is 2 and not 4.
    const double latlng[4] = {0.2, -0.4, 0.21, -0.4};
    qxtTerrainProbe batch[2];
    std::memset(batch, 0x5a, sizeof batch);
    // Set in the first element alone. The second keeps its pattern until the call, so a zero in
    // its hasdata shows that a refusal clears the later results too, not just the first.
    batch[0].size = sizeof batch[0];
    EXPECT_EQ(QXT_NOT_STARTED, api3.VSProbeTerrainBatch("Moon", latlng, 2, 0, batch));
    EXPECT_EQ(0, batch[1].hasdata);
    qxtSurfaceVelocity ground;
    std::memset(&ground, 0x5a, sizeof ground);
    ground.size = sizeof ground;
    EXPECT_EQ(QXT_NOT_STARTED, api3.VSGetSurfaceVelocity("Moon", 0.2, -0.4, &ground));
    EXPECT_EQ(0, ground.hasdata);
    EXPECT_EQ(0.0, ground.east);
    EXPECT_EQ(0, qxhost::recordedCallCount()) << "nothing reached the host";
    runAndExpectHostRunning(2);
    // Released last, after the final call through any of the bound pointers; from here they lead
    // nowhere.
    FreeLibrary(held);
}

}  // namespace
