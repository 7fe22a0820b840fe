// The shared map geometry, map positions and bit pictures: validity at the
// edges, world to map conversion, halving, clipped brushes and disc footprints.
#include <limits>

#include "AIPathFinding/BitImage.h"
#include "AIPathFinding/MapGeometry.h"
#include "PathfindingTestSupport.h"

using namespace tovi::tw;
using namespace tovi::kov2;
using halvo::test::GeometryScope;
using halvo::test::MessageCapture;

namespace {

// One string per z row with x running along it, so a failed comparison prints both pictures.
std::vector<std::string> pictureOf(const BitImage& image)
{
    std::vector<std::string> rows;
    for (uint32_t z = 0; z < image.getSizeZ(); ++z) {
        std::string row;
        for (uint32_t x = 0; x < image.getSizeX(); ++x)
            row += image.get(x, z) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(MapGeometry, LevelsGiveSizesAndMasksAndPositionsAreValidInsideOnly)
{
    // Levels are logarithms: 9 gives 512 cells and mask 511, 8 gives 256. The scope passes 32 for
    // the height, and y takes no part in validity here: -7 passes.
    GeometryScope geometry(9, 8);
    EXPECT_EQ(AI::getMapAxisX().size, 512);
    EXPECT_EQ(AI::getMapAxisX().mask, 511);
    EXPECT_EQ(AI::getMapAxisZ().size, 256);
    EXPECT_EQ(AI::getMapAxisY().log2, 32);
    const struct {
        ai::MapPos pos;
        bool valid;
    } cases[] = {
        {{0, 0, 0}, true},         {{511, -7, 255}, true}, {{-1, 0, 0}, false},
        {{512, 0, 0}, false},      {{0, 0, 256}, false},   {{0, 0, -1}, false},
        {{INT32_MIN, 0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pos.isValid(), c.valid) << c.pos;

    // Levels out of range are clamped: 40 falls to the largest allowed logarithm, and -3 rises to
    // 0, which leaves a single row.
    AI::setMapLevels(40, 32, -3); // a world size no map can have
    EXPECT_EQ(AI::getMapAxisX().size, 1 << AI::c_largestMapLog);
    EXPECT_EQ(AI::getMapAxisZ().size, 1);
    EXPECT_FALSE(ai::MapPos(1 << AI::c_largestMapLog, 0, 0).isValid());
}

TEST(MapGeometry, WorldToMapCellTruncatesTowardZeroByTheReciprocalScale)
{
    GeometryScope geometry(9, 9);
    // Truncation takes -0.7 to 0, where rounding down would give -1.
    EXPECT_EQ(AI::worldToMapCell(Vec3(-0.7f, 2.5f, 3.9f)), ai::MapPos(0, 2, 3));
    AI::setMapScale(2.0f, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(AI::getMapAxisX().inverseScale, 0.5f);
    // x is 9 * 0.5 = 4.5, cut to 4; z has scale 0.5, so its inverse 2 gives 18.
    EXPECT_EQ(AI::worldToMapCell(Vec3(9.0f, 0.0f, 9.0f)), ai::MapPos(4, 0, 18));
    // Values beyond int32 saturate at its limits and NaN becomes 0; a plain cast of either would
    // be undefined.
    EXPECT_EQ(AI::worldToMapCell(Vec3(1e30f, std::numeric_limits<float>::quiet_NaN(), -1e30f)), ai::MapPos(INT32_MAX, 0, INT32_MIN));
}

TEST(BitImage, HalvingSetsAPixelWhenAnyOfItsFourSourcesIsSet)
{
    BitImage line(3, 1);
    line.set(2, 0);
    // Odd sizes round up: 3 columns become 2, and column 2 lands in 2 / 2 = 1 instead of being
    // lost.
    const BitImage half = line.halve();
    EXPECT_EQ(half.getSizeX(), 2u);
    EXPECT_EQ(half.getSizeZ(), 1u);
    EXPECT_EQ(pictureOf(half), std::vector<std::string>{".#"});

    BitImage square(4, 4);
    square.set(1, 1);
    square.set(3, 2);
    EXPECT_EQ(pictureOf(square.halve()), (std::vector<std::string>{"#.", ".#"}));
}

TEST(BitImage, ClippedBrushesDropWhatFallsOutsideAndAPointOutsideIsReported)
{
    BitImage picture(4, 3);
    const BitImage plus = makeDiscFootprint(1.0f);
    // The brush is centred on the given point, so at this corner its left and upper arms are cut
    // and three pixels remain.
    picture.drawImageClipped(0, 0, plus, true);
    picture.drawImageClipped(3, 2, plus, true);
    EXPECT_EQ(pictureOf(picture), (std::vector<std::string>{"##..", "#..#", "..##"}));
    picture.drawImageClipped(3, 2, plus, false);
    EXPECT_EQ(pictureOf(picture), (std::vector<std::string>{"##..", "#...", "...."}));

    MessageCapture capture;
    // Column 4 is one past the edge. The centre itself has to lie inside, even though the left arm
    // would reach column 3.
    picture.drawImageClipped(4, 1, plus, true);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].expression, "x < m_sizeX && z < m_sizeZ");
    EXPECT_EQ(capture.messages()[0].text, "x 4 m_sizeX 4 z 1 m_sizeZ 3");
}

TEST(BitImage, DiscFootprintsByRadius)
{
    EXPECT_EQ(pictureOf(makeDiscFootprint(0.5f)), std::vector<std::string>{"#"});
    EXPECT_EQ(pictureOf(makeDiscFootprint(-1.0f)), (std::vector<std::string>{".#.", "###", ".#."}));
    // The corners lie 1.41 from the centre: within 1.5, but beyond the radius 1 of the plus.
    EXPECT_EQ(pictureOf(makeDiscFootprint(1.5f)), (std::vector<std::string>{"###", "###", "###"}));
    // (2, 0) lies exactly on the radius and counts; (2, 1), 2.24 away, does not.
    EXPECT_EQ(pictureOf(makeDiscFootprint(2.0f)),
              (std::vector<std::string>{"..#..", ".###.", "#####", ".###.", "..#.."}));
}
