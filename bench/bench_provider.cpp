// A terrain-height provider for the benchmarks through the host stand-in:
// flat terrain a fixed height above the benchmark body's mean radius, so
// that its own cost is next to nothing.
#include "quarrix/callconv.h"
#include "quarrix/host_types.h"

namespace {
constexpr double kBodyRadius = 6371000.0;
constexpr double kTerrainHeight = 12.3;
}  // namespace

extern "C" {
QX_DLLEXPORT double QX_CDECL rlvgetaltbyvec(VECTOR3) { return kBodyRadius + kTerrainHeight; }
QX_DLLEXPORT double QX_CDECL rlvgetmaxalt() { return 100000.0; }
QX_DLLEXPORT int QX_CDECL rlvchk() { return 1; }
}
