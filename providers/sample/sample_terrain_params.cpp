/*
 * Turns settings text into SampleTerrainParams, starting from the built-in terrain and changing
 * only what the lines name. Each line is split into words, and applyLine looks its key up in three
 * tables: single numbers, whole numbers, and groups of numbers with their own checks; 'features'
 * is handled apart. A line works on a copy of the reader, which replaces the original only on
 * success. The reader's two given flags carry over from line to line and decide whether a hill or
 * crater line still has built-in features to remove.
 */
#include "sample_terrain_params.h"

#include <cmath>
#include <sstream>

#include "strict_number.h"
#include "settings_words.h"

namespace {

// NaN is out of range, since both comparisons fail for it.
bool inRange(double v, double lo, double hi) { return v >= lo && v <= hi; }

bool checkLatLng(double lat, double lng, std::string* error) {
    if (!inRange(lat, -90.0, 90.0) || !inRange(lng, -360.0, 360.0)) {
        *error = "latitude must lie in [-90, 90] and longitude in [-360, 360] degrees";
        return false;
    }
    return true;
}

// A setting of one number in [lo, hi], which goes into its field.
struct NumberSetting {
    const char* key;
    double lo, hi;
    const char* outside;  // the error for a number outside the range
    double SampleTerrainParams::*field;
};

const NumberSetting kNumberSettings[] = {
    {"radius", 1.0, 1e9, "radius must lie in [1, 1e9] metres", &SampleTerrainParams::radius},
    {"maxalt", 0.0, 1e9, "maxalt must lie in [0, 1e9] metres", &SampleTerrainParams::maxalt},
    {"base", -1e6, 1e6, "base must lie in [-1e6, 1e6] metres", &SampleTerrainParams::base},
    {"wave_height", 0.0, 1e5, "wave_height must lie in [0, 1e5] metres", &SampleTerrainParams::waveHeight},
};

// A setting of one whole number from 0 to most (INT64_MAX: no bound).
struct CountSetting {
    const char* key;
    int64_t most;
    // A function instead of a member pointer, because the fields differ in type.
    void (*set)(SampleTerrainParams& p, int64_t n);
};

const CountSetting kCountSettings[] = {
    {"seed", INT64_MAX, [](SampleTerrainParams& p, int64_t n) { p.seed = static_cast<uint64_t>(n); }},
    {"waves", kSampleMaxWaves, [](SampleTerrainParams& p, int64_t n) { p.waves = static_cast<int>(n); }},
};

bool setWaveLengths(const double* v, SampleParamsReader* st, std::string* error) {
    // Written as a negation so that NaN is refused. The lower bound of 1 also keeps
    // makeSampleTerrain from dividing by zero.
    if (!(v[0] >= 1.0 && v[0] <= v[1] && v[1] <= 1e8)) {
        *error = "wave_length needs a shortest and a longest wavelength, 1 <= shortest <= longest <= 1e8 metres";
        return false;
    }
    st->params.waveMin = v[0];
    st->params.waveMax = v[1];
    return true;
}

bool setAxes(const double* v, SampleParamsReader* st, std::string* error) {
    for (int r = 0; r < 3; ++r) {
        const double len = std::sqrt(v[3 * r] * v[3 * r] + v[3 * r + 1] * v[3 * r + 1] + v[3 * r + 2] * v[3 * r + 2]);
        // The tolerance asks for well-rounded numbers: a row 0.707 0.707 0 has length 0.99985, is
        // off by 1.5e-4 and fails.
        if (!(std::fabs(len - 1.0) < 1e-6)) {
            *error = "each row of 'axes' must be a unit vector";
            return false;
        }
    }
    for (int i = 0; i < 9; ++i) st->params.axes[i] = v[i];
    return true;
}

// The first hill or crater line replaces the built-in features of its kind.
template <typename Feature>
bool addFeature(std::vector<Feature>& list, bool& given, const Feature& f, const char* kind, std::string* error) {
    // With three built-in hills, the first hill line leaves a list of one and the second a list of
    // two. The list may be cleared before the limit below refuses the line; that is harmless
    // because the caller discards its copy.
    if (!given) list.clear();
    given = true;
    if (list.size() >= static_cast<size_t>(kSampleMaxFeatures)) {
        *error = "more than " + std::to_string(kSampleMaxFeatures) + " " + kind;
        return false;
    }
    list.push_back(f);
    return true;
}

bool addHill(const double* v, SampleParamsReader* st, std::string* error) {
    if (!checkLatLng(v[0], v[1], error)) return false;
    // A negative height makes a dip. The width must be at least 1 because sampleHeightBody divides
    // by it.
    if (!inRange(v[2], -1e5, 1e5) || !inRange(v[3], 1.0, 1e7)) {
        *error = "hill needs lat lng height width with |height| <= 1e5 and width in [1, 1e7] metres";
        return false;
    }
    return addFeature(st->params.hills, st->hillsGiven, SampleHill{v[0], v[1], v[2], v[3]}, "hills", error);
}

bool addCrater(const double* v, SampleParamsReader* st, std::string* error) {
    if (!checkLatLng(v[0], v[1], error)) return false;
    // Depth and rim are sizes, not signed heights: craterHeight subtracts the one and adds the
    // other. It also divides by the radius, hence the minimum of 1.
    if (!inRange(v[2], 0.0, 1e5) || !inRange(v[3], 1.0, 1e7) || !inRange(v[4], 0.0, 1e5)) {
        *error = "crater needs lat lng depth radius rim with depth and rim in [0, 1e5] and radius in [1, 1e7] metres";
        return false;
    }
    return addFeature(st->params.craters, st->cratersGiven, SampleCrater{v[0], v[1], v[2], v[3], v[4]}, "craters",
                      error);
}

// A setting of count numbers whose checks are its own.
struct ShapeSetting {
    const char* key;
    size_t count;
    bool (*apply)(const double* v, SampleParamsReader* st, std::string* error);
};

// No count may exceed 9, the size of the array applyLine reads the numbers into.
const ShapeSetting kShapeSettings[] = {
    {"wave_length", 2, setWaveLengths},
    {"axes", 9, setAxes},
    {"hill", 4, addHill},
    {"crater", 5, addCrater},
};

bool noFeatures(const std::vector<std::string>& w, SampleParamsReader* st, std::string* error) {
    if (w.size() != 2 || w[1] != "none") {
        *error = "expected 'features none'";
        return false;
    }
    // Features from earlier lines stay: after a hill line, 'features none' keeps that hill and
    // removes only the built-in crater.
    if (!st->hillsGiven) st->params.hills.clear();
    if (!st->cratersGiven) st->params.craters.clear();
    st->hillsGiven = st->cratersGiven = true;
    return true;
}

// Needs at least one word. The table entry that matches the key settles the result, so a bad value
// is reported as such and never as an unknown setting.
bool applyLine(const std::vector<std::string>& w, SampleParamsReader* st, std::string* error) {
    const std::string& key = w[0];
    double v[9];
    for (const NumberSetting& n : kNumberSettings) {
        if (key != n.key) continue;
        if (!readNumbers(w, 1, v, error)) return false;
        if (!inRange(v[0], n.lo, n.hi)) {
            *error = n.outside;
            return false;
        }
        st->params.*n.field = v[0];
        return true;
    }
    for (const CountSetting& c : kCountSettings) {
        if (key != c.key) continue;
        int64_t n = 0;
        if (w.size() != 2 || !parseStrictInt(w[1], 0, c.most, &n)) {
            // Gives "from 0 to 64" for waves, but "from 0 up" for seed, whose limit is only that
            // of the type.
            const std::string upTo = c.most == INT64_MAX ? "up" : "to " + std::to_string(c.most);
            *error = "expected a whole number from 0 " + upTo + " after '" + c.key + "'";
            return false;
        }
        c.set(st->params, n);
        return true;
    }
    for (const ShapeSetting& f : kShapeSettings) {
        if (key != f.key) continue;
        // The handler runs only once its numbers have been read, so it can use all count values of
        // v.
        return readNumbers(w, f.count, v, error) && f.apply(v, st, error);
    }
    if (key == "features") return noFeatures(w, st, error);
    *error = "unknown setting " + quoted(key);
    return false;
}

}  // namespace

