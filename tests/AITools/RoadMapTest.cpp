// The terrain editor's road map over a cell map: a pixel written into a
// block still shared lands in a copy of that block alone, and positions off
// the map are ignored rather than written past it.
#include <gtest/gtest.h>

#include "AIPathFinding/MapGeometry.h"
#include "AITools/RoadMap.h"
#include "Engine/Core/RefPtr.h"

using namespace tovi::tw;
using namespace tovi::kov2;

TEST(RoadMap, WritesOnlyTheCellItIsGivenOnTheMap)
{
    RefPtr<RoadMap> map(new RoadMap());
    EXPECT_FALSE(map->exists());
    EXPECT_EQ(map->getSizeX(), 0);
    map->setPixel(1, 1, 1); // nothing made yet: ignored
    map->setMapLevels(7, 0, 7);
    ASSERT_TRUE(map->create("roadMap", 0, 0, 6));
    ASSERT_EQ(map->getSizeX(), 128);
    // Every block starts as the one shared zero block: the write must not reach the others.
    map->setPixel(3, 70, 1);
    for (auto [x, z] : {std::pair{-1, 5}, std::pair{128, 5}, std::pair{5, 128}, std::pair{5, -70}})
        map->setPixel(x, z, 1);
    int set = 0;
    for (int z = 0; z < 128; ++z)
        for (int x = 0; x < 128; ++x)
            set += int(map->getPixel(x, z));
    EXPECT_EQ(set, 1);
    EXPECT_EQ(map->getPixel(3, 70), 1u);
    EXPECT_EQ(map->getPixel(-1, 5), 0u);
    // Made again over the levels last set, it is empty.
    AI::setMapLevels(6, 0, 6);
    ASSERT_TRUE(map->create("roadMap", 0, 0, 6));
    EXPECT_EQ(map->getSizeX(), 64);
    EXPECT_EQ(map->getPixel(3, 7), 0u);
}
