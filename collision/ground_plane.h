// The geometry of resting a vessel on sloped ground: the plane of the
// ground under its three touchdown points, in the body frame, and the
// touchdown points that make the host rest the vessel's own points on it.
// Pure functions over plain values: nothing here calls the host or keeps
// state, so each can be checked with a table of numbers.
//
// The target is the plane, not the vessel's attitude: the ground points come
// from the terrain heights alone, so the host's tilt of the moment (square,
// or a little off on springs) does not feed back into the decision whether
// the host is told anything.
#pragma once

#include "quarrix/host_types.h"

// A plane in the body frame: n . X = d, n a unit vector on the side away
// from the body's centre.
struct GroundPlane {
    VECTOR3 n;
    double d;
};

// The plane through the three ground points g (body frame), n on the side
// of up (the radial at the vessel). False where the points give no plane
// (in a line, or not finite).
bool planethrough(const VECTOR3 (&g)[3], const VECTOR3& up, GroundPlane& out);

// The level plane through the highest of the ground points: square to up,
// the radial at the vessel. What a vessel rests on where the ground is too
// steep or gives no plane: it stands on its highest point, upright.
GroundPlane levelplane(const VECTOR3 (&g)[3], const double (&h)[3], const VECTOR3& up);

// How far apart two planes lie over the vessel's footprint: the largest
// difference of their heights along the radials through the ground points
// g (body frame). Both the tilt and the offset count, each by what it moves
// the ground under a point:
//   max_k |(a.d - |g_k| a.n.u_k) / a.n.u_k - (b.d - |g_k| b.n.u_k) / b.n.u_k|,  u_k = g_k / |g_k|
double planeseparation(const GroundPlane& a, const GroundPlane& b, const VECTOR3 (&g)[3]);

// The unit normal of the plane of the vessel's own points, on the side of
// its +y axis (the host's up for a plane of touchdown points). False for
// points in a line.
bool ownnormal(const VECTOR3 (&base)[3], VECTOR3& out);

// Up (vessel frame) once the host has put the vessel down with its own
// plane (normal own) along the ground (normal ground): the normal the moved
// points must have. The host sets the vessel upright on its heading (its +z
// axis seen from above) and then turns it by the smallest rotation that
// takes the points' normal to up. up and ground are given in the vessel
// frame as the vessel is now. False where +z is square to the horizon.
bool restingup(const VECTOR3& own, const VECTOR3& ground, const VECTOR3& up, VECTOR3& out);

// The altitude above the mean radius at which the vessel's origin rests with
// its own points on the plane: `above` is the origin's distance above its
// own plane, radial the unit radial at the vessel (body frame), radius the
// mean radius. NaN where the plane does not cross the radial upward.
//   alt = ((p.d - radius cos) + above) / cos,  cos = p.n . radial > 0
double restaltitude(const GroundPlane& p, const VECTOR3& radial, double radius, double above);

// The touchdown points for resting at altitude alt with up rest (vessel
// frame): each own point moved along rest into the plane rest . p = -alt,
// straight below it once the vessel rests:
//   p_k = base_k - (rest . base_k + alt) rest
void restpoints(const VECTOR3 (&base)[3], const VECTOR3& rest, double alt, VECTOR3 (&p)[3]);

// For a vessel still coming down: each point slid within the resting plane
// (normal rest) until it lies as deep along the down of the moment (now, a
// unit vector) as its own point and its terrain height: the vessel then
// touches down when points moved straight down would. A point that would
// have to go further than reach along the plane stays where it is.
//   g = now - (now . rest) rest,  p_k += (g / |g|) ((now . base_k + h_k) - now . p_k) / |g|
void glidepoints(const VECTOR3 (&base)[3], const double (&h)[3], const VECTOR3& rest, const VECTOR3& now,
                 double reach, VECTOR3 (&p)[3]);
