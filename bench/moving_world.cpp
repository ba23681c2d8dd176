#include "moving_world.h"

#include <cmath>

using planeterrain::V;

namespace {

constexpr double kLat = 0.3, kLng = 0.5;  // the place the square stands around
constexpr double kSpacing = 20.0;         // m between neighbours
constexpr double kTilt = 20.0 * M_PI / 180.0;
constexpr double kFallsToward = 2.4;      // rad from north

constexpr double kTaxiSpeed = 10.0;       // m/s
constexpr double kTaxiCircle = 50.0;      // m

constexpr double kLandingFrom = 2.0;      // m above where it rests
constexpr double kLandingSink = 1.0;      // m/s down
constexpr double kLandingDrift = 2.0;     // m/s, across and down the slope
constexpr int kLandingSteps = 100;        // coming down
constexpr int kLandingCycle = 150;        // and standing

V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A taxiing vessel is driven on its main thrusters, as a pilot does it;
// counted as the fake counts its own slots.
double QX_CDECL driventhrusters(VESSEL*, THGROUP_TYPE group) {
    ++qxfake::activefake()->slotcalls[kSlotVesselGetThrusterGroupLevel];
    return group == THGROUP_MAIN ? 0.3 : 0.0;
}

}  // namespace

MovingWorld::MovingWorld(int n, Motion motion) : world(n), motion_(motion) {
    qxfake::FakeBridge& fb = world.fb;
    fb.obj(world.body).radius = planeterrain::kMoon;
    plane_ = planeterrain::tiltedplane(kLat, kLng, 500.0, kTilt, kFallsToward);
    const planeterrain::Frame f = planeterrain::frameat(kLat, kLng);
    const V downhill = std::cos(kFallsToward) * f.north + std::sin(kFallsToward) * f.east;
    uphill_ = planeterrain::unit((-1.0 * downhill) - planeterrain::dot(-1.0 * downhill, plane_.normal) * plane_.normal);
    across_ = planeterrain::unit(cross(plane_.normal, uphill_));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    tracks_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double lat = kLat + (i / side - side / 2) * kSpacing / planeterrain::kMoon;
        const double lng = kLng + (i % side - side / 2) * kSpacing / (planeterrain::kMoon * std::cos(kLat));
        const V up = planeterrain::frameat(lat, lng).up;
        const double r = planeterrain::planedistance(VECTOR3{up.x, up.y, up.z}, &plane_);
        Track& t = tracks_[static_cast<size_t>(i)];
        t.centre = r * up;
        // The golden angle apart round the circle; spread over the cycle.
        t.phase = motion == Motion::Taxi ? std::remainder(i * 2.39996322972865332, 2 * M_PI) : (i * 37) % kLandingCycle;
    }
    advance();
    if (motion == Motion::Taxi) fb.table.vesselGetThrusterGroupLevel = driventhrusters;
    fb.runinitint();
    fb.setprovider(planeterrain::planedistance, &plane_, kBenchMaxAlt);
    fb.clearcalls();
}

// A vessel with its centre of gravity above (along the plane's normal when
// tilted with it, else radially) a point of the plane, facing forward.
void MovingWorld::put(int i, const V& onplane, double above, const V& forward, bool tilted, const V& velocity) {
    qxfake::FakeBridge& fb = world.fb;
    const V rdir = planeterrain::unit(onplane);
    const V origin = onplane + above * (tilted ? plane_.normal : rdir);
    const double r = std::sqrt(planeterrain::dot(origin, origin));
    const double lat = std::asin(origin.z / r), lng = std::atan2(origin.y, origin.x);
    const int v = world.firstvessel + i;
    fb.place(v, lat, lng, r - planeterrain::kMoon);
    qxfake::FakeObject& o = fb.obj(v);
    const planeterrain::Frame f = planeterrain::frameat(lat, lng);
    if (tilted) {
        // Rows: the vessel's right, up and forward, in the global frame.
        const V up = plane_.normal;
        const V right = planeterrain::unit(cross(forward, up));
        o.rot = {right.x, right.y, right.z, up.x, up.y, up.z, forward.x, forward.y, forward.z};
    }
    o.airspeed = {planeterrain::dot(velocity, f.east), planeterrain::dot(velocity, f.up),
                  planeterrain::dot(velocity, f.north)};
}

double MovingWorld::advance() {
    ++step_;
    const double t = step_ * kMovingStep;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        const Track& tr = tracks_[i];
        const int v = static_cast<int>(i);
        if (motion_ == Motion::Taxi) {
            const double a = tr.phase + t * kTaxiSpeed / kTaxiCircle;
            const V out = std::cos(a) * across_ + std::sin(a) * uphill_;
            const V forward = (-std::sin(a)) * across_ + std::cos(a) * uphill_;
            put(v, tr.centre + kTaxiCircle * out, kBenchCogElev, forward, true, kTaxiSpeed * forward);
        } else {
            const int k = static_cast<int>((static_cast<long>(tr.phase) + step_) % kLandingCycle);
            const int down = k < kLandingSteps ? k : kLandingSteps;
            const V drift = planeterrain::unit(across_ - uphill_);
            const V place = tr.centre + (kLandingDrift * down * kMovingStep) * drift;
            const double height = kLandingFrom - kLandingSink * down * kMovingStep;
            const V velocity = k < kLandingSteps
                                   ? kLandingDrift * drift + (-kLandingSink) * planeterrain::unit(place)
                                   : V{0, 0, 0};
            put(v, place, kBenchCogElev + height, uphill_, false, velocity);
            if (k == 0) world.fb.obj(world.firstvessel + v).landed = false;  // lifted back to the start
        }
    }
    return 100.0 + t;
}
