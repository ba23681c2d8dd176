// The DEM provider in this process: radius plus the pack's height at the
// body-frame point, per body by name; packs set aside with a reason and no
// data, never a wrong height; the tile cache within its budget; the classic
// calls for the one body named for them.
#include "dem_provider.h"
#include "pack_files.h"
#include "quarrix/math_constants.h"

#include <ostream>

using namespace packtest;

namespace {

constexpr double kMoon = 1737400.0;
constexpr double kMars = 3396190.0;

// Body-frame point r metres from the centre at lat, lng (degrees).
struct Point {
    double x, y, z;
};
Point at(double latDeg, double lngDeg, double r) {
    const double lat = latDeg * kPi / 180, lng = lngDeg * kPi / 180;
    return {r * std::cos(lat) * std::cos(lng), r * std::cos(lat) * std::sin(lng), r * std::sin(lat)};
}

// The patch's height at a place inside it (linear in row and column).
double patchHeight(double latDeg, double lngDeg) {
    lngDeg = std::fmod(lngDeg, 360.0);
    const double row = (10.0 - latDeg) / 0.5, col = (lngDeg - 20.0) / 0.25;
    return 37.5 * row - 3.1 * col;
}

class Dem : public PackFiles {
protected:
    void SetUp() override {
        PackFiles::SetUp();
        writeGrid("moon.qxtp", "Moon");
        writeGrid("mars.qxtp", "Mars");
    }
    void writeGrid(const std::string& file, const char* body, uint32_t version = qxpack::kFormatVersion) {
        qxpack::PackGrid g = patchGrid(5, 5, 2, 2);
        g.body = body;
        g.version = version;
        std::string error;
        ASSERT_TRUE(qxpack::writePack(path(file), g, postHeights(g), &error)) << error;
    }
    std::unique_ptr<DemProvider> provide(const std::string& settings) {
        return std::unique_ptr<DemProvider>(new DemProvider(true, settings, "relivex.cfg", folder()));
    }
    std::string folder() const { return (dir_ / "").string(); }
    const std::string kBoth = "body Moon 1737400 moon.qxtp\nbody Mars 3396190 mars.qxtp\n";
};

struct Place {
    const char* why;
    double lat, lng, above;   // degrees; metres above the radius the point lies
};

void PrintTo(const Place& p, std::ostream* os) { *os << p.why; }

const Place kPlaces[] = {
    {"on a post", 9.5, 20.25, 0.0},
    {"between posts", 9.3, 20.6, 0.0},
    {"from far above", 8.2, 20.9, 1000.0},
    {"from inside the body", 9.9, 20.1, -50000.0},
    {"longitude given past 360", 9.3, 380.6, 0.0},
};

class DemPlaces : public Dem, public ::testing::WithParamInterface<Place> {};

TEST_P(DemPlaces, AnswersTheRadiusPlusThePacksHeightUnderThePoint) {
    const Place& p = GetParam();
    auto dem = provide(kBoth);
    ASSERT_EQ(dem->status(), "");
    const Point m = at(p.lat, p.lng, kMoon + p.above);
    EXPECT_NEAR(dem->bodyAlt("Moon", m.x, m.y, m.z), kMoon + patchHeight(p.lat, p.lng), 1e-6) << p.why;
    const Point s = at(p.lat, p.lng, kMars + p.above);
    EXPECT_NEAR(dem->bodyAlt("Mars", s.x, s.y, s.z), kMars + patchHeight(p.lat, p.lng), 1e-6) << p.why;
}

INSTANTIATE_TEST_SUITE_P(Places, DemPlaces, ::testing::ValuesIn(kPlaces));

TEST_F(Dem, BodiesAreFoundByNameIgnoringCase) {
    auto dem = provide(kBoth);
    const Point p = at(9.0, 20.5, kMoon);
    const double h = kMoon + patchHeight(9.0, 20.5);
    EXPECT_NEAR(dem->bodyAlt("moon", p.x, p.y, p.z), h, 1e-6);
    EXPECT_NEAR(dem->bodyAlt("MOON", p.x, p.y, p.z), h, 1e-6);
    EXPECT_EQ(dem->bodyMaxAlt("mOoN"), 100000.0);
    for (const char* other : {"Earth", "Moo", "Moon ", ""}) {
        EXPECT_TRUE(std::isnan(dem->bodyAlt(other, p.x, p.y, p.z))) << other;
        EXPECT_TRUE(std::isnan(dem->bodyMaxAlt(other))) << other;
    }
    EXPECT_TRUE(std::isnan(dem->bodyAlt(nullptr, p.x, p.y, p.z)));
    EXPECT_TRUE(std::isnan(dem->bodyMaxAlt(nullptr)));
}

TEST_F(Dem, APointWithoutADirectionHasNoData) {
    auto dem = provide(kBoth);
    const double inf = HUGE_VAL, nan = std::nan("");
    const Point bad[] = {{0, 0, 0}, {nan, 1, 1}, {1, nan, 1}, {1, 1, nan}, {inf, 0, 0}, {0, 0, -inf}};
    for (const Point& p : bad) EXPECT_TRUE(std::isnan(dem->bodyAlt("Moon", p.x, p.y, p.z))) << p.x << "," << p.y << "," << p.z;
    // Huge but finite points still have a direction.
    const Point distant = at(9.0, 20.5, 1e300);
    EXPECT_NEAR(dem->bodyAlt("Moon", distant.x, distant.y, distant.z), kMoon + patchHeight(9.0, 20.5), 1e-6);
}

TEST_F(Dem, OutsideThePackThereIsNoData) {
    auto dem = provide(kBoth);
    for (const Point& p : {at(0.0, 0.0, kMoon), at(-9.0, 20.5, kMoon), at(9.0, -159.5, kMoon), at(90.0, 0.0, kMoon)})
        EXPECT_TRUE(std::isnan(dem->bodyAlt("Moon", p.x, p.y, p.z)));
}

// ---- packs set aside ---------------------------------------------------------------

struct SetAside {
    const char* name;
    // Spoils the Moon's pack; mars holds the Mars pack's bytes.
    void (*spoil)(std::vector<uint8_t>& moon, const std::vector<uint8_t>& mars);
    bool remove;   // no pack at all
    const char* reason;
};

void PrintTo(const SetAside& s, std::ostream* os) { *os << s.name; }

using Bytes = std::vector<uint8_t>;

const SetAside kSetAside[] = {
    {"missing", nullptr, true, "no such file"},
    {"truncated_header", [](Bytes& b, const Bytes&) { b.resize(90); }, false, "ends inside the pack header"},
    {"foreign", [](Bytes& b, const Bytes&) { b.assign(1000, 'x'); }, false, "not a terrain pack"},
    {"future_version", [](Bytes& b, const Bytes&) { qxpack::putU32(&b[4], 3); }, false, "format version 3"},
    {"header_checksum", [](Bytes& b, const Bytes&) { b[100] ^= 1; }, false, "header's checksum"},
    {"index_past_the_end", [](Bytes& b, const Bytes&) { b.resize(b.size() - 1); }, false, "inside the tile index"},
    {"another_bodys_pack", [](Bytes& b, const Bytes& mars) { b = mars; }, false, "a pack for the body 'Mars', not 'Moon'"},
};

class DemSetAside : public Dem, public ::testing::WithParamInterface<SetAside> {};

TEST_P(DemSetAside, TheBodyHasNoDataAndTheStatusSaysWhy) {
    const SetAside& c = GetParam();
    if (c.remove) {
        fs::remove(path("moon.qxtp"));
    } else {
        Bytes moon = bytesOf("moon.qxtp");
        c.spoil(moon, bytesOf("mars.qxtp"));
        writeBytes("moon.qxtp", moon);
    }
    auto dem = provide(kBoth);
    EXPECT_TRUE(std::isnan(dem->bodyMaxAlt("Moon")));
    for (const Place& p : kPlaces) {
        const Point m = at(p.lat, p.lng, kMoon);
        EXPECT_TRUE(std::isnan(dem->bodyAlt("Moon", m.x, m.y, m.z))) << p.why;
    }
    const std::string status = dem->status();
    EXPECT_EQ(status.rfind("Moon: ", 0), 0u) << status;
    EXPECT_NE(status.find("moon.qxtp"), std::string::npos) << status;
    EXPECT_NE(status.find(c.reason), std::string::npos) << status;
    ASSERT_NE(dem->bodyStatus("moon"), nullptr);
    EXPECT_NE(dem->bodyStatus("moon")->find(c.reason), std::string::npos);
    // The other body is served as before.
    EXPECT_EQ(*dem->bodyStatus("Mars"), "");
    const Point s = at(9.0, 20.5, kMars);
    EXPECT_NEAR(dem->bodyAlt("Mars", s.x, s.y, s.z), kMars + patchHeight(9.0, 20.5), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Packs, DemSetAside, ::testing::ValuesIn(kSetAside),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dem, ABadTileLosesOnlyItsOwnPlacesAndIsReported) {
    // Tile 1 holds rows 0-1, columns 2-3: 256 + 16 bytes in, 16 bytes long
    // in the plain form.
    writeGrid("moon.qxtp", "Moon", qxpack::kFormatVersionPlain);
    Bytes b = bytesOf("moon.qxtp");
    b[256 + 16 + 3] ^= 0x10;
    writeBytes("moon.qxtp", b);
    auto dem = provide(kBoth);
    EXPECT_EQ(dem->status(), "") << "the index is sound; the tile is not read yet";
    const Point bad = at(9.75, 20.6, kMoon);   // rows 0-1, columns 2-3
    const Point good = at(8.5, 20.1, kMoon);   // rows 3, columns 0-1
    EXPECT_TRUE(std::isnan(dem->bodyAlt("Moon", bad.x, bad.y, bad.z)));
    EXPECT_NEAR(dem->bodyAlt("Moon", good.x, good.y, good.z), kMoon + patchHeight(8.5, 20.1), 1e-6);
    EXPECT_NE(dem->status().find("Moon: "), std::string::npos);
    EXPECT_NE(dem->status().find("tile 1's checksum does not match"), std::string::npos) << dem->status();
    EXPECT_EQ(dem->bodyMaxAlt("Moon"), 100000.0) << "the rest of the pack is still served";
}

TEST_F(Dem, SettingsSetAsideServeNoBody) {
    auto dem = provide(kBoth + "cache none\n");
    EXPECT_EQ(dem->status(), "relivex.cfg:3: 'none' is not a number (after 'cache')");
    const Point p = at(9.0, 20.5, kMoon);
    EXPECT_TRUE(std::isnan(dem->bodyAlt("Moon", p.x, p.y, p.z)));
    EXPECT_TRUE(std::isnan(dem->bodyMaxAlt("Moon")));
    EXPECT_EQ(dem->bodyStatus("Moon"), nullptr);
}

TEST_F(Dem, WithoutASettingsFileNoBodyIsServed) {
    DemProvider dem(false, "", "relivex.cfg", folder());
    EXPECT_NE(dem.status().find("relivex.cfg: no settings file"), std::string::npos);
    EXPECT_TRUE(std::isnan(dem.bodyMaxAlt("Moon")));
    EXPECT_TRUE(std::isnan(dem.classicMaxAlt()));
}

TEST_F(Dem, MaxaltIsTheSettingForEveryServedBody) {
    auto dem = provide(kBoth + "maxalt 1234.5\n");
    EXPECT_EQ(dem->bodyMaxAlt("Moon"), 1234.5);
    EXPECT_EQ(dem->bodyMaxAlt("Mars"), 1234.5);
}

// ---- the tile cache --------------------------------------------------------------

TEST_F(Dem, MemoryStaysWithinTheCacheSettingWhateverThePacksSize) {
    // 4 MiB of tiles (64 of 128 x 128 posts), a cache of 1 MiB.
    qxpack::PackGrid g = patchGrid(1024, 1024, 128, 128);
    g.latSpacing = 0.01;
    g.lngSpacing = 0.01;
    std::string error;
    ASSERT_TRUE(qxpack::writePack(path("big.qxtp"), g,
                                  [](uint32_t row0, uint32_t col0, uint32_t rows, uint32_t cols, double* out, std::string*) {
                                      for (uint32_t r = 0; r < rows; ++r)
                                          for (uint32_t c = 0; c < cols; ++c)
                                              out[r * cols + c] = 0.5 * (row0 + r) - 0.3 * (col0 + c);
                                      return true;
                                  },
                                  &error))
        << error;
    auto dem = provide("body Moon 1737400 big.qxtp\ncache 1\n");
    ASSERT_EQ(dem->status(), "");
    size_t most = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (uint32_t r = 3; r < 1024; r += 61)
            for (uint32_t c = 5; c < 1024; c += 67) {
                const double lat = 10.0 - 0.01 * r, lng = 20.0 + 0.01 * c;
                const Point p = at(lat, lng, kMoon);
                ASSERT_NEAR(dem->bodyAlt("Moon", p.x, p.y, p.z), kMoon + 0.5 * r - 0.3 * c, 1e-5) << r << "," << c;
                most = std::max(most, dem->cacheBytes());
            }
    EXPECT_LE(most, size_t(1) << 20);
    EXPECT_GT(most, size_t(128 * 128 * 4)) << "more than one tile held";
}

// ---- the classic calls -----------------------------------------------------------

TEST_F(Dem, TheClassicCallsAnswerForTheNamedBodyThroughItsAxes) {
    // The body's pole along global y, its longitude 0 along global x: the
    // default axes. A global vector (x, y, z) is the body-frame (x, z, y).
    auto dem = provide(kBoth + "classic mars\n");
    EXPECT_EQ(dem->classicMaxAlt(), 100000.0);
    const Point p = at(9.3, 20.6, kMars);
    EXPECT_NEAR(dem->classicAlt(p.x, p.z, p.y), kMars + patchHeight(9.3, 20.6), 1e-6);
    EXPECT_EQ(dem->classicAlt(p.x, p.z, p.y), dem->bodyAlt("Mars", p.x, p.y, p.z));

    auto turned = provide(kBoth + "classic Mars\nclassic_axes 0 1 0  -1 0 0  0 0 1\n");
    // Body x along global y, body y along global -x, pole along global z.
    EXPECT_NEAR(turned->classicAlt(-p.y, p.x, p.z), kMars + patchHeight(9.3, 20.6), 1e-6);
}

TEST_F(Dem, WithoutAClassicBodyTheClassicCallsHaveNoData) {
    auto dem = provide(kBoth);
    EXPECT_TRUE(std::isnan(dem->classicMaxAlt()));
    const Point p = at(9.3, 20.6, kMoon);
    EXPECT_TRUE(std::isnan(dem->classicAlt(p.x, p.z, p.y)));
}

// ---- a pack past 4 GiB -----------------------------------------------------------

TEST_F(Dem, APackPast4GiBIsServed) {
    ASSERT_TRUE(relocatePack(bytesOf("moon.qxtp"), path("far.qxtp"), (uint64_t(6) << 30) + 7, true));
    ASSERT_GT(fs::file_size(path("far.qxtp")), uint64_t(6) << 30);
    auto dem = provide("body Moon 1737400 far.qxtp\n");
    ASSERT_EQ(dem->status(), "");
    for (const Place& p : kPlaces) {
        const Point m = at(p.lat, p.lng, kMoon + p.above);
        EXPECT_NEAR(dem->bodyAlt("Moon", m.x, m.y, m.z), kMoon + patchHeight(p.lat, p.lng), 1e-6) << p.why;
    }
}

}  // namespace

// ---- several packs per body ------------------------------------------------------

namespace {

// A coarse pack of the Moon all round it (2 degrees a post, heights a gentle
// wave) and a fine one over 8..10 N, 20..21 E (0.05 degrees a post, the
// wave plus 40 m of its own relief), with a hole of no data in its middle.
double coarseHeight(double latDeg, double lngDeg) {
    return 200.0 + 150.0 * std::sin(latDeg * kPi / 90.0) * std::cos(lngDeg * kPi / 60.0);
}
double fineHeight(double latDeg, double lngDeg) {
    return coarseHeight(latDeg, lngDeg) + 40.0 * std::sin(latDeg * 7.0) * std::cos(lngDeg * 5.0);
}

class Stacked : public Dem {
protected:
    void SetUp() override {
        Dem::SetUp();
        qxpack::PackGrid c;
        c.body = "Moon";
        c.firstLat = 89.0;
        c.firstLng = -179.0;
        c.latSpacing = c.lngSpacing = 2.0;
        c.rows = 90;
        c.cols = 180;
        c.tileRows = c.tileCols = 64;
        c.heightScale = 0.001;
        write("coarse.qxtp", c, coarseHeight, false);
        qxpack::PackGrid f = c;
        f.firstLat = 10.0;
        f.firstLng = 20.0;
        f.latSpacing = f.lngSpacing = 0.05;
        f.rows = 41;
        f.cols = 21;
        f.tileRows = f.tileCols = 16;
        write("fine.qxtp", f, fineHeight, true);
    }
    void write(const std::string& file, const qxpack::PackGrid& g, double (*height)(double, double), bool hole) {
        std::vector<double> h(size_t(g.rows) * g.cols);
        for (uint32_t r = 0; r < g.rows; ++r)
            for (uint32_t c = 0; c < g.cols; ++c) {
                const double lat = g.firstLat - r * g.latSpacing, lng = g.firstLng + c * g.lngSpacing;
                // The hole: 8.9..9.1 N, 20.45..20.55 E.
                const bool gap = hole && r >= 18 && r <= 22 && c >= 9 && c <= 11;
                h[size_t(r) * g.cols + c] = gap ? std::nan("") : height(lat, lng);
            }
        std::string error;
        ASSERT_TRUE(qxpack::writePack(path(file), g, h, &error)) << error;
    }
    double alt(DemProvider& dem, double latDeg, double lngDeg) {
        const Point p = at(latDeg, lngDeg, kMoon + 1000.0);
        return dem.bodyAlt("Moon", p.x, p.y, p.z) - kMoon;
    }
    const std::string kStack = "body Moon 1737400 fine.qxtp\nbody Moon 1737400 coarse.qxtp\n";
};

// The coarse pack's own answer there.
double coarseAt(DemProvider& coarse, double latDeg, double lngDeg) {
    const Point p = at(latDeg, lngDeg, kMoon + 1000.0);
    return coarse.bodyAlt("Moon", p.x, p.y, p.z) - kMoon;
}

}  // namespace

TEST_F(Stacked, TheFirstPackWithDataAnswersInTheSettingsOrder) {
    auto dem = provide(kStack);
    auto coarse = provide("body Moon 1737400 coarse.qxtp\n");
    ASSERT_EQ(dem->status(), "");
    // Well inside the fine pack: its heights, to its millimetre.
    EXPECT_NEAR(alt(*dem, 9.5, 20.3), fineHeight(9.5, 20.3), 0.01);
    EXPECT_NEAR(alt(*dem, 8.6, 20.8), fineHeight(8.6, 20.8), 0.01);
    // Beyond it: the coarse pack's, not the sphere.
    EXPECT_EQ(alt(*dem, 30.0, -40.0), coarseAt(*coarse, 30.0, -40.0));
    EXPECT_EQ(alt(*dem, 9.5, 21.5), coarseAt(*coarse, 9.5, 21.5));
    // In the fine pack's hole: the coarse pack's.
    EXPECT_EQ(alt(*dem, 9.0, 20.5), coarseAt(*coarse, 9.0, 20.5));
    // The other order: the coarse pack covers everything, the fine one never answers.
    auto reversed = provide("body Moon 1737400 coarse.qxtp\nbody Moon 1737400 fine.qxtp\n");
    EXPECT_EQ(alt(*reversed, 9.5, 20.3), coarseAt(*coarse, 9.5, 20.3));
}

// Where the fine pack ends (at its grid's edge and around its hole) the
// ground runs on without a step: sampled every 5 m across, no two neighbours
// differ by more than the terrain's own slope allows (here at most 0.25 m
// over 5 m), while a plain switch from one pack to the other would jump by
// their difference, tens of metres.
struct Crossing {
    const char* why;
    double lat0, lng0, lat1, lng1;   // degrees, from one pack into the other
};

void PrintTo(const Crossing& c, std::ostream* os) { *os << c.why; }

const Crossing kCrossings[] = {
    {"out over the eastern edge", 9.53, 20.9, 9.53, 21.1},
    {"out over the northern edge", 9.9, 20.37, 10.1, 20.37},
    {"out over the south-western corner", 8.1, 20.1, 7.9, 19.9},
    {"into the hole", 9.27, 20.5, 8.93, 20.5},
};

class StackedEdge : public Stacked, public ::testing::WithParamInterface<Crossing> {};

TEST_P(StackedEdge, LeavesNoStep) {
    const Crossing& c = GetParam();
    auto dem = provide(kStack);
    auto coarse = provide("body Moon 1737400 coarse.qxtp\n");
    const double metresPerDegree = kMoon * kPi / 180.0;
    const double span = std::hypot(c.lat1 - c.lat0, c.lng1 - c.lng0) * metresPerDegree;
    const int n = int(span / 5.0);
    double last = alt(*dem, c.lat0, c.lng0), biggest = 0.0, apart = 0.0;
    ASSERT_FALSE(std::isnan(last));
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n;
        const double lat = c.lat0 + t * (c.lat1 - c.lat0), lng = c.lng0 + t * (c.lng1 - c.lng0);
        const double h = alt(*dem, lat, lng);
        ASSERT_FALSE(std::isnan(h)) << t;
        biggest = std::max(biggest, std::fabs(h - last));
        apart = std::max(apart, std::fabs(fineHeight(lat, lng) - coarseAt(*coarse, lat, lng)));
        last = h;
    }
    EXPECT_LT(biggest, 0.25) << c.why << ": the largest step between samples 5 m apart";
    EXPECT_GT(apart, 5.0) << "the packs differ there by more than a step could hide";
    // Each end is the pack it lies in.
    EXPECT_EQ(alt(*dem, c.lat1, c.lng1), coarseAt(*coarse, c.lat1, c.lng1));
}

