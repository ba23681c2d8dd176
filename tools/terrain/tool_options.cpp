/*
 * Turns the words of the command line into a ToolOptions in two stages. The first walks the words,
 * looking each up in one table of options, and sets the plain ones aside; the second takes the
 * first plain word as the command and checks the rest, and the options given, against it. Options
 * may therefore stand before or after the command. Everything is gathered in a local copy, handed
 * to the caller only on success, and the first mistake ends the parse with a message.
 */
#include "tool_options.h"

#include "quarrix/version.h"

#include <cmath>
#include <cstdint>

#include "strict_number.h"
#include "terrain_pack.h"

namespace {

// Body names go into the pack and the provider's settings as one word.
bool plainBodyName(const std::string& s) {
    // The ranges are spelled out so that the answer does not depend on the locale, as isalnum
    // would. Spaces must stay out because the settings line separates its fields by them.
    if (s.empty() || s.size() > qxpack::kMaxBodyName) return false;
    for (char c : s) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// What an option does: a command of its own that ends the reading, a
// switch, or a value read from the word after it.
enum class OptionKind { Command, Switch, Value };

// What a value option does with its value; radiusGiven says --radius came.
using SetValue = bool (*)(const std::string& v, ToolOptions& o, bool& radiusGiven, std::string* error);

// One row of the option table. The kind decides which of flag, set and command is read; the others
// are null, or None for the command. A new switch or value option needs a row and a member or
// setter, with no change to the loop that reads the words.
struct Option {
    const char* name;
    const char* shortName;  // or nullptr
    OptionKind kind;
    bool ToolOptions::*flag;  // a switch's
    SetValue set;             // a value option's
    ToolCommand command;      // a command's
};

// Like the other setters, writes into the parser's local options, so a refused value never reaches
// the caller.
bool setBody(const std::string& v, ToolOptions& o, bool&, std::string* error) {
    o.body = v;
    if (plainBodyName(o.body)) return true;
    *error = "body name '" + o.body + "': one word of letters, digits, '_', '-' or '.', at most " +
             std::to_string(qxpack::kMaxBodyName);
    return false;
}

bool setOut(const std::string& v, ToolOptions& o, bool&, std::string*) {
    o.out = v;
    return true;
}

bool setRadius(const std::string& v, ToolOptions& o, bool& radiusGiven, std::string* error) {
    // Written as !(radius > 0) so that NaN is refused too, which radius <= 0 would let through.
    if (!parseStrictDouble(v, &o.radius) || !(o.radius > 0.0) || o.radius > 1e9) {
        *error = "--radius '" + v + "': a radius in metres, above 0 and at most 1e9";
        return false;
    }
    // Lets the parser refuse --radius for commands other than build.
    radiusGiven = true;
    return true;
}

bool setBand(const std::string& v, ToolOptions& o, bool&, std::string* error) {
    int64_t b = 0;
    // The bounds make the narrowing to int below lossless.
    if (!parseStrictInt(v, 1, 65535, &b)) {
        *error = "--band '" + v + "': a band number from 1";
        return false;
    }
    o.band = static_cast<int>(b);
    return true;
}

const Option kOptions[] = {
    {"--help", "-h", OptionKind::Command, nullptr, nullptr, ToolCommand::Help},
    {"--version", nullptr, OptionKind::Command, nullptr, nullptr, ToolCommand::Version},
    {"--quiet", "-q", OptionKind::Switch, &ToolOptions::quiet, nullptr, {}},
    {"--force", nullptr, OptionKind::Switch, &ToolOptions::force, nullptr, {}},
    {"--body", nullptr, OptionKind::Value, nullptr, setBody, {}},
    {"--out", nullptr, OptionKind::Value, nullptr, setOut, {}},
    {"--radius", nullptr, OptionKind::Value, nullptr, setRadius, {}},
    {"--band", nullptr, OptionKind::Value, nullptr, setBand, {}},
};

// Matches whole words only: neither "--out=x" nor a shortened "--forc" is found. The pointer is
// into the static table, so it stays valid.
const Option* findOption(const std::string& a) {
    for (const Option& o : kOptions)
        if (a == o.name || (o.shortName && a == o.shortName)) return &o;
    return nullptr;
}

// A word that starts with '-' and is no negative number.
bool looksLikeOption(const std::string& a) {
    // Lets negative coordinates through as plain words: "-45.5" and "-.5" are values and a lone
    // "-" is a word, while "-x" is taken for an option and refused if unknown.
    return a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9') && a[1] != '.';
}

}  // namespace

// Leaves *out untouched when it returns false; *error is then set.
bool parseToolOptions(const std::vector<std::string>& args, ToolOptions* out, std::string* error) {
    ToolOptions o;
    std::vector<std::string> words;
    bool radiusGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Option* opt = findOption(a);
        if (!opt) {
            if (looksLikeOption(a)) {
                *error = "unknown option '" + a + "'";
                return false;
            }
            words.push_back(a);
            continue;
        }
        switch (opt->kind) {
            case OptionKind::Command:
                // Ends the parse at once, so "build --help" shows the help without complaining
                // about missing inputs. A mistake in an earlier word has already been reported by
                // then.
                o.command = opt->command;
                *out = o;
                return true;
            case OptionKind::Switch:
                o.*opt->flag = true;
                break;
            case OptionKind::Value:
                // An empty value is refused here, so an empty body or out further down can only
                // mean that the option was not given.
                if (i + 1 >= args.size() || args[i + 1].empty()) {
                    *error = "'" + a + "' needs a value after it";
                    return false;
                }
                // The word after the option is consumed whatever it looks like, so "--radius -5"
                // reaches setRadius, which refuses it with its own message. When an option is
                // repeated, the last value wins.
                if (!opt->set(args[++i], o, radiusGiven, error)) return false;
                break;
        }
    }
    if (words.empty()) {
        *error = "no command given";
        return false;
    }
    // A copy, because the erase below shifts the words; what is left in them is the command's own
    // arguments.
    const std::string cmd = words[0];
    words.erase(words.begin());
    // Always returns false, so a caller can set the message and leave in one statement.
    auto refuse = [&](const char* option) {
        *error = std::string(option) + " belongs to 'build', not to '" + cmd + "'";
        return false;
    };
    if (cmd == "build") {
        o.command = ToolCommand::Build;
        o.inputs = words;
        if (o.inputs.empty()) {
            *error = "build: no input DEM given";
            return false;
        }
        if (o.body.empty()) {
            *error = "build: --body NAME is required (the body the DEM is of, as the host names it)";
            return false;
        }
        if (o.out.empty()) {
            *error = "build: --out PACK is required";
            return false;
        }
    } else if (cmd == "info" || cmd == "sample") {
        // Refused rather than ignored, so that nobody believes an option had an effect on a
        // command that does not use it. --quiet is let through, as info shows progress too.
        if (!o.body.empty()) return refuse("--body");
        if (!o.out.empty()) return refuse("--out");
        if (radiusGiven) return refuse("--radius");
        if (o.force) return refuse("--force");
        // info takes the pack alone; sample takes the pack, a latitude and a longitude, in that
        // order.
        const size_t want = cmd == "info" ? 1 : 3;
        if (words.size() != want) {
            *error = cmd == "info" ? "info: give one pack file" : "sample: give a pack file, a latitude and a longitude";
            return false;
        }
        o.pack = words[0];
        if (cmd == "info") {
            o.command = ToolCommand::Info;
        } else {
            o.command = ToolCommand::Sample;
            // The negated comparison refuses NaN as well as anything beyond the poles.
            if (!parseStrictDouble(words[1], &o.lat) || !(std::fabs(o.lat) <= 90.0)) {
                *error = "sample: latitude '" + words[1] + "': degrees from -90 to 90";
                return false;
            }
            // No range is imposed on the longitude: 370 is accepted and handed on as it stands.
            if (!parseStrictDouble(words[2], &o.lng)) {
                *error = "sample: longitude '" + words[2] + "': degrees east (a plain number)";
                return false;
            }
        }
    } else {
        *error = "unknown command '" + cmd + "' (build, info or sample)";
        return false;
    }
    *out = o;
    return true;
}

