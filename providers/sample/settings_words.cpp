/*
 * Splits lines at white space, giving no words for a blank line, and quotes words for messages.
 */
#include "settings_words.h"

#include <sstream>

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

std::string quoted(const std::string& word) {
    // A 41-character word becomes 37 characters plus three dots.
    return "'" + (word.size() > 40 ? word.substr(0, 37) + "..." : word) + "'";
}
