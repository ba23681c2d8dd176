// Words of a line of a text settings file (scenarios, provider settings),
// and how an error message shows one.
#pragma once

#include <string>
#include <vector>

// The line's words, split at white space.
std::vector<std::string> splitWords(const std::string& line);

// A word quoted for an error message, cut short when it is long.
std::string quoted(const std::string& word);
