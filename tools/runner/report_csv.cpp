/*
 * Builds two CSV texts from a finished run and returns them as strings. Each row opens with the
 * vessel's name, and every later value brings its own leading comma, so no field has to know
 * whether it is the last. Values match the header by position alone: a column added, moved or
 * dropped has to change in the header text and in the row's appends together.
 */
#include "report_csv.h"

#include <cmath>

#include "number_text.h"

namespace {

void add(std::string* s, const char* fmt, double v) {
    *s += ',';
    *s += numberText(fmt, v);
}

// A value the module did not give (not finite) is an empty field.
void addGiven(std::string* s, const char* fmt, double v) {
    // The comma is written either way, so later columns keep their place: a NaN slope ends its row
    // with a bare comma.
    if (std::isfinite(v)) {
        add(s, fmt, v);
    } else {
        *s += ',';
    }
}

void addInt(std::string* s, long long v) {
    *s += ',';
    *s += std::to_string(v);
}

}  // namespace

std::string resultCsv(const RunResult& r) {
    std::string s =
        "vessel,contact,landed,time_s,host_alt_m,atl_m,terrain1_m,terrain2_m,terrain3_m,"
        "point1_lat_deg,point1_lng_deg,point2_lat_deg,point2_lng_deg,point3_lat_deg,point3_lng_deg,rest_alt_m,"
        "td1_x,td1_y,td1_z,td2_x,td2_y,td2_z,td3_x,td3_y,td3_z,td_updates,pushouts,size_m,clearance_m,slope_deg\n";
    for (const VesselResult& v : r.vessels) {
        s += v.name;
        s += v.contact ? ",on" : ",off";
        s += v.landed ? ",yes" : ",no";
        add(&s, "%.2f", v.t);
        add(&s, "%.3f", v.alt);
        add(&s, "%.3f", v.atl);
        for (double h : v.pointHeight) add(&s, "%.1f", h);
        // Seven decimals of a degree resolve about 1 cm on a body of 6371 km radius.
        for (int k = 0; k < 3; ++k) {
            add(&s, "%.7f", v.pointLat[k]);
            add(&s, "%.7f", v.pointLng[k]);
        }
        // The same sum the picture marks as the resting height.
        add(&s, "%.3f", v.cogelev + restingTerrain(v));
        for (const VECTOR3& p : v.applied) {
            add(&s, "%.1f", p.x);
            add(&s, "%.1f", p.y);
            add(&s, "%.1f", p.z);
        }
        addInt(&s, v.updates);
        addInt(&s, v.pushes);
        add(&s, "%.3f", v.size);
        addGiven(&s, "%.3f", v.clearance);
        addGiven(&s, "%.2f", v.slope);
        s += '\n';
    }
    return s;
}

std::string trackCsv(const RunResult& r) {
    std::string s = "vessel,time_s,lat_deg,lng_deg,host_alt_m,atl_m,ground_m,size_m,camera_m,landed,td_updates,pushouts,"
        "clearance_m,slope_deg,touchdowns,highest_point_m\n";
    for (const VesselResult& v : r.vessels) {
        // A vessel with an empty track adds no rows here.
        for (const TrackSample& p : v.track) {
            s += v.name;
            add(&s, "%.2f", p.t);
            add(&s, "%.7f", p.lat);
            add(&s, "%.7f", p.lng);
            add(&s, "%.3f", p.alt);
            add(&s, "%.3f", p.atl);
            add(&s, "%.1f", p.ground);
            add(&s, "%.3f", p.size);
            // A negative or NaN camera value leaves the field empty, while zero prints as 0.000.
            if (p.camera >= 0.0) {
                add(&s, "%.3f", p.camera);
            } else {
                s += ',';
            }
            s += p.landed ? ",yes" : ",no";
            addInt(&s, p.updates);
            addInt(&s, p.pushes);
            addGiven(&s, "%.3f", p.clearance);
            addGiven(&s, "%.2f", p.slope);
            addInt(&s, p.touchdowns);
            addGiven(&s, "%.3f", p.highest);
            s += '\n';
        }
    }
    return s;
}
