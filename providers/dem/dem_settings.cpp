/*
 * Turns the text of the settings into a DemSettings, line by line, and holds the body-name and
 * path rules that the provider shares. parseDemSettings hands each line to applyLine, which picks
 * a branch by the first word and adds to one local DemSettings. Later lines see what earlier ones
 * stored, which is how the limits on bodies and packs are kept. The result reaches the caller only
 * after the whole text has passed, so an error never leaves half-read settings behind.
 */
#include "dem_settings.h"

#include <cctype>
#include <cmath>

#include "settings_words.h"
#include "strict_number.h"
#include "terrain_pack.h"

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The rest of the line after the first n words, without surrounding white
// space: a pack's path may hold spaces.
std::string restAfterWords(const std::string& line, size_t n) {
    // With n = 3, "body Moon 1737400 my packs/a.bin" gives "my packs/a.bin": three words are
    // skipped, then the white space at both ends, while inner spaces stay.
    size_t i = 0;
    for (size_t w = 0; w < n; ++w) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    }
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t end = line.size();
    while (end > i && std::isspace(static_cast<unsigned char>(line[end - 1]))) --end;
    return line.substr(i, end - i);
}

bool applyLine(const std::string& line, int lineNo, DemSettings* s, std::string* error) {
    const std::vector<std::string> w = splitWords(line);
    if (w.empty()) return true;
    const std::string& key = w[0];
    if (key == "cache") {
        double mib;
        if (!readNumbers(w, 1, &mib, error)) return false;
        // Written as a negated range so that a NaN fails too; 1.5 fails the floor test. The cast
        // below then cannot overflow, nor can the provider's shift to bytes: 1024 << 20 is 2^30.
        if (!(mib >= 1.0 && mib <= double(kDemMaxCacheMiB)) || mib != std::floor(mib)) {
            *error = "the cache must be a whole number of MiB from 1 to " + std::to_string(kDemMaxCacheMiB);
            return false;
        }
        s->cacheMiB = size_t(mib);
        return true;
    }
    if (key == "maxalt") {
        double m;
        if (!readNumbers(w, 1, &m, error)) return false;
        s->maxalt = m;
        return true;
    }
    if (key == "classic") {
        if (w.size() != 2) {
            *error = "expected one body name after 'classic'";
            return false;
        }
        // Not checked here, since the 'body' line may come later; parseDemSettings looks for it
        // once all lines are read.
        s->classicBody = w[1];
        return true;
    }
    if (key == "classic_axes") {
        double a[9];
        if (!readNumbers(w, 9, a, error)) return false;
        for (int i = 0; i < 9; ++i) s->classicAxes[i] = a[i];
        return true;
    }
    if (key == "body") {
        // Four words at least also means the pack path taken below is never empty.
        if (w.size() < 4) {
            *error = "expected a body name, a radius and a pack after 'body'";
            return false;
        }
        DemBodySetting b;
        b.name = w[1];
        b.line = lineNo;
        if (b.name.size() > qxpack::kMaxBodyName) {
            *error = "the body name " + quoted(b.name) + " is longer than " + std::to_string(qxpack::kMaxBodyName) +
                     " bytes";
            return false;
        }
        if (!parseStrictDouble(w[2], &b.radius) || !(b.radius > 0.0)) {
            *error = quoted(w[2]) + " is not a radius in metres above 0 (after 'body " + b.name + "')";
            return false;
        }
        b.pack = restAfterWords(line, 3);
        // A body's lines may repeat, one pack each, finest first.
        size_t names = 0, packs = 0;
        // Counts the packs this body already has, and the distinct names so far by taking a name
        // only at its first line. After lines for Moon, Mars and moon, a new MOON line finds packs
        // = 2 and names = 2.
        for (size_t i = 0; i < s->bodies.size(); ++i) {
            const DemBodySetting& o = s->bodies[i];
            if (sameBodyName(o.name.c_str(), b.name)) ++packs;
            bool firstOfName = true;
            for (size_t j = 0; j < i && firstOfName; ++j)
                firstOfName = !sameBodyName(s->bodies[j].name.c_str(), o.name);
            if (firstOfName) ++names;
        }
        if (packs >= kDemMaxPacksPerBody) {
            *error = "more than " + std::to_string(kDemMaxPacksPerBody) + " packs for the body " + quoted(b.name);
            return false;
        }
        // Only a new name can exceed this limit; a further pack for a known body is still accepted
        // when the table of names is full.
        if (packs == 0 && names >= kDemMaxBodies) {
            *error = "more than " + std::to_string(kDemMaxBodies) + " bodies";
            return false;
        }
        s->bodies.push_back(b);
        return true;
    }
    *error = "unknown setting " + quoted(key);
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
    // A leading slash of either kind, or a colon as second character as in "C:\packs", counts as
    // absolute.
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
