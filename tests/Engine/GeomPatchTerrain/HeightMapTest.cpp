/*
 * Exercises HeightMap on small height files made by the tests themselves. Apart from the table of
 * file lengths, the tests write raw files into a temporary folder, hand it to WorkingFolder and
 * then load maps by bare name, without the .raw ending. Samples are computed from x and z, so
 * expected results can be worked out by hand. The checks cover wrapped reads, saving with and
 * without the low byte, brushes, copied rectangles and rays, along with input that must be
 * refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/HeightMap.h"
#include "TerrainTestSupport.h"
#include "support/DiskFiles.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using halvo::test::heightMapBytes;
using halvo::test::TempDir;

namespace {

RefPtr<HeightMap> newMap() { return RefPtr<HeightMap>(new HeightMap()); }

TEST(HeightMap, FileLengthDecidesKindAndSide)
{
    struct Case {
        uint64_t length;
        bool valid;
        int32_t side;
        int32_t bytes;
    };
    // A length fits when it is side * side (one byte a sample) or 2 * side * side (two bytes):
    // 131072 = 2 * 256 * 256. Three bytes fit neither form. Side 4096 fits the arithmetic but is
    // refused, while 2048 is accepted. The last length keeps 65536 in its low 32 bits, which would
    // pass as side 256 if it were cut short.
    const Case cases[] = {
        {131072, true, 256, 2}, {65536, true, 256, 1},    {3, false, 0, 0},
        {1, true, 1, 1},        {2ull * 2048 * 2048, true, 2048, 2},
        {4096ull * 4096, false, 0, 0}, {2ull * 4096 * 4096, false, 0, 0},
        // Lengths whose square would wrap 32 bits.
        {(1ull << 32) + 65536, false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t side = 0, bytes = 0;
        EXPECT_EQ(HeightMap::classifyLength(c.length, side, bytes), c.valid) << c.length;
        if (c.valid) {
            EXPECT_EQ(side, c.side) << c.length;
            EXPECT_EQ(bytes, c.bytes) << c.length;
        }
    }
}

TEST(HeightMap, LoadsSixteenBitAndWrapsSamples)
{
    TempDir dir;
    halvo::test::WorkingFolder here{dir.path()};
    // The z % 60 keeps the largest sample at 255 + 59000 = 59255, so the cast to 16 bits loses
    // nothing.
    dir.writeFile("hm.raw", heightMapBytes(256, [](int x, int z) { return uint16_t(x + 1000 * (z % 60)); }));
    auto map = newMap();
    ASSERT_TRUE(map->load("hm"));
    EXPECT_EQ(map->getWidth(), 256);
    // Coordinates wrap at the side of 256: -1 reads column 255, and row 257 below reads row 1,
    // giving 3 + 1000 * 1.
    EXPECT_EQ(map->getSample(-1, 0), map->getSample(255, 0));
    EXPECT_EQ(map->getSample(255, 0), 255);
    EXPECT_EQ(map->getSample(3, 257), 3 + 1000);
}

TEST(HeightMap, BadFilesFailCleanly)
{
    TempDir dir;
    halvo::test::WorkingFolder here{dir.path()};
    dir.writeFile("three.raw", "abc");
    auto map = newMap();
    EXPECT_FALSE(map->load("three"));
    EXPECT_EQ(map->getWidth(), 0);
    EXPECT_EQ(map->getSamples(), nullptr);
    EXPECT_FALSE(map->load("missing"));
    Vec3 hit;
    // The map is still empty here, so the ray must report no hit rather than read the null
    // samples.
    EXPECT_FALSE(map->intersectRay(Vec3(1, 10, 1), Vec3(1, -10, 1), Vec3(0, -20, 0), hit));
}

TEST(HeightMap, EightBitWithDetailRoundTrips)
{
    TempDir dir;
    halvo::test::WorkingFolder here{dir.path()};
    auto map = newMap();
    // Samples reach 63 * 997 + 63 * 31 = 64764, so they fit 16 bits while both of their bytes
    // vary.
    dir.writeFile("a.raw", heightMapBytes(64, [](int x, int z) { return uint16_t(x * 997 + z * 31); }));
    ASSERT_TRUE(map->load("a"));
    // The last argument decides whether the low bytes are kept, in a second file ending in _d.
    // Sample (5, 5) is 5140: it comes back as 5140 with the detail and as 5120 (5140 & 0xFF00)
    // without it.
    ASSERT_TRUE(map->save("b", true, true));
    ASSERT_TRUE(map->save("c", true, false));
    auto withDetail = newMap();
    auto without = newMap();
    ASSERT_TRUE(withDetail->load("b"));
    ASSERT_TRUE(without->load("c"));
    for (int z = 0; z < 64; ++z)
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(withDetail->getSample(x, z), map->getSample(x, z));
            ASSERT_EQ(without->getSample(x, z), map->getSample(x, z) & 0xFF00);
        }
    // A detail file of another size is ignored.
    dir.writeFile("b_d.raw", "xy");
    // The load still succeeds on the high bytes alone, and low bytes from this map's earlier load
    // must not survive it.
    ASSERT_TRUE(withDetail->load("b"));
    EXPECT_EQ(withDetail->getSample(5, 5), map->getSample(5, 5) & 0xFF00);
}

TEST(HeightMap, BrushesSaturate)
{
    TempDir dir;
    halvo::test::WorkingFolder here{dir.path()};
    dir.writeFile("m.raw", heightMapBytes(4, [](int x, int) { return uint16_t(x == 0 ? 60000 : 300); }));
    dir.writeFile("b.raw", heightMapBytes(1, [](int, int) { return uint16_t(10000); }));
    dir.writeFile("s.raw", heightMapBytes(1, [](int, int) { return uint16_t(500); }));
    auto map = newMap(), add = newMap(), sub = newMap();
    ASSERT_TRUE(map->load("m") && add->load("b") && sub->load("s"));
    // 60000 + 10000 must stop at 65535 instead of wrapping to 4464, and 300 - 500 must stop at 0.
    // The brushes are one sample wide, so column 2 keeps its 300.
    map->addBrush(0, 0, add.get());
    map->subtractBrush(1, 0, sub.get());
    // Positions from outside place nothing.
    map->addBrush(std::numeric_limits<float>::quiet_NaN(), 0, add.get());
    map->addBrush(1e30f, 0, add.get());
    EXPECT_EQ(map->getSample(0, 0), 65535);
    EXPECT_EQ(map->getSample(1, 0), 0);
    EXPECT_EQ(map->getSample(2, 0), 300);
}

TEST(HeightMap, CreateFromRectRefusesBadRectangles)
{
    TempDir dir;
    halvo::test::WorkingFolder here{dir.path()};
    dir.writeFile("m.raw", heightMapBytes(8, [](int x, int z) { return uint16_t(x + 10 * z); }));
    auto source = newMap(), rect = newMap();
    ASSERT_TRUE(source->load("m"));
    EXPECT_TRUE(rect->createFromRect(4, 4, 4, 4, source.get()));
    // Rectangle sample (1, 2) is source sample (4 + 1, 4 + 2), hence 5 + 10 * 6.
    EXPECT_EQ(rect->getSample(1, 2), 5 + 60);
    EXPECT_FALSE(rect->createFromRect(6, 0, 4, 4, source.get()));
    EXPECT_FALSE(rect->createFromRect(-1, 0, 4, 4, source.get()));
    // This and the next rectangle lie inside the source, so it is their size that is refused: a
    // side of 3, then sides that differ.
    EXPECT_FALSE(rect->createFromRect(0, 0, 3, 3, source.get()));
    EXPECT_FALSE(rect->createFromRect(0, 0, 4, 2, source.get()));
}

TEST(HeightMap, RaysHitTheSurfaceFromAboveOnly)
{
    TempDir dir;
    halvo::test::WorkingFolder here{dir.path()};
    dir.writeFile("flat.raw", heightMapBytes(64, [](int, int) { return uint16_t(100); }));
    auto map = newMap();
    ASSERT_TRUE(map->load("flat"));
    Vec3 hit;
    // Vertical: only the start cell.
    ASSERT_TRUE(map->intersectRay(Vec3(10.5f, 200, 20.25f), Vec3(10.5f, 0, 20.25f), Vec3(0, -200, 0), hit));
    EXPECT_FLOAT_EQ(hit.y, 100.0f);
    EXPECT_FLOAT_EQ(hit.x, 10.5f);
    // Starts at 50, under the ground at 100, and climbs to 150: the line crosses the surface, but
    // from below.
    EXPECT_FALSE(map->intersectRay(Vec3(10.5f, 50, 20.25f), Vec3(10.5f, 150, 20.25f), Vec3(0, 100, 0), hit));
    // Slanted, across cells.
    ASSERT_TRUE(map->intersectRay(Vec3(2.5f, 110, 3.5f), Vec3(22.5f, 90, 3.5f), Vec3(20, -20, 0), hit));
    // The ray drops one unit per unit of x, so it falls from 110 to 100 after ten units: 2.5 + 10.
    EXPECT_NEAR(hit.x, 12.5f, 1e-3f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Converting NaN, infinity or 1e30 to an integer is undefined in C++, so such rays must be
    // turned down before a cell is worked out from them.
    EXPECT_FALSE(map->intersectRay(Vec3(nan, 110, 3), Vec3(5, 90, 3), Vec3(5, -20, 0), hit));
    EXPECT_FALSE(map->intersectRay(Vec3(1, 110, 3), Vec3(inf, 90, 3), Vec3(inf, -20, 0), hit));
    EXPECT_FALSE(map->intersectRay(Vec3(1e30f, 110, 3), Vec3(1e30f, 90, 3), Vec3(0, -20, 0), hit));
}

} // namespace
