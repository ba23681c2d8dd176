// The module's start and lifetime: the copy of the bridge table, the
// provider binding from the working directory, the defaults, readiness
// before, during and after the library's life, and the exports' names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <filesystem>
#include <string>
#include <system_error>

#include "caller_fpu.h"
#include "double_bits.h"
#include "elevation.h"
#include "collision_exports.h"
#include "fake_bridge.h"
#include "qxvar.h"
#include "registry.h"
#include "state_elevation.h"

#include "quarrix/win32_calls.h"

namespace {

namespace fs = std::filesystem;

// A working directory of the test's own under the staged tree, with
// modules/relivex.dll copied from stage/providers/<variant>/ (none for an
// empty variant). The test runs inside it and leaves it on destruction.
// Each variant gets its own directory: a library once loaded from a path
// stays loaded under that path for the rest of the process.
class WorkTree {
public:
    // Reads the current directory as the staged tree, so it must be built while the test still
    // stands there. A second tree built inside the first would look for stage/providers under the
    // first tree's own directory. Failures are kept in ok_ instead of thrown, so a test has to
    // check ok() before it relies on the directory.
    explicit WorkTree(const std::string& variant) {
        std::error_code ec;
        stage_ = fs::current_path(ec);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // A parameterized test's suite and test names contain slashes, as in Variants/Incomplete,
        // which would otherwise add directory levels to the path.
        for (char& c : name)
            if (c == '/') c = '_';
        const fs::path dir = stage_ / "work" / name / (variant.empty() ? std::string("none") : variant);
        const fs::path target = dir / "modules" / "relivex.dll";
        fs::create_directories(dir / "modules", ec);
        // The directory outlives the run, so a library may remain from before. It has to be gone,
        // or a test that expects no provider would bind one.
        if (variant.empty()) {
            fs::remove(target, ec);
            ok_ = !fs::exists(target, ec);
        } else {
            const fs::path from = stage_ / "providers" / variant / "relivex.dll";
            fs::copy_file(from, target, fs::copy_options::overwrite_existing, ec);
            // Windows keeps a loaded library's file from being replaced; an
            // earlier run of this test in the same process left the same one.
            ok_ = !ec || fs::exists(target, ec);
        }
        // The provider is looked up by a path relative to the working directory, so this change is
        // what makes initint and LoadLibraryA find this tree's copy.
        fs::current_path(dir, ec);
        ok_ = ok_ && !ec;
    }
    // Going back to the staged tree lets the next WorkTree find its providers and lets
    // modules\collision.dll be loaded again. The error_code overload keeps a failure here from
    // throwing out of a destructor.
    ~WorkTree() {
        std::error_code ec;
        fs::current_path(stage_, ec);
    }
    bool ok() const { return ok_; }

private:
    fs::path stage_;
    bool ok_ = false;
};

// Stand for functions bound by an earlier start. What matters is their addresses, which differ
// from null and from a library's exports, so a test can tell whether a pointer was kept, cleared
// or replaced.
double QX_CDECL sentinelaltbyvec(VECTOR3) { return 0.0; }
double QX_CDECL sentinelmaxalt() { return 0.0; }
int QX_CDECL sentinelchk() { return 0; }

// Links the module's code directly and works on its one global qxvar. initint is left to the
// tests, since the state before it is part of what they check.
class Start : public ::testing::Test {
protected:
    void SetUp() override {
        // qxvar is shared by the tests in this process, so whatever an earlier test registered or
        // bound has to be released before this one starts.
        releasestate();
        moon = fb.addbody("Moon", 1737400.0);
        lander = fb.addvessel("Lander", moon);
        fb.focus = lander;
    }

