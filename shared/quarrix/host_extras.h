// Host functions past the bridge table. The table is pinned at 114 slots,
// and a core of any release hands exactly that many, so a function the
// later hosts add comes in a record of its own: after initint, a core that
// has the record hands it to a collision module that exports initextras.
// Either side may be older: a core without the record never calls
// initextras, and a module without the export is never handed it; both
// then work as before, with no extras. The record's first field is its
// size, so a newer core's longer record is read only as far as the
// module knows it, and an older core's shorter one no further than given.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "quarrix/callconv.h"
#include "quarrix/host_types.h"

struct HostExtras {
    uint32_t size;     // bytes of the record the core fills
    uint32_t version;  // the last version whose fields the size holds
    // Version 1. The host's own terrain: its elevation above the mean
    // radius of body at lng, lat (radians); 0 everywhere with its terrain
    // off. Null on a host without the function.
    double(QX_CDECL* surfaceElevation)(OBJHANDLE body, double lng, double lat);
};

constexpr uint32_t kHostExtrasVersion = 1;
// The size of the first version: a record smaller than this holds nothing.
constexpr size_t kHostExtrasV1Size = offsetof(HostExtras, surfaceElevation) + sizeof(void*);
static_assert(offsetof(HostExtras, surfaceElevation) == 8, "the extras record: size and version, then the functions");
