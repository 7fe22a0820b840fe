// The AI's measurements of real objects on the hosted demo level: the cover
// outline and height of a crate taken once from its geometry, and the
// oriented box of its Physical plug-in.
#include <gtest/gtest.h>

#include "HostedRoundTest.h"

#include "AI/AIObjectPlugIns.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

// Adds nothing to the base fixture; it gives the suite its name, and gtest builds a fresh instance
// of it for each test.
class HostedAICoverTest : public halvo::test::HostedRoundTest {};

} // namespace

TEST_F(HostedAICoverTest, TheCratesOutlineIsItsBoxBottomMeasuredOnceAndMovedWithIt)
{
    ASSERT_NE(m_server, nullptr);
    world::IObject* crate = world::objectManager->getObjectByName("Crate1");
    ASSERT_NE(crate, nullptr);
    geom::IGeometryInstance* geometry = AI::firstGeometry(crate);
    ASSERT_NE(geometry, nullptr);
    ASSERT_NE(geometry->getBoundingBox(), nullptr);
    // The box is in the crate's own coordinates, not the world's, which is why the last checks of
    // this test add the crate's position to it.
    const BoundingBox box = *geometry->getBoundingBox();

    AITemplateCover cover;
    // Starting below zero lets the later check for a positive value show that measure wrote the
    // field.
    cover.m_coverValue = -1.0f;
    AIObjectCover::measure(cover, crate, "Crate");
    ASSERT_TRUE(cover.m_measured);
    ASSERT_TRUE(cover.m_hasOutline);
    const std::vector<Vec2>& points = cover.m_outline.getPoints();
    ASSERT_EQ(points.size(), 4u);
    // The corners are compared by index, so the start corner and the direction round the box count
    // too. The y of each Vec2 holds z: a box from (-1, 0, -1) to (1, 2, 1) gives (-1, -1), (1,
    // -1), (1, 1), (-1, 1) and a height of 2.
    const Vec2 expected[4] = {{box.min.x, box.min.z}, {box.max.x, box.min.z}, {box.max.x, box.max.z},
                              {box.min.x, box.max.z}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-3f) << i;
    }
    EXPECT_NEAR(cover.m_height, box.max.y - box.min.y, 1e-3f);
    EXPECT_GT(cover.m_coverValue, 0.0f) << "computed from the volume";

    // Measured once: a later object does not change the template.
    const float value = cover.m_coverValue;
    // A height no measurement of this crate would give: if the second call measured again, it
    // would overwrite the 99.
    cover.m_height = 99.0f;
    AIObjectCover::measure(cover, crate, "Crate");
    EXPECT_EQ(cover.m_height, 99.0f);
    EXPECT_EQ(cover.m_coverValue, value);

    // The world outline is the own outline moved by the crate's transform.
    const AIPolygon world = cover.m_outline.transformed(crate->getAbsoluteMatrix());
    const Vec3 at = crate->getAbsoluteMatrix().getTranslation();
    // Adding the box corner to the position holds only without rotation. With the crate at x = 50
    // and box.min.x = -1, the first point is expected at x = 49.
    EXPECT_NEAR(world.getPoints()[0].x, at.x + box.min.x, 1e-2f) << "the crate stands upright";
    EXPECT_NEAR(world.getPoints()[0].y, at.z + box.min.z, 1e-2f);
}

TEST_F(HostedAICoverTest, AnObjectWithoutGeometryLeavesTheOutlineUnsetWithTheReport)
{
    ASSERT_NE(m_server, nullptr);
    world::IObject* point = nullptr;
    // The loop has no break, so the last control point without geometry is used; which one it is
    // does not matter here.
    for (world::IObject* object : world::objectManager->getControlPoints())
        if (AI::firstGeometry(object) == nullptr)
            point = object;
    ASSERT_NE(point, nullptr);
    halvo::test::MessageCapture capture;
    AITemplateCover cover;
    AIObjectCover::measure(cover, point, "Point");
    // The measured flag is set even when nothing was found, so a user of the template has to look
    // at m_hasOutline before relying on the outline.
    EXPECT_TRUE(cover.m_measured);
    EXPECT_FALSE(cover.m_hasOutline);
    const std::vector<std::string> asserts = capture.texts(DTAssert);
    ASSERT_EQ(asserts.size(), 1u);
    // rfind with position 0 can only match at the start of the string, so this checks the prefix
    // and leaves the rest of the report free. "Point" is the name handed to measure above.
    EXPECT_EQ(asserts[0].rfind("No valid geometry found in: Point\nThis is NOT, I repeat NOT,\n", 0), 0u) << asserts[0];
}
