// The generation's drawing tools: the line tracer, segments drawn into the
// map buffer, the per-object debug picture and both cuts.
#include <cmath>
#include <utility>

#include "AIPathFinding/BitImage.h"
#include "AIPathFinding/MapCutting.h"
#include "PathfindingTestSupport.h"

using namespace tovi::tw;
using namespace tovi::kov2;
using halvo::test::MemoryFiles;
using halvo::test::MessageCapture;

namespace {

class Recorder : public LinePlotter {
public:
    bool plot(int32_t x, int32_t z) override
    {
        points.emplace_back(x, z);
        // The point is stored before the limit is tested, so the one that ends the trace is
        // recorded too: stopAfter = 2 leaves two points.
        return int32_t(points.size()) < stopAfter;
    }
    std::vector<std::pair<int32_t, int32_t>> points;
    int32_t stopAfter = 1 << 30;
};

using Points = std::vector<std::pair<int32_t, int32_t>>;

// Lists the pixels row by row, z first and then x. Expected lists must be written in that order,
// since the vectors are compared element by element.
std::vector<std::pair<int32_t, int32_t>> setPixels(const BitImage& image)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (uint32_t z = 0; z < image.getSizeZ(); ++z)
        for (uint32_t x = 0; x < image.getSizeX(); ++x)
            if (image.get(x, z))
                out.emplace_back(x, z);
    return out;
}

void expectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

} // namespace

TEST(LineTracer, PlotsOnePointPerStepOfTheLongerAxis)
{
    const struct {
        int32_t x0, z0, x1, z1;
        Points points;
    } cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}}, // ordered by x
        {3, 3, 3, 3, {{3, 3}}},
        {0, 0, 0, 3, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {0, 0, 1, -4, {{1, -4}, {1, -3}, {1, -2}, {0, -1}, {0, 0}}},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        traceLine(&recorder, c.x0, c.z0, c.x1, c.z1);
        EXPECT_EQ(recorder.points, c.points) << c.x0 << "," << c.z0 << " -> " << c.x1 << "," << c.z1;
    }
    Recorder stopping;
    stopping.stopAfter = 2;
    traceLine(&stopping, 0, 0, 9, 0);
    EXPECT_EQ(stopping.points.size(), 2u);

    MessageCapture capture;
    // A null plotter is reported and the call returns without tracing.
    traceLine(nullptr, 0, 0, 1, 1);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].expression, "buffer");
}

TEST(DrawSegment, EndsRoundToMapUnitsAndTheBrushDrawsAroundEachPoint)
{
    BitImage buffer(64, 64);
    // The ends become (10, 4) and (12, 4). The height is ignored, so the different y values do not
    // matter.
    drawSegment(buffer, Vec3(10.4f, 0.0f, 3.6f), Vec3(12.2f, 5.0f, 3.6f), nullptr, true);
    EXPECT_EQ(setPixels(buffer), (Points{{10, 4}, {11, 4}, {12, 4}}));

    const BitImage plus = makeDiscFootprint(1.0f);
    BitImage brushed(64, 64);
    drawSegment(brushed, Vec3(20.0f, 0.0f, 20.0f), Vec3(20.0f, 0.0f, 20.0f), &plus, true);
    EXPECT_EQ(setPixels(brushed), (Points{{20, 19}, {19, 20}, {20, 20}, {21, 20}, {20, 21}}));
    // False clears instead of setting. Without a brush just the two points (20, 20) and (21, 20)
    // are cleared, and the rest of the plus stays.
    drawSegment(brushed, Vec3(20.0f, 0.0f, 20.0f), Vec3(21.0f, 0.0f, 20.0f), nullptr, false);
    EXPECT_EQ(setPixels(brushed), (Points{{20, 19}, {19, 20}, {20, 21}}));

    const BitImage single = makeDiscFootprint(0.0f); // 1 x 1 counts as no brush
    BitImage edge(64, 64);
    // Rounding 63.9 would give 64, one past the last column, so this end goes to 63.
    drawSegment(edge, Vec3(63.9f, 0.0f, 0.0f), Vec3(63.9f, 0.0f, 0.0f), &single, true);
    EXPECT_EQ(setPixels(edge), (Points{{63, 0}})) << "the last unit truncates";
}

TEST(DrawSegment, NegativeEndsAreReportedAndFarGeometryIsCutNotTracedForEver)
{
    BitImage buffer(64, 64);
    MessageCapture capture;
    drawSegment(buffer, Vec3(-2.0f, 0.0f, 1.0f), Vec3(1.0f, 0.0f, 1.0f), nullptr, true);
    ASSERT_EQ(capture.texts(DTAssert).size(), 1u);
    // Adding a half to -2 gives -1.5, which truncates towards zero to the -1 in the message. The
    // segment is still drawn, but its point at x = -1 is left out.
    EXPECT_EQ(capture.texts(DTAssert)[0], "Out of range: x0 = -1 y0 = 1 x1 = 1 y1 = 1");
    EXPECT_EQ(setPixels(buffer), (Points{{0, 1}, {1, 1}}));

    BitImage far(64, 64);
    // The part inside the buffer must survive the cutting: the whole of row 32, 64 pixels.
    drawSegment(far, Vec3(-1e9f, 0.0f, 32.0f), Vec3(1e9f, 0.0f, 32.0f), nullptr, true);
    EXPECT_EQ(setPixels(far).size(), 64u);
    // There is nothing to compare for an end that is not a number; the call just has to return.
    drawSegment(far, Vec3(std::nanf(""), 0.0f, 0.0f), Vec3(5.0f, 0.0f, 5.0f), nullptr, true);
}

