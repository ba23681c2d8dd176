// A tile read that runs out of memory is a fault with a reason like any
// other: the provider reports tiles through those reasons, so one without a
// reason would leave its places without terrain and nobody told. Large
// blocks fail while armed, as they do first in a full 32-bit address space.
#include "pack_files.h"

#include <cstdlib>
#include <new>

namespace {
size_t g_failFrom = 0;   // 0: every allocation as usual
}  // namespace

void* operator new(std::size_t n) {
    if (g_failFrom == 0 || n < g_failFrom)
        if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using packtest::PackFiles;
using packtest::patchGrid;
using packtest::postHeights;

class NoMemory : public PackFiles {};

TEST_F(NoMemory, ATileThatCannotBeReadForWantOfMemorySaysWhy) {
    // One compact tile of 64 x 64 posts: reading it needs blocks of 8 KiB.
    const qxpack::PackGrid g = patchGrid(64, 64, 64, 64);
    std::string error;
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, postHeights(g), &error)) << error;
    qxpack::PackReader pack;
    ASSERT_TRUE(pack.open(path("p.qxtp"))) << pack.reason();
    std::vector<int32_t> posts(pack.tilePosts());
    std::string why;
    why.reserve(256);
    g_failFrom = 4096;
    const bool read = pack.readTile(0, posts.data(), &why);
    g_failFrom = 0;
    EXPECT_FALSE(read);
    EXPECT_NE(why.find("tile 0"), std::string::npos) << why;
    EXPECT_NE(why.find("memory"), std::string::npos) << why;
    // With memory again the tile reads whole.
    ASSERT_TRUE(pack.readTile(0, posts.data(), &why)) << why;
    EXPECT_EQ(posts[size_t(63) * 64 + 63], int32_t(std::lround((postHeights(g).back() - g.heightOffset) / g.heightScale)));
}

}  // namespace
