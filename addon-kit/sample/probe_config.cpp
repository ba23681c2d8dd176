/*
 * Turns a settings file into the list of vessel names in a ProbeConfig. readProbeConfig empties
 * the config, gathers bytes up to each newline and hands every line that fits its buffer to
 * applyProbeConfigLine, which trims it, splits it and appends the name. A rejected line changes
 * nothing and does not stop the reading, so a true result says only that the file was opened.
 */
#include "probe_config.h"

#include <cstdio>
#include <cstring>

namespace {

// Carriage return counts as blank because the file is read in binary mode: trimming strips it from
// CRLF lines.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Narrows [begin, end) to its text without surrounding blanks.
void trim(const char*& begin, const char*& end) {
    while (begin < end && isBlank(*begin)) ++begin;
    while (end > begin && isBlank(end[-1])) --end;
}

// key must be in lower case, since only the file's text is folded.
bool keyIs(const char* begin, const char* end, const char* key) {
    size_t n = std::strlen(key);
    if (static_cast<size_t>(end - begin) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (lowerAscii(begin[i]) != key[i]) return false;
    }
    return true;
}

}  // namespace

void clearProbeConfig(ProbeConfig* config) {
    if (config == nullptr) return;
    std::memset(config, 0, sizeof *config);
}

bool applyProbeConfigLine(const char* line, size_t length, ProbeConfig* config) {
    if (line == nullptr || config == nullptr) return false;
    if (length > static_cast<size_t>(kProbeConfigLineLength)) return false;
    if (std::memchr(line, '\0', length) != nullptr) return false;

    const char* begin = line;
    const char* end = line + length;
    trim(begin, end);
    if (begin == end || *begin == ';' || *begin == '#') return false;

    // The first '=' splits the line, so "disable = A=B" gives the name "A=B".
    const char* equals = static_cast<const char*>(std::memchr(begin, '=', static_cast<size_t>(end - begin)));
    if (equals == nullptr) return false;
    const char* keyBegin = begin;
    const char* keyEnd = equals;
    const char* valueBegin = equals + 1;
    const char* valueEnd = end;
    trim(keyBegin, keyEnd);
    trim(valueBegin, valueEnd);

    if (!keyIs(keyBegin, keyEnd, "disable")) return false;
    size_t nameLength = static_cast<size_t>(valueEnd - valueBegin);
    if (nameLength == 0 || nameLength > static_cast<size_t>(kProbeNameLength)) return false;
    // Bounds the index used below. A repeated name is not detected and takes another slot.
    if (config->disableCount < 0 || config->disableCount >= kProbeMaxDisabled) return false;

    char* slot = config->disable[config->disableCount];
    std::memcpy(slot, valueBegin, nameLength);
    slot[nameLength] = '\0';
    ++config->disableCount;
    return true;
}

bool readProbeConfig(const char* path, ProbeConfig* config) {
    clearProbeConfig(config);
    if (path == nullptr || config == nullptr) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;

    // One character beyond the limit tells an overlong line from a full one.
    char line[kProbeConfigLineLength + 1];
    size_t length = 0;
    bool overlong = false;
    for (;;) {
        int c = std::fgetc(file);
        if (c == EOF || c == '\n') {
            // Also runs at end of file, so a last line without a line break still counts.
            if (!overlong) applyProbeConfigLine(line, length, config);
            if (c == EOF) break;
            length = 0;
            overlong = false;
            continue;
        }
        // A 512-character line just fills the buffer and is refused by its length; the 513th
        // character sets overlong.
        if (length < sizeof line) {
            line[length++] = static_cast<char>(c);
        } else {
            overlong = true;
        }
    }
    std::fclose(file);
    return true;
}
