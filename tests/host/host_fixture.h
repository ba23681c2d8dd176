// A fresh world per test, with helpers to build the smallest one that shows
// a fault: one body, one vessel.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "quarrix/vec3.h"
#include "quarrix_host/world.h"

namespace hosttest {

constexpr double kMoonRadius = 1737400.0;
constexpr double kMoonMass = 7.347e22;

inline VECTOR3 v3(double x, double y, double z) { return VECTOR3{x, y, z}; }
using vec3::add;
using vec3::dot;
using vec3::scale;
using vec3::sub;
inline double norm(const VECTOR3& a) { return vec3::length(a); }
inline VECTOR3 rotate(const MATRIX3& m, const VECTOR3& v) {
    return v3(m.m11 * v.x + m.m12 * v.y + m.m13 * v.z, m.m21 * v.x + m.m22 * v.y + m.m23 * v.z,
              m.m31 * v.x + m.m32 * v.y + m.m33 * v.z);
}

// The vessel's version-2 state record as GetStatusEx fills it.
inline VESSELSTATUS2 statusEx(VESSEL* v) {
    VESSELSTATUS2 s{};
    s.version = 2;
    v->GetStatusEx(&s);
    return s;
}

#define EXPECT_VEC_NEAR(a, b, tol)        \
    do {                                  \
        const VECTOR3 qa_ = (a), qb_ = (b); \
        EXPECT_NEAR(qa_.x, qb_.x, tol);   \
        EXPECT_NEAR(qa_.y, qb_.y, tol);   \
        EXPECT_NEAR(qa_.z, qb_.z, tol);   \
    } while (0)

class HostWorld : public ::testing::Test {
protected:
    void SetUp() override {
        qxhost::reset();
        moon = qxhost::addBody(qxhost::makeBodyDesc("Moon", kMoonRadius, kMoonMass));
        ASSERT_NE(moon, nullptr);
    }
    void TearDown() override { qxhost::reset(); }

    // A vessel landed at (lat, lng, hdg) with the default geometry.
    OBJHANDLE landed(const char* name, double lat, double lng, double hdg) {
        qxhost::VesselDesc d = qxhost::makeVesselDesc(name, moon);
        d.status = 1;
        d.surfLat = lat;
        d.surfLng = lng;
        d.surfHdg = hdg;
        return qxhost::addVessel(d);
    }

    // A vessel in free flight at rel (relative to the moon), at rest.
    OBJHANDLE flying(const char* name, const VECTOR3& rel) {
        qxhost::VesselDesc d = qxhost::makeVesselDesc(name, moon);
        d.rpos = rel;
        return qxhost::addVessel(d);
    }

    OBJHANDLE moon = nullptr;
};

}  // namespace hosttest
