// The test host's table, for the tests across the host's binary interface:
// the core is loaded, stepped and unloaded by orbiter.exe (through the host
// stand-in's plug-in loader, which hands its plug-ins to it), and its
// display mode used through it.
#pragma once

#include "hostabi_link.h"

const HostAbiHost& testHost();

// Plug-ins through the test host (the default), or, off, through the host
// stand-in's own loader, as the win32 build loads its MinGW core.
void useHostAbiPluginLoader(bool on);