// Only the features are added here; the other values are the struct's own initialisers. All four
// lie on the equator, two degrees or about 7 km apart at the default radius.
SampleTerrainParams sampleDefaultParams() {
    SampleTerrainParams p;
    // One flat-topped hill, a crater, and a broad hill whose flank is a slope:
    // the default scenario's vessels rest on and land among these.
    p.hills.push_back({0.0, 1.0, 120.0, 900.0});
    p.hills.push_back({0.0, 5.0, 90.0, 1100.0});
    p.hills.push_back({0.0, 7.0, 45.0, 1500.0});
    p.craters.push_back({0.0, 3.0, 60.0, 700.0, 12.0});
    return p;
}

bool readSampleSetting(SampleParamsReader* reader, const std::string& line, std::string* error) {
    const std::vector<std::string> w = splitWords(line);
    if (w.empty()) return true;
    // Handlers may change the lists before they fail, so they are given a copy.
    SampleParamsReader next = *reader;
    if (!applyLine(w, &next, error)) return false;
    *reader = next;
    return true;
}

bool parseSampleParams(const std::string& text, const std::string& source,
                       SampleTerrainParams* out, std::string* error) {
    // The reader is local, so an error on a late line also drops the settings of the lines before
    // it and *out keeps its old value.
    SampleParamsReader reader;
    if (!readSettingsLines(
            text, source,
            [&](const std::string& line, int, std::string* what) { return readSampleSetting(&reader, line, what); },
            error))
        return false;
    *out = reader.params;
    return true;
}