// Keep it in step with kOptions, the checks in parseToolOptions and the exit statuses in main.cpp,
// since nothing ties this text to them.
const char* toolUsage() {
    return "usage: quarrix-terrain build INPUT... --body NAME --out PACK [--radius R] [--band N] [--force] [--quiet]\n"
           "       quarrix-terrain info PACK\n"
           "       quarrix-terrain sample PACK LAT LNG\n"
           "       quarrix-terrain --help | --version\n"
           "\n"
           "Prepares real elevation data for Quarrix's DEM terrain provider.\n"
           "\n"
           "  build   reads each INPUT with GDAL (GeoTIFF, PDS3 .IMG/.LBL, ISIS cubes, and\n"
           "          every other raster format GDAL knows), resamples those in a projected\n"
           "          coordinate system to latitude/longitude, applies each band's scale,\n"
           "          offset, no-data and alpha, mosaics the inputs (a later input wins\n"
           "          where both have data) and writes the terrain pack PACK for body NAME\n"
           "  info    prints a pack's body, grid, heights and tiles\n"
           "  sample  prints the height the provider answers at LAT LNG (degrees), or\n"
           "          'no data'\n"
           "\n"
           "  --body NAME  the body the DEM is of, as the host names it (e.g. Moon)\n"
           "  --out PACK   the pack file to write\n"
           "  --radius R   the radius in metres the provider sets the heights on, for the\n"
           "               settings line printed: the host's mean radius of the body, so\n"
           "               heights come out as in the DEM; default: the mean radius of the\n"
           "               source's ellipsoid (a sphere's own radius)\n"
           "  --band N     the band of the inputs holding the heights (default 1)\n"
           "  --force      replace PACK if it exists (never one of the inputs)\n"
           "  --quiet      no progress (progress goes to stderr, only when it is a terminal)\n"
           "\n"
           "Exit status: 0 done, 1 bad input or a file that cannot be read or written,\n"
           "2 a bad command line.\n";
}

// The two strings are joined at compile time, so QUARRIX_VERSION has to be a string literal.
const char* toolVersion() { return "quarrix-terrain " QUARRIX_VERSION; }
