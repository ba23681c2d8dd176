/*
 * Turns "key value..." lines into terrain parameters, laid over a built-in terrain. Each line is
 * split into words, checked against its key's limits and applied to a copy of the reader, which
 * replaces the reader only on success. Two flags in the reader remember whether the built-in hills
 * and craters have already been dropped, so the order of hill, crater and features lines matters.
 * Reading a whole text feeds its lines through the same path and hands over the result only when
 * all were accepted.
 */
#include "sample_terrain_params.h"

#include <cmath>
#include <sstream>

#include "strict_number.h"
#include "settings_words.h"

namespace {

// Both bounds are inclusive. A NaN fails both comparisons, so it counts as out of range.
bool inRange(double v, double lo, double hi) { return v >= lo && v <= hi; }

bool checkLatLng(double lat, double lng, std::string* error) {
    if (!inRange(lat, -90.0, 90.0) || !inRange(lng, -360.0, 360.0)) {
        *error = "latitude must lie in [-90, 90] and longitude in [-360, 360] degrees";
        return false;
    }
    return true;
}

// Needs at least one word in w. p points into *st, and both may be left half changed on an error,
// so the caller passes a scratch copy.
bool applyLine(const std::vector<std::string>& w, SampleTerrainParams* p, SampleParamsReader* st,
               std::string* error) {
    const std::string& key = w[0];
    // Sized for the longest entry, the nine numbers of axes.
    double v[9];
    if (key == "radius") {
        if (!readNumbers(w, 1, v, error)) return false;
        if (!inRange(v[0], 1.0, 1e9)) { *error = "radius must lie in [1, 1e9] metres"; return false; }
        p->radius = v[0];
    } else if (key == "maxalt") {
        if (!readNumbers(w, 1, v, error)) return false;
        if (!inRange(v[0], 0.0, 1e9)) { *error = "maxalt must lie in [0, 1e9] metres"; return false; }
        p->maxalt = v[0];
    } else if (key == "base") {
        if (!readNumbers(w, 1, v, error)) return false;
        if (!inRange(v[0], -1e6, 1e6)) { *error = "base must lie in [-1e6, 1e6] metres"; return false; }
        p->base = v[0];
    } else if (key == "seed") {
        int64_t s = 0;
        if (w.size() != 2 || !parseStrictInt(w[1], 0, INT64_MAX, &s)) {
            *error = "expected a whole number from 0 up after 'seed'";
            return false;
        }
        // The lower bound of 0 keeps this cast from wrapping a negative number.
        p->seed = static_cast<uint64_t>(s);
    } else if (key == "waves") {
        int64_t n = 0;
        if (w.size() != 2 || !parseStrictInt(w[1], 0, kSampleMaxWaves, &n)) {
            *error = "expected a whole number from 0 to " + std::to_string(kSampleMaxWaves) + " after 'waves'";
            return false;
        }
        p->waves = static_cast<int>(n);
    } else if (key == "wave_height") {
        if (!readNumbers(w, 1, v, error)) return false;
        if (!inRange(v[0], 0.0, 1e5)) { *error = "wave_height must lie in [0, 1e5] metres"; return false; }
        p->waveHeight = v[0];
    } else if (key == "wave_length") {
        if (!readNumbers(w, 2, v, error)) return false;
        // Written as a negated condition so that a NaN is refused too. Equal lengths are allowed
        // and give a single wavelength.
        if (!(v[0] >= 1.0 && v[0] <= v[1] && v[1] <= 1e8)) {
            *error = "wave_length needs a shortest and a longest wavelength, 1 <= shortest <= longest <= 1e8 metres";
            return false;
        }
        p->waveMin = v[0];
        p->waveMax = v[1];
    } else if (key == "axes") {
        if (!readNumbers(w, 9, v, error)) return false;
        for (int r = 0; r < 3; ++r) {
            const double len = std::sqrt(v[3 * r] * v[3 * r] + v[3 * r + 1] * v[3 * r + 1] + v[3 * r + 2] * v[3 * r + 2]);
            // Allows for rounded decimals: a row 0.6 0.8 0 passes, while 0.707 0.707 0 has length
            // 0.99985 and is refused.
            if (!(std::fabs(len - 1.0) < 1e-6)) {
                *error = "each row of 'axes' must be a unit vector";
                return false;
            }
        }
        for (int i = 0; i < 9; ++i) p->axes[i] = v[i];
    } else if (key == "features") {
        if (w.size() != 2 || w[1] != "none") {
            *error = "expected 'features none'";
            return false;
        }
        // Drops only built-in features: hills from earlier lines stay. Setting both flags makes
        // later hill and crater lines append instead of clearing again.
        if (!st->hillsGiven) p->hills.clear();
        if (!st->cratersGiven) p->craters.clear();
        st->hillsGiven = st->cratersGiven = true;
    } else if (key == "hill") {
        if (!readNumbers(w, 4, v, error)) return false;
        if (!checkLatLng(v[0], v[1], error)) return false;
        if (!inRange(v[2], -1e5, 1e5) || !inRange(v[3], 1.0, 1e7)) {
            *error = "hill needs lat lng height width with |height| <= 1e5 and width in [1, 1e7] metres";
            return false;
        }
        // Clearing comes before the count check, so built-in hills don't use up the limit; the
        // 257th hill given is the first refused.
        if (!st->hillsGiven) p->hills.clear();
        st->hillsGiven = true;
        if (p->hills.size() >= static_cast<size_t>(kSampleMaxFeatures)) {
            *error = "more than " + std::to_string(kSampleMaxFeatures) + " hills";
            return false;
        }
        p->hills.push_back({v[0], v[1], v[2], v[3]});
    } else if (key == "crater") {
        if (!readNumbers(w, 5, v, error)) return false;
        if (!checkLatLng(v[0], v[1], error)) return false;
        if (!inRange(v[2], 0.0, 1e5) || !inRange(v[3], 1.0, 1e7) || !inRange(v[4], 0.0, 1e5)) {
            *error = "crater needs lat lng depth radius rim with depth and rim in [0, 1e5] and radius in [1, 1e7] metres";
            return false;
        }
        if (!st->cratersGiven) p->craters.clear();
        st->cratersGiven = true;
        if (p->craters.size() >= static_cast<size_t>(kSampleMaxFeatures)) {
            *error = "more than " + std::to_string(kSampleMaxFeatures) + " craters";
            return false;
        }
        p->craters.push_back({v[0], v[1], v[2], v[3], v[4]});
    } else {
        *error = "unknown setting " + quoted(key);
        return false;
    }
    return true;
}

}  // namespace

