// Strict reading of numbers from text files (scenarios, provider settings):
// a plain decimal number and nothing else. Hex, "inf", "nan", trailing
// characters, overflow and empty text are all rejected, so a typo never
// turns into a silent zero or infinity.
#pragma once

#include <cstdint>
#include <string>

// Parses a finite decimal double such as "-12.5", "3", "1e-3", ".5".
bool parseStrictDouble(const std::string& text, double* out);

// The same, saying why a text is refused: not a plain decimal at all, or
// one too large for a double (such as 1e400).
enum class StrictNumber { Read, NotANumber, OutOfRange };
StrictNumber readStrictDouble(const std::string& text, double* out);

// Parses a decimal integer in [lo, hi], optional leading '-' or '+'.
bool parseStrictInt(const std::string& text, int64_t lo, int64_t hi, int64_t* out);
