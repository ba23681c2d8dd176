// The terrain pack reader over any file: the input, after its first byte,
// is written out as a pack and opened. With the first byte's low bit set the
// checksums are made good first (every tile's that lies in the file, the
// index's and the header's), so that the fuzzer gets past them to the
// fields, the index entries and the height lookup. Promises checked:
// opening either succeeds with a grid the writer could have written or fails
// with a fault and a reason; every tile read gives its posts or a reason;
// every height is finite or no data, and within the header's range; a grid
// closed at a pole has one height there; the tile cache stays within its
// budget (or one tile); a sample for setting the pack over another has its
// weights and edge within 0 to 1, a finite weighted height and the pack's own
// height. The seeds include packs of both format versions whose header's
// range leaves out a post of theirs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pack_format.h"
#include "terrain_pack.h"

namespace {

const char* kFile = "fuzz_pack_reader.qxtp";
constexpr size_t kBudget = 1u << 20;

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

// Makes the checksums in b match its contents where they can be found.
void seal(std::vector<uint8_t>& b) {
    namespace at = qxpack::at;
    if (b.size() < qxpack::kHeaderSize) return;
    const uint64_t count = qxpack::getU64(&b[at::tileCount]);
    const uint64_t index = qxpack::getU64(&b[at::indexOffset]);
    if (index <= b.size() && count <= (b.size() - index) / qxpack::kIndexEntrySize) {
        for (uint64_t t = 0; t < count; ++t) {
            uint8_t* e = &b[size_t(index + t * qxpack::kIndexEntrySize)];
            const uint64_t offset = qxpack::getU64(e);
            const uint32_t length = qxpack::getU32(e + 8);
            if (offset <= b.size() && length <= b.size() - offset && (offset | length) != 0)
                qxpack::putU32(e + 12, qxpack::crc32(&b[size_t(offset)], length));
        }
        qxpack::putU32(&b[at::indexCrc],
                       qxpack::crc32(&b[size_t(index)], size_t(count) * qxpack::kIndexEntrySize));
    }
    qxpack::putU32(&b[at::headerCrc], qxpack::crc32(b.data(), at::headerCrc));
}

const qxpack::PackHeader* header = nullptr;

void checkHeight(double h) {
    require(std::isnan(h) || std::isfinite(h), "a height neither finite nor no data");
    if (std::isnan(h)) return;
    const double lo = header->minHeight, hi = header->maxHeight;
    const double slack = 1e-6 * std::max(1.0, std::max(std::fabs(lo), std::fabs(hi)));
    require(h >= lo - slack && h <= hi + slack, "a height outside the header's range");
}

// What the pack gives for setting it over another: weights within 0 to 1,
// a weighted height finite and within the weights' share of the header's
// range, and the height the one it gives alone.
void checkSample(qxpack::PackReader& pack, qxpack::TileCache& cache, double lat, double lng) {
    const qxpack::PackSample s = qxpack::sampleAt(pack, cache, lat, lng);
    require(s.edge >= 0.0 && s.edge <= 1.0, "a sample's edge outside 0 to 1");
    require(s.dataWeight >= 0.0 && s.dataWeight <= 1.0 + 1e-12, "a sample's data weight outside 0 to 1");
    require(std::isfinite(s.weighted), "a sample's weighted height not finite");
    checkHeight(s.height);
    const double alone = qxpack::heightAt(pack, cache, lat, lng);
    require(std::isnan(s.height) ? std::isnan(alone) : s.height == alone, "a sample's height not the pack's own");
    if (s.dataWeight == 0.0) {
        require(s.weighted == 0.0, "a weighted height without weight");
        return;
    }
    const double lo = header->minHeight, hi = header->maxHeight;
    require(!std::isnan(lo) && !std::isnan(hi), "weight for posts in a pack with none");
    const double slack = 1e-6 * std::max(1.0, std::max(std::fabs(lo), std::fabs(hi)));
    require(s.weighted >= s.dataWeight * lo - slack && s.weighted <= s.dataWeight * hi + slack,
            "a weighted height outside its share of the header's range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (data[0] & 1) seal(bytes);
    std::FILE* f = std::fopen(kFile, "wb");
    if (!f) return 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!written) return 0;

    qxpack::PackReader pack;
    if (!pack.open(kFile)) {
        require(pack.fault() != qxpack::PackFault::None, "a refusal without a fault");
        require(!pack.reason().empty() || pack.fault() == qxpack::PackFault::NoMemory, "a refusal without a reason");
        require(!pack.isOpen(), "a refused pack left open");
        return 0;
    }
    const qxpack::PackHeader& h = pack.header();
    header = &h;
    require(qxpack::checkGrid(h.grid).empty(), "an opened pack with a grid the writer refuses");
    require(h.tileCount == uint64_t(pack.tilesDown()) * pack.tilesAcross(), "a tile count off the grid");

    qxpack::TileCache cache(kBudget);
    const size_t tileBytes = pack.tilePosts() * sizeof(int32_t);
    std::vector<int32_t> posts(pack.tilePosts());
    for (uint64_t t = 0; t < h.tileCount && t < 64; ++t) {
        std::string why;
        if (!pack.readTile(t, posts.data(), &why)) require(!why.empty(), "a tile refused without a reason");
    }

    // Heights on and between posts near the grid's corners, at the poles,
    // across the date line and at places that are no places.
    const qxpack::PackGrid& g = h.grid;
    const double rows[] = {0, 0.5, 1, double(g.rows) - 1.5, double(g.rows) - 1, -0.5, double(g.rows)};
    const double cols[] = {0, 0.25, 1, double(g.cols) - 1.25, double(g.cols) - 1, -0.5, double(g.cols)};
    for (double r : rows)
        for (double c : cols) {
            const double lat = g.firstLat - r * g.latSpacing, lng = g.firstLng + c * g.lngSpacing;
            checkHeight(qxpack::heightAt(pack, cache, lat, lng));
            checkSample(pack, cache, lat, lng);
            require(cache.bytesHeld() <= std::max(kBudget, tileBytes + 1024), "the tile cache over its budget");
        }
    const double odd[][2] = {{90, 0}, {-90, 0}, {0, 180}, {0, -180}, {45, 1e300}, {NAN, 0}, {0, INFINITY}, {91, 0}};
    for (const auto& p : odd) {
        checkHeight(qxpack::heightAt(pack, cache, p[0], p[1]));
        checkSample(pack, cache, p[0], p[1]);
    }
    if (qxpack::closesAtNorthPole(g) && std::isfinite(h.northPole))
        for (double lng : {-179.0, 0.0, 33.0, 180.0})
            require(qxpack::heightAt(pack, cache, 90.0, lng) == h.northPole, "more than one height at the north pole");
    if (qxpack::closesAtSouthPole(g) && std::isfinite(h.southPole))
        for (double lng : {-179.0, 0.0, 33.0, 180.0})
            require(qxpack::heightAt(pack, cache, -90.0, lng) == h.southPole, "more than one height at the south pole");
    return 0;
}
