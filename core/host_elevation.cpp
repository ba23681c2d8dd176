#include "host_elevation.h"

#include "host_program.h"

namespace {

HostSurfaceElevation g_elevation = nullptr;

#if defined(QX_HOST_ABI) && defined(_WIN64)
// The Microsoft names of the host's builds, 64-bit pointers in them.
const char kElevationName[] = "?oapiSurfaceElevation@@YANPEAXNN@Z";
#elif defined(QX_HOST_ABI)
const char kElevationName[] = "?oapiSurfaceElevation@@YANPAXNN@Z";
#else
// The GNU name, of a host built with the GNU toolchain (and of the
// stand-in, which answers it).
const char kElevationName[] = "_Z20oapiSurfaceElevationPvdd";
#endif

}  // namespace

void bindHostElevation() { g_elevation = reinterpret_cast<HostSurfaceElevation>(hostProgramProc(kElevationName)); }

void useHostElevation(HostSurfaceElevation elevation) { g_elevation = elevation; }

HostSurfaceElevation hostElevation() { return g_elevation; }

void fillHostExtras(HostExtras& extras) {
    extras = HostExtras{};
    extras.size = sizeof(HostExtras);
    extras.version = kHostExtrasVersion;
    extras.surfaceElevation = g_elevation;
}
