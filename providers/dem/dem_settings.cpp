/*
 * Turns the text of the settings into a DemSettings, or into the defaults and a reason. The text
 * is walked line by line; applyLine splits a line into words, finds the first word in a table of
 * keys and hands the line to that key's function, which checks the values and stores them in the
 * DemSettings being built. The first function to return false ends the parse. Whether the classic
 * body has a pack is checked last, once the body lines are known. The name comparison and the path
 * rule here are also what the provider uses to look up bodies and open packs.
 */
#include "dem_settings.h"

#include <cctype>
#include <cmath>

#include "settings_words.h"
#include "strict_number.h"
#include "terrain_pack.h"

namespace {

// Changes A to Z only, whatever the locale; bytes of other letters must match exactly.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The rest of the line after the first n words, without surrounding white
// space: a pack's path may hold spaces.
std::string restAfterWords(const std::string& line, size_t n) {
    size_t i = 0;
    // The casts to unsigned char matter: std::isspace is undefined for a negative char, which a
    // non-ASCII byte can be. With fewer than n words, i stops at the end and the result is "".
    for (size_t w = 0; w < n; ++w) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    }
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t end = line.size();
    while (end > i && std::isspace(static_cast<unsigned char>(line[end - 1]))) --end;
    return line.substr(i, end - i);
}

// A line of the settings: its words, and the whole of it for a path.
struct Line {
    // References, so a Line must not outlive the applyLine call that made it.
    const std::vector<std::string>& w;
    const std::string& text;
    int number;
};

bool setCache(const Line& l, DemSettings* s, std::string* error) {
    double mib;
    if (!readNumbers(l.w, 1, &mib, error)) return false;
    // Written as a negated range so that NaN fails too. The range is checked before the cast to
    // size_t, and 2.5 is refused by the floor test.
    if (!(mib >= 1.0 && mib <= double(kDemMaxCacheMiB)) || mib != std::floor(mib)) {
        *error = "the cache must be a whole number of MiB from 1 to " + std::to_string(kDemMaxCacheMiB);
        return false;
    }
    s->cacheMiB = size_t(mib);
    return true;
}

bool setMaxAlt(const Line& l, DemSettings* s, std::string* error) {
    double m;
    if (!readNumbers(l.w, 1, &m, error)) return false;
    s->maxalt = m;
    return true;
}

bool setClassic(const Line& l, DemSettings* s, std::string* error) {
    if (l.w.size() != 2) {
        *error = "expected one body name after 'classic'";
        return false;
    }
    // Not looked up yet: the matching body line may come later in the text.
    s->classicBody = l.w[1];
    return true;
}

bool setClassicAxes(const Line& l, DemSettings* s, std::string* error) {
    double a[9];
    if (!readNumbers(l.w, 9, a, error)) return false;
    for (int i = 0; i < 9; ++i) s->classicAxes[i] = a[i];
    return true;
}

// A body's lines may repeat, one pack each, finest first: the packs the
// body has so far, and the bodies named so far.
void countBodies(const DemSettings& s, const std::string& name, size_t* packs, size_t* names) {
    *packs = *names = 0;
    for (size_t i = 0; i < s.bodies.size(); ++i) {
        const DemBodySetting& o = s.bodies[i];
        if (sameBodyName(o.name.c_str(), name)) ++*packs;
        // An entry counts as a name only where it first appears: with Moon, moon, Mars stored,
        // asking for MOON gives 2 packs and 2 names.
        bool firstOfName = true;
        for (size_t j = 0; j < i && firstOfName; ++j) firstOfName = !sameBodyName(s.bodies[j].name.c_str(), o.name);
        if (firstOfName) ++*names;
    }
}

bool addBody(const Line& l, DemSettings* s, std::string* error) {
    const std::vector<std::string>& w = l.w;
    if (w.size() < 4) {
        *error = "expected a body name, a radius and a pack after 'body'";
        return false;
    }
    DemBodySetting b;
    b.name = w[1];
    b.line = l.number;
    if (b.name.size() > qxpack::kMaxBodyName) {
        *error = "the body name " + quoted(b.name) + " is longer than " + std::to_string(qxpack::kMaxBodyName) +
                 " bytes";
        return false;
    }
    // The negated comparison turns away NaN as well as zero and negative radii.
    if (!parseStrictDouble(w[2], &b.radius) || !(b.radius > 0.0)) {
        *error = quoted(w[2]) + " is not a radius in metres above 0 (after 'body " + b.name + "')";
        return false;
    }
    // Skips the key, name and radius: "body Moon 1737400 my packs/moon.bin" gives "my
    // packs/moon.bin".
    b.pack = restAfterWords(l.text, 3);
    size_t packs, names;
    countBodies(*s, b.name, &packs, &names);
    if (packs >= kDemMaxPacksPerBody) {
        *error = "more than " + std::to_string(kDemMaxPacksPerBody) + " packs for the body " + quoted(b.name);
        return false;
    }
    // Only a new name can exceed this limit; a body already listed may still gain packs when 64
    // are named.
    if (packs == 0 && names >= kDemMaxBodies) {
        *error = "more than " + std::to_string(kDemMaxBodies) + " bodies";
        return false;
    }
    s->bodies.push_back(b);
    return true;
}

// Each key and what its line sets.
struct Setting {
    const char* key;
    bool (*apply)(const Line& l, DemSettings* s, std::string* error);
};

const Setting kSettings[] = {
    {"cache", setCache},
    {"maxalt", setMaxAlt},
    {"classic", setClassic},
    {"classic_axes", setClassicAxes},
    {"body", addBody},
};

bool applyLine(const std::string& line, int lineNo, DemSettings* s, std::string* error) {
    const std::vector<std::string> w = splitWords(line);
    if (w.empty()) return true;
    // Keys match exactly, case included, unlike body names.
    for (const Setting& k : kSettings)
        if (w[0] == k.key) return k.apply(Line{w, line, lineNo}, s, error);
    *error = "unknown setting " + quoted(w[0]);
    return false;
}

}  // namespace

bool sameBodyName(const char* a, const std::string& b) {
    if (!a) return false;
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    // Both must end together, or "Moon" would match "Moonlet".
    return a[i] == '\0' && i == b.size();
}

std::string packPath(const std::string& folder, const std::string& pack) {
    // A second character ':' marks a drive path such as "C:\packs\moon.bin".
    const bool absolute = (!pack.empty() && (pack[0] == '/' || pack[0] == '\\')) ||
                          (pack.size() > 1 && pack[1] == ':');
    return absolute ? pack : folder + pack;
}

bool parseDemSettings(const std::string& text, const std::string& fileName, DemSettings* out,
                      std::string* error) {
    DemSettings s;
    if (!readSettingsLines(
            text, fileName,
            [&](const std::string& line, int lineNo, std::string* what) { return applyLine(line, lineNo, &s, what); },
            error)) {
        *out = DemSettings{};
        return false;
    }
    if (!s.classicBody.empty()) {
        bool found = false;
        for (const DemBodySetting& b : s.bodies) found = found || sameBodyName(s.classicBody.c_str(), b.name);
        if (!found) {
            *out = DemSettings{};
            *error = fileName + ": the classic body " + quoted(s.classicBody) + " has no 'body' line";
            return false;
        }
    }
    *out = s;
    return true;
}
