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

namespace packtest {

namespace fs = std::filesystem;

class PackFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        dir_ = fs::temp_directory_path() / ("qxpack_" + name);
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

}  // namespace packtest
