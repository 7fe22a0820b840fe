// The strategies read the level's own areas: situation values and area
// conditions through the view this library installs.
#include <gtest/gtest.h>

#include <memory>

#include "AI/AIStrategicObjectManager.h"
#include "AIStrategic/IStrategicAreaView.h"
#include "AIStrategic/SituationValues.h"
#include "AIStrategic/StrategyCondition.h"
#include "AIStrategicEntity/AIStrategicArea.h"
#include "support/TestSupport.h"

using namespace halvo::test;
using namespace tovi::tw;
using tovi::kov2::Vec2;
using ai::MapStatus;
using C = ai::Conditional;

namespace {

AIStrategicArea* addSquare(AIStrategicObjectManager& manager, const char* name, Vec2 centre, int32_t owner)
{
    // The area receives the points centre - 20 and centre itself, for example 80/80 and 100/100
    // for Own. The manager takes ownership, so the returned pointer must not be used after the
    // manager is cleared.
    auto* area = static_cast<AIStrategicArea*>(manager.addArea(std::make_unique<AIStrategicArea>(
        name, Vec2(centre.x - 20, centre.y - 20), centre, 10.0f)));
    area->setSide(owner);
    return area;
}

TEST(StrategicAreaView, OwnedAndHostileNeighboursReachTheSituationAndAreaConditions)
{
    AIStrategicObjectManager manager;
    IStrategicAreaView* view = AI::getStrategicAreaView();
    ASSERT_NE(view, nullptr);
    AIStrategicArea* owned = addSquare(manager, "Own", Vec2(100, 100), 1);
    AIStrategicArea* hostile = addSquare(manager, "Mid", Vec2(200, 100), 2);
    // Each direction is entered twice, as a neighbour of one area and as a back link in the other.
    // Both directions are made by hand here so that each area knows the other.
    owned->addNeighbour(hostile);
    hostile->addNeighbourOf(owned);
    hostile->addNeighbour(owned);
    owned->addNeighbourOf(hostile);

    SituationTable friendly;
    SituationTable enemy;
    resetSituationTable(friendly);
    resetSituationTable(enemy);
    AI::computeStrategicValues(view, 1, SituationInputs{}, friendly, enemy);
    // Seen from side 1, Own is the one friendly area and Mid the one hostile area.
    for (C entry : {C::NumberOfFriendlyAreas, C::NumberOfHostileAreas, C::Front, C::EnemyObject})
        EXPECT_EQ(friendly[size_t(entry)], 1.0f) << int(entry);
    EXPECT_EQ(friendly[size_t(C::NumberOfNeutralAreas)], 0.0f);

    SCArea midOwned("MidOwned", "Mid", MapStatus::Owned);
    EXPECT_EQ(midOwned.complete(), 1);
    // The same condition depends on the side that asks. Mid belongs to side 2, so Owned holds for
    // 2 and gives -1 for side 1.
    EXPECT_EQ(midOwned.evaluate(friendly, enemy, 2), 1.0f);
    EXPECT_EQ(midOwned.evaluate(friendly, enemy, 1), -1.0f);
    SCArea gone("Gone", "Nowhere", MapStatus::Owned);
    // A name without an area cannot be completed, and evaluating the condition all the same gives
    // -1.
    EXPECT_EQ(gone.complete(), -1);
    EXPECT_EQ(gone.evaluate(friendly, enemy, 1), -1.0f);

    // Cleared areas are no longer seen.
    manager.clear();
    EXPECT_EQ(view->getObjectCount(), 0);
    // This condition was completed while Mid existed. It must notice that the area is gone and not
    // use what it found then.
    EXPECT_EQ(midOwned.evaluate(friendly, enemy, 2), -1.0f);
}

} // namespace
