// The test host's table, for the tests across the host's binary interface:
// the core is loaded, stepped and unloaded by orbiter.exe (through the host
// stand-in's plug-in loader, which hands its plug-ins to it), and its
// display mode used through it.
#pragma once

#include "hostabi_link.h"
#include "quarrix_host/world.h"

const HostAbiHost& testHost();

// Plug-ins through the test host (the default), or, off, through the host
// stand-in's own loader, as the win32 build loads its MinGW core.
void useHostAbiPluginLoader(bool on);

// A body "Moon" of that radius, and "Lander" resting on it at latitude 0.2,
// longitude 0.4: the world the display and the sample are tried in.
inline OBJHANDLE addMoonLander(double radius) {
    const OBJHANDLE moon = qxhost::addBody(qxhost::makeBodyDesc("Moon", radius, 7.347e22));
    qxhost::VesselDesc d = qxhost::makeVesselDesc("Lander", moon);
    d.status = 1;
    d.surfLat = 0.2;
    d.surfLng = 0.4;
    return qxhost::addVessel(d);
}
