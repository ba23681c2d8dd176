// A bridge table of cheap fakes over a world of one body and N vessels
// resting on it, and a fake terrain-height provider. Every fake counts its
// calls per slot, so a benchmark can report host calls per vessel beside
// its time; none of them allocates.
#pragma once

#include <cstdint>
#include <vector>

#include "quarrix/bridge_table.h"
#include "quarrix/host_types.h"

// One body or vessel. Handles and VESSEL pointers both point at these.
struct FakeObject {
    char name[32];
    double size;
    VECTOR3 gpos;           // global position; the body sits at the origin
    double lng, lat, alt;   // vessels only: equatorial position, altitude
    double cogelev;
    VECTOR3 td[3];          // the vessel's touchdown points
    FakeObject* surfaceref; // vessels only: the body
};

struct FakeWorld {
    FakeObject body;
    std::vector<FakeObject> vessels;
    double cameradist;
    uint64_t calls[kBridgeSlotCount];
};

extern FakeWorld fakeworld;

// Terrain height above the body's mean radius that the fake provider
// answers; a benchmark may change it between steps.
extern double faketerrain;

constexpr double kFakeBodyRadius = 6371000.0;
constexpr double kFakeCogElev = 2.0;
constexpr double kFakeTerrain = 12.3;

// Lays out n vessels on the body, each resting on terrain of height
// kFakeTerrain (altitude kFakeTerrain + kFakeCogElev), and resets the counters.
void buildfakeworld(int n);
OBJHANDLE fakevessel(int index);

// Every slot the collision module calls is a counting fake; the rest null.
BridgeTable fakebridge();

void resetfakecalls();
uint64_t fakecallcount();

// The provider: the distance of the terrain from the body centre along v.
double fakeprovideraltbyvec(VECTOR3 v);
double fakeprovidermaxalt();
