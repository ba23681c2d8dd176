// Words of a line of a text settings file (scenarios, provider settings),
// how an error message shows one, and the parts of reading such a file that
// both readers share.
#pragma once

#include <cstddef>
#include <functional>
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

// Longer lines are refused, not read.
constexpr size_t kMaxSettingsLine = 4096;

// Hands each line of a settings text (byte-order mark and comments removed)
// and its number to apply, which sets *what to the fault of a line it
// refuses. Stops at the first refused line, or one longer than
// kMaxSettingsLine, with *error set to "<source>:<line>: <what>".
bool readSettingsLines(const std::string& text, const std::string& source,
                       const std::function<bool(const std::string& line, int lineNo, std::string* what)>& apply,
                       std::string* error);

// How reading a whole settings file went.
enum class SettingsFileRead { Read, Missing, Unreadable, TooLarge };

// Reads the file at path into *text, up to maxBytes: a larger file is refused
// as a whole (TooLarge), never cut short.
SettingsFileRead readSettingsFile(const std::string& path, size_t maxBytes, std::string* text);

// A provider's settings are small: a larger file is set aside unread, so a
// wrong file cannot stall the host nor be read cut short.
constexpr size_t kMaxProviderSettingsBytes = 1u << 20;

// Why a provider's settings file that read as r is set aside, as
// "<name>: what"; "" where it was read or is absent.
std::string providerSettingsFault(SettingsFileRead r, const std::string& name);
