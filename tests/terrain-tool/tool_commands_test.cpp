// quarrix-terrain run as a program, as a user runs it: what it prints, what
// it writes and its exit status, for good and bad command lines and inputs.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <cpl_conv.h>
#include <gdal.h>

#include "pack_format.h"
#include "quarrix/version.h"
#include "runner_process.h"
#include "synthetic_dem.h"
#include "terrain_pack.h"

namespace {

namespace fs = std::filesystem;
using terraintest::SyntheticDem;

// How one run of the tool ended: the exit status and the two output streams, kept apart so that a
// test can tell answers from error messages. An exitCode of -1 means no normal exit was seen, and
// no test expects that value.
struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// Reads in binary so that packs and DEMs can be compared byte for byte. A file that cannot be
// opened gives an empty string, not a failure.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the tool through the shell, found by a path relative to the working directory. The shell
// sees args as they stand, so a value with a space must come with its own quotes. Text in before
// runs first in the same shell, which lets a limit set there hold for the tool too. Each run
// overwrites the stdout.txt and stderr.txt of the run before it in that folder.
Outcome runTool(const fs::path& dir, const std::string& args, const std::string& before = "") {
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    // With both outputs sent to files the tool has no terminal to write to, and with /dev/null as
    // its input it cannot wait for a keypress.
    const std::string cmd = before + "tools/quarrix-terrain " + args + " > " + out.string() + " 2> " + err.string() + " < /dev/null";
    Outcome o;
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit status, so the two macros have to unpack it
    // before it can be compared with 0, 1 or 2.
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = readAll(out);
    o.err = readAll(err);
    return o;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The DEM the commands work on: 6 x 4 pixels of half a degree from 10 E,
// 50 N; height 100 * row + 10 * col + 6, stored as half of (height - 20);
// pixel (col 5, row 3) has no data.
SyntheticDem knownDem() {
    SyntheticDem d;
    d.cols = 6;
    d.rows = 4;
    d.type = "Int16";
    // Scale and offset are set so that a tool that ignored them would give wrong heights in every
    // test that samples this DEM.
    d.hasScale = true;
    d.scale = 2.0;
    d.offset = 20.0;
    d.hasNoData = true;
    // Compared with the stored number, before scale and offset are applied. The stored heights run
    // from -7 to 170, so none of them can be taken for it.
    d.noData = -999;
    // Column 2 of row 1 is 126 m high and is stored as (126 - 20) / 2 = 53, which reads back as 53
    // * 2 + 20 = 126. Every stored value is a whole number, so Int16 loses nothing.
    d.value = [](int c, int r, int) { return c == 5 && r == 3 ? -999.0 : (100.0 * r + 10.0 * c + 6.0 - 20.0) / 2.0; };
    return d;
}

// The height knownDem() encodes, from the formula alone: it also gives a number, 356, for the
// pixel without data, so callers must treat column 5 of row 3 apart.
double knownHeight(int col, int row) { return 100.0 * row + 10.0 * col + 6.0; }
// Centres lie half a pixel inside the raster's edge: row 0 is at 49.75 and row 3 at 48.25. The
// numbers repeat SyntheticDem's default geotransform, which knownDem() keeps, and must change with
// it.
double centreLat(int row) { return 50.0 - (row + 0.5) * 0.5; }
double centreLng(int col) { return 10.0 + (col + 0.5) * 0.5; }

// Gives each test a folder of its own with the known DEM already in it, and the steps that most
// tests share: building its pack and sampling one position.
class ToolCommands : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The name of a parameterised test includes its case, so cases do not share a folder
        // either.
        dir_ = terraintest::freshFolder(std::string("cmd_") + info->name());
        dem_ = (dir_ / "known.tif").string();
        std::string error;
        // A fatal failure here keeps the test body from running without its input.
        ASSERT_TRUE(terraintest::writeSyntheticDem(dem_, knownDem(), &error)) << error;
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Builds the known DEM's pack; returns its path.
    std::string buildKnown() {
        // Built without --force, so a second call in the same test would be refused: call it once
        // and keep the path.
        const std::string pack = path("known.qxtp");
        const Outcome o = runTool(dir_, "build " + dem_ + " --body Moon --out " + pack + " --quiet");
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_EQ(0, o.exitCode) << o.err;
        return pack;
    }

    // Returns the tool's answer as printed, either a number or "no data" with a line end. Both
    // count as success, so the exit status must be 0 for a hole as well.
    std::string sample(const std::string& pack, double lat, double lng) {
        char args[256];
        // Seventeen significant digits carry a double through text unchanged, so the tool gets the
        // very position the test worked out.
        std::snprintf(args, sizeof args, " %.17g %.17g", lat, lng);
        const Outcome o = runTool(dir_, "sample " + pack + args);
        EXPECT_EQ(0, o.exitCode) << o.err;
        return o.out;
    }

    fs::path dir_;
    std::string dem_;
};

TEST_F(ToolCommands, SampleAnswersEveryPixelCentreWithItsHeight) {
    const std::string pack = buildKnown();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 6; ++c) {
            const std::string got = sample(pack, centreLat(r), centreLng(c));
            if (c == 5 && r == 3) {
                EXPECT_EQ("no data\n", got);
            } else {
                // strtod gives 0 for text that is not a number. The known heights start at 6, so a
                // wrong "no data" fails here instead of passing as a height.
                EXPECT_NEAR(knownHeight(c, r), std::strtod(got.c_str(), nullptr), 0.0005) << r << "," << c << ": " << got;
            }
        }
    }
}

