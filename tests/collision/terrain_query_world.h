// The world the terrain queries are tried in: the Moon and Mars, a lander
// 1000 m over (0.1, 0.2) of the Moon as the focus, the module started and
// one step made over the provider given; and records as a caller hands
// them over.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "collision_exports.h"
#include "fake_bridge.h"
#include "plane_terrain.h"

class TerrainQueryWorld : public ::testing::Test {
protected:
    qxfake::FakeBridge fb;
    int moon = -1, mars = -1, lander = -1;

    void start(qxfake::FakeHeightFn provider, void* user) {
        moon = fb.addbody("Moon", planeterrain::kMoon);
        mars = fb.addbody("Mars", 3389500.0);
        lander = fb.addvessel("Lander", moon);
        fb.place(lander, 0.1, 0.2, 1000.0);
        fb.focus = lander;
        fb.runinitint();
        fb.setprovider(provider, user);
        maincall(0.0, 0.1, 60000.0);
    }

    // Every byte 0x5a but its size: what the call does not write shows.
    template <typename R>
    static R blank() {
        R r;
        std::memset(&r, 0x5a, sizeof r);
        r.size = sizeof r;
        return r;
    }
};
