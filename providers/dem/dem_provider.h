// The DEM provider's terrain: one or more terrain packs per body, finest
// first, read through one tile cache of bounded size, answering distances
// from the body's centre.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dem_settings.h"
#include "terrain_pack.h"

// One pack of a body, as a `body` line of the settings names it.
struct DemPack {
    DemBodySetting setting;
    qxpack::PackReader reader;
    bool serving = false;   // the pack was opened and is for this body
    std::string status;     // why it was set aside, or the last tile that could not be read
};

struct DemBody {
    std::string name;
    std::vector<std::unique_ptr<DemPack>> packs;   // in the settings' order: the first with data answers
    bool serving = false;   // at least one of its packs is served
    std::string status;     // its packs' statuses, one per line ("" while every pack is served whole)
};

class DemProvider {
public:
    // Reads relivex.cfg's text (settingsText; fileName for reasons), opening
    // the packs relative to folder. settingsFound false: no settings file,
    // so no body is served and the status says so. With recordFile given,
    // the status is written there now and again whenever a pack first meets
    // a tile it cannot read.
    DemProvider(bool settingsFound, const std::string& settingsText, const std::string& fileName,
                const std::string& folder, const std::string& recordFile = std::string());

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

    // Every reason something was set aside or a tile could not be read, one
    // per line; "" when every pack of every body is served whole.
    std::string status() const;
    // The reasons of one body's packs, or "" while they are served whole;
    // nullptr for a body the settings do not name.
    const std::string* bodyStatus(const char* body) const;
    size_t cacheBytes() const { return cache_.bytesHeld(); }
    const DemSettings& settings() const { return settings_; }

private:
    static DemSettings readSettings(bool found, const std::string& text, const std::string& fileName,
                                    std::string* status);
    DemBody* find(const char* body);
    const DemBody* find(const char* body) const;
    double altAt(DemBody& b, double x, double y, double z);
    double distanceFrom(DemBody& b, size_t k, double latDeg, double lngDeg);
    void noteFault(DemBody& b, DemPack& p, const std::string& fault);
    void writeRecord() const;

    std::string settingsStatus_;   // before settings_, which is read into it
    DemSettings settings_;
    std::vector<std::unique_ptr<DemBody>> bodies_;
    DemBody* classic_ = nullptr;
    qxpack::TileCache cache_;
    std::string recordFile_;
};

// The status record's name, beside relivex.cfg.
constexpr const char kDemStatusRecord[] = "relivex-status.txt";
