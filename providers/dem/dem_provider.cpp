#include "dem_provider.h"

#include <cmath>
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
                         const std::string& folder)
    : settings_(readSettings(settingsFound, settingsText, fileName, &settingsStatus_)),
      cache_(settings_.cacheMiB << 20) {
    for (const DemBodySetting& s : settings_.bodies) {
        std::unique_ptr<DemBody> b(new DemBody);
        b->setting = s;
        const std::string path = packPath(folder, s.pack);
        if (!b->pack.open(path)) {
            b->status = b->pack.reason().empty() ? path + ": no memory to open it" : b->pack.reason();
        } else if (!sameBodyName(b->pack.header().grid.body.c_str(), s.name)) {
            b->status = path + ": a pack for the body '" + b->pack.header().grid.body + "', not '" + s.name + "'";
            b->pack.close();
        } else {
            b->serving = true;
        }
        if (sameBodyName(settings_.classicBody.c_str(), s.name)) classic_ = b.get();
        bodies_.push_back(std::move(b));
    }
}

DemBody* DemProvider::find(const char* body) {
    if (!body) return nullptr;
    for (auto& b : bodies_)
        if (sameBodyName(body, b->setting.name)) return b.get();
    return nullptr;
}

const DemBody* DemProvider::find(const char* body) const { return const_cast<DemProvider*>(this)->find(body); }

double DemProvider::altAt(DemBody& b, double x, double y, double z) {
    if (!b.serving || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return kNaN;
    const double across = std::hypot(x, y);
    // The zero vector points nowhere.
    if (across == 0.0 && z == 0.0) return kNaN;
    const double lat = std::atan2(z, across) * kDegPerRad;
    const double lng = std::atan2(y, x) * kDegPerRad;
    std::string fault;
    const double h = qxpack::heightAt(b.pack, cache_, lat, lng, &fault);
    if (!fault.empty()) b.status = fault;
    return std::isnan(h) ? kNaN : b.setting.radius + h;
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
    for (const auto& b : bodies_) {
        if (b->status.empty()) continue;
        if (!s.empty()) s += "\n";
        s += b->setting.name + ": " + b->status;
    }
    return s;
}

const std::string* DemProvider::bodyStatus(const char* body) const {
    const DemBody* b = find(body);
    return b ? &b->status : nullptr;
}
