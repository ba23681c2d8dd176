// The terrain probe's working parts, shared by the probe, the landing-site
// check, the batch probe and the ray: unrounded provider heights, normals
// and slopes at points of a registered body.
#pragma once

#include "collision_exports.h"
#include "elevation.h"
#include "quarrix/host_types.h"
#include "quarrix/math_constants.h"

struct pstyp;
struct ProviderBinding;

// Distance from the probed point to each of the four points around it, along
// the mean sphere: short against the features a lander meets, long against
// the provider's rounding. Also the smallest landing-site radius.
constexpr double kProbeSpacing = 1.0;

// The local frame at a latitude and longitude, body frame: up, and north and
// east along the surface. Defined at the poles too (north then points away
// from the meridian of lng, east along its normal).
struct LocalFrame {
    VECTOR3 up, north, east;
};
LocalFrame localframe(double lat, double lng);

// The provider's limit as it answers it; not a number without a provider.
// Asked once per call of the API: heights are asked from the mean radius, so
// there is terrain to ask for only where it is above 0.
double providerlimit(const ProviderBinding& p, const pstyp& b);

// The provider's terrain height above the mean radius along dir (a unit
// vector, body frame), asked as the elevation query asks from the mean
// radius; terrain: the provider's limit lies above that. False where there
// is no terrain data.
bool rawheight(const TerrainSource& src, const pstyp& b, bool terrain, const VECTOR3& dir, double& h);

struct PointProbe {
    bool hasdata = false;
    bool hasslope = false;
    double height = 0.0;
    VECTOR3 normal{0.0, 0.0, 1.0};  // north, east, up
    VECTOR3 bodynormal{0.0, 0.0, 0.0};  // the same in the body frame; 0 without a slope
    double slope = 0.0;
    double downhill = 0.0;  // azimuth of steepest descent, clockwise from north
};

// The turn along the mean sphere from a point to each of the four around it
// (cosine and sine of kProbeSpacing over the radius): the same for every
// point of a body, so a call that probes many points forms it once.
struct Baseline {
    double c, s;
};
Baseline probebaseline(const pstyp& b);

// The local frame with up along dir (a unit vector, body frame).
LocalFrame framealong(const VECTOR3& dir);
// The local frame at a latitude and longitude, up as sph2cart gives it: the
// probe's and the batch's, so that both give the same figures.
LocalFrame pointframe(double lat, double lng);

// Height, normal and slope at the point whose local frame is f (up the unit
// direction of the point); withslope false asks the height alone.
PointProbe probeframe(const TerrainSource& src, const pstyp& b, bool terrain, const LocalFrame& f, bool withslope,
                      const Baseline& base);
// The same at the point of dir.
PointProbe probedir(const TerrainSource& src, const pstyp& b, bool terrain, const VECTOR3& dir, bool withslope = true);

// The probe record's slope fields from p, which has a slope.
void fillslope(const PointProbe& p, VSTerrainProbe& r);

// Latitude within the poles and longitude within two turns, both finite.
bool latlngok(double lat, double lng);
