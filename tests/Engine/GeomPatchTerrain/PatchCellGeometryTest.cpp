/*
 * Builds the triangle geometry of a patch cell for many indexes and checks its size and vertex
 * positions. An index combines a detail level (256, 512, 1024 or 2048) with a low code that
 * changes the edges.
 */
#include <gtest/gtest.h>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomPatchTerrain/PatchCellGeometry.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

TEST(PatchCellGeometry, CornerAndVertexCountsOfAllIndexes)
{
    // Index 256 is a 16 x 16 grid: 256 quads of 6 corners and 17 * 17 vertices. Codes 1 and 2 each
    // drop every other vertex of an edge (289 - 8 = 281); codes 4 and 8 each add vertices (81 + 8
    // = 89 for 516).
    const struct {
        int index, corners, vertices;
    } cases[] = {{256, 1536, 289}, {257, 1512, 281}, {258, 1512, 281}, {259, 1488, 273}, {512, 384, 81},
                 {513, 372, 77},   {514, 372, 77},   {515, 360, 73},   {516, 408, 89},   {520, 408, 89},
                 {518, 396, 85},   {521, 396, 85},   {524, 432, 97},   {1024, 96, 25},   {1025, 90, 23},
                 {1026, 90, 23},   {1027, 84, 21},   {1028, 108, 29},  {1032, 108, 29},  {1030, 102, 27},
                 {1033, 102, 27},  {1036, 120, 33},  {2048, 24, 9},    {2052, 30, 11},   {2056, 30, 11},
                 {2060, 36, 13}};
    // The strip builder's reordering keeps every triangle: it asserts otherwise.
    halvo::test::MessageCapture capture;
    for (const auto& c : cases) {
        PatchCellGeometry g;
        g.build(c.index);
        EXPECT_EQ(int(g.getCorners().size()), c.corners) << c.index;
        EXPECT_EQ(int(g.getVertices().size()), c.vertices) << c.index;
        for (uint16_t corner : g.getCorners())
            ASSERT_LT(corner, g.getVertices().size());
    }
    EXPECT_TRUE(capture.texts(DTAssert).empty());
}

TEST(PatchCellGeometry, CornerQuadOfLevelZeroCode3)
{
    PatchCellGeometry g;
    g.build(259);
    // A vertex packs x in the high byte and z in the low one. With code 3, both far edges keep
    // only their even vertices.
    for (uint16_t v : g.getVertices()) {
        int x = v >> 8, z = v & 0xFF;
        EXPECT_FALSE(x == 16 && (z & 1) == 1) << x << "," << z;
        EXPECT_FALSE(z == 16 && (x & 1) == 1) << x << "," << z;
    }
}

TEST(PatchCellGeometry, UnknownIndexAssertsAndStaysEmpty)
{
    halvo::test::MessageCapture capture;
    PatchCellGeometry g;
    // 260 is level 256 with code 4, which this level does not have.
    g.build(260);
    EXPECT_TRUE(g.getCorners().empty());
    EXPECT_TRUE(capture.contains(DTAssert, "Unknown code in PatchCellGeometry:260"));
}
