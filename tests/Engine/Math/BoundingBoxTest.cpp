/*
 * Checks how a bounding box grows and how its cached radii follow its bounds, and that the check
 * for non-finite vectors warns. Bounds may be written directly, but the changed flag must then be
 * set, since it is what makes the getters recompute the radii.
 */
#include <gtest/gtest.h>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Debug.h"
#include "support/TestSupport.h"

#include <cmath>
#include <limits>

using namespace tovi::kov2;
using halvo::test::MessageCapture;

TEST(BoundingBox, ExpandAlwaysKeepsTheOriginOfANewBox)
{
    BoundingBox box;
    EXPECT_TRUE(box.changed);
    box.expand(Vec3(2, 3, 4));
    EXPECT_EQ(box.min, Vec3(0, 0, 0));
    EXPECT_EQ(box.max, Vec3(2, 3, 4));
    // x = -1 lowers the minimum and y = 5 raises the maximum; z = 1 already lies within 0 to 4 and
    // changes nothing.
    box.expand(Vec3(-1, 5, 1));
    EXPECT_EQ(box.min, Vec3(-1, 0, 0));
    EXPECT_EQ(box.max, Vec3(2, 5, 4));
    EXPECT_EQ(box.getSize(), Vec3(3, 5, 4));
    EXPECT_EQ(box.getCenter(), Vec3(0.5f, 2.5f, 2));
}

TEST(BoundingBox, RadiiAboutOriginAndCentre)
{
    BoundingBox box;
    box.min = Vec3(1, 1, 1);
    box.max = Vec3(3, 5, 7);
    box.changed = true;
    // Stale radii are brought up to date on demand.
    EXPECT_FLOAT_EQ(box.getCenterRadius(), std::sqrt(1.0f + 4.0f + 9.0f));
    EXPECT_FALSE(box.changed);
    EXPECT_FLOAT_EQ(box.radius, std::sqrt(9.0f + 25.0f + 49.0f));

    // The flag is not set this time: updateRadius() recomputes unasked. The farthest corner from
    // the origin is now the minimum, at sqrt(4 + 4 + 4).
    box.min = Vec3(-2, -2, -2);
    box.max = Vec3(1, 1, 1);
    box.updateRadius();
    EXPECT_FLOAT_EQ(box.radius, std::sqrt(12.0f));
    EXPECT_FLOAT_EQ(box.centerRadius, std::sqrt(3 * 1.5f * 1.5f));
}

TEST(CheckVec3ForNan, WarnsOnlyForNonFiniteComponents)
{
    MessageCapture capture;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Large but finite, so it must pass without a message.
    EXPECT_FALSE(checkVec3ForNan(Vec3(1, -2, 3e30f)));
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_TRUE(checkVec3ForNan(Vec3(0, nan, 0)));
    EXPECT_TRUE(checkVec3ForNan(Vec3(0, 0, -inf)));
    ASSERT_EQ(capture.messages().size(), 2u);
    const auto& m = capture.messages()[0];
    EXPECT_EQ(m.type, DTWarning);
    EXPECT_EQ(m.text, "checkVec3ForNan");
    EXPECT_EQ(m.sourcePath, "Engine\\Math\\Debug");
    EXPECT_EQ(m.directory, "Math");
    EXPECT_EQ(m.line, 15);
}
