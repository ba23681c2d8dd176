/*
 * Gives one body a terrain height function, from a formula or a DEM pack, for the host to query.
 * make() builds the source from the scenario, install() registers a callback with this object as
 * its context, and queries come back through it to elevation(). So make() must come before
 * install(), and the object must not move or die while the host holds that pointer.
 */
#include "host_terrain.h"

#include <cmath>

#include "dem_provider.h"
#include "quarrix_host/world.h"
#include "sample_terrain_height.h"
#include "scenario_parser.h"

// Exactly one of formula and pack is set once make() succeeds; elevation() uses pack unchecked
// when formula is null.
struct RunHostTerrain::Model {
    OBJHANDLE body = nullptr;
    std::string bodyName;
    double radius = 0.0;
    std::unique_ptr<SampleTerrain> formula;
    std::unique_ptr<DemProvider> pack;
};

namespace {

double answer(void* context, OBJHANDLE body, double lng, double lat) {
    return static_cast<RunHostTerrain*>(context)->elevation(body, lng, lat);
}

}  // namespace

RunHostTerrain::RunHostTerrain() = default;
RunHostTerrain::~RunHostTerrain() = default;

// The old model goes first and the new one is stored last, so a failure leaves none. A scenario
// without host terrain also succeeds with none.
bool RunHostTerrain::make(const Scenario& sc, size_t bodyIndex, OBJHANDLE body, std::string* error) {
    model_.reset();
    if (sc.hostTerrainLines.empty() && sc.hostTerrainPack.empty()) return true;
    const BodySpec& b = sc.bodies[bodyIndex];
    auto m = std::make_unique<Model>();
    m->body = body;
    m->bodyName = b.name;
    m->radius = b.radius;
    if (!sc.hostTerrainPack.empty()) {
        DemPackEntry d;
        d.body = b.name;
        d.pack = sc.hostTerrainPack;
        m->pack = std::make_unique<DemProvider>(true, demBodyLine(sc, d) + "\n", "host terrain", std::string());
        const std::string status = m->pack->status();
        if (!status.empty()) {
            *error = sc.source + ":" + std::to_string(sc.hostTerrainLine) + ": the host's terrain: " + status;
            return false;
        }
    } else {
        SampleParamsReader reader;
        std::string what;
        bool ok = true;
        // The starting settings go in first, so the scenario's lines are read on top of them;
        // after a failure nothing more is read, which keeps its message in what.
        for (const char* start : kHostTerrainStart) ok = ok && readSampleSetting(&reader, start, &what);
        for (const std::string& line : sc.hostTerrainLines) ok = ok && readSampleSetting(&reader, line, &what);
        if (!ok) {
            *error = sc.source + ":" + std::to_string(sc.hostTerrainLine) + ": host terrain: " + what;
            return false;
        }
        // Set after the lines are read, so the body's own radius always wins.
        reader.params.radius = b.radius;
        m->formula = std::make_unique<SampleTerrain>(makeSampleTerrain(reader.params));
    }
    model_ = std::move(m);
    return true;
}

void RunHostTerrain::install() {
    if (model_) qxhost::setHostTerrain(&answer, this);
}

double RunHostTerrain::elevation(OBJHANDLE body, double lng, double lat) {
    if (!model_ || body != model_->body) return 0.0;
    const double kDegrees = 57.29577951308232;
    if (model_->formula) return sampleHeightAt(*model_->formula, lat * kDegrees, lng * kDegrees);
    // The provider's body frame: x toward longitude 0, z the pole.
    const double r = model_->radius;
    const double x = r * std::cos(lat) * std::cos(lng), y = r * std::cos(lat) * std::sin(lng), z = r * std::sin(lat);
    const double d = model_->pack->bodyAlt(model_->bodyName.c_str(), x, y, z);
    // bodyAlt's result counts from the body's centre: 1737506 with a radius of 1737400 gives 106.
    // A non-finite one becomes 0, the plain sphere.
    return std::isfinite(d) ? d - r : 0.0;
}
