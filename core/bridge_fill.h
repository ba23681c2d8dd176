// Puts every function of the bridge table into its slot.
#pragma once

#include "quarrix/bridge_table.h"

// Stores the address of each slot's function; the null slots are not
// touched, so a zero-initialised table keeps them null.
void fillBridgeTable(BridgeTable& table);
