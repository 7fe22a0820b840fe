/*
 * Drives the strategy manager the way a script would: create by name, let the new object become
 * active, then change the active one through further calls. Strategies, prerequisites and
 * conditions each have their own active object, and a failed create or select leaves none active.
 * Area names are only noted at first and are resolved when completion is called with a view
 * installed. The manager is a singleton, so the fixture clears it around each test.
 */
#include <gtest/gtest.h>

#include "AIStrategic/StrategyManager.h"
#include "Engine/Core/DebugMessage.h"
#include "AIStrategic/FakeAreaView.h"
#include "support/TestSupport.h"

namespace halvo::test {
namespace {

using namespace tovi::tw;

class StrategyManagerTest : public ::testing::Test {
protected:
    StrategyManagerTest() { m->clearAll(); }
    ~StrategyManagerTest() override { m->clearAll(); }
    // The default initialiser runs before the constructor body, so the pointer is already set when
    // clearAll() is called there.
    StrategyManager* m = StrategyManager::getInstance();
};

TEST_F(StrategyManagerTest, CreatesSelectsAndListsByName)
{
    MessageCapture capture;
    // The texts are compared literally, spelling included, so a change in the manager's wording
    // has to be made here too.
    EXPECT_EQ(m->getActiveStrategyName(), "No Strategiws");
    EXPECT_EQ(m->getActivePrerequisiteName(), "No Prerequisites");
    EXPECT_EQ(m->listStrategies(), "");
    EXPECT_TRUE(m->createStrategy("B"));
    EXPECT_TRUE(m->createStrategy("A"));
    // The strategy created last is active, while the listing is sorted by name and not by
    // creation.
    EXPECT_EQ(m->getActiveStrategyName(), "A");
    EXPECT_EQ(m->listStrategies(), "A\nB\n");
    EXPECT_FALSE(m->createStrategy("B"));
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "The strategy B already exists."));
    // The refused duplicate did not select the existing B; it cleared the active strategy. The
    // name now reads NULL, which differs from the text for a manager without strategies.
    EXPECT_EQ(m->getActiveStrategy(), nullptr);
    EXPECT_EQ(m->getActiveStrategyName(), "NULL");
    EXPECT_NE(m->setActiveStrategy("B"), nullptr);
    EXPECT_EQ(m->setActiveStrategy("Nope"), nullptr);
    // A failed selection also drops the active strategy, B in this case, so later calls cannot
    // change the wrong one.
    EXPECT_EQ(m->getActiveStrategyName(), "NULL");
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "The strategy Nope does not exist."));

    EXPECT_TRUE(m->createPrerequisite("P"));
    EXPECT_FALSE(m->createPrerequisite("P"));
    EXPECT_EQ(m->getActivePrerequisiteName(), "P");
    EXPECT_EQ(m->setActivePrerequisite("Q"), nullptr);
    // Prerequisites and conditions answer an empty name when none is active, unlike strategies.
    EXPECT_EQ(m->getActivePrerequisiteName(), "");

    EXPECT_TRUE(m->createAreaCondition("Mid", "Middle", MapStatus::Owned));
    EXPECT_EQ(m->getActiveConditionName(), "Mid");
    EXPECT_FALSE(m->createAreaCondition("Mid", "Middle", MapStatus::Owned));
    EXPECT_EQ(m->getActiveCondition(), nullptr);
    EXPECT_EQ(m->getActiveConditionName(), "");
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "The strategy condition Mid already exists."));
    EXPECT_EQ(m->setActiveCondition("None"), nullptr);
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "The strategy Condition None does not exist."));
    EXPECT_EQ(m->listConditions(), "Mid\n");
}

TEST_F(StrategyManagerTest, BuildsAStrategyFromNames)
{
    m->createConstantCondition("Units", ai::CompareType::Crisp, ai::Compare::EqualGreater,
                               ai::ConditionSide::Friendly, ai::Conditional::UnitConstant, 1.0f);
    // Must come before the conditions are added: addCondition() looks the condition up by name and
    // appends it to the active prerequisite.
    m->createPrerequisite("P");
    m->addCondition("Units");
    // The same condition may be added twice with different weights. The unknown name after it adds
    // nothing, so two entries remain.
    m->addCondition("Units", 3.0f);
    m->addCondition("Missing");
    ASSERT_EQ(m->getActivePrerequisite()->getConditions().size(), 2u);
    EXPECT_EQ(m->getActivePrerequisite()->getConditions()[0].second, 1.0f);
    EXPECT_EQ(m->getActivePrerequisite()->getConditions()[1].second, 3.0f);
    m->createStrategy("Before");
    // S is created last and is therefore active; the prerequisite and the preceding strategies set
    // next belong to S and not to Before.
    m->createStrategy("S");
    m->setPrerequisite("P");
    EXPECT_TRUE(m->addRequiredPrecedingStrategy("Before"));
    EXPECT_FALSE(m->addRequiredPrecedingStrategy("Before"));
    EXPECT_FALSE(m->addProhibitedPrecedingStrategy("Nope"));
    SituationTable table{};
    // The reset gives the unit constant its value of 1; in a merely zeroed table the crisp compare
    // against 1.0 would fail.
    resetSituationTable(table);
    Strategy* s = m->getStrategy("S");
    // Both entries score 1, so the sum is 1 x 1 + 1 x 3 = 4. Before is passed as the previous
    // strategy because S requires it.
    EXPECT_EQ(s->evaluate(table, table, m->getStrategy("Before"), 1), 4.0f);
    // An unknown name removes the prerequisite already set instead of keeping it.
    m->setPrerequisite("Missing");
    EXPECT_EQ(s->getPrerequisite(), nullptr);
}

