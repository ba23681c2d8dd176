/*
 * Adds the length of s taken two ways, so "abc" gives 6; s must not be null.
 */
#include <cstring>
#include <string>

int qxlinkcheckwhole(const char* s) { return static_cast<int>(std::string(s).size() + std::strlen(s)); }