TEST_F(ToolCommands, SampleInterpolatesBetweenCentresAndHasNoDataBeyondThem) {
    const std::string pack = buildKnown();
    struct Row {
        double lat, lng;
        double expected;  // NaN: no data
    };
    // The first position lies amid four centres of 126, 136, 226 and 236 m, whose mean is 181. The
    // second is a quarter of the way from 6 to 16 m, so 8.5. The fourth is halfway to the pixel
    // without data, which must not be blended in. The last is a full turn east of a centre and
    // must give that centre's height.
    const Row rows[] = {
        {(centreLat(1) + centreLat(2)) / 2, (centreLng(2) + centreLng(3)) / 2, 181.0},
        {centreLat(0), centreLng(0) + 0.125, 8.5},
        {centreLat(0) + 0.01, centreLng(0), NAN},  // in the outer half pixel
        {centreLat(3), centreLng(4) + 0.25, NAN},  // next to the pixel without data
        {centreLat(2), centreLng(2) + 360.0, knownHeight(2, 2)},
    };
    for (const Row& row : rows) {
        const std::string got = sample(pack, row.lat, row.lng);
        // NaN equals nothing, itself included, so the rows without data need this test and a
        // comparison of text.
        if (std::isnan(row.expected)) {
            EXPECT_EQ("no data\n", got) << row.lat << " " << row.lng;
        } else {
            EXPECT_NEAR(row.expected, std::strtod(got.c_str(), nullptr), 0.0005) << row.lat << " " << row.lng;
        }
    }
}

// The expected limits are those of the pixel centres, not of the raster's edges at 50 and 48
// degrees. The highest height is 346 because the pixel that would hold 356 has no data.
TEST_F(ToolCommands, InfoTellsTheGridAndChecksTheTiles) {
    const std::string pack = buildKnown();
    const Outcome o = runTool(dir_, "info " + pack);
    EXPECT_EQ(0, o.exitCode) << o.err;
    EXPECT_TRUE(contains(o.out, "(format version 2: compact tiles")) << o.out;
    EXPECT_TRUE(contains(o.out, "body      Moon")) << o.out;
    EXPECT_TRUE(contains(o.out, "4 rows x 6 columns, every 0.5 degrees")) << o.out;
    EXPECT_TRUE(contains(o.out, "latitude  49.75 to 48.25")) << o.out;
    EXPECT_TRUE(contains(o.out, "longitude 10.25 to 12.75")) << o.out;
    EXPECT_TRUE(contains(o.out, "heights   6.000 to 346.000 m")) << o.out;
    EXPECT_TRUE(contains(o.out, "checked   every tile's checksum and heights: good\n")) << o.out;
}

// A tile whose checksum is good but whose heights the header's range does
// not allow (the header's highest lowered, its checksum made good again) is
// a damaged tile: info says why and fails, and names it no good.
TEST_F(ToolCommands, InfoRefusesATileWithHeightsOutsideThePacksRange) {
    const std::string pack = buildKnown();
    std::string bytes = readAll(pack);
    // The header is changed in place below, so the file must be long enough to hold one.
    ASSERT_GT(bytes.size(), qxpack::kHeaderSize);
    uint8_t* header = reinterpret_cast<uint8_t*>(&bytes[0]);
    // Row 0 reaches only 56 m and row 1 starts at 106 m, so 106 is the lowest height above the new
    // limit and the one the message names.
    qxpack::putF64(header + qxpack::at::maxHeight, 100.0);
    // Has to follow the change above: the sum is taken over the header bytes before its own field.
    // With the old sum the test could fail at the header and never reach the tiles.
    qxpack::putU32(header + qxpack::at::headerCrc, qxpack::crc32(header, qxpack::at::headerCrc));
    // The unnamed stream closes at the end of this statement, so the whole file is on disk before
    // the tool opens it.
    std::ofstream(pack, std::ios::binary | std::ios::trunc) << bytes;
    const Outcome o = runTool(dir_, "info " + pack);
    EXPECT_EQ(1, o.exitCode) << o.out;
    EXPECT_TRUE(contains(o.out, "heights   6.000 to 100.000 m")) << "the header opens: " << o.out;
    EXPECT_TRUE(contains(o.err, "tile 0 holds a height of 106 m, outside the pack's range 6 to 100 m")) << o.err;
    EXPECT_TRUE(contains(o.err, "1 of 1 tiles cannot be read")) << o.err;
    EXPECT_FALSE(contains(o.out, "good")) << o.out;
}

