// Numbers as the reports print them.
#pragma once

#include <string>

// printf-formats one number; a result that rounds to zero is printed without
// a minus sign, so that -0.0004 and 0.0 look the same at that precision.
std::string numberText(const char* format, double v);
