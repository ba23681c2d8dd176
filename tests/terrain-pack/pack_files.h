// A scratch folder of pack files for one test, and small packs to write.
#pragma once

#include "pack_format.h"
#include "terrain_pack.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace packtest {

namespace fs = std::filesystem;

// This process's id: two runs of the tests at once each work in folders of
// their own.
inline long processId() {
#if defined(_WIN32)
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

class PackFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        dir_ = fs::temp_directory_path() / ("qxpack_" + std::to_string(processId()) + "_" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& file) const { return (dir_ / file).string(); }

    std::vector<uint8_t> bytesOf(const std::string& file) const {
        std::ifstream in(path(file), std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void writeBytes(const std::string& file, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(path(file), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    fs::path dir_;
};

// A grid of rows x cols posts over a small patch, 0.1 m steps.
inline qxpack::PackGrid patchGrid(uint32_t rows, uint32_t cols, uint32_t tileRows, uint32_t tileCols) {
    qxpack::PackGrid g;
    g.body = "Moon";
    g.firstLat = 10.0;
    g.firstLng = 20.0;
    g.latSpacing = 0.5;
    g.lngSpacing = 0.25;
    g.rows = rows;
    g.cols = cols;
    g.tileRows = tileRows;
    g.tileCols = tileCols;
    g.heightScale = 0.1;
    g.heightOffset = -500.0;
    return g;
}

// Heights that tell every post from every other: 37.5 * row - 3.1 * col,
// on the 0.1 m grid so that they are stored exactly.
inline double postHeight(uint32_t row, uint32_t col) { return 37.5 * row - 3.1 * col; }

inline std::vector<double> postHeights(const qxpack::PackGrid& g) {
    std::vector<double> h(size_t(g.rows) * g.cols);
    for (uint32_t r = 0; r < g.rows; ++r)
        for (uint32_t c = 0; c < g.cols; ++c) h[size_t(r) * g.cols + c] = postHeight(r, c);
    return h;
}

// Rewrites a pack's header with its checksum made good again, so that a
// test reaches the check after the header checksum.
inline void resealHeader(std::vector<uint8_t>& bytes) {
    qxpack::putU32(&bytes[qxpack::at::headerCrc], qxpack::crc32(bytes.data(), qxpack::at::headerCrc));
}

// Rewrites the pack at `from` into `to` with its tiles moved to tilesAt
// (the index after them when indexAfter, else after the header), in
// reverse order so that the index is out of order too.
inline bool relocatePack(const std::vector<uint8_t>& from, const std::string& to, uint64_t tilesAt,
                         bool indexAfter) {
    const uint64_t count = qxpack::getU64(&from[qxpack::at::tileCount]);
    const uint64_t index = qxpack::getU64(&from[qxpack::at::indexOffset]);
    std::vector<uint8_t> header(from.begin(), from.begin() + qxpack::kHeaderSize);
    std::vector<uint8_t> entries(from.begin() + long(index), from.begin() + long(index + count * 16));
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) return false;
    bool ok = true;
    uint64_t next = tilesAt;
    for (uint64_t t = count; t-- > 0;) {
        qxpack::IndexEntry e = qxpack::decodeIndexEntry(&entries[t * 16]);
        if (e.length == 0) continue;
        ok = ok && qxpack::seekTo(out, next) && std::fwrite(&from[size_t(e.offset)], 1, e.length, out) == e.length;
        e.offset = next;
        next += e.length;
        qxpack::encodeIndexEntry(e, &entries[t * 16]);
    }
    const uint64_t indexAt = indexAfter ? next : qxpack::kHeaderSize;
    qxpack::putU64(&header[qxpack::at::indexOffset], indexAt);
    qxpack::putU32(&header[qxpack::at::indexCrc], qxpack::crc32(entries.data(), entries.size()));
    resealHeader(header);
    ok = ok && qxpack::seekTo(out, indexAt) && std::fwrite(entries.data(), 1, entries.size(), out) == entries.size();
    ok = ok && qxpack::seekTo(out, 0) && std::fwrite(header.data(), 1, header.size(), out) == header.size();
    return std::fclose(out) == 0 && ok;
}

}  // namespace packtest
