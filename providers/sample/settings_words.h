// Words of a line of a text settings file (scenarios, provider settings),
// how an error message shows one, and the parts of reading such a file that
// both readers share.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The line's words, split at white space.
std::vector<std::string> splitWords(const std::string& line);

// A word quoted for an error message, cut short when it is long.
std::string quoted(const std::string& word);

// Reads the n numbers after the key w[0] into out; on a wrong count or a word
// that is no number sets *error to what is wrong, naming the key.
bool readNumbers(const std::vector<std::string>& w, size_t n, double* out, std::string* error);

// The text without a leading UTF-8 byte-order mark (editors on Windows may
// start a file with one).
std::string withoutByteOrderMark(const std::string& text);

// The line up to its '#', which starts a comment.
std::string withoutComment(const std::string& line);

// How reading a whole settings file went.
enum class SettingsFileRead { Read, Missing, Unreadable, TooLarge };

// Reads the file at path into *text, up to maxBytes: a larger file is refused
// as a whole (TooLarge), never cut short.
SettingsFileRead readSettingsFile(const std::string& path, size_t maxBytes, std::string* text);
