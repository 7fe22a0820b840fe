// A side's strategy entries: which stays current, when a drawing is due,
// how the heats weigh the drawing and how the time limit grows.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AIStrategic/SAIStrategies.h"
#include "AIStrategic/Strategy.h"
#include "AIStrategic/StrategyManager.h"

namespace saiStrategiesTest {
namespace {

using namespace tovi::tw;

// The manager is a singleton shared with other tests, so it is cleared before and after each test.
// The strategies are created before their names are added to the list, and the order of adding
// fixes the indices: Attack is 0, Hold is 1.
class SAIStrategiesTest : public ::testing::Test {
protected:
    SAIStrategiesTest()
    {
        m->clearAll();
        m->createStrategy("Attack");
        m->createStrategy("Hold");
        list.add("Attack");
        list.add("Hold");
    }
    ~SAIStrategiesTest() override { m->clearAll(); }

    // Scores every entry by the heats given by name.
    bool score(const std::map<std::string, float>& heats, float now)
    {
        // The lookup uses at(), which throws for a missing name, so the map has to name each
        // strategy that gets scored.
        return list.score([&](Strategy* s) { return heats.at(s->getName()); }, now);
    }

    StrategyManager* m = StrategyManager::getInstance();
    SAIStrategies list;
};

TEST_F(SAIStrategiesTest, TheFirstAddedIsCurrentWithItsFirstExtension)
{
    ASSERT_NE(list.current(), nullptr);
    EXPECT_EQ(list.getCurrentIndex(), 0);
    EXPECT_EQ(list.getCurrentStrategy(), m->findStrategy("Attack"));
    EXPECT_EQ(list.current()->startTime, 0.0f);
    EXPECT_EQ(list.current()->extensionCount, 1);
    EXPECT_EQ(list.list(), "0 Attack\n1 Hold\n");
    float previous = 1.0f, heat = 1.0f;
    // Index 2 is past the end. Both outputs start at 1.0 to prove that a refused call still writes
    // 0 to them.
    EXPECT_FALSE(list.getHeat(2, previous, heat));
    EXPECT_EQ(previous, 0.0f);
    EXPECT_EQ(heat, 0.0f);
}

TEST_F(SAIStrategiesTest, AHeatThatMovesByAFifthCallsForADrawing)
{
    struct Case {
        float next;
        bool redraw;
    };
    // From 1.0: ratios 0.8 and 1.25 redraw; 0.833… and 1.19 do not.
    for (const Case& c : {Case{1.25f, true}, Case{1.2f, false}, Case{0.8f, true}, Case{0.84f, false}}) {
        // A fresh list per case keeps the previous heats at 1.0; a shared list would carry over
        // the values of the case before.
        SAIStrategies entries;
        entries.add("Attack");
        entries.add("Hold");
        entries.score([](Strategy*) { return 1.0f; }, 0.0f);
        entries.draw(0.1f);   // previous heats become 1.0
        // Hold stays at 1.0, so Attack alone decides. The ratio is previous over next: 1.0 / 1.25
        // = 0.8 is on the boundary and redraws, 1.0 / 0.84 = 1.19 stays inside.
        const bool redraw =
            entries.score([&](Strategy* s) { return s->getName() == "Attack" ? c.next : 1.0f; }, 1.0f);
        EXPECT_EQ(redraw, c.redraw) << c.next;
    }
}

TEST_F(SAIStrategiesTest, TheTimeLimitGrowsTowardsTwiceItsValue)
{
    // Each extension adds half of what the last one added: 100, then + 50, then + 25. The sum
    // approaches 200 without reaching it at the tenth.
    EXPECT_FLOAT_EQ(SAIStrategies::timeLimit(100.0f, 1), 100.0f);
    EXPECT_FLOAT_EQ(SAIStrategies::timeLimit(100.0f, 2), 150.0f);
    EXPECT_FLOAT_EQ(SAIStrategies::timeLimit(100.0f, 3), 175.0f);
    EXPECT_LT(SAIStrategies::timeLimit(100.0f, 10), 200.0f);

    // A strategy that keeps being drawn is measured from its first start.
    m->findStrategy("Attack")->setTimeLimit(100.0f);
    // Heats that stay at 0 do not call for a drawing themselves, which leaves the clock as the
    // only cause.
    const std::map<std::string, float> steady{{"Attack", 0.0f}, {"Hold", 0.0f}};
    EXPECT_FALSE(score(steady, 99.0f));
    // The limit is inclusive: 99 is not due, 100 is. Scoring itself raises the extension count
    // when the time is up, before anything is drawn.
    EXPECT_TRUE(score(steady, 100.0f));
    EXPECT_EQ(list.current()->extensionCount, 2);
    EXPECT_EQ(list.draw(0.5f), 0) << "all heats 0: the first entry";
    // Making the same entry current again returns false and keeps start time 0. The next limits,
    // 150 and 175, therefore count from the first start and not from the last drawing.
    EXPECT_FALSE(list.makeCurrent(0, 100.0f)) << "drawn again: nothing changes";
    EXPECT_FALSE(score(steady, 149.0f));
    EXPECT_TRUE(score(steady, 150.0f));
    EXPECT_EQ(list.current()->extensionCount, 3);
    EXPECT_FALSE(score(steady, 174.0f));
    EXPECT_TRUE(score(steady, 175.0f));
    EXPECT_EQ(list.current()->startTime, 0.0f);
}

TEST_F(SAIStrategiesTest, TheDrawingIsWeightedByTheHeats)
{
    // The heats sum to 4.0. A draw of 0.25 gives 1.0, which the first entry uses up exactly; 0.26
    // gives 1.04, and the remaining 0.04 falls to the second entry.
    score({{"Attack", 1.0f}, {"Hold", 3.0f}}, 0.0f);
    EXPECT_EQ(list.draw(0.25f), 0);   // 1.0 − 1.0 reaches 0 at the first entry
    EXPECT_EQ(list.draw(0.26f), 1);
    float previous = 0.0f, heat = 0.0f;
    ASSERT_TRUE(list.getHeat(1, previous, heat));
    // The drawing copied the heats into the previous heats, so both now read 3.0.
    EXPECT_EQ(previous, 3.0f);
    EXPECT_EQ(heat, 3.0f);

    // Negative scores count as 0; another entry restarts its clock and extensions.
    score({{"Attack", -5.0f}, {"Hold", 2.0f}}, 10.0f);
    EXPECT_EQ(list.entries()[0].heat, 0.0f);
    // The total is 2.0, so the draw gives 0.02. Attack's clamped 0 takes nothing off it, and Hold
    // is picked.
    EXPECT_EQ(list.draw(0.01f), 1);
    // draw() only returns an index; the switch happens here, and the true result reports that the
    // current entry changed.
    EXPECT_TRUE(list.makeCurrent(1, 10.0f));
    EXPECT_EQ(list.current()->startTime, 10.0f);
    EXPECT_EQ(list.current()->extensionCount, 1);
}

TEST_F(SAIStrategiesTest, AnEntryWhoseStrategyWasDeletedAnswersNull)
{
    // The list keeps its entries after the strategies are gone, so lookups through it have to cope
    // with a missing strategy.
    m->clearAll();
    EXPECT_EQ(list.getCurrentStrategy(), nullptr);
    EXPECT_EQ(list.getTimeLimit(), 0.0f);
    list.score([](Strategy*) { return 1.0f; }, 5.0f);
    EXPECT_EQ(list.entries()[0].heat, 0.0f) << "a gone strategy scores nothing";
    // A null lookup must not match the entries whose strategy is gone, or callers would get a
    // valid index for nothing.
    EXPECT_EQ(list.find(nullptr), -1);
}

} // namespace
} // namespace saiStrategiesTest
