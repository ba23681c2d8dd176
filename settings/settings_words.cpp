/*
 * Loads a settings file and breaks it into lines and words, wording an error for whatever is
 * refused. readSettingsFile fetches the text under a size cap; readSettingsLines then cleans each
 * line and passes it to the caller's apply, which can take it apart with splitWords and
 * readNumbers. No state is kept between calls.
 */
#include "settings_words.h"

#include <cstdio>
#include <sstream>

#include "strict_number.h"

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

std::string quoted(const std::string& word) {
    // A 41-byte word keeps its first 37 bytes plus three dots, so at most 40 stand between the
    // quotes.
    return "'" + (word.size() > 40 ? word.substr(0, 37) + "..." : word) + "'";
}

bool readNumbers(const std::vector<std::string>& w, size_t n, double* out, std::string* error) {
    // w must hold at least the key: w[0] is read even when the count is wrong, and splitWords
    // returns no words for a blank line.
    if (w.size() != n + 1) {
        *error = "expected " + std::to_string(n) + (n == 1 ? " number" : " numbers") + " after " + quoted(w[0]);
        return false;
    }
    // When a later word is refused, the numbers before it are already in out.
    for (size_t i = 0; i < n; ++i) {
        switch (readStrictDouble(w[i + 1], &out[i])) {
            case StrictNumber::Read:
                break;
            case StrictNumber::OutOfRange:
                *error = quoted(w[i + 1]) + " is out of range (after " + quoted(w[0]) + ")";
                return false;
            case StrictNumber::NotANumber:
                *error = quoted(w[i + 1]) + " is not a number (after " + quoted(w[0]) + ")";
                return false;
        }
    }
    return true;
}

std::string withoutByteOrderMark(const std::string& text) {
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
}

std::string withoutComment(const std::string& line) {
    const size_t hash = line.find('#');
    return hash == std::string::npos ? line : line.substr(0, hash);
}

bool readSettingsLines(const std::string& text, const std::string& source,
                       const std::function<bool(const std::string& line, int lineNo, std::string* what)>& apply,
                       std::string* error) {
    std::istringstream in(withoutByteOrderMark(text));
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string what;
        // Measured before the comment is cut, so a long comment also counts towards the limit.
        if (line.size() > kMaxSettingsLine) {
            what = "line too long";
        } else if (apply(withoutComment(line), lineNo, &what)) {
            continue;
        }
        *error = source + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    }
    return true;
}

SettingsFileRead readSettingsFile(const std::string& path, size_t maxBytes, std::string* text) {
    text->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return SettingsFileRead::Missing;
    char buf[8192];
    // The loop stops only once text exceeds maxBytes, which tells a file of exactly that size from
    // a larger one. On TooLarge or Unreadable, text may hold part of the file.
    size_t n;
    while (text->size() <= maxBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
    // Must be asked before fclose, which ends the stream's life.
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) return SettingsFileRead::Unreadable;
    return text->size() > maxBytes ? SettingsFileRead::TooLarge : SettingsFileRead::Read;
}

std::string providerSettingsFault(SettingsFileRead r, const std::string& name) {
    switch (r) {
        case SettingsFileRead::Unreadable:
            return name + ": cannot read the file";
        case SettingsFileRead::TooLarge:
            return name + ": file larger than " + std::to_string(kMaxProviderSettingsBytes) + " bytes";
        case SettingsFileRead::Read:
        case SettingsFileRead::Missing:
            break;
    }
    return "";
}
