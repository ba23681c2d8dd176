/*
 * Copies text into the host's debug buffer character by character, within its size.
 */
#include "debug_string.h"

#include <cstddef>

#include "orbiter/orbiter_sdk.h"

namespace {

#if defined(QUARRIX_REAL_SDK)
// The host's debug line holds 256 characters, terminator included.
const std::size_t kDebugLineSize = 256;
#else
const std::size_t kDebugLineSize = kDebugStringSize;
#endif

}  // namespace

void QX_CDECL setDebugString(const char* text) {
    char* line = oapiDebugString();
    if (line == nullptr) return;
    std::size_t n = 0;
    if (text != nullptr) {
        // The n + 1 keeps room for the terminator: of 256 places, at most 255 take text.
        while (n + 1 < kDebugLineSize && text[n] != '\0') {
            line[n] = text[n];
            ++n;
        }
    }
    line[n] = '\0';
}
