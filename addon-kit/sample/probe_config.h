// The terrain probe's configuration: the vessels whose terrain contact it
// switches off. One setting per line, "disable = NAME"; blank lines and lines
// starting with ';' or '#' are comments. Keys are matched without regard to
// letter case, names exactly. Lines that are too long, carry no '=', name an
// unknown key or an empty name, or hold a zero byte are ignored.
#pragma once

#include <cstddef>

// Longest line read, without its line break; a longer line is ignored whole.
constexpr int kProbeConfigLineLength = 511;
// Longest vessel name the host has (its name buffer holds 256 characters).
constexpr int kProbeNameLength = 255;
// Vessels that one configuration can name; further names are ignored.
constexpr int kProbeMaxDisabled = 8;

struct ProbeConfig {
    int disableCount;
    char disable[kProbeMaxDisabled][kProbeNameLength + 1];
};

// Empties config.
void clearProbeConfig(ProbeConfig* config);

// Applies one line (length characters, no line break; it may contain zero
// bytes) to config. Returns true when the line set something.
bool applyProbeConfigLine(const char* line, size_t length, ProbeConfig* config);

// Clears config, then reads the file at path. Returns false when the file
// cannot be opened (config then stays empty).
bool readProbeConfig(const char* path, ProbeConfig* config);
