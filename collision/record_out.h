// Handing a record of the terrain API's second and later sets back to its
// caller: the caller's size field says how much of the record it has room
// for. Records grow by versions, each appending fields: a caller gets every
// whole version its size holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "collision_exports.h"

// The size of each record's first version, and where each later version
// but the last ends; the last ends at sizeof.
template <typename Record>
struct recordversions {
    static constexpr std::size_t first = sizeof(Record);
    static constexpr std::size_t middle = 0;
};
template <>
struct recordversions<VSTerrainProbe> {
    static constexpr std::size_t first = offsetof(VSTerrainProbe, nx);
    static constexpr std::size_t middle = 0;
};
template <>
struct recordversions<VSContactState> {
    static constexpr std::size_t first = offsetof(VSContactState, abovehighest);
    static constexpr std::size_t middle = offsetof(VSContactState, restson);  // version 2's end
};

inline uint32_t recordsize(const void* out) {
    uint32_t size = 0;
    std::memcpy(&size, out, sizeof size);
    return size;
}

// VS_OK when out can take the first version of Record, else why not.
template <typename Record>
int32_t checkrecord(const Record* out) {
    if (!out) return VS_NULL_POINTER;
    if (recordsize(out) < recordversions<Record>::first) return VS_BAD_SIZE;
    return VS_OK;
}

// How much of Record a caller's size holds: the last whole version.
template <typename Record>
std::size_t recordroom(uint32_t size) {
    if (size >= sizeof(Record)) return sizeof(Record);
    constexpr std::size_t middle = recordversions<Record>::middle;
    if (middle != 0 && size >= middle) return middle;
    return recordversions<Record>::first;
}

// Copies r over out after its size field, which stays the caller's, up to
// the last whole version out has room for: a caller's larger record keeps
// whatever lies past this version's fields.
template <typename Record>
void writerecord(Record* out, const Record& r) {
    constexpr std::size_t kSkip = sizeof(uint32_t);
    const std::size_t room = recordroom<Record>(recordsize(out));
    std::memcpy(reinterpret_cast<unsigned char*>(out) + kSkip, reinterpret_cast<const unsigned char*>(&r) + kSkip,
                room - kSkip);
}

// An export that answers in one record: out checked first, the answer formed
// in a record of its own by fill (int32_t fill(Record&)), then written back
// as far as the caller's size holds.
template <typename Record, typename Fill>
int32_t answerinto(Record* out, Fill fill) {
    const int32_t check = checkrecord(out);
    if (check != VS_OK) return check;
    Record r;
    const int32_t result = fill(r);
    writerecord(out, r);
    return result;
}