// Unlike the test before, no checksum is mended here.
TEST_F(ToolCommands, InfoRefusesADamagedTile) {
    const std::string pack = buildKnown();
    {
        // Opening for both reading and writing keeps the other bytes, where writing alone would
        // empty the file. The braces close the stream before the tool runs.
        std::fstream f(pack, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(256 + 8);  // a post of the first tile
        f.put('\x5a');
    }
    const Outcome o = runTool(dir_, "info " + pack);
    EXPECT_EQ(1, o.exitCode);
    EXPECT_TRUE(contains(o.err, "1 of 1 tiles cannot be read")) << o.err;
}

TEST_F(ToolCommands, BuildMergesInputsTheLaterWinning) {
    // A second DEM over the known one's eastern half, one pixel further east,
    // 1000 m everywhere.
    SyntheticDem east;
    east.cols = 4;
    east.rows = 4;
    // Three columns of half a degree east of 10, so the two grids line up and this raster covers
    // columns 3 to 6 of the known one.
    east.geotransform[0] = 11.5;
    east.value = [](int, int, int) { return 1000.0; };
    const std::string second = path("east.tif");
    std::string error;
    ASSERT_TRUE(terraintest::writeSyntheticDem(second, east, &error)) << error;
    const std::string pack = path("merged.qxtp");
    const Outcome o = runTool(dir_, "build " + dem_ + " " + second + " --body Moon --out " + pack + " --quiet");
    ASSERT_EQ(0, o.exitCode) << o.err;
    // Column 0 lies in the first input alone and keeps its 106 m. Column 3 lies in both and would
    // be 136 m if the first one won. Column 5 of row 3 is the known DEM's hole, and column 6 lies
    // in the second input alone.
    EXPECT_NEAR(knownHeight(0, 1), std::strtod(sample(pack, centreLat(1), centreLng(0)).c_str(), nullptr), 0.0005);
    EXPECT_NEAR(1000.0, std::strtod(sample(pack, centreLat(1), centreLng(3)).c_str(), nullptr), 0.0005);
    EXPECT_NEAR(1000.0, std::strtod(sample(pack, centreLat(3), centreLng(5)).c_str(), nullptr), 0.0005);
    EXPECT_NEAR(1000.0, std::strtod(sample(pack, centreLat(2), centreLng(6)).c_str(), nullptr), 0.0005);
}

TEST_F(ToolCommands, BuildSaysWhatTheProviderNeeds) {
    const std::string pack = path("known.qxtp");
    const Outcome o = runTool(dir_, "build " + dem_ + " --body Moon --out " + pack + " --radius 1737400 --quiet");
    ASSERT_EQ(0, o.exitCode) << o.err;
    // The line names the pack by its file name, though --out was given the path with its folder.
    EXPECT_TRUE(contains(o.out, "\n  body Moon 1737400 known.qxtp\n")) << o.out;
    EXPECT_EQ("", o.err) << "no progress when stderr is not a terminal";
}

TEST_F(ToolCommands, AnExistingPackIsKeptWithoutForce) {
    const std::string pack = buildKnown();
    const std::string before = readAll(pack);
    // The defaults give 4 x 3 pixels with other heights, so the pack built with --force cannot
    // have the same bytes as the first.
    SyntheticDem other;
    const std::string otherDem = path("other.tif");
    std::string error;
    ASSERT_TRUE(terraintest::writeSyntheticDem(otherDem, other, &error)) << error;
    Outcome o = runTool(dir_, "build " + otherDem + " --body Moon --out " + pack);
    EXPECT_EQ(1, o.exitCode);
    EXPECT_TRUE(contains(o.err, "--force")) << o.err;
    EXPECT_EQ(before, readAll(pack));
    o = runTool(dir_, "build " + otherDem + " --body Moon --out " + pack + " --force");
    EXPECT_EQ(0, o.exitCode) << o.err;
    EXPECT_NE(before, readAll(pack));
}

// The radius printed without --radius: one a user can keep, the source
// ellipsoid's mean radius (2a + b) / 3, or the sphere's own.
TEST_F(ToolCommands, TheRadiusDefaultsToTheEllipsoidsMeanRadius) {
    struct Case {
        const char* crs;
        double radius;
    };
    // The first case comes to 19113026.314 / 3 = 6371008.771 m. The second is a sphere, where the
    // mean is the radius itself.
    const Case cases[] = {{"EPSG:4326", (2.0 * 6378137.0 + 6356752.314245179) / 3.0}, {"IAU_2015:30100", 1737400.0}};
    for (const Case& c : cases) {
        SyntheticDem d = knownDem();
        d.crs = c.crs;
        const std::string dem = path("body.tif"), pack = path("body.qxtp");
        std::string error;
        ASSERT_TRUE(terraintest::writeSyntheticDem(dem, d, &error)) << error;
        // Both cases write to the same names, so the second needs --force to replace the first
        // one's pack.
        const Outcome o = runTool(dir_, "build " + dem + " --body Body --out " + pack + " --force --quiet");
        ASSERT_EQ(0, o.exitCode) << o.err;
        const size_t at = o.out.find("\n  body Body ");
        ASSERT_NE(std::string::npos, at) << o.out;
        // The text searched for is 13 characters long, line end included, so reading starts at the
        // first digit of the radius.
        EXPECT_NEAR(c.radius, std::strtod(o.out.c_str() + at + 13, nullptr), 1e-3) << c.crs << ": " << o.out;
        EXPECT_TRUE(contains(o.out, " body.qxtp\n")) << o.out;
    }
}

// The pack never takes the place of one of its inputs, by whatever path the
// input is named, with or without --force.
TEST_F(ToolCommands, AnOutputThatIsAnInputIsRefused) {
    const std::string before = readAll(dem_);
    // A hard link is a second name for the same file with no path in common to compare, so it is
    // caught only by asking whether the two are one file.
    fs::create_hard_link(dem_, path("linked.tif"));
    const std::string sameByOtherPaths[] = {dem_, (dir_ / "." / "known.tif").string(),
                                            (dir_ / ".." / dir_.filename() / "known.tif").string(), path("linked.tif")};
    for (const std::string& out : sameByOtherPaths) {
        // --force rules out a refusal merely because the output exists. The message must name the
        // input as it was given, whichever spelling --out had.
        const Outcome o = runTool(dir_, "build " + dem_ + " --body Moon --out " + out + " --force --quiet");
        EXPECT_EQ(1, o.exitCode) << out;
        EXPECT_TRUE(contains(o.err, "is the input " + dem_)) << o.err;
        EXPECT_EQ(before, readAll(dem_)) << out;
    }
    // The second of several inputs too.
    const Outcome o = runTool(dir_, "build " + dem_ + " " + path("linked.tif") + " --body Moon --out " +
                                        path("linked.tif") + " --force --quiet");
    EXPECT_EQ(1, o.exitCode);
    EXPECT_EQ(before, readAll(dem_));
}

// Files GDAL reads with an input, made beside the known DEM: each case
// makes its files and says which input to build and which file to write.
struct ReadWith {
    const char* name;
    // Makes the files in dir; returns {input, the file GDAL reads with it}.
    std::pair<std::string, std::string> (*make)(const fs::path& dir, const std::string& dem);
};

void PrintTo(const ReadWith& c, std::ostream* os) { *os << c.name; }

// A virtual raster over `source`, as gdal_translate -of VRT writes one.
std::string virtualRaster(const std::string& source, const std::string& vrt) {
    GDALDatasetH src = GDALOpen(source.c_str(), GA_ReadOnly);
    GDALDatasetH out = src ? GDALCreateCopy(GDALGetDriverByName("VRT"), vrt.c_str(), src, FALSE, nullptr, nullptr,
                                            nullptr)
                           : nullptr;
    if (out) GDALClose(out);
    if (src) GDALClose(src);
    return vrt;
}

const ReadWith kReadWith[] = {
    {"mask",
     [](const fs::path&, const std::string& dem) {
         // Its own mask beside it (GDAL's .msk), with a pixel of no data.
         CPLSetConfigOption("GDAL_TIFF_INTERNAL_MASK", "NO");
         GDALDatasetH ds = GDALOpen(dem.c_str(), GA_Update);
         GDALCreateDatasetMaskBand(ds, GMF_PER_DATASET);
         unsigned char none = 0;
         const bool written = GDALRasterIO(GDALGetMaskBand(GDALGetRasterBand(ds, 1)), GF_Write, 2, 1, 1, 1, &none, 1,
                                           1, GDT_Byte, 0, 0) == CE_None;
         GDALClose(ds);
         CPLSetConfigOption("GDAL_TIFF_INTERNAL_MASK", nullptr);
         return std::make_pair(dem, written ? dem + ".msk" : "(the mask could not be written)");
     }},
    {"aux_xml",
     [](const fs::path&, const std::string& dem) {
         std::ofstream(dem + ".aux.xml") << "<PAMDataset>\n  <Metadata>\n    <MDI key=\"SOURCE\">survey</MDI>\n"
                                            "  </Metadata>\n</PAMDataset>\n";
         return std::make_pair(dem, dem + ".aux.xml");
     }},
    {"source_of_a_vrt",
     [](const fs::path& dir, const std::string& dem) {
         return std::make_pair(virtualRaster(dem, (dir / "over.vrt").string()), dem);
     }},
    {"source_of_a_vrt_in_a_vrt",
     [](const fs::path& dir, const std::string& dem) {
         const std::string inner = virtualRaster(dem, (dir / "inner.vrt").string());
         return std::make_pair(virtualRaster(inner, (dir / "outer.vrt").string()), dem);
     }},
    {"real_aux_xml",
     [](const fs::path& dir, const std::string&) {
         // Olinda from r-cran-stars, shipped with its .aux.xml.
         const fs::path real = "/usr/lib/R/site-library/stars/tif/olinda_dem_utm25s.tif";
         if (!fs::exists(real) || !fs::exists(real.string() + ".aux.xml")) return std::make_pair(std::string(), std::string());
         const std::string copy = (dir / "olinda.tif").string();
         fs::copy_file(real, copy);
         fs::copy_file(real.string() + ".aux.xml", copy + ".aux.xml");
         return std::make_pair(copy, copy + ".aux.xml");
     }},
};

class OutputReadWithAnInput : public ToolCommands, public ::testing::WithParamInterface<ReadWith> {};

// The pack never takes the place of a file GDAL reads as part of an input,
// with or without --force: the input would lose its mask or its source.
TEST_P(OutputReadWithAnInput, IsRefused) {
    const auto made = GetParam().make(dir_, dem_);
    if (made.first.empty()) GTEST_SKIP() << "r-cran-stars' Olinda DEM is not installed (scripts/install-deps.sh)";
    const std::string input = made.first, file = made.second;
    ASSERT_TRUE(fs::exists(file)) << file;
    const std::string before = readAll(file);
    const Outcome o = runTool(dir_, "build " + input + " --body Earth --out " + file + " --force --quiet");
    EXPECT_EQ(1, o.exitCode) << o.out;
    EXPECT_TRUE(contains(o.err, "quarrix-terrain: " + file + " is read by GDAL as part of the input " + input +
                                    ": the pack must go to another file"))
        << o.err;
    EXPECT_EQ(before, readAll(file));
    EXPECT_FALSE(fs::exists(file + ".part"));
}

INSTANTIATE_TEST_SUITE_P(Tool, OutputReadWithAnInput, ::testing::ValuesIn(kReadWith),
                         [](const ::testing::TestParamInfo<ReadWith>& i) { return std::string(i.param.name); });

// The pack is written under its name with ".part" added before it takes its
// place: an input of that name would be overwritten while it is read.
TEST_F(ToolCommands, AnInputNamedAsThePacksScratchFileIsRefused) {
    const std::string before = readAll(dem_);
    const std::string input = path("known.qxtp.part");
    fs::copy_file(dem_, input);
    const Outcome o = runTool(dir_, "build " + input + " --body Moon --out " + path("known.qxtp") + " --quiet");
    EXPECT_EQ(1, o.exitCode) << o.out;
    EXPECT_TRUE(contains(o.err, "is the input " + input)) << o.err;
    EXPECT_EQ(before, readAll(input));
    EXPECT_FALSE(fs::exists(path("known.qxtp")));
}

// A palette raster (a land cover's class codes, each with a colour) is no
// DEM: refused with the reason, --force or not, the pack there kept. The
// land cover that Debian's r-cran-stars ships too, where installed.
TEST_F(ToolCommands, APaletteRasterIsRefusedEvenWithForce) {
    SyntheticDem d;
    d.type = "Byte";
    d.colourTable = true;
    d.value = [](int c, int r, int) { return static_cast<double>((c + r) % 16); };
    std::vector<std::string> inputs{path("palette.tif")};
    std::string error;
    ASSERT_TRUE(terraintest::writeSyntheticDem(inputs[0], d, &error)) << error;
    const std::string landCover = "/usr/lib/R/site-library/stars/tif/lc.tif";
    if (fs::exists(landCover)) inputs.push_back(landCover);
    const std::string pack = path("kept.qxtp");
    std::ofstream(pack) << "an older pack\n";
    for (const std::string& input : inputs) {
        const Outcome o = runTool(dir_, "build " + input + " --body Earth --out " + pack + " --force --quiet");
        EXPECT_EQ(1, o.exitCode) << input << ": " << o.out;
        EXPECT_TRUE(contains(o.err, "quarrix-terrain: " + input +
                                        ": band 1 holds colours, not heights (its colour interpretation is Palette)"))
            << o.err;
        EXPECT_EQ("an older pack\n", readAll(pack)) << input;
    }
}

// --- global grids as users download them, flown over ----------------------

const double kPi = 3.14159265358979323846;

// The heights of a whole Earth, smooth enough that a pack every 1/6 degree
// answers them to a millimetre between its posts: 1200 m at the north pole,
// 800 m at the south, turning with longitude in between.
double globeHeight(double lat, double lng) {
    const double d2r = kPi / 180.0;
    return 1000.0 + 200.0 * std::sin(lat * d2r) + 300.0 * std::cos(lat * d2r) * std::cos(lng * d2r);
}

struct GlobeRun {
    const char* name;
    double step;
    bool gridLines;    // posts on the grid's lines: 2161 columns from 180 W to 180 E, 1081 rows pole to pole
    const char* note;  // what the build says of it
};

void PrintTo(const GlobeRun& r, std::ostream* os) { *os << r.name; }

// 1/6 degree as files store it: to ten digits (its rows a turn of the
// pixel short of the south pole), in single precision (its columns 1.1e-5
// degrees more than a turn), and on grid lines.
const GlobeRun kGlobeRuns[] = {
    {"ten_digits", 0.1666666666, false, "within a tenth of a row of the poles: taken as reaching them"},
    {"single_precision", static_cast<float>(1.0 / 6.0), false,
     "within a tenth of a column of a whole turn: taken as once round the body"},
    {"grid_lines", 1.0 / 6.0, true, "stands on the same meridian: read once"},
};

class GlobeFlown : public ToolCommands, public ::testing::WithParamInterface<GlobeRun> {};

// Vessels landed across 180 degrees and round both poles, where a grid
// taken as stored has no data (or no pack at all), rest on the DEM's
// heights through the DEM provider, not on the plain sphere.
TEST_P(GlobeFlown, VesselsRestOnItsHeightsAcross180DegreesAndRoundThePoles) {
    const GlobeRun& tc = GetParam();
    SyntheticDem d;
    d.cols = tc.gridLines ? 2161 : 2160;
    d.rows = tc.gridLines ? 1081 : 1080;
    d.type = "Float32";
    const double in = tc.gridLines ? 0.0 : tc.step / 2;  // pixel centres in from the edges
    const double half = tc.gridLines ? tc.step / 2 : 0.0;
    const double gt[6] = {-180.0 - half, tc.step, 0.0, 90.0 + half, 0.0, -tc.step};
    for (int i = 0; i < 6; ++i) d.geotransform[i] = gt[i];
    const double step = tc.step;
    d.value = [=](int c, int r, int) { return globeHeight(90.0 - in - r * step, -180.0 + in + c * step); };
    const std::string dem = path("globe.tif"), pack = path("globe.qxtp");
    std::string error;
    ASSERT_TRUE(terraintest::writeSyntheticDem(dem, d, &error)) << error;
    const Outcome built = runTool(dir_, "build " + dem + " --body Earth --out " + pack + " --quiet");
    ASSERT_EQ(0, built.exitCode) << built.err;
    EXPECT_TRUE(contains(built.err, "quarrix-terrain: note: " + dem + ": ")) << built.err;
    EXPECT_TRUE(contains(built.err, tc.note)) << built.err;
    EXPECT_TRUE(contains(runTool(dir_, "info " + pack).out, "(once round the body)"));

    struct Landing {
        const char* vessel;
        double lat, lng;
    };
    const Landing landings[] = {{"Seam", 10.0, 179.95},      {"SeamWest", -20.0, -179.97}, {"North", 89.95, 40.0},
                                {"South", -89.95, -100.0},   {"NearPole", -89.99, 170.0},  {"Inland", 30.0, 20.0}};
    std::string scenario = "steps 20\nterrain dem\ndem Earth globe.qxtp\nbody Earth\n  radius 6371000\n  gravity 9.81\n";
    for (const Landing& l : landings) {
        char lines[160];
        std::snprintf(lines, sizeof lines, "vessel %s\n  position %.17g %.17g\n  landed\n", l.vessel, l.lat, l.lng);
        scenario += lines;
    }
    const runnertest::Outcome run = runnertest::runRunner(
        dir_, runnertest::writeScenario(dir_, "globe", scenario).string() + " --quiet --out " + path("out"));
    ASSERT_EQ(0, run.exitCode) << run.err;
    const auto rows = runnertest::readCsv(dir_ / "out" / "globe.csv");
    for (const Landing& l : landings) {
        const runnertest::CsvRow* v = runnertest::vesselRow(rows, l.vessel);
        ASSERT_NE(nullptr, v) << l.vessel;
        EXPECT_EQ("yes", v->at("landed")) << l.vessel;
        // Within the module's 0.1 m grid of the heights at the place (the
        // touchdown points stand a few metres from it).
        for (const char* col : {"terrain1_m", "terrain2_m", "terrain3_m"}) {
            EXPECT_NEAR(globeHeight(l.lat, l.lng), runnertest::num(*v, col), 0.1) << l.vessel << " " << col;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tool, GlobeFlown, ::testing::ValuesIn(kGlobeRuns),
                         [](const ::testing::TestParamInfo<GlobeRun>& i) { return std::string(i.param.name); });

#if defined(__SANITIZE_ADDRESS__)
#define QX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_ADDRESS_SANITIZER 1
#endif
#endif

// Out of memory, the build stops with a message and exit status 1 (not an
// abort) and writes nothing: a row of 100 million posts under an 800 MB
// limit of the address space.
TEST_F(ToolCommands, OutOfMemoryIsAClearFailure) {
#ifdef QX_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#else
    SyntheticDem wide;
    wide.cols = 100000000;
    wide.rows = 2;
    wide.type = "Int16";
    // Written in full, two rows of 100 million Int16 pixels would take 400 MB of disk.
    wide.sparse = true;
    // 0.0000036 degrees, so that one row goes exactly once round the body, from -180 to 180.
    const double step = 360.0 / wide.cols;
    const double gt[6] = {-180.0, step, 0.0, 10.0, 0.0, -step};
    for (int i = 0; i < 6; ++i) wide.geotransform[i] = gt[i];
    const std::string dem = path("wide.tif"), pack = path("wide.qxtp");
    std::string error;
    ASSERT_TRUE(terraintest::writeSyntheticDem(dem, wide, &error)) << error;
    // The limit is set in the shell that starts the tool, so it binds the tool but not the test
    // process, which has already written the DEM. ulimit -v counts in units of 1024 bytes.
    const Outcome o = runTool(dir_, "build " + dem + " --body Earth --out " + pack + " --quiet", "ulimit -v 800000; ");
    EXPECT_EQ(1, o.exitCode) << o.err;
    EXPECT_TRUE(contains(o.err, "not enough memory")) << o.err;
    EXPECT_FALSE(fs::exists(pack));
    EXPECT_FALSE(fs::exists(pack + ".part"));
#endif
}

// A source of several tiles, written a window at a time: every pixel lands
// on its own post, whichever way the source's rows and columns run.
struct TiledCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from the other cases.
    const char* name;
    // southUp puts row 0 at the southern edge, and eastToWest puts column 0 at the eastern one.
    bool southUp, eastToWest;
};

// GoogleTest finds this by the argument's type and prints the case's name in its output instead of
// the struct's raw bytes.
void PrintTo(const TiledCase& c, std::ostream* os) { *os << c.name; }

class TiledBuild : public ToolCommands, public ::testing::WithParamInterface<TiledCase> {};

TEST_P(TiledBuild, EveryPixelKeepsItsHeightAcrossTiles) {
    const TiledCase& tc = GetParam();
    // 150 x 130 pixels of 0.01 degrees: tiles of 64 posts cut it at columns
    // 64 and 128 and rows 64 and 128.
    SyntheticDem d;
    d.cols = 150;
    d.rows = 130;
    d.type = "Float32";
    // A reversed axis starts at the opposite edge: 20 + 150 * 0.01 = 21.5 and -10 - 130 * 0.01 =
    // -11.3. All three cases therefore cover the same ground.
    d.geotransform[0] = tc.eastToWest ? 21.5 : 20.0;
    d.geotransform[1] = tc.eastToWest ? -0.01 : 0.01;
    d.geotransform[3] = tc.southUp ? -11.3 : -10.0;
    d.geotransform[5] = tc.southUp ? 0.01 : -0.01;
    // Columns stay below 1000, so a height names its pixel: 64128 can only be row 64, column 128.
    // The largest, 129149, is still exact in Float32.
    d.value = [](int c, int r, int) { return 1000.0 * r + c; };
    const std::string dem = path("tiled.tif"), pack = path("tiled.qxtp");
    std::string error;
    ASSERT_TRUE(terraintest::writeSyntheticDem(dem, d, &error)) << error;
    const Outcome o = runTool(dir_, "build " + dem + " --body Mars --out " + pack + " --quiet");
    ASSERT_EQ(0, o.exitCode) << o.err;
    // 150 columns and 130 rows each need three tiles of 64, the last holding just 22 columns or 2
    // rows.
    EXPECT_TRUE(contains(runTool(dir_, "info " + pack).out, "tiles     9 (3 x 3, of 64 x 64 posts)"));
    // The first and last row and column, and the pair on either side of each cut, where a window
    // placed one post off would show.
    for (int r : {0, 63, 64, 127, 128, 129}) {
        for (int c : {0, 63, 64, 127, 128, 149}) {
            // The signed pixel size carries the direction, so the same two lines find the centre
            // in all three cases.
            const double lat = d.geotransform[3] + (r + 0.5) * d.geotransform[5];
            const double lng = d.geotransform[0] + (c + 0.5) * d.geotransform[1];
            EXPECT_NEAR(1000.0 * r + c, std::strtod(sample(pack, lat, lng).c_str(), nullptr), 0.0005)
                << "pixel col " << c << " row " << r;
        }
    }
}

// The last argument names the tests after their cases, where GoogleTest would otherwise number
// them.
INSTANTIATE_TEST_SUITE_P(Tool, TiledBuild,
                         ::testing::Values(TiledCase{"north_up", false, false}, TiledCase{"south_up", true, false},
                                           TiledCase{"east_to_west", false, true}),
                         [](const ::testing::TestParamInfo<TiledCase>& i) { return std::string(i.param.name); });

// Help that was asked for goes to stdout with status 0, whereas a bad command line gets its
// message on stderr with status 2.
TEST_F(ToolCommands, HelpAndVersion) {
    Outcome o = runTool(dir_, "--help");
    EXPECT_EQ(0, o.exitCode);
    EXPECT_TRUE(contains(o.out, "quarrix-terrain build INPUT... --body NAME --out PACK")) << o.out;
    o = runTool(dir_, "--version");
    EXPECT_EQ(0, o.exitCode);
    // The version is the one this test was compiled with, so test and tool must come from the same
    // build.
    EXPECT_EQ(o.out, std::string("quarrix-terrain ") + QUARRIX_VERSION + "\n");
}

// Bad command lines and inputs: a clear message and a non-zero exit, and no
// pack left behind. {dem} is the known DEM, {dir} the test's folder.
struct BadRun {
    const char* name;
    const char* args;
    // 2 when the command line itself is wrong, 1 when it is well formed but a file or band it
    // names cannot be used.
    int exitCode;
    // A piece of the expected message, looked for anywhere in stderr.
    const char* says;
};

// No row has a pack at {dir}/p.qxtp, so the sample rows with a bad position also show that
// positions are checked before the pack is opened. "17e" starts with a valid number, and strtod
// accepts "nan" and "inf", so a check that merely finds some number would let them through.
const BadRun kBadRuns[] = {
    {"no_command", "", 2, "no command given"},
    {"unknown_command", "make {dem}", 2, "unknown command 'make'"},
    {"unknown_option", "build {dem} --body Moon --out {dir}/p.qxtp --fast", 2, "unknown option '--fast'"},
    {"no_input", "build --body Moon --out {dir}/p.qxtp", 2, "no input DEM"},
    {"no_body", "build {dem} --out {dir}/p.qxtp", 2, "--body NAME is required"},
    {"no_out", "build {dem} --body Moon", 2, "--out PACK is required"},
    {"body_with_space", "build {dem} --body 'Moon two' --out {dir}/p.qxtp", 2, "body name 'Moon two'"},
    {"radius_not_a_number", "build {dem} --body Moon --out {dir}/p.qxtp --radius 17e", 2, "--radius '17e'"},
    {"radius_negative", "build {dem} --body Moon --out {dir}/p.qxtp --radius -5", 2, "--radius '-5'"},
    {"radius_nan", "build {dem} --body Moon --out {dir}/p.qxtp --radius nan", 2, "--radius 'nan'"},
    {"band_zero", "build {dem} --body Moon --out {dir}/p.qxtp --band 0", 2, "--band '0'"},
    {"option_without_value", "build {dem} --out {dir}/p.qxtp --body", 2, "'--body' needs a value"},
    {"sample_bad_latitude", "sample {dir}/p.qxtp 91 0", 2, "latitude '91'"},
    {"sample_latitude_text", "sample {dir}/p.qxtp north 0", 2, "latitude 'north'"},
    {"sample_longitude_inf", "sample {dir}/p.qxtp 0 inf", 2, "longitude 'inf'"},
    {"sample_too_few", "sample {dir}/p.qxtp 10", 2, "give a pack file, a latitude and a longitude"},
    {"info_with_body", "info {dir}/p.qxtp --body Moon", 2, "--body belongs to 'build'"},
    {"missing_input", "build {dir}/none.tif --body Moon --out {dir}/p.qxtp", 1, "none.tif: no such file"},
    {"text_input", "build {dir}/stdout.txt --body Moon --out {dir}/p.qxtp", 1, "not a raster GDAL can read"},
    {"second_input_bad", "build {dem} {dir}/none.tif --body Moon --out {dir}/p.qxtp", 1, "none.tif: no such file"},
    {"band_beyond", "build {dem} --body Moon --out {dir}/p.qxtp --band 3", 1, "has no band 3"},
    {"out_in_missing_folder", "build {dem} --body Moon --out {dir}/no/such/p.qxtp", 1, "p.qxtp"},
    {"info_missing_pack", "info {dir}/none.qxtp", 1, "none.qxtp"},
    {"info_not_a_pack", "info {dem}", 1, "not a terrain pack"},
    {"sample_not_a_pack", "sample {dem} 49 10", 1, "not a terrain pack"},
};

void PrintTo(const BadRun& r, std::ostream* os) { *os << r.name; }

class BadRunTest : public ToolCommands, public ::testing::WithParamInterface<BadRun> {};

// Fills in the placeholders, both five characters long. Each search starts again from the front,
// so a path must not contain the placeholder it replaces, or the loop would not end.
std::string expand(std::string s, const std::string& dem, const std::string& dir) {
    for (size_t at; (at = s.find("{dem}")) != std::string::npos;) s.replace(at, 5, dem);
    for (size_t at; (at = s.find("{dir}")) != std::string::npos;) s.replace(at, 5, dir);
    return s;
}

TEST_P(BadRunTest, RefusedWithAClearMessage) {
    const BadRun& tc = GetParam();
    // stdout.txt must exist before a run names it as an input.
    std::ofstream(dir_ / "stdout.txt") << "not a raster\n";
    const Outcome o = runTool(dir_, expand(tc.args, dem_, dir_.string()));
    EXPECT_EQ(tc.exitCode, o.exitCode) << o.err;
    EXPECT_TRUE(contains(o.err, tc.says)) << o.err;
    // The program's name must stand before the message, whatever the kind of failure.
    EXPECT_TRUE(contains(o.err, "quarrix-terrain: ")) << o.err;
    EXPECT_FALSE(fs::exists(dir_ / "p.qxtp"));
}

// One test for each row of the table, so a new bad command line needs only a new row with a name
// not yet used.
INSTANTIATE_TEST_SUITE_P(Tool, BadRunTest, ::testing::ValuesIn(kBadRuns),
                         [](const ::testing::TestParamInfo<BadRun>& i) { return std::string(i.param.name); });

}  // namespace