    qxfake::FakeBridge fb;
    int moon = -1, lander = -1;
};

// ---- the copy of the table ----------------------------------------------------

TEST_F(Start, CopiesAll114SlotsWhateverTheyHold) {
    // Fills the table with a different made-up address per slot, 0x10000 for slot 0, 0x10010 for
    // slot 1 and so on, so that a skipped or swapped slot shows in the byte comparison. This also
    // requires initint to call nothing through the table, as none of these addresses is a
    // function.
    BridgeTable table;
    void* slots[kBridgeSlotCount];
    static_assert(sizeof slots == sizeof table, "one pointer per slot");
    for (size_t n = 0; n < kBridgeSlotCount; ++n)
        slots[n] = reinterpret_cast<void*>(static_cast<uintptr_t>(0x10000 + 16 * n));
    std::memcpy(&table, slots, sizeof table);
    initint(&table);
    EXPECT_EQ(std::memcmp(&qxvar.oapi, &table, sizeof table), 0);
    std::memset(&qxvar.oapi, 0, sizeof qxvar.oapi);  // nothing may call these
}

TEST_F(Start, NullSlotsAreCopiedAsNull) {
    // Without this pattern a null slot that initint skipped could pass, because the old contents
    // might already be null.
    std::memset(&qxvar.oapi, 0xA5, sizeof qxvar.oapi);
    fb.runinitint();
    EXPECT_EQ(std::memcmp(&qxvar.oapi, &fb.table, sizeof qxvar.oapi), 0);
    void* const* copied = reinterpret_cast<void* const*>(&qxvar.oapi);
    for (int n : kBridgeNullSlots) EXPECT_EQ(copied[n], nullptr) << "slot " << n;
}

int g_othercalls = 0;
// Replaces the name function in the caller's table after the start. Both its counter and the name
// "Other" would betray a module that still read that table.
void QX_CDECL othername(OBJHANDLE, char* buffer, int) {
    ++g_othercalls;
    std::strcpy(buffer, "Other");
}

TEST_F(Start, ALaterChangeToTheCallersTableDoesNotReachTheModule) {
    fb.runinitint();
    // Taken before the caller's table is changed, as the module's copy must equal the table as it
    // was at initint.
    const BridgeTable before = fb.table;
    fb.table.oapiGetObjectName = othername;
    fb.table.oapiGetSize = nullptr;
    g_othercalls = 0;
    fb.clearcalls();
    // With false the vessel's body is registered too, so the name function is called twice, once
    // for the vessel and once for the body. The null oapiGetSize would be reached here if the
    // module kept a pointer to the caller's table.
    registervessel(fb.handle(lander), false);
    EXPECT_EQ(g_othercalls, 0);
    EXPECT_EQ(fb.called(kSlotOapiGetObjectName), 2u);
    EXPECT_EQ(qxvar.VesselRegistry[0].name, "Lander");
    EXPECT_EQ(std::memcmp(&qxvar.oapi, &before, sizeof qxvar.oapi), 0);
}

// Checked from both states: before a start a null table must not make the module ready, and after
// one it must drop neither the readiness, the registered vessel nor the copied table.
TEST_F(Start, ANullTableLeavesTheModuleAsItWas) {
    initint(nullptr);
    EXPECT_FALSE(isready());
    fb.runinitint();
    registervessel(fb.handle(lander), false);
    initint(nullptr);
    EXPECT_TRUE(isready());
    EXPECT_EQ(qxvar.VesselCount, 1);
    EXPECT_EQ(qxvar.oapi.oapiGetObjectName, fb.table.oapiGetObjectName);
}

// ---- defaults ----------------------------------------------------------------

void scramblesettings() {
    // Each value differs from its default, so a setting that initint failed to write would show in
    // expectdefaults.
    qxvar.tdgrid = 5.0;
    qxvar.probeofs = -3.0;
    qxvar.cogclamp = true;
    qxvar.tiltenable = false;
    qxvar.readymark = "Stale";
}

void expectdefaults() {
    // Compared bit by bit because the rounding depends on the exact double nearest 0.1; a value
    // computed another way could differ in the last place.
    EXPECT_EQ(bits(qxvar.tdgrid), bits(0.1));
    EXPECT_EQ(qxvar.probeofs, 1000.0);
    EXPECT_EQ(qxvar.readymark, "TheStratoid");
    EXPECT_TRUE(isready());
    EXPECT_FALSE(qxvar.cogclamp);
    EXPECT_TRUE(qxvar.tiltenable);
    EXPECT_EQ(qxvar.BodyCount, 0);
    EXPECT_EQ(qxvar.VesselCount, 0);
    EXPECT_TRUE(qxvar.BodyRegistry.empty());
    EXPECT_TRUE(qxvar.VesselRegistry.empty());
}

TEST_F(Start, EveryInitintSetsTheDefaultsAndLeavesStepvalidAndTheHostAlone) {
    scramblesettings();
    // An arbitrary mark that initint must leave in place. The second round uses 4, so a value that
    // merely stayed at 9 or was reset would be noticed.
    qxvar.stepvalid = 9;
    fb.clearcalls();
    fb.runinitint();
    expectdefaults();
    EXPECT_EQ(qxvar.stepvalid, 9);
    EXPECT_EQ(fb.totalslotcalls(), 0u) << fb.callsummary();

    // The second start begins with a filled registry, which shows that initint empties it and does
    // not just find it empty.
    registervessel(fb.handle(lander), false);
    ASSERT_EQ(qxvar.VesselCount, 1);
    scramblesettings();
    qxvar.stepvalid = 4;
    fb.clearcalls();
    fb.runinitint();
    expectdefaults();
    EXPECT_EQ(qxvar.stepvalid, 4);
    EXPECT_EQ(fb.totalslotcalls(), 0u) << fb.callsummary();
    // The count and the vector are checked above; this checks the handle lookup too, where a stale
    // index would point into an empty registry.
    EXPECT_EQ(vesselindex(fb.handle(lander)), -1);
}

// ---- the provider binding ----------------------------------------------------------

void presetbinding() {
    // Makes the binding look as if an earlier start had found a complete provider, so the tests
    // see what initint clears and what it leaves. The body-aware pointers are not touched.
    qxvar.provider.hasprovider = true;
    qxvar.provider.rlvgetaltbyvec = sentinelaltbyvec;
    qxvar.provider.rlvgetmaxalt = sentinelmaxalt;
    qxvar.provider.rlvchk = sentinelchk;
}

TEST_F(Start, WithoutAProviderLibraryNothingIsBound) {
    WorkTree tree("");
    ASSERT_TRUE(tree.ok());
    presetbinding();
    fb.runinitint();
    EXPECT_FALSE(qxvar.provider.hasprovider);
    EXPECT_EQ(qxvar.provider.rlvchk, nullptr);
    // Left as an earlier start bound them; never called without a provider.
    EXPECT_EQ(qxvar.provider.rlvgetaltbyvec, sentinelaltbyvec);
    EXPECT_EQ(qxvar.provider.rlvgetmaxalt, sentinelmaxalt);

    registervessel(fb.handle(lander), false);
    // Comparing bits also tells 0.0 from -0.0, which an ordinary comparison would accept.
    EXPECT_EQ(bits(stateelevation(0, false, 0.2, 0.1, 0.0)), bits(0.0));
}

// The test provider's controls, found in the library the module bound.
struct ProviderControls {
    void(QX_CDECL* reset)();
    void(QX_CDECL* setanswer)(double, double, double, double);
    void(QX_CDECL* setmaxalt)(double);
    int(QX_CDECL* altcalls)();
    int(QX_CDECL* maxaltcalls)();
    int(QX_CDECL* asked)(int, VECTOR3*);
    HMODULE module;