TEST_F(StrategyManagerTest, ForcedStrategiesPerSide)
{
    m->createStrategy("A");
    EXPECT_EQ(m->forceStrategy("A", 2), "Strategy is activated : A");
    EXPECT_EQ(m->getForcedStrategy(2), m->getStrategy("A"));
    EXPECT_EQ(m->getForcedStrategy(1), nullptr);
    EXPECT_EQ(m->forceStrategy("A", 3), "Side must be 1 or 2, current side: 3");
    // An unknown name also releases the strategy forced for that side before, as the next check
    // shows.
    EXPECT_EQ(m->forceStrategy("Z", 2), "No active strategy chosen : Z");
    EXPECT_EQ(m->getForcedStrategy(2), nullptr);
    MessageCapture capture;
    EXPECT_EQ(m->getForcedStrategy(0), nullptr);
    EXPECT_TRUE(capture.contains(tovi::kov2::DTAssert, "Side must be 1 or 2, current side: 0"));
}

TEST_F(StrategyManagerTest, CompletingResolvesAreaNamesAndSkipsUnknownOnes)
{
    FakeAreaView view;
    view.add("West", MapStatus::Owned);
    view.add("Mid", MapStatus::Owned);
    InstalledView installed(&view);
    m->createStrategy("S");
    EXPECT_TRUE(m->addSpecificObjectModifier("Mid", 2.5f));
    // Accepted although no such area exists: the name is only looked up on completion, where it is
    // reported and skipped.
    EXPECT_TRUE(m->addSpecificObjectModifier("Nowhere", 4.0f));
    m->createAreaCondition("C", "Mid", MapStatus::Owned);
    // The failed selection leaves no active strategy, so the modifier for West is refused and West
    // never reaches the view.
    m->setActiveStrategy("Nope");
    EXPECT_FALSE(m->addSpecificObjectModifier("West", 3.0f));
    MessageCapture capture;
    m->completeStrategies();
    m->completeConditions();
    // Mid has index 1 and its 2.5 is stored as the whole number 2. West, at index 0, keeps the
    // default of 1.
    EXPECT_EQ(m->getStrategy("S")->getSpecificObjectModifier(1), 2.0f);
    EXPECT_EQ(m->getStrategy("S")->getSpecificObjectModifier(0), 1.0f);
    // The cast is valid because C was created as an area condition.
    EXPECT_EQ(static_cast<SCArea*>(m->getCondition("C"))->getAreaIndex(), 1);
    // The order shows the two passes: both names of the strategy first, then the one of the
    // condition.
    EXPECT_EQ(view.selected, (std::vector<std::string>{"Mid", "Nowhere", "Mid"}));
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "The strategic area Nowhere of the strategy S does not exist."));
}

// The deferred lists pointed at deleted strategies and conditions after a
// clear: a later completion must touch none of them.
TEST_F(StrategyManagerTest, ClearEmptiesTheDeferredLists)
{
    // The view knows Mid, so a leftover deferred entry would be looked up and leave its name in
    // the record.
    FakeAreaView view;
    view.add("Mid", MapStatus::Owned);
    InstalledView installed(&view);
    m->createStrategy("S");
    m->addSpecificObjectModifier("Mid", 2.0f);
    m->createAreaCondition("C", "Mid", MapStatus::Owned);
    // Debug mode and the forced strategy are set to show that clearing resets them along with the
    // named objects.
    m->setDebugEnabled(true);
    m->forceStrategy("S", 1);
    EXPECT_TRUE(m->clearAll());
    EXPECT_FALSE(m->isDebugEnabled());
    EXPECT_EQ(m->getForcedStrategy(1), nullptr);
    m->completeStrategies();
    m->completeConditions();
    EXPECT_TRUE(view.selected.empty());
    EXPECT_EQ(m->getActiveStrategyName(), "No Strategiws");
    EXPECT_EQ(m->getActiveCondition(), nullptr);
}

} // namespace
} // namespace halvo::test
