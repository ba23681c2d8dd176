// Counts heap allocations of the whole process: the global operator new
// (every form) and malloc, calloc and realloc are replaced by counting
// versions over the C library's own allocator. Modules loaded later bind to
// them too, so the count covers the collision module inside a loaded
// collision.dll as well.
#pragma once

#include <cstdint>

uint64_t heapallocations();