TEST(DebugPicture, SidesArePowersOfTwoAboveTheLargerExtentAndSaveUnderTheTemplateName)
{
    const struct {
        Vec3 max;
        int32_t pitch;
    } cases[] = {{{5, 1, 3}, 8}, {{4.5f, 0, 1}, 8}, {{0.5f, 0, 0.2f}, 2}, {{3.9f, 0, 17}, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(DebugPicture(Vec3(0, 0, 0), c.max).getPitch(), c.pitch) << c.max;

    MemoryFiles files;
    DebugPicture picture(Vec3(10, 0, 20), Vec3(15, 2, 23));
    picture.drawLine(Vec3(10, 0, 20), Vec3(12.9f, 0, 21.2f), true);
    ASSERT_TRUE(picture.save("", "Bunker"));
    std::string expected(64, '\0');
    // Points are taken relative to the picture's minimum corner and truncated, so the line runs
    // from (0, 0) to (2, 1) through (1, 0). With a pitch of 8 the last point has index 8 + 2.
    for (int index : {0, 1, 8 + 2})
        expected[size_t(index)] = 127;
    EXPECT_EQ(files.get("ObjectImages/Bunker8BitPow2.raw"), expected);

    MessageCapture capture;
    // The line covers rows 0 to -8. Row 0 is inside the picture, and each of the other eight
    // points is reported once.
    picture.drawLine(Vec3(10, 0, 20), Vec3(10, 0, 12), false);
    EXPECT_EQ(capture.texts(DTAssert).size(), 8u) << "points before the buffer";
    // A template name that contains path parts is refused with one warning, and no file is
    // written.
    EXPECT_FALSE(picture.save("", "../../Escape"));
    EXPECT_FALSE(files.disk->has("ObjectImages/../../Escape8BitPow2.raw"));
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
}

TEST(CutTriangleAtHeight, CrossingEdgesGiveTheSegment)
{
    Vec3 start, end;
    // The edges from the top corner (0, 2, 0) are crossed half way, at (1, 1, 0) and (0, 1, 1);
    // the third edge lies at height 0 and is not crossed.
    ASSERT_TRUE(cutTriangleAtHeight(Vec3(0, 2, 0), Vec3(2, 0, 0), Vec3(0, 0, 2), 1.0f, start, end));
    expectNear(start, Vec3(1, 1, 0));
    expectNear(end, Vec3(0, 1, 1));
    EXPECT_FALSE(cutTriangleAtHeight(Vec3(0, 2, 0), Vec3(2, 3, 0), Vec3(0, 4, 2), 1.0f, start, end));

    MessageCapture capture;
    // Two corners lie exactly at the cutting height. The edge between them is returned whole, with
    // a warning, and the call still counts as a cut.
    EXPECT_TRUE(cutTriangleAtHeight(Vec3(0, 1, 0), Vec3(2, 1, 0), Vec3(0, 3, 2), 1.0f, start, end));
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{" Total intersection occurred"});
    expectNear(start, Vec3(2, 1, 0));
    expectNear(end, Vec3(0, 1, 0));
}

TEST(IntersectTriangles, CrossingTrianglesShareTheOverlapOfTheirStretches)
{
    const PlaneTriangle ground(Vec3(-4, 0, -4), Vec3(-4, 0, 4), Vec3(4, 0, 0));
    const PlaneTriangle wall(Vec3(0, -1, -1), Vec3(0, -1, 1), Vec3(0, 5, 0));
    // Squared, so that the test holds for either direction of the normal.
    EXPECT_NEAR(ground.normal.y * ground.normal.y, 1.0f, 1e-6f);
    Vec3 start, end;
    ASSERT_TRUE(intersectTriangles(ground, wall, start, end));
    // The order of the two ends is not part of the contract, so they are sorted before the
    // comparison.
    if (start.z > end.z)
        std::swap(start, end);
    // The wall narrows from 1 at height -1 to 0 at height 5, so at height 0 its half width is 1 -
    // 1/6 = 5/6. The ground reaches 2 to either side at x = 0, which leaves the wall's stretch as
    // the overlap.
    expectNear(start, Vec3(0, 0, -5.0f / 6.0f)); // the wall's stretch lies within the ground's
    expectNear(end, Vec3(0, 0, 5.0f / 6.0f));

    // Triangles in one plane have no single line in common and give false, even though these two
    // overlap.
    const PlaneTriangle coplanar(Vec3(-1, 0, -1), Vec3(-1, 0, 1), Vec3(1, 0, 0));
    EXPECT_FALSE(intersectTriangles(ground, coplanar, start, end));
    // The wall's plane at x = 9 lies beyond the ground triangle, which ends at x = 4.
    const PlaneTriangle away(Vec3(9, -1, -1), Vec3(9, -1, 1), Vec3(9, 5, 0));
    EXPECT_FALSE(intersectTriangles(ground, away, start, end));
}
