/*
 * Two counting terrains share one registry of view passes, and the installed terrain is switched
 * between draws. Only the terrain set with setTerrain may draw, and it gets the light direction
 * once before its first draw.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../Geom/FlatTerrain.h"
#include "Engine/GeomPatchTerrain/TerrainViewPasses.h"

using namespace tovi::kov2;
using halvo::test::FlatTerrain;

namespace {

// Counts its draws and keeps the light directions it was given.
class DrawnTerrain : public FlatTerrain {
public:
    DrawnTerrain() : FlatTerrain(0.0f, 0, -50.0f) {}
    void setLightDirection(const Vec3& direction) override { suns.push_back(direction); }
    void drawLand(rend::IRenderView*) override { ++lands; }
    void drawWater(rend::IRenderView*, int32_t) override { ++waters; }

    std::vector<Vec3> suns;
    int lands = 0;
    int waters = 0;
};

TEST(TerrainViewPasses, OnlyTheWorldsTerrainDrawsAndEachTakesTheSunBeforeItsFirstDraw)
{
    auto* first = new DrawnTerrain();
    auto* second = new DrawnTerrain();
    {
        // The inner block ends the passes, which refer to the terrains, before these are released.
        rend::ViewPassRegistry registry;
        geom::TerrainViewPasses firstPasses(*first, registry);
        geom::TerrainViewPasses secondPasses(*second, registry);
        rend::ViewPassFrame frame;
        frame.sunDirection = Vec3(0.0f, -1.0f, 0.0f);

        geom::setTerrain(first);
        registry.draw(frame);
        registry.draw(frame);
        EXPECT_EQ(first->lands, 2);
        EXPECT_EQ(first->waters, 2);
        // Two frames with an unchanged sun pass the direction on once.
        ASSERT_EQ(first->suns.size(), 1u);
        EXPECT_FLOAT_EQ(first->suns[0].y, 1.0f); // towards the sun
        EXPECT_EQ(second->lands + second->waters, 0);

        // The next level's terrain takes the sun too.
        geom::setTerrain(second);
        registry.draw(frame);
        EXPECT_EQ(second->lands, 1);
        EXPECT_EQ(second->suns.size(), 1u);
        EXPECT_EQ(first->lands, 2);

        frame.drawTerrain = false;
        registry.draw(frame);
        // Still one land and one water draw from the frame before.
        EXPECT_EQ(second->lands + second->waters, 2);
        // Uninstalled before the release, so the global terrain does not point at a deleted
        // object.
        geom::setTerrain(nullptr);
    }
    first->release();
    second->release();
}

} // namespace
