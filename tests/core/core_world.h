// The smallest host world the adapter tests need: one body and one vessel
// in free flight above it, with the call record cleared.
#pragma once

#include <gtest/gtest.h>

#include "quarrix/vec3.h"
#include "quarrix_host/world.h"

// Gives each test a freshly reset host holding one body and one vessel, with their handles and the
// vessel's interface kept in members. SetUp adds the body before the vessel that refers to it,
// then clears the call record so that a test counts only the calls it causes itself. TearDown
// resets the host again, so a derived fixture that overrides it must call this one too.
class CoreWorld : public ::testing::Test {
protected:
    void SetUp() override {
        qxhost::reset();
        qxhost::BodyDesc b = qxhost::makeBodyDesc("Moon", 1737400.0, 7.342e22);
        body = qxhost::addBody(b);
        ASSERT_NE(body, nullptr);
        qxhost::VesselDesc v = qxhost::makeVesselDesc("Probe", body);
        v.arot = {0.3, -0.2, 1.1};
        v.vrot = {0.01, -0.02, 0.03};
        v.rvel = {1.5, -2.5, 3.5};
        v.fuel = 0.7;
        v.engMain = 0.8;
        v.engHovr = 0.9;
        vessel = qxhost::addVessel(v);
        ASSERT_NE(vessel, nullptr);
        iface = qxhost::vesselInterface(vessel);
        ASSERT_NE(iface, nullptr);
        qxhost::clearRecordedCalls();
    }

    void TearDown() override { qxhost::reset(); }

    // Puts the vessel down on the body, or lifts it back into free flight.
    void setLanded(bool landed) {
        // Starts from the vessel's present description, so that fields not set here go back as
        // they were read.
        qxhost::VesselDesc v;
        ASSERT_TRUE(qxhost::getVessel(vessel, &v));
        v.status = landed ? 1 : 0;
        v.surfLat = 0.2;
        v.surfLng = -0.4;
        v.surfHdg = 1.0;
        ASSERT_TRUE(qxhost::setVessel(vessel, v));
        qxhost::clearRecordedCalls();
    }

    OBJHANDLE body = nullptr;
    OBJHANDLE vessel = nullptr;
    VESSEL* iface = nullptr;
};

inline VECTOR3 vec(double x, double y, double z) { return vec3::make(x, y, z); }

#define EXPECT_VEC_EQ(expected, actual)          \
    do {                                         \
        const VECTOR3 e_ = (expected);           \
        const VECTOR3 a_ = (actual);             \
        EXPECT_EQ(e_.x, a_.x);                   \
        EXPECT_EQ(e_.y, a_.y);                   \
        EXPECT_EQ(e_.z, a_.z);                   \
    } while (0)

// The tolerance bounds each component, not the distance: with tol 0.1 two points about 0.17 apart
// can still pass.
#define EXPECT_VEC_NEAR(expected, actual, tol)   \
    do {                                         \
        const VECTOR3 e_ = (expected);           \
        const VECTOR3 a_ = (actual);             \
        EXPECT_NEAR(e_.x, a_.x, tol);            \
        EXPECT_NEAR(e_.y, a_.y, tol);            \
        EXPECT_NEAR(e_.z, a_.z, tol);            \
    } while (0)
