// Slot 0: writes a text into the host's debug line.
#pragma once

#include "quarrix/callconv.h"

// Copied as it is (a '%' is a plain character), cut to what the host's
// buffer holds and always terminated. A null text empties the line.
void QX_CDECL setDebugString(const char* text);
