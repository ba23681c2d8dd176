// Terrain whose answers are known exactly, for the probe and the later
// terrain queries: a plane through a place on a body the size of the Moon,
// tilted toward an azimuth, served as a provider distance.
#pragma once

#include <cmath>
#include <limits>

#include "quarrix/host_types.h"

namespace planeterrain {

constexpr double kMoon = 1737400.0;

struct V {
    double x, y, z;
};
inline V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V operator*(double s, V a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V unit(V a) { return (1.0 / std::sqrt(dot(a, a))) * a; }

// The local frame at a place: up, north (d up / d lat), east (d up / d lng,
// normalised).
struct Frame {
    V up, north, east;
};
inline Frame frameat(double lat, double lng) {
    return {{std::cos(lat) * std::cos(lng), std::cos(lat) * std::sin(lng), std::sin(lat)},
            {-std::sin(lat) * std::cos(lng), -std::sin(lat) * std::sin(lng), std::cos(lat)},
            {-std::sin(lng), std::cos(lng), 0.0}};
}

// A plane through the point h metres above the mean radius at (lat, lng),
// tilted by tilt from the horizontal, falling away toward the azimuth az
// (0 north, pi/2 east): its normal leans toward az.
struct Plane {
    V normal;
    double offset;  // normal . X on the plane
};
inline Plane tiltedplane(double lat, double lng, double h, double tilt, double az) {
    const Frame f = frameat(lat, lng);
    const V n = std::cos(tilt) * f.up + std::sin(tilt) * (std::cos(az) * f.north + std::sin(az) * f.east);
    return {n, dot(n, (kMoon + h) * f.up)};
}

// The provider's distance along v to the plane user points at; no data
// where the direction never meets it.
inline double planedistance(const VECTOR3& v, void* user) {
    const Plane& p = *static_cast<const Plane*>(user);
    const V d = unit({v.x, v.y, v.z});
    const double c = dot(p.normal, d);
    return c > 0.0 ? p.offset / c : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace planeterrain