SampleTerrainParams sampleDefaultParams() {
    SampleTerrainParams p;
    // One flat-topped hill, a crater, and a broad hill whose flank is a slope:
    // the default scenario's vessels rest on and land among these.
    p.hills.push_back({0.0, 1.0, 120.0, 900.0});
    // Neighbouring features lie 2 degrees apart on the equator, about 6981 m at the default
    // radius, well beyond the largest width of 1500 m.
    p.hills.push_back({0.0, 5.0, 90.0, 1100.0});
    p.hills.push_back({0.0, 7.0, 45.0, 1500.0});
    p.craters.push_back({0.0, 3.0, 60.0, 700.0, 12.0});
    return p;
}

bool readSampleSetting(SampleParamsReader* reader, const std::string& line, std::string* error) {
    const std::vector<std::string> w = splitWords(line);
    // Also guards applyLine, which reads the first word unchecked.
    if (w.empty()) return true;
    // The copy covers the flags as well as the parameters: a hill line refused for its count may
    // already have cleared the list.
    SampleParamsReader next = *reader;
    if (!applyLine(w, &next.params, &next, error)) return false;
    *reader = next;
    return true;
}

bool parseSampleParams(const std::string& text, const std::string& source,
                       SampleTerrainParams* out, std::string* error) {
    // Starts from the built-in terrain, so keys absent from the text keep their defaults.
    SampleParamsReader reader;
    if (!readSettingsLines(
            text, source,
            [&](const std::string& line, int, std::string* what) { return readSampleSetting(&reader, line, what); },
            error))
        return false;
    *out = reader.params;
    return true;
}