    // Must run inside the WorkTree, after which the relative path names the same library the
    // module binds; Windows then hands back the one already loaded, so the answers set here reach
    // the module. The handle is not freed. It returns false if the library or one of the six
    // controls is missing.
    bool load() {
        module = LoadLibraryA("modules\\relivex.dll");
        if (!module) return false;
        reset = qxGetProc<decltype(reset)>(module, "rlvtestreset");
        setanswer = qxGetProc<decltype(setanswer)>(module, "rlvtestsetanswer");
        setmaxalt = qxGetProc<decltype(setmaxalt)>(module, "rlvtestsetmaxalt");
        altcalls = qxGetProc<decltype(altcalls)>(module, "rlvtestaltcalls");
        maxaltcalls = qxGetProc<decltype(maxaltcalls)>(module, "rlvtestmaxaltcalls");
        asked = qxGetProc<decltype(asked)>(module, "rlvtestasked");
        return reset && setanswer && setmaxalt && altcalls && maxaltcalls && asked;
    }
};

TEST_F(Start, AProviderLibraryInTheWorkingTreeIsBoundAndAsked) {
    WorkTree tree("test");
    ASSERT_TRUE(tree.ok());
    presetbinding();
    fb.runinitint();
    // Zeroes the pointers first, so none is left indeterminate when load returns early.
    ProviderControls p{};
    ASSERT_TRUE(p.load());
    EXPECT_TRUE(qxvar.provider.hasprovider);
    EXPECT_EQ(reinterpret_cast<void*>(qxvar.provider.rlvgetaltbyvec), reinterpret_cast<void*>(GetProcAddress(p.module, "rlvgetaltbyvec")));
    EXPECT_EQ(reinterpret_cast<void*>(qxvar.provider.rlvchk), reinterpret_cast<void*>(GetProcAddress(p.module, "rlvchk")));
    EXPECT_EQ(reinterpret_cast<void*>(qxvar.provider.rlvgetmaxalt), reinterpret_cast<void*>(GetProcAddress(p.module, "rlvgetmaxalt")));

    // Through the library's own calling convention: a VECTOR3 by value in,
    // a double out.
    registervessel(fb.handle(lander), false);
    // With identity axes the body frame and the global frame agree, so the point the provider
    // records can be checked without a rotation.
    qxvar.BodyRegistry[0].gaxes = MATRIX3{1, 0, 0, 0, 1, 0, 0, 0, 1};
    p.reset();
    // The first number is the distance from the centre and the other three add a slope along x, y
    // and z. The module subtracts the radius, leaving 12.34, which the 0.1 grid rounds to 12.3.
    p.setanswer(1737400.0 + 12.34, 0, 0, 0);
    EXPECT_DOUBLE_EQ(stateelevation(0, false, 0.0, 0.0, 0.0), 12.3);
    EXPECT_EQ(p.altcalls(), 1);
    EXPECT_EQ(p.maxaltcalls(), 1);
    VECTOR3 v{};
    // The first question recorded has index 0. At latitude, longitude and altitude 0 the point
    // lies on +x, at the radius plus the default offset of 1000.
    ASSERT_EQ(p.asked(0, &v), 1);
    EXPECT_NEAR(v.x, 1737400.0 + 1000.0, 1e-6);
    EXPECT_NEAR(v.y, 0.0, 1e-6);
    EXPECT_NEAR(v.z, 0.0, 1e-6);

    // A terrain that rises toward global +z.
    p.setanswer(1737400.0, 0, 0, 40.0);
    // The latitude is 30 degrees in radians, whose sine is 0.5, so the slope of 40 along z gives
    // 20 m.
    EXPECT_DOUBLE_EQ(stateelevation(0, false, 0.5235987755982988, 0.0, 0.0), 20.0);

    // With the provider's limit at 0 the query answers 0 without asking for a height: the count
    // stays at 2, from the two queries before.
    p.setmaxalt(0.0);
    EXPECT_EQ(bits(stateelevation(0, false, 0.0, 0.0, 0.0)), bits(0.0));
    EXPECT_EQ(p.altcalls(), 2);
}

// The two flags say which of the classic exports the variant still has; each case lacks one.
struct IncompleteCase {
    const char* variant;
    bool hasaltbyvec;
    bool hasmaxalt;
};

void PrintTo(const IncompleteCase& c, std::ostream* os) { *os << c.variant; }

class Incomplete : public Start, public ::testing::WithParamInterface<IncompleteCase> {};

TEST_P(Incomplete, ALibraryLackingANeededExportCountsAsNoProvider) {
    const IncompleteCase& c = GetParam();
    WorkTree tree(c.variant);
    ASSERT_TRUE(tree.ok());
    presetbinding();
    fb.runinitint();
    ProviderControls p{};
    ASSERT_TRUE(p.load());
    EXPECT_FALSE(qxvar.provider.hasprovider);
    // Unlike a start with no library at all, a library that loads replaces both pointers: the
    // export it has is bound and the one it lacks becomes null, so neither sentinel survives. Only
    // hasprovider tells whether the pair may be used.
    EXPECT_EQ(qxvar.provider.rlvgetaltbyvec != nullptr, c.hasaltbyvec);
    EXPECT_EQ(qxvar.provider.rlvgetmaxalt != nullptr, c.hasmaxalt);
    EXPECT_NE(qxvar.provider.rlvchk, nullptr);

    registervessel(fb.handle(lander), false);
    p.reset();
    // A height of 50 m that must not appear: the answer below stays 0 and neither provider
    // function is called, although one of them is bound.
    p.setanswer(1737400.0 + 50.0, 0, 0, 0);
    EXPECT_EQ(bits(stateelevation(0, false, 0.1, 0.1, 0.0)), bits(0.0));
    EXPECT_EQ(p.altcalls(), 0);
    EXPECT_EQ(p.maxaltcalls(), 0);
}

const IncompleteCase kIncompleteCases[] = {
    {"no-altbyvec", false, true},
    {"no-maxalt", true, false},
};

INSTANTIATE_TEST_SUITE_P(Variants, Incomplete, ::testing::ValuesIn(kIncompleteCases),
                         [](const ::testing::TestParamInfo<IncompleteCase>& info) {
                             // A test name may hold only letters, digits and underscores, so the
                             // variant's dash rules it out. The case that has the height function
                             // is the one that lacks the limit.
                             return info.param.hasaltbyvec ? std::string("NoMaxAlt") : std::string("NoAltByVec");
                         });

TEST_F(Start, ASecondInitintBindsAgainFromTheWorkingTree) {
    {
        // The inner scopes matter: the first tree has to restore the staged directory before the
        // second is built, or the second would find no provider to copy.
        WorkTree tree("");
        ASSERT_TRUE(tree.ok());
        fb.runinitint();
        EXPECT_FALSE(qxvar.provider.hasprovider);
    }
    {
        WorkTree tree("test");
        ASSERT_TRUE(tree.ok());
        fb.runinitint();
        EXPECT_TRUE(qxvar.provider.hasprovider);
        EXPECT_NE(qxvar.provider.rlvgetaltbyvec, nullptr);
        EXPECT_NE(qxvar.provider.rlvchk, nullptr);
        EXPECT_NE(qxvar.provider.rlvgetmaxalt, nullptr);
    }
}

// ---- body-aware providers ----------------------------------------------------------

// The body-aware test provider's record, found in the library the module bound.
struct BodyControls {
    // The body-aware functions also take or return a body name. These controls sit beside
    // ProviderControls, whose reset and setanswer serve both kinds of question.
    int(QX_CDECL* bodycalls)();
    int(QX_CDECL* bodymaxaltcalls)();
    int(QX_CDECL* bodyasked)(int, VECTOR3*, char*);
    void(QX_CDECL* maxaltbody)(char*);