INSTANTIATE_TEST_SUITE_P(Crossings, StackedEdge, ::testing::ValuesIn(kCrossings), [](const auto& info) {
    std::string name = info.param.why;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// A south-polar pack as the terrain tool builds one, over the coarse pack:
// its last row lies on the pole and it wraps in longitude, so that row is
// all the pole and no outer edge. Its heights stand 60 m over the coarse
// pack's, one height at the pole.
double polarHeight(double latDeg, double lngDeg) {
    return coarseHeight(latDeg, lngDeg) + 60.0 + 4.0 * (latDeg + 90.0) * std::cos(lngDeg * kPi / 45.0);
}

class StackedPolar : public Stacked {
protected:
    void SetUp() override {
        Stacked::SetUp();
        qxpack::PackGrid p;
        p.body = "Moon";
        p.firstLat = -80.0;
        p.firstLng = -180.0;
        p.latSpacing = 0.05;
        p.lngSpacing = 0.5;
        p.rows = 201;   // the last on -90
        p.cols = 720;   // once round
        p.tileRows = p.tileCols = 64;
        p.heightScale = 0.001;
        write("polar.qxtp", p, polarHeight, false);
    }
    const std::string kPolarStack = "body Moon 1737400 polar.qxtp\nbody Moon 1737400 coarse.qxtp\n";
};

// At the pole and within one row of it, the polar pack answers alone, as it
// does without the coarse pack under it.
TEST_F(StackedPolar, APackWithARowOnThePoleAnswersThereItself) {
    auto dem = provide(kPolarStack);
    auto polar = provide("body Moon 1737400 polar.qxtp\n");
    auto coarse = provide("body Moon 1737400 coarse.qxtp\n");
    ASSERT_EQ(dem->status(), "");
    for (double lat : {-90.0, -89.999, -89.995, -89.975, -89.951, -89.95})
        for (double lng : {-180.0, -97.3, 0.0, 0.25, 45.0, 179.75}) {
            const double fine = alt(*polar, lat, lng), below = alt(*coarse, lat, lng);
            ASSERT_FALSE(std::isnan(fine)) << lat << " " << lng;
            EXPECT_NEAR(fine, polarHeight(lat, lng), 0.05) << lat << " " << lng;
            EXPECT_GT(std::fabs(fine - below), 50.0) << "the packs differ there";
            EXPECT_NEAR(alt(*dem, lat, lng), fine, 1e-6) << lat << " " << lng;
        }
    // The pole itself, a point with no longitude of its own.
    const double below = -(kMoon + 1000.0);
    EXPECT_NEAR(dem->bodyAlt("Moon", 0.0, 0.0, below) - kMoon, polarHeight(-90.0, 0.0), 0.01);
    EXPECT_NEAR(dem->bodyAlt("Moon", 0.0, 0.0, below), polar->bodyAlt("Moon", 0.0, 0.0, below), 1e-6);
}

TEST_F(Stacked, APackSetAsideOrABadTileLeavesTheOthersServingAndIsReported) {
    auto dem = provide("body Moon 1737400 nothere.qxtp\n" + kStack);
    auto coarse = provide("body Moon 1737400 coarse.qxtp\n");
    EXPECT_NE(dem->status().find("Moon: "), std::string::npos) << dem->status();
    EXPECT_NE(dem->status().find("nothere.qxtp: no such file"), std::string::npos) << dem->status();
    EXPECT_EQ(dem->bodyMaxAlt("Moon"), 100000.0);
    EXPECT_NEAR(alt(*dem, 9.5, 20.3), fineHeight(9.5, 20.3), 0.01);

    // A fine tile whose heights the header does not allow: the coarse pack
    // answers there, and the status says which tile.
    Bytes b = bytesOf("fine.qxtp");
    qxpack::putF64(&b[qxpack::at::maxHeight], qxpack::getF64(&b[qxpack::at::minHeight]) + 1.0);
    resealHeader(b);
    writeBytes("fine.qxtp", b);
    auto damaged = provide(kStack);
    EXPECT_EQ(damaged->status(), "");
    EXPECT_EQ(alt(*damaged, 9.5, 20.3), coarseAt(*coarse, 9.5, 20.3));
    EXPECT_NE(damaged->status().find("fine.qxtp: tile "), std::string::npos) << damaged->status();
    EXPECT_NE(damaged->status().find("outside the pack's range"), std::string::npos) << damaged->status();
    EXPECT_EQ(*damaged->bodyStatus("moon"), damaged->status().substr(6));
}

// ---- the status record -----------------------------------------------------------

namespace {
std::string readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST_F(Dem, TheStatusRecordSaysWhatIsServedAndLaterWhatWasFoundDamaged) {
    const std::string record = path("relivex-status.txt");
    {
        DemProvider dem(true, kBoth, "relivex.cfg", folder(), record);
        std::string text = readFile(record);
        EXPECT_NE(text.find("\nserved: 2 packs of 2 bodies\n"), std::string::npos) << text;
    }
    writeGrid("moon.qxtp", "Moon", qxpack::kFormatVersionPlain);
    Bytes b = bytesOf("moon.qxtp");
    b[256 + 16 + 3] ^= 0x10;   // tile 1 (rows 0-1, columns 2-3)
    writeBytes("moon.qxtp", b);
    DemProvider dem(true, kBoth + "body Ceres 469730 nothere.qxtp\n", "relivex.cfg", folder(), record);
    std::string text = readFile(record);
    EXPECT_NE(text.find("\nCeres: "), std::string::npos) << text;
    EXPECT_NE(text.find("nothere.qxtp: no such file"), std::string::npos) << text;
    EXPECT_EQ(text.find("checksum"), std::string::npos) << "the tile is not read yet: " << text;
    const Point bad = at(9.75, 20.6, kMoon);
    EXPECT_TRUE(std::isnan(dem.bodyAlt("Moon", bad.x, bad.y, bad.z)));
    text = readFile(record);
    EXPECT_NE(text.find("\nMoon: "), std::string::npos) << text;
    EXPECT_NE(text.find("tile 1's checksum does not match"), std::string::npos) << text;
    EXPECT_NE(text.find("nothere.qxtp"), std::string::npos) << "the whole status: " << text;
    EXPECT_FALSE(fs::exists(record + ".part"));
}

TEST_F(Dem, ARecordThatCannotBeRewrittenDoesNotLeaveAnOlderOneStanding) {
    const std::string record = path("relivex-status.txt");
    {
        DemProvider dem(true, kBoth, "relivex.cfg", folder(), record);
        ASSERT_NE(readFile(record).find("\nserved: "), std::string::npos);
    }
    // The record cannot be written now: its scratch name is taken by a folder.
    fs::create_directory(record + ".part");
    DemProvider dem(true, kBoth + "body Ceres 469730 nothere.qxtp\n", "relivex.cfg", folder(), record);
    EXPECT_NE(dem.status().find("nothere.qxtp: no such file"), std::string::npos) << dem.status();
    EXPECT_FALSE(fs::exists(record)) << "an earlier load's record still says: " << readFile(record);
}
