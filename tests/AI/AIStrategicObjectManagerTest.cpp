// The strategic area queries over areas whose scores and flags the test sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AI/AIStrategicObjectManager.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

// An area that answers from plain fields the test sets, ignoring the position and number given to
// score. By default it excludes neither side 1 nor side 2 and allows vehicle group 0 only.
struct FakeArea final : IAIStrategicArea {
    FakeArea(std::string areaName, float areaScore) : name(std::move(areaName)), value(areaScore) {}
    const std::string& getName() const override { return name; }
    bool getFirstState() const override { return firstState; }
    float score(const Vec3&, float) const override { return value; }
    bool hasObjectTypeFlag(int32_t flag) const override { return flag == objectType; }
    bool isExcludedForSide(int32_t side) const override { return side == excludedSide; }
    bool isAllowedVehicleGroup(int32_t group) const override { return group == allowedGroup; }

    std::string name;
    float value;
    bool firstState = false;
    int32_t objectType = 0;
    int32_t excludedSide = -1;
    int32_t allowedGroup = 0;
};

TEST(AIStrategicObjectManager, WithoutAreasEveryQueryAnswersNone)
{
    AIStrategicObjectManager manager;
    EXPECT_EQ(AIStrategicObjectManager::getInstance(), &manager);
    EXPECT_EQ(manager.getArea(0), nullptr);
    EXPECT_EQ(manager.findBestArea(Vec3(), 1.0f), nullptr);
    EXPECT_EQ(manager.findBestAreaFor(Vec3(), 1, -1, 1.0f), nullptr);
    std::string types;
    manager.listObjectTypes(types);
    EXPECT_EQ(types.substr(0, 8), "1 Flank\n");
    // Twenty lines come back without a single area, so the list does not depend on the areas
    // added.
    EXPECT_EQ(std::count(types.begin(), types.end(), '\n'), 20);
}

TEST(AIStrategicObjectManager, IndexesScoresAndGroups)
{
    {
        AIStrategicObjectManager manager;
        // The manager owns the area and hands back a plain pointer. The cast gives access to the
        // fake's fields, and the pointer holds good only while the manager keeps the area.
        auto* low = static_cast<FakeArea*>(manager.addArea(std::make_unique<FakeArea>("low", -1.0f)));
        auto* first = static_cast<FakeArea*>(manager.addArea(std::make_unique<FakeArea>("first", 3.0f)));
        auto* tie = static_cast<FakeArea*>(manager.addArea(std::make_unique<FakeArea>("tie", 3.0f)));
        auto* closed = static_cast<FakeArea*>(manager.addArea(std::make_unique<FakeArea>("closed", 9.0f)));
        ASSERT_NE(low, nullptr);
        closed->firstState = true;
        closed->allowedGroup = 7;
        EXPECT_EQ(manager.getArea(-1), nullptr);
        EXPECT_EQ(manager.getArea(4), nullptr);
        EXPECT_EQ(manager.getArea(3), closed);
        // Index 3 exists, but its first state is set, so it does not count as open.
        EXPECT_EQ(manager.getOpenArea(3), nullptr);
        EXPECT_EQ(manager.getAreasByName().at("tie"), tie);
        EXPECT_EQ(manager.findBestArea(Vec3(), 0.0f), closed);

        // Group 5 is allowed nowhere: only the area whose first state holds qualifies.
        EXPECT_EQ(manager.findBestAreaFor(Vec3(), 1, 5, 0.0f), closed);
        closed->excludedSide = 1;
        EXPECT_EQ(manager.findBestAreaFor(Vec3(), 1, 5, 0.0f), nullptr);
        // Group -1 ignores the groups: the first of the two best.
        EXPECT_EQ(manager.findBestAreaFor(Vec3(), 1, -1, 0.0f), first);
        manager.setSideObjectTypeFlag(1, 4);
        // Every area here keeps object type 0, so none has the flag 4 now set for side 1.
        EXPECT_EQ(manager.findBestAreaFor(Vec3(), 1, -1, 0.0f), nullptr);
    }

    // The first manager was destroyed at the end of the block, so the two never live at once.
    AIStrategicObjectManager noneAbove;
    noneAbove.addArea(std::make_unique<FakeArea>("floor", -1.0f));
    // A lone area scoring -1 is no answer, although no other area scores higher.
    EXPECT_EQ(noneAbove.findBestArea(Vec3(), 0.0f), nullptr);
}

} // namespace
