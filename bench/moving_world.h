// Vessels that move over sloped ground, for the benchmarks of the steady
// step with motion: the benchmarks' world (bench_world.h) on a plane
// tilted 20 degrees on a Moon-sized body, its vessels in a square 20 m
// apart around one place, each moved by the benchmark before every step as
// the host would have moved it:
//
//   Taxi     driven on its main thrusters, on its springs, round a circle
//            of 50 m on the plane at 10 m/s, so uphill, downhill and across
//            it in turn, tilted with the plane, its centre of gravity
//            cogelev above it;
//   Landing  coming down upright at 1 m/s from 2 m above the plane,
//            drifting 2 m/s across and down it, then standing where it
//            touched for a while, then lifted back to the start: 100
//            steps coming down, 50 standing.
//
// Each vessel is at its own phase of its motion, so every step has the
// same mix of work.
#pragma once

#include <vector>

#include "bench_world.h"
#include "plane_terrain.h"

enum class Motion { Taxi, Landing };

constexpr double kMovingStep = 0.02;  // s, the benchmarks' step

class MovingWorld {
public:
    MovingWorld(int n, Motion motion);
    MovingWorld(const MovingWorld&) = delete;
    MovingWorld& operator=(const MovingWorld&) = delete;

    // Moves every vessel to where it is at the next step; returns that
    // step's simulation time.
    double advance();

    BenchWorld world;

private:
    struct Track {
        planeterrain::V centre;  // of its circle, or where its descent starts, on the plane
        double phase;            // rad round the circle, or steps into the cycle
    };
    void put(int i, const planeterrain::V& onplane, double above, const planeterrain::V& forward, bool tilted,
             const planeterrain::V& velocity);

    Motion motion_;
    planeterrain::Plane plane_{};
    planeterrain::V across_{}, uphill_{};  // unit vectors in the plane
    std::vector<Track> tracks_;
    long step_ = 0;
};
