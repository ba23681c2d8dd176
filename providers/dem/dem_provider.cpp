#include "dem_provider.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDegPerRad = 57.295779513082320876798154814105;

}  // namespace

DemSettings DemProvider::readSettings(bool found, const std::string& text, const std::string& fileName,
                                      std::string* status) {
    DemSettings s;
    if (!found)
        *status = fileName + ": no settings file, so no body has terrain";
    else
        parseDemSettings(text, fileName, &s, status);  // on an error s stays the defaults, with no bodies
    return s;
}

DemProvider::DemProvider(bool settingsFound, const std::string& settingsText, const std::string& fileName,
                         const std::string& folder, const std::string& recordFile)
    : settings_(readSettings(settingsFound, settingsText, fileName, &settingsStatus_)),
      cache_(settings_.cacheMiB << 20),
      recordFile_(recordFile) {
    // A body's lines may repeat: its packs in the order of the lines.
    for (const DemBodySetting& s : settings_.bodies) {
        DemBody* b = find(s.name.c_str());
        if (!b) {
            bodies_.emplace_back(new DemBody);
            b = bodies_.back().get();
            b->name = s.name;
            if (sameBodyName(settings_.classicBody.c_str(), s.name)) classic_ = b;
        }
        std::unique_ptr<DemPack> p(new DemPack);
        p->setting = s;
        const std::string path = packPath(folder, s.pack);
        if (!p->reader.open(path)) {
            p->status = p->reader.reason().empty() ? path + ": no memory to open it" : p->reader.reason();
        } else if (!sameBodyName(p->reader.header().grid.body.c_str(), s.name)) {
            p->status = path + ": a pack for the body '" + p->reader.header().grid.body + "', not '" + s.name + "'";
            p->reader.close();
        } else {
            p->serving = true;
            b->serving = true;
        }
        if (!p->status.empty()) b->status += (b->status.empty() ? "" : "\n") + p->status;
        b->packs.push_back(std::move(p));
    }
    writeRecord();
}

DemBody* DemProvider::find(const char* body) {
    if (!body) return nullptr;
    for (auto& b : bodies_)
        if (sameBodyName(body, b->name)) return b.get();
    return nullptr;
}

const DemBody* DemProvider::find(const char* body) const { return const_cast<DemProvider*>(this)->find(body); }

// A tile that could not be read: the pack's status names the last one, and
// the record is rewritten the first time a pack meets one.
void DemProvider::noteFault(DemBody& b, DemPack& p, const std::string& fault) {
    if (p.status == fault) return;
    const bool first = p.status.empty();
    p.status = fault;
    b.status.clear();
    for (const auto& q : b.packs)
        if (!q->status.empty()) b.status += (b.status.empty() ? "" : "\n") + q->status;
    if (first) writeRecord();
}

// The distance from the centre by packs k.. of the body: the first that has
// data answers. Over a pack's outermost cell (edge below 1) and beside its
// posts without data, its heights give way linearly to those of the packs
// after it, so the ground has no step where one pack ends.
double DemProvider::distanceFrom(DemBody& b, size_t k, double latDeg, double lngDeg) {
    while (k < b.packs.size() && !b.packs[k]->serving) ++k;
    if (k == b.packs.size()) return kNaN;
    DemPack& p = *b.packs[k];
    size_t next = k + 1;
    while (next < b.packs.size() && !b.packs[next]->serving) ++next;
    std::string fault;
    if (next == b.packs.size()) {
        const double h = qxpack::heightAt(p.reader, cache_, latDeg, lngDeg, &fault);
        if (!fault.empty()) noteFault(b, p, fault);
        return std::isnan(h) ? kNaN : p.setting.radius + h;
    }
    const qxpack::PackSample s = qxpack::sampleAt(p.reader, cache_, latDeg, lngDeg, &fault);
    if (!fault.empty()) noteFault(b, p, fault);
    if (s.edge >= 1.0 && !std::isnan(s.height)) return p.setting.radius + s.height;
    const double below = distanceFrom(b, next, latDeg, lngDeg);
    if (std::isnan(below)) return std::isnan(s.height) ? kNaN : p.setting.radius + s.height;
    return s.edge * (p.setting.radius * s.dataWeight + s.weighted) + (1.0 - s.edge * s.dataWeight) * below;
}

double DemProvider::altAt(DemBody& b, double x, double y, double z) {
    if (!b.serving || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return kNaN;
    // The plain square root where the squares cannot overflow (every point
    // a body has): hypot's guard costs as much as a tile look-up.
    const double across = std::fabs(x) < 1e150 && std::fabs(y) < 1e150 ? std::sqrt(x * x + y * y) : std::hypot(x, y);
    // The zero vector points nowhere.
    if (across == 0.0 && z == 0.0) return kNaN;
    const double lat = std::atan2(z, across) * kDegPerRad;
    const double lng = std::atan2(y, x) * kDegPerRad;
    return distanceFrom(b, 0, lat, lng);
}

double DemProvider::bodyAlt(const char* body, double x, double y, double z) {
    DemBody* b = find(body);
    return b ? altAt(*b, x, y, z) : kNaN;
}

double DemProvider::bodyMaxAlt(const char* body) const {
    const DemBody* b = find(body);
    return b && b->serving ? settings_.maxalt : kNaN;
}

double DemProvider::classicAlt(double x, double y, double z) {
    if (!classic_) return kNaN;
    const double* a = settings_.classicAxes;
    return altAt(*classic_, a[0] * x + a[1] * y + a[2] * z, a[3] * x + a[4] * y + a[5] * z,
                 a[6] * x + a[7] * y + a[8] * z);
}

double DemProvider::classicMaxAlt() const { return classic_ && classic_->serving ? settings_.maxalt : kNaN; }

std::string DemProvider::status() const {
    std::string s = settingsStatus_;
    for (const auto& b : bodies_)
        for (const auto& p : b->packs) {
            if (p->status.empty()) continue;
            if (!s.empty()) s += "\n";
            s += b->name + ": " + p->status;
        }
    return s;
}

const std::string* DemProvider::bodyStatus(const char* body) const {
    const DemBody* b = find(body);
    return b ? &b->status : nullptr;
}

// The status record beside the settings: what a user in the host can read
// when terrain is missing, since the provider reports nothing else. Written
// whole, or an earlier one removed: a record of another load must not stand
// for this one.
void DemProvider::writeRecord() const {
    if (recordFile_.empty()) return;
    std::string text =
        "# The DEM terrain-height provider's status (relivex.dll), written when it loads and again when a pack\n"
        "# first meets a tile it cannot read. One reason per line; 'served' when every pack is served whole.\n";
    const std::string s = status();
    size_t packs = 0;
    for (const auto& b : bodies_) packs += b->packs.size();
    if (s.empty())
        text += "served: " + std::to_string(packs) + " pack" + (packs == 1 ? "" : "s") + " of " +
                std::to_string(bodies_.size()) + " bod" + (bodies_.size() == 1 ? "y" : "ies") + "\n";
    else
        text += s + "\n";
    const std::string part = recordFile_ + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) {
        std::remove(recordFile_.c_str());
        return;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !written) {
        std::remove(part.c_str());
        std::remove(recordFile_.c_str());
        return;
    }
    std::remove(recordFile_.c_str());
    if (std::rename(part.c_str(), recordFile_.c_str()) != 0) std::remove(part.c_str());
}
