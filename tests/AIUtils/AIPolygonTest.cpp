// The ground outline of an oriented box and its moves.
#include <gtest/gtest.h>

#include <vector>

#include "AIUtils/AIPolygon.h"

using namespace tovi::kov2;
using tovi::tw::AIPolygon;
namespace AI = tovi::tw::AI;

namespace {

// The translation sits in row 3, so points are transformed as row vectors. The rotation is set
// first and the position written after it.
Mat4 placed(const Vec3& yawPitchRoll, const Vec3& position)
{
    Mat4 m;
    m.setIdentity();
    m.setRotationYawPitchRoll(yawPitchRoll);
    m.setRow(3, position);
    return m;
}

// A Vec2 here holds x and z of the ground plane. The size check returns from this helper before
// the loop could index past a shorter polygon, but the calling test goes on.
void expectPoints(const AIPolygon& polygon, const std::vector<Vec2>& expected)
{
    ASSERT_EQ(polygon.getPoints().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(polygon.getPoints()[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(polygon.getPoints()[i].y, expected[i].y, 1e-4f) << i;
    }
}

} // namespace

// The same transform places the corners and serves as the frame the outline is given in, so yaw
// and position cancel out. What remains is the x and z range of min and max, in a fixed order
// around the box.
TEST(AIPolygon, AnUprightBoxPlacedByTheTransformGivesItsBottomInItsOwnFrame)
{
    const Vec3 min(-1.0f, 0.0f, -2.0f);
    const Vec3 max(3.0f, 5.0f, 4.0f);
    const std::vector<Vec2> bottom = {{-1.0f, -2.0f}, {3.0f, -2.0f}, {3.0f, 4.0f}, {-1.0f, 4.0f}};
    for (const Vec3& yaw : {Vec3(0.0f, 0.0f, 0.0f), Vec3(0.6f, 0.0f, 0.0f), Vec3(-2.1f, 0.0f, 0.0f)})
        for (const Vec3& at : {Vec3(0.0f, 0.0f, 0.0f), Vec3(100.0f, 30.0f, -7.0f)}) {
            SCOPED_TRACE(yaw.x);
            const Mat4 t = placed(yaw, at);
            expectPoints(AIPolygon::fromBox(AI::placeBoxCorners(min, max, t), t), bottom);
        }
}

TEST(AIPolygon, ABoxOnItsSideGivesThatFaceAndATiltedOneFourOrigins)
{
    const Vec3 min(0.0f, 0.0f, 0.0f);
    const Vec3 max(2.0f, 1.0f, 3.0f);
    Mat4 identity;
    identity.setIdentity();
    // Rolled a quarter turn about z, (x, y, z) goes to (y, -x, z): the
    // maximum x face lies lowest, its corners 4, 5, 7, 6 in that order.
    Mat4 rolled;
    rolled.setIdentity();
    rolled.setRotationZ(-90.0f);
    // The face at x 2 drops to y -2. Its y range 0 to 1 becomes x and its z range 0 to 3 stays,
    // which gives the four points below.
    const AIPolygon side = AIPolygon::fromBox(AI::placeBoxCorners(min, max, rolled), identity);
    expectPoints(side, {{0.0f, 0.0f}, {0.0f, 3.0f}, {1.0f, 3.0f}, {1.0f, 0.0f}});
    // Tilted about two axes: no face is lowest.
    const AIPolygon tilted =
        AIPolygon::fromBox(AI::placeBoxCorners(min, max, placed(Vec3(0.0f, 0.35f, 0.5f), Vec3())), identity);
    // The result still has four points, all at the origin, so a caller cannot recognise this case
    // by an empty polygon.
    expectPoints(tilted, {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}});
}

TEST(AIPolygon, TransformedMovesEachPointAndKeepsTheOrder)
{
    // An empty polygon stays empty: the translation alone must not produce a point.
    EXPECT_TRUE(AIPolygon().transformed(placed(Vec3(0.5f, 0.0f, 0.0f), Vec3(1.0f, 2.0f, 3.0f))).isEmpty());
    AIPolygon square;
    for (const Vec2& p : {Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f), Vec2(1.0f, 1.0f), Vec2(0.0f, 1.0f)})
        square.add(p);
    Mat4 identity;
    identity.setIdentity();
    expectPoints(square.transformed(identity), square.getPoints());
    // Moved by (10, 5, -4): the height drops out.
    expectPoints(square.transformed(placed(Vec3(), Vec3(10.0f, 5.0f, -4.0f))),
                 {{10.0f, -4.0f}, {11.0f, -4.0f}, {11.0f, -3.0f}, {10.0f, -3.0f}});
    // The copy starts with a point of its own to show that assign replaces the contents; appending
    // would leave five points.
    AIPolygon copy;
    copy.add(Vec2(9.0f, 9.0f));
    copy.assign(square);
    expectPoints(copy, square.getPoints());
}