    // Takes the handle ProviderControls has already loaded, so that both sets of controls act on
    // one library.
    bool load(HMODULE module) {
        bodycalls = qxGetProc<decltype(bodycalls)>(module, "rlvtestbodycalls");
        bodymaxaltcalls = qxGetProc<decltype(bodymaxaltcalls)>(module, "rlvtestbodymaxaltcalls");
        bodyasked = qxGetProc<decltype(bodyasked)>(module, "rlvtestbodyasked");
        maxaltbody = qxGetProc<decltype(maxaltbody)>(module, "rlvtestmaxaltbody");
        return bodycalls && bodymaxaltcalls && bodyasked && maxaltbody;
    }
};

// The two flags are independent: half a body-aware pair counts as none and leaves the classic pair
// in use, while a whole body-aware pair is a provider even without the classic one.
struct BodyBindingCase {
    const char* variant;
    bool bodyaware;   // the body-aware pair is bound and asked
    bool classic;     // the classic pair is bound
};

void PrintTo(const BodyBindingCase& c, std::ostream* os) { *os << c.variant; }

class BodyBinding : public Start, public ::testing::WithParamInterface<BodyBindingCase> {};

TEST_P(BodyBinding, ThePairIsBoundAndAskedOnlyWhole) {
    const BodyBindingCase& c = GetParam();
    WorkTree tree(c.variant);
    ASSERT_TRUE(tree.ok());
    presetbinding();
    fb.runinitint();
    ProviderControls p{};
    ASSERT_TRUE(p.load());
    BodyControls b{};
    ASSERT_TRUE(b.load(p.module));
    EXPECT_TRUE(qxvar.provider.hasprovider);
    EXPECT_EQ(qxvar.provider.rlvbodyalt != nullptr, c.bodyaware);
    EXPECT_EQ(qxvar.provider.rlvbodymaxalt != nullptr, c.bodyaware);
    if (c.bodyaware) {
        EXPECT_EQ(reinterpret_cast<void*>(qxvar.provider.rlvbodyalt), reinterpret_cast<void*>(GetProcAddress(p.module, "rlvbodyalt")));
    }
    EXPECT_EQ(qxvar.provider.rlvgetaltbyvec != nullptr, c.classic);
    EXPECT_EQ(qxvar.provider.rlvgetmaxalt != nullptr, c.classic);

    // Body axes turned a quarter round the pole: the classic pair is handed
    // the turned vector, the body-aware pair the body-frame point.
    registervessel(fb.handle(lander), false);
    // The point asked about is (r, 0, 0) in the body frame. Turned by a quarter it lies on the y
    // axis, with no x component left, which is what makes the two kinds of provider answer
    // differently below.
    qxvar.BodyRegistry[0].gaxes = MATRIX3{0, 1, 0, -1, 0, 0, 0, 0, 1};
    p.reset();
    p.setanswer(1737400.0, 30.0, 0, 0);  // 30 m higher toward +x of whatever it is handed
    // The body-aware provider is handed the point on +x and adds the full 30 m; the classic one is
    // handed the turned point, where the slope along x adds nothing.
    EXPECT_DOUBLE_EQ(stateelevation(0, false, 0.0, 0.0, 0.0), c.bodyaware ? 30.0 : 0.0);
    // The counts must exclude each other: a library that offers both pairs, as "body" does, is
    // asked through the body-aware one alone.
    EXPECT_EQ(b.bodycalls(), c.bodyaware ? 1 : 0);
    EXPECT_EQ(b.bodymaxaltcalls(), c.bodyaware ? 1 : 0);
    EXPECT_EQ(p.altcalls(), c.bodyaware ? 0 : 1);
    EXPECT_EQ(p.maxaltcalls(), c.bodyaware ? 0 : 1);
    if (c.bodyaware) {
        VECTOR3 v{};
        char name[64] = {};
        ASSERT_EQ(b.bodyasked(0, &v, name), 1);
        EXPECT_STREQ(name, "Moon");
        EXPECT_NEAR(v.x, 1737400.0 + 1000.0, 1e-6);
        EXPECT_NEAR(v.y, 0.0, 1e-6);
        EXPECT_NEAR(v.z, 0.0, 1e-6);
        b.maxaltbody(name);
        EXPECT_STREQ(name, "Moon");
    }
}

const BodyBindingCase kBodyBindingCases[] = {
    {"body", true, true},
    {"body-no-maxalt", false, true},
    {"body-only", true, false},
};

INSTANTIATE_TEST_SUITE_P(Variants, BodyBinding, ::testing::ValuesIn(kBodyBindingCases),
                         [](const ::testing::TestParamInfo<BodyBindingCase>& info) {
                             std::string n = info.param.variant;
                             // The dashes of a variant's name are not allowed in a test name, so
                             // "body-only" becomes "body_only".
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

// Walks one module through four starts, so each null found could only come from clearing what the
// start before had bound.
TEST_F(Start, ABodyAwareBindingGoesWithTheLibraryThatHadIt) {
    {
        WorkTree tree("body");
        ASSERT_TRUE(tree.ok());
        fb.runinitint();
        EXPECT_NE(qxvar.provider.rlvbodyalt, nullptr);
    }
    {
        WorkTree tree("test");
        ASSERT_TRUE(tree.ok());
        fb.runinitint();
        EXPECT_EQ(qxvar.provider.rlvbodyalt, nullptr);
        EXPECT_EQ(qxvar.provider.rlvbodymaxalt, nullptr);
    }
    {
        // Binds the pair once more, so that the last start, with no library, has something to
        // clear. There the body-aware pointers become null, whereas the classic ones are left as
        // they were.
        WorkTree tree("body-only");
        ASSERT_TRUE(tree.ok());
        fb.runinitint();
        EXPECT_NE(qxvar.provider.rlvbodyalt, nullptr);
    }
    WorkTree tree("");
    ASSERT_TRUE(tree.ok());
    fb.runinitint();
    EXPECT_FALSE(qxvar.provider.hasprovider);
    EXPECT_EQ(qxvar.provider.rlvbodyalt, nullptr);
    EXPECT_EQ(qxvar.provider.rlvbodymaxalt, nullptr);
}

// ---- readiness and the library's lifetime ------------------------------------------

TEST_F(Start, ReadyFromInitintUntilUnloading) {
    EXPECT_FALSE(isready());
    EXPECT_TRUE(qxvar.readymark.empty());
    fb.runinitint();
    EXPECT_TRUE(isready());
    registervessel(fb.handle(lander), false);
    ASSERT_EQ(qxvar.VesselCount, 1);

    releasestate();
    EXPECT_TRUE(qxvar.readymark.empty());
    EXPECT_FALSE(isready());
    EXPECT_EQ(qxvar.VesselCount, 0);
    EXPECT_EQ(qxvar.BodyCount, 0);
    // An empty vector may still hold its buffer. A capacity of 0 shows that the memory itself was
    // given back.
    EXPECT_EQ(qxvar.VesselRegistry.capacity(), 0u);
    EXPECT_EQ(qxvar.BodyRegistry.capacity(), 0u);
    fb.clearcalls();
    // The lookup must fail before it asks the host anything, since after unloading the host's
    // functions may no longer be there to call.
    EXPECT_EQ(findvessel(fb.handle(lander)), -1);
    EXPECT_EQ(fb.totalslotcalls(), 0u) << fb.callsummary();
}

// The core's end while an add-on holds the module: as before initint, with
// no host function left in its copy of the table, until initint again.
TEST_F(Start, ExitintLeavesTheModuleAsBeforeInitintUntilTheNext) {
    fb.place(lander, 0.1, 0.2, 50.0);
    fb.runinitint();
    // One step registers the focus vessel, so exitint has something to drop.
    maincall(0.0, 0.1, 51544.5);
    ASSERT_EQ(qxvar.VesselCount, 1);

    exitint();
    EXPECT_FALSE(isready());
    EXPECT_EQ(qxvar.VesselCount, 0);
    EXPECT_EQ(qxvar.BodyCount, 0);
    EXPECT_EQ(qxvar.VesselRegistry.capacity(), 0u);
    EXPECT_EQ(qxvar.BodyRegistry.capacity(), 0u);
    const BridgeTable empty{};
    EXPECT_EQ(std::memcmp(&qxvar.oapi, &empty, sizeof empty), 0) << "no slot of the table kept";

    // From here to the count of slot calls, the module's entries are called as an add-on that
    // outlives the core might call them. The elevation getters answer 0, the calls that fill a
    // record report VS_NOT_STARTED, and none of them may touch the host or register anything.
    fb.clearcalls();
    const OBJHANDLE h = fb.handle(lander);
    EXPECT_EQ(VSGetATL(h), 0.0);
    EXPECT_EQ(VSGetElvLoc(h, 0.1, 0.2, 50.0), 0.0);
    EXPECT_EQ(VSGetAbsElvLoc("Moon", 0.1, 0.2, 50.0), 0.0);
    EXPECT_EQ(VSGetAbsMaxElvLoc("Moon", 0.1, 0.2), 0.0);
    VSSetTouchdownPoints(h, {0, -2, 5}, {-1.5, -2, -3}, {1.5, -2, -3});
    VSDisableCollisions(h);
    VSEnableCollisions(h);
    maincall(1.0, 0.1, 51544.5);
    VSContactState state{};
    // The caller states the size of its record before the call, as it does for the probe below, so
    // that a refusal can only mean the module has not started.
    state.size = sizeof state;
    EXPECT_EQ(VSGetContactState(h, &state), VS_NOT_STARTED);
    VSTerrainProbe probe{};
    probe.size = sizeof probe;
    EXPECT_EQ(VSProbeTerrain("Moon", 0.1, 0.2, &probe), VS_NOT_STARTED);
    EXPECT_EQ(fb.totalslotcalls(), 0u) << fb.callsummary();
    EXPECT_EQ(qxvar.VesselCount, 0);
    exitint();  // a second time changes nothing
    EXPECT_FALSE(isready());

    fb.runinitint();
    EXPECT_TRUE(isready());
    maincall(2.0, 0.1, 51544.5);
    EXPECT_EQ(qxvar.VesselCount, 1) << "started again";
}

// The calling convention has to match the library's: under stdcall on 32-bit Windows the callee
// removes the arguments, so a mismatch would corrupt the caller's stack.
typedef void(QX_STDCALL* InitintFn)(const BridgeTable*);
typedef void(QX_STDCALL* MaincallFn)(double, double, double);

// collision.dll as the core loads it, from the staged tree.
struct LoadedModule {
    // Declared first because the members below are initialized from it, in order of declaration.
    // The path is relative to the staged tree, so a LoadedModule has to be made before a WorkTree
    // changes the directory. The library has its own state, apart from the qxvar linked into this
    // test.
    HMODULE module = LoadLibraryA("modules\\collision.dll");
    InitintFn init = module ? qxGetProc<InitintFn>(module, "initint") : nullptr;
    MaincallFn step = module ? qxGetProc<MaincallFn>(module, "maincall") : nullptr;
    ~LoadedModule() {
        // Drops this object's reference; the test of unloading relies on it being the last one, so
        // that the next load starts with fresh state.
        if (module) FreeLibrary(module);
    }
};

TEST_F(Start, TheLibraryIsNotReadyWhenLoadedAndAgainAfterUnloading) {
    {
        LoadedModule m;
        ASSERT_NE(m.module, nullptr);
        ASSERT_NE(m.init, nullptr);
        ASSERT_NE(m.step, nullptr);
        fb.clearcalls();
        // Called before init on purpose: a step that did not check readiness would call through a
        // table that has not been filled.
        m.step(0, 0, 0);
        EXPECT_EQ(fb.totalslotcalls(), 0u) << "not ready: the step asks nothing of the host; " << fb.callsummary();
        m.init(&fb.table);
        m.step(0, 0, 0);
        EXPECT_GT(fb.called(kSlotOapiGetVesselCount), 0u) << "ready: the step counts the host's vessels";
    }
    {
        LoadedModule m;
        // Only the step is needed this time. A library that had stayed loaded would still hold the
        // table from the first block and would call the host.
        ASSERT_NE(m.step, nullptr);
        fb.clearcalls();
        m.step(0, 0, 0);
        EXPECT_EQ(fb.totalslotcalls(), 0u) << "loaded afresh: not ready again; " << fb.callsummary();
    }
}

// The whole path through collision.dll as the core loads it: the terrain API
// asks a body-aware provider by the host's body name about the body-frame
// point, whatever the body's axes in the global frame.
TEST_F(Start, TheStagedModuleAsksABodyAwareProviderByBodyName) {
    typedef double(QX_STDCALL * AbsElvFn)(const char*, double, double, double);
    // Loaded before the WorkTree below moves away from the staged tree. Locals are destroyed in
    // reverse, so the directory is restored before the library is released.
    LoadedModule m;
    ASSERT_NE(m.module, nullptr);
    const AbsElvFn abselv = qxGetProc<AbsElvFn>(m.module, "VSGetAbsElvLoc");
    ASSERT_NE(abselv, nullptr);
    WorkTree tree("body");
    ASSERT_TRUE(tree.ok());
    ProviderControls p{};
    ASSERT_TRUE(p.load());
    BodyControls b{};
    ASSERT_TRUE(b.load(p.module));
    // The answer is set before the module starts, because its first step already asks the provider
    // about the ground under the vessel.
    p.reset();
    p.setanswer(1737400.0 + 2.0, 0, 0, 50.0);  // 50 m higher toward the body's pole
    // The body turned about global x: its pole toward global -y.
    fb.obj(moon).axes[1] = VECTOR3{0, 0, 1};
    fb.obj(moon).axes[2] = VECTOR3{0, -1, 0};

    m.init(&fb.table);
    m.step(0, 0, 0);  // registers the focus vessel's body
    ASSERT_GT(b.bodycalls(), 0);
    EXPECT_EQ(p.altcalls(), 0);
    EXPECT_EQ(p.maxaltcalls(), 0);

    const double lat = 0.5235987755982988, lng = 0.7;  // 30 deg north: sin(lat) = 0.5
    // The step has asked questions of its own, so the query's question is the one recorded at this
    // index.
    const int before = b.bodycalls();
    // The slope of 50 along the body's pole, times the sine 0.5, gives 25; the 2 m base makes it
    // 27, already on the 0.1 grid. Had the provider been handed the point in the global frame, the
    // tilted axes would have given another height.
    EXPECT_DOUBLE_EQ(abselv("Moon", lat, lng, 100.0), 27.0);
    ASSERT_EQ(b.bodycalls(), before + 1);
    VECTOR3 v{};
    char name[64] = {};
    ASSERT_EQ(b.bodyasked(before, &v, name), 1);
    EXPECT_STREQ(name, "Moon");
    // The query's altitude of 100 and the default offset of 1000 are both added to the radius,
    // which makes 1738500.
    const double r = 1737400.0 + 100.0 + 1000.0;
    EXPECT_NEAR(v.x, r * std::cos(lat) * std::cos(lng), 1e-6);
    EXPECT_NEAR(v.y, r * std::cos(lat) * std::sin(lng), 1e-6);
    EXPECT_NEAR(v.z, r * std::sin(lat), 1e-6);
}

TEST(Exports, EveryExportIsFoundByItsPlainName) {
    LoadedModule m;
    ASSERT_NE(m.module, nullptr);
    const char* names[] = {"initint", "maincall", "exitint", "VSSetTouchdownPoints", "VSGetATL", "VSGetElvLoc",
                           "VSGetAbsElvLoc", "VSGetAbsMaxElvLoc", "VSDisableCollisions", "VSEnableCollisions"};
    for (const char* name : names) EXPECT_NE(GetProcAddress(m.module, name), nullptr) << name;
    // The names a 32-bit stdcall function gets by default, with the bytes of its arguments after
    // the sign: 4 for one pointer, 24 for three doubles. Finding none of them shows that the plain
    // names are the only form offered.
    const char* decorated[] = {"_initint@4", "initint@4", "_maincall@24", "maincall@24"};
    for (const char* name : decorated) EXPECT_EQ(GetProcAddress(m.module, name), nullptr) << name;
}

// ---- the caller's floating-point settings --------------------------------------------

#if QX_TEST_HAS_X87
TEST_F(Start, EntriesLeaveTheCallersFloatingPointSettingsAsTheyFoundThem) {
    // Both variants of the host's settings are tried, and both the x87 control word and the SSE
    // register MXCSR are compared, as an entry could restore one and leave the other changed.
    for (bool nearest : {true, false}) {
        const FpuSettings host = hostlike(readfpu(), nearest);
        const FpuSettings afterinit = underhostfpu([&] { initint(&fb.table); }, nearest);
        EXPECT_EQ(afterinit.x87, host.x87);
        EXPECT_EQ(afterinit.mxcsr, host.mxcsr);
        const FpuSettings afterstep = underhostfpu([&] { maincall(0, 0, 0); }, nearest);
        EXPECT_EQ(afterstep.x87, host.x87);
        EXPECT_EQ(afterstep.mxcsr, host.mxcsr);
    }
}

// The whole path as a host at 53-bit precision takes it: collision.dll
// through its exports, the provider through its own library. 0.75 above
// the radius must still come out as 7 tenths.
TEST_F(Start, TheHostsPrecisionDoesNotReachTheModulesRounding) {
    typedef double(QX_STDCALL * AbsElvFn)(const char*, double, double, double);
    LoadedModule m;
    ASSERT_NE(m.module, nullptr);
    const AbsElvFn abselv = qxGetProc<AbsElvFn>(m.module, "VSGetAbsElvLoc");
    ASSERT_NE(abselv, nullptr);
    WorkTree tree("test");
    ASSERT_TRUE(tree.ok());
    ProviderControls p{};
    ASSERT_TRUE(p.load());
    p.reset();
    // The double 0.1 is slightly more than a tenth, so 0.75 lies just under 7.5 grid steps.
    // Rounded to 53 bits that quotient becomes exactly 7.5, and the tie would go to the even 8,
    // giving 0.8; at the x87's full precision it stays below and gives 7.
    p.setanswer(1737400.0 + 0.75, 0, 0, 0);

    m.init(&fb.table);
    m.step(0, 0, 0);  // registers the focus vessel's body
    ASSERT_GT(p.altcalls(), 0);
    for (bool nearest : {true, false}) {
        double e = 0.0;
        const FpuSettings host = hostlike(readfpu(), nearest);
        const FpuSettings after = underhostfpu([&] { e = abselv("Moon", 0.1, 0.2, 0.0); }, nearest);
        // Seven times the double 0.1 is the next double above 0.7, not 0.7 itself, so the expected
        // value is written that way and compared by its bits.
        EXPECT_EQ(bits(e), bits(std::nextafter(0.7, 1.0))) << e << ", nearest " << nearest;
        EXPECT_EQ(after.x87, host.x87);
        EXPECT_EQ(after.mxcsr, host.mxcsr);
    }
}
#endif

}  // namespace
