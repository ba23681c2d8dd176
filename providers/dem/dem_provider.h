// The DEM provider's terrain: one terrain pack per body, read through one
// tile cache of bounded size, answering distances from the body's centre.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dem_settings.h"
#include "terrain_pack.h"

struct DemBody {
    DemBodySetting setting;
    qxpack::PackReader pack;
    bool serving = false;   // the pack was opened and is for this body
    std::string status;     // why the body has no data, or the last tile that could not be read
};

class DemProvider {
public:
    // Reads relivex.cfg's text (settingsText; fileName for reasons), opening
    // the packs relative to folder. settingsFound false: no settings file,
    // so no body is served and the status says so.
    DemProvider(bool settingsFound, const std::string& settingsText, const std::string& fileName,
                const std::string& folder);

    // The body-aware calls: distance from the centre of the named body to
    // its terrain along the body-frame point (x, y, z), NaN where there is no
    // data; the altitude below which the body has terrain, NaN for a body
    // without data.
    double bodyAlt(const char* body, double x, double y, double z);
    double bodyMaxAlt(const char* body) const;

    // The classic calls, for the body the settings name for them: v in the
    // global frame's orientation, turned with the settings' axes.
    double classicAlt(double x, double y, double z);
    double classicMaxAlt() const;

    // Every reason something was set aside, one per line; "" when every body
    // is served.
    std::string status() const;
    // The reason one body has no data, or "" while it is served.
    const std::string* bodyStatus(const char* body) const;
    size_t cacheBytes() const { return cache_.bytesHeld(); }
    const DemSettings& settings() const { return settings_; }

private:
    static DemSettings readSettings(bool found, const std::string& text, const std::string& fileName,
                                    std::string* status);
    DemBody* find(const char* body);
    const DemBody* find(const char* body) const;
    double altAt(DemBody& b, double x, double y, double z);

    std::string settingsStatus_;   // before settings_, which is read into it
    DemSettings settings_;
    std::vector<std::unique_ptr<DemBody>> bodies_;
    DemBody* classic_ = nullptr;
    qxpack::TileCache cache_;
};
