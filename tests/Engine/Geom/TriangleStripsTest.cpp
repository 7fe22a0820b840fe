// The strip builder: list mode keeps every drawable triangle once, strips
// are cut for the cache size, a lone triangle is one short strip, odd input
// is reported on standard output, and pieces the minimum length removes
// lose their degenerate triangles in list mode too.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "Engine/Geom/TriangleStrips.h"

using namespace tovi::kov2::geom;

namespace {

using Triangles = std::vector<std::array<uint16_t, 3>>;

// A grid of w x h quads, rows of (w + 1) vertexes, each quad two triangles.
std::vector<uint16_t> grid(int w, int h)
{
    std::vector<uint16_t> out;
    for (int z = 0; z < h; ++z)
        for (int x = 0; x < w; ++x) {
            auto v = [&](int i, int j) { return uint16_t(i + j * (w + 1)); };
            out.insert(out.end(), {v(x, z), v(x, z + 1), v(x + 1, z + 1), v(x + 1, z + 1), v(x + 1, z), v(x, z)});
        }
    return out;
}

Triangles sorted(const std::vector<uint16_t>& list)
{
    Triangles out;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        out.push_back({list[i], list[i + 1], list[i + 2]});
    std::sort(out.begin(), out.end());
    return out;
}

// Triangles a strip draws, degenerate ones left out, each turned to start at its smallest index.
size_t stripTriangles(const std::vector<uint16_t>& strip)
{
    size_t count = 0;
    for (size_t i = 2; i < strip.size(); ++i)
        count += strip[i] != strip[i - 1] && strip[i] != strip[i - 2] && strip[i - 1] != strip[i - 2];
    return count;
}

class StripSettings : public ::testing::Test {
protected:
    void TearDown() override
    {
        setStripListsOnly(false);
        setStripCacheSize(16);
        setStripStitching(true);
        setStripMinLength(0);
    }
};

TEST_F(StripSettings, ListModeKeepsEachDrawableTriangleOnce)
{
    std::vector<uint16_t> input = grid(8, 8);
    std::vector<uint16_t> extra = {1, 1, 2, 0, 9, 10}; // a degenerate one and a repeat of the first
    input.insert(input.end(), extra.begin(), extra.end());
    setStripListsOnly(true);
    std::vector<StripGroup> groups = generateStrips(input.data(), uint32_t(input.size()));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].kind, 0);
    EXPECT_EQ(sorted(groups[0].indexes), sorted(grid(8, 8)));
    EXPECT_NE(groups[0].indexes, grid(8, 8)); // reordered for the cache
}

TEST_F(StripSettings, RemovedPiecesLoseTheirDegenerateTrianglesInListMode)
{
    const std::vector<uint16_t> input = grid(12, 12);
    setStripMinLength(1000);
    setStripStitching(false);
    // In strip mode the loose list keeps what the pieces held, degenerate triangles included.
    std::vector<StripGroup> strips = generateStrips(input.data(), uint32_t(input.size()));
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].kind, 0);
    EXPECT_GT(strips[0].indexes.size(), input.size()) << "no degenerate triangles to drop";
    setStripListsOnly(true);
    std::vector<StripGroup> groups = generateStrips(input.data(), uint32_t(input.size()));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(sorted(groups[0].indexes), sorted(input));
}

TEST_F(StripSettings, StripsAreCutForTheCache)
{
    // One long row: 30 triangles, pieces of 16 - 6 = 10.
    const std::vector<uint16_t> input = grid(15, 1);
    setStripStitching(false);
    std::vector<StripGroup> groups = generateStrips(input.data(), uint32_t(input.size()));
    size_t total = 0;
    for (const StripGroup& g : groups) {
        EXPECT_EQ(g.kind, 1);
        EXPECT_LE(stripTriangles(g.indexes), 10u);
        total += stripTriangles(g.indexes);
    }
    EXPECT_EQ(total, 30u);
    EXPECT_GE(groups.size(), 3u);
}

TEST_F(StripSettings, ALoneTriangleIsOneShortStrip)
{
    for (std::vector<uint16_t> input : {std::vector<uint16_t>{0, 1, 2}, std::vector<uint16_t>{5, 3, 4}}) {
        std::vector<StripGroup> groups = generateStrips(input.data(), 3);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].kind, 1);
        const size_t n = groups[0].indexes.size();
        EXPECT_TRUE(n == 3 || n == 4) << n;
        EXPECT_EQ(stripTriangles(groups[0].indexes), 1u);
    }
}

TEST_F(StripSettings, ThreeTrianglesOnAnEdgeAreReported)
{
    const std::vector<uint16_t> input = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    testing::internal::CaptureStdout();
    generateStrips(input.data(), uint32_t(input.size()));
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "BuildStripifyInfo: > 2 triangles on an edge... uncertain consequences\n"),
              std::string::npos);
}

TEST_F(StripSettings, RemappedIndexesCountFromZeroInOrderOfUse)
{
    std::vector<StripGroup> groups(1);
    groups[0].indexes = {7, 3, 7, 9};
    std::vector<StripGroup> out = remapStripIndexes(groups, 10);
    EXPECT_EQ(out[0].indexes, (std::vector<uint16_t>{0, 1, 0, 2}));
}

} // namespace
