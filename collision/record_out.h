// Handing a record of the terrain API's second set back to its caller: the
// caller's size field says how much of the record it has room for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "exports.h"

// VS_OK when out can take the first version of Record, else why not.
template <typename Record>
int32_t checkrecord(const Record* out) {
    if (!out) return VS_NULL_POINTER;
    uint32_t size = 0;
    std::memcpy(&size, out, sizeof size);
    if (size < sizeof(Record)) return VS_BAD_SIZE;
    return VS_OK;
}

// Copies r over out after its size field, which stays the caller's: a
// caller's larger record keeps whatever lies past this version's fields.
template <typename Record>
void writerecord(Record* out, const Record& r) {
    constexpr std::size_t kSkip = sizeof(uint32_t);
    std::memcpy(reinterpret_cast<unsigned char*>(out) + kSkip, reinterpret_cast<const unsigned char*>(&r) + kSkip,
                sizeof(Record) - kSkip);
}
