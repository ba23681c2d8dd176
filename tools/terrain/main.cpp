// quarrix-terrain: prepares real elevation data for the DEM terrain
// provider. `build` reads DEMs with GDAL and writes a terrain pack, `info`
// describes a pack and checks every tile, `sample` answers a height as the
// provider would. See docs/real-terrain.md.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "dem_reader.h"
#include "height_grid.h"
#include "input_files.h"
#include "pack_build.h"
#include "progress.h"
#include "terrain_pack.h"
#include "tool_options.h"

namespace {

// Exit statuses, as the usage text lists them for scripts: change both together. fail() returns
// the first, so a command can print its message and end in one statement.
const int kBadInput = 1;
const int kBadCommandLine = 2;

int fail(const std::string& message) {
    std::fprintf(stderr, "quarrix-terrain: %s\n", message.c_str());
    return kBadInput;
}

// Whether the output, or the file the pack is written to before it takes
// the output's place (its name with ".part"), names one of the inputs or a
// file GDAL reads with one (its mask, a virtual raster's source; the same
// file by another path too): the pack would take its place.
struct InputFile {
    std::string written;  // the output or its scratch file
    std::string file;     // the input's file it is
    std::string input;    // the input it belongs to
};

// Tries the output and then its scratch name against each file of each input, and stops at the
// first match. *hit is filled only when the result is true.
bool isAnInput(const ToolOptions& o, InputFile* hit) {
    namespace fs = std::filesystem;
    // read[i] holds the files of o.inputs[i]. They are listed once, before the loop, because
    // listing opens the rasters and both output names need the same lists.
    std::vector<std::vector<std::string>> read;
    for (const std::string& input : o.inputs) read.push_back(filesReadFor(input));
    for (const std::string& written : {o.out, o.out + ".part"}) {
        std::error_code ec;
        const fs::path out = fs::weakly_canonical(written, ec);
        for (size_t i = 0; i < o.inputs.size(); ++i) {
            for (const std::string& file : read[i]) {
                std::error_code e1, e2;
                // equivalent() sees through links but fails unless the files exist, so the
                // resolved paths are compared as well. The error codes keep two failed
                // resolutions, both giving empty paths, from passing as a match; e2 is read last
                // because the call before it sets it.
                const bool same = fs::equivalent(written, file, e1) ||
                                  (!ec && fs::weakly_canonical(file, e2) == out && !e2);
                if (same) {
                    *hit = InputFile{written, file, o.inputs[i]};
                    return true;
                }
            }
        }
    }
    return false;
}

// Refuses a bad output place first, then opens the inputs, describes them, builds the pack and
// prints the settings line. The cheap refusals come before any heights are read.
int runBuild(const ToolOptions& o) {
    std::error_code ec;
    InputFile hit;
    if (isAnInput(o, &hit)) {
        const std::string what = hit.file == hit.input ? "the input " + hit.input
                                                       : "read by GDAL as part of the input " + hit.input;
        // Three wordings come from two questions: whether the clash is with the output or its
        // scratch file, and whether the file is the input itself or one read with it. For --out
        // a.tif with input a.tif.part, the message has to explain where the second name comes
        // from.
        if (hit.written != o.out)
            return fail(o.out + ": the pack is written first to " + hit.written + ", which is " +
                        (hit.file == hit.input ? what : "a file " + what) + ": the pack must go to another file");
        return fail(hit.written + " is " + what + ": the pack must go to another file");
    }
    // This stands after the check against the inputs, so --force can replace an old pack but
    // cannot get past that refusal.
    if (!o.force && std::filesystem::exists(o.out, ec)) {
        return fail(o.out + " is there already (give --force to replace it)");
    }
    // The destructor ends an open progress line, so the early returns below need no call to
    // done().
    Progress progress(!o.quiet && stderrIsTerminal());
    std::string error;
    GridStats s;
    // Several inputs are mosaicked by GDAL and read, like one, a window at
    // a time, whatever their number and size.
    DemSource source;
    if (!source.open(o.inputs, o.band, &error)) return fail(error);
    for (const DemInfo& info : source.inputs()) {
        const HeightGrid& g = info.grid;
        std::printf("%s: %s, %d x %d pixels, %s%s\n", info.path.c_str(), info.driver.c_str(), info.sourceCols,
                    info.sourceRows, info.crs.c_str(),
                    info.resampled ? (", resampled to " + info.geographic).c_str() : "");
        std::printf("  %d x %d posts from %.9g N %.9g E, every %.9g x %.9g degrees\n", g.rows, g.cols, g.north,
                    g.west, g.stepLat, g.stepLng);
        // A note may hold several lines; each gets the tool's prefix on stderr, which keeps stdout
        // to the description of the grids.
        std::istringstream notes(info.note);
        for (std::string line; std::getline(notes, line);) {
            std::fprintf(stderr, "quarrix-terrain: note: %s\n", line.c_str());
        }
    }
    const HeightGrid& g = source.grid();
    if (source.inputs().size() > 1) {
        std::printf("mosaic: %d x %d posts from %.9g N %.9g E, every %.9g x %.9g degrees\n", g.rows, g.cols,
                    g.north, g.west, g.stepLat, g.stepLng);
    }
    // The figures in s are filled only when the build succeeds, so they may be printed only after
    // this line.
    if (!buildPack(source, o.body, o.out, &progress, &s, &error)) return fail(o.out + ": " + error);
    // A radius the user can keep: the ellipsoid's mean radius (a sphere's
    // own), within a few km of every place on it.
    const double radius = o.radius > 0.0 ? o.radius : source.info().meanRadius;
    std::printf("wrote %s: body %s, heights %.3f to %.3f m, %zu posts without data\n", o.out.c_str(),
                o.body.c_str(), s.min, s.max, s.nodata);
    // %.17g gives enough digits for the radius to read back as exactly the same double. Only the
    // file name of the pack is printed, without its directory, as the settings file stands beside
    // the provider.
    std::printf("the DEM provider's settings for it (relivex.cfg beside the provider):\n"
                "  body %s %.17g %s\n",
                o.body.c_str(), radius, std::filesystem::path(o.out).filename().string().c_str());
    return 0;
}

// A failed open that leaves no reason is reported as lack of memory, with the path added here; any
// other reason is passed on as the reader gives it.
bool openPack(const std::string& path, qxpack::PackReader* pack, std::string* error) {
    if (pack->open(path)) return true;
    *error = pack->reason().empty() ? path + ": not enough memory to read it" : pack->reason();
    return false;
}

// Prints what the header says first and only then reads the tiles, so a pack with damaged tiles is
// still described before the command ends with status 1.
int runInfo(const ToolOptions& o) {
    qxpack::PackReader pack;
    std::string error;
    if (!openPack(o.pack, &pack, &error)) return fail(error);
    const qxpack::PackHeader& h = pack.header();
    const qxpack::PackGrid& g = h.grid;
    // Rows run southward from firstLat and columns eastward from firstLng, with one step fewer
    // than posts: 181 rows from 90, one degree apart, end at 90 - 180 = -90. Subtracting 1.0
    // rather than 1 keeps the arithmetic in doubles.
    const double lastLat = g.firstLat - (g.rows - 1.0) * g.latSpacing;
    const double lastLng = g.firstLng + (g.cols - 1.0) * g.lngSpacing;
    std::printf("pack      %s (format version %u: %s)\n", o.pack.c_str(), g.version,
                g.version == qxpack::kFormatVersionPlain ? "tiles of 32-bit posts as they are"
                                                         : "compact tiles, 16-bit posts where a tile allows, deflated");
    std::printf("body      %s\n", g.body.c_str());
    std::printf("posts     %u rows x %u columns, every %.9g degrees of latitude and %.9g of longitude\n", g.rows,
                g.cols, g.latSpacing, g.lngSpacing);
    std::printf("latitude  %.9g to %.9g\n", g.firstLat, lastLat);
    std::printf("longitude %.9g to %.9g%s\n", g.firstLng, lastLng,
                qxpack::wrapsInLongitude(g) ? " (once round the body)" : "");
    // A NaN minimum stands for a pack without any data, where a range and a step would mean
    // nothing.
    if (std::isnan(h.minHeight)) {
        std::printf("heights   none (no post has data)\n");
    } else {
        std::printf("heights   %.3f to %.3f m, stored in steps of %.9g m from %.9g m\n", h.minHeight, h.maxHeight,
                    g.heightScale, g.heightOffset);
    }
    if (qxpack::closesAtNorthPole(g)) std::printf("north pole %.3f m\n", h.northPole);
    if (qxpack::closesAtSouthPole(g)) std::printf("south pole %.3f m\n", h.southPole);
    std::printf("tiles     %llu (%u x %u, of %u x %u posts)\n", static_cast<unsigned long long>(h.tileCount),
                pack.tilesDown(), pack.tilesAcross(), g.tileRows, g.tileCols);

    Progress progress(!o.quiet && stderrIsTerminal());
    progress.begin("checking the tiles");
    // One buffer of a full tile's posts serves every read; the heights are not used here, only
    // whether the read succeeds.
    std::vector<int32_t> tile(pack.tilePosts());
    uint64_t bad = 0;
    for (uint64_t t = 0; t < h.tileCount; ++t) {
        std::string reason;
        if (!pack.readTile(t, tile.data(), &reason)) {
            // All bad tiles are counted but only the first ten are explained: with 12 bad ones,
            // ten reasons appear and the last message says 12. done() ends the progress line
            // first, so that the reason does not run on from it.
            if (bad++ < 10) {
                progress.done();
                std::fprintf(stderr, "quarrix-terrain: %s\n", reason.c_str());
            }
        }
        progress.update(static_cast<double>(t + 1) / static_cast<double>(h.tileCount));
    }
    progress.done();
    if (bad > 0) {
        return fail(o.pack + ": " + std::to_string(bad) + " of " + std::to_string(h.tileCount) +
                    " tiles cannot be read");
    }
    std::printf("checked   every tile's checksum and heights: good\n");
    return 0;
}

// Prints one height, or "no data", alone on stdout for other programs to read; faults go to
// stderr.
int runSample(const ToolOptions& o) {
    qxpack::PackReader pack;
    std::string error;
    if (!openPack(o.pack, &pack, &error)) return fail(error);
    qxpack::TileCache cache(4u << 20);
    std::string tileFault;
    const double h = qxpack::heightAt(pack, cache, o.lat, o.lng, &tileFault);
    // The fault is looked at before the height, so a tile that cannot be read ends with status 1
    // and is not passed off as "no data", which is a proper answer with status 0.
    if (!tileFault.empty()) return fail(tileFault);
    if (std::isnan(h)) {
        std::printf("no data\n");
    } else {
        std::printf("%.3f\n", h);
    }
    return 0;
}

}  // namespace

// Parses the command line, then hands the options to one command, whose result is the exit status.
// Usage asked for goes to stdout with status 0; usage after a mistake goes to stderr with status
// 2.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    ToolOptions o;
    std::string error;
    if (!parseToolOptions(args, &o, &error)) {
        std::fprintf(stderr, "quarrix-terrain: %s\n\n%s", error.c_str(), toolUsage());
        return kBadCommandLine;
    }
    switch (o.command) {
        case ToolCommand::Help:
            std::fputs(toolUsage(), stdout);
            return 0;
        case ToolCommand::Version:
            std::printf("%s\n", toolVersion());
            return 0;
        case ToolCommand::Build:
            try {
                return runBuild(o);
            } catch (const std::bad_alloc&) {
                // The pack is written beside its place and moved there only
                // when complete: nothing is lost.
                return fail(o.out + ": not enough memory to build it (nothing was written)");
            }
        case ToolCommand::Info:
            return runInfo(o);
        case ToolCommand::Sample:
            return runSample(o);
        case ToolCommand::None:
            break;
    }
    std::fputs(toolUsage(), stderr);
    return kBadCommandLine;
}
