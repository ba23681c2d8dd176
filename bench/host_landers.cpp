#include "host_landers.h"

#include <cmath>
#include <cstdio>

#include "quarrix/math_constants.h"
#include "quarrix_host/world.h"

bool addbenchlanders(OBJHANDLE body, int n) {
    for (int i = 0; i < n; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Benchmark-Lander-%05d", i);
        qxhost::VesselDesc vd = qxhost::makeVesselDesc(name, body);
        vd.status = 1;
        vd.surfLat = (n > 1) ? -1.05 + 2.1 * i / (n - 1) : 0.3;
        // The golden angle apart in longitude.
        vd.surfLng = std::remainder(i * 2.39996322972865332, 2 * kPi);
        // Stops at the first refusal; vessels already added stay in the world.
        if (qxhost::addVessel(vd) == nullptr) return false;
    }
    return true;
}
