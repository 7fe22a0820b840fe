// Morale levels: the level of a morale, the personality a level draws, and
// what the bot takes from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AI/BotMain.h"
#include "AI/BotMoralAdmin.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

TEST(BotMoralAdmin, TheDefaultAdminHasOneLevelAndCutsMoraleAtItsTop)
{
    // The default admin is made for three behaviours but has a single level, so a morale below the
    // range, such as -1, also falls into level 0 and is left as it is.
    const BotMoralAdmin admin = BotMoralAdmin::makeDefault(3);
    for (float morale : {-1.0f, 0.0f, 0.5f, 0.999f}) {
        // levelOf takes its argument by reference and may cut it, so a copy goes in and the loop
        // value stays untouched to compare with.
        float m = morale;
        EXPECT_EQ(admin.levelOf(m), 0) << morale;
        EXPECT_FLOAT_EQ(m, morale);
    }
    float high = 1.5f;
    EXPECT_EQ(admin.levelOf(high), 0);
    EXPECT_FLOAT_EQ(high, 1.0f);
}

TEST(BotMoralAdmin, ALevelDrawsByProbability)
{
    std::vector<MoraleLevel::Personality> two(2);
    two[0].probability = 0.3f;
    two[1].probability = 0.7f;
    MoraleLevel level(two);
    // The first personality covers draws below 0.3. The bound itself belongs to the next one, so
    // 0.29 gives 0 and 0.3 gives 1.
    EXPECT_EQ(level.choosePersonality(0.29f), 0);
    EXPECT_EQ(level.choosePersonality(0.3f), 1);
    // Rounding may leave the sum below r: the last one.
    EXPECT_EQ(level.choosePersonality(1.0f), 1);
}

TEST(BotMoralAdmin, ANewLevelHandsItsPersonalityToTheBot)
{
    BotMain bot(-1, 1, "", "Alpha");
    bot.setBehaviourCount(2);
    // Probability 1 makes the only personality of each level certain, whatever number is drawn.
    MoraleLevel::Personality timid{1.0f, {0.5f, 2.0f}, false};
    MoraleLevel::Personality bold{1.0f, {3.0f, 1.0f}, true};
    std::vector<MoraleLevel> levels;
    levels.emplace_back(std::vector<MoraleLevel::Personality>{timid});
    levels.emplace_back(std::vector<MoraleLevel::Personality>{bold});
    // Two levels need three bounds: 0.2 lies in level 0, between 0 and 0.5, and 0.8 in level 1.
    BotMoralAdmin admin(std::move(levels), {0.0f, 0.5f, 1.0f});
    bot.setMoralAdmin(&admin);
    bot.setMorale(0.2f);
    EXPECT_TRUE(admin.update(bot, 0.5f));
    EXPECT_EQ(bot.getMoraleLevel(), 0);
    EXPECT_FALSE(bot.acceptsOrders());
    EXPECT_EQ(bot.getEffectiveWeights(), (std::vector<float>{0.5f, 2.0f}));
    // Within the level nothing is drawn.
    EXPECT_FALSE(bot.addMorale(0.1f));
    // The morale goes from 0.3 to 0.8 and crosses the bound at 0.5; true reports the change of
    // level.
    EXPECT_TRUE(bot.addMorale(0.5f));
    EXPECT_EQ(bot.getMoraleLevel(), 1);
    EXPECT_FLOAT_EQ(bot.getMorale(), 0.8f);
    EXPECT_TRUE(bot.acceptsOrders());
    EXPECT_EQ(bot.getEffectiveWeights(), (std::vector<float>{3.0f, 1.0f}));
}

TEST(BotMoralAdmin, APersonalityShorterThanTheBehaviourCountIsRefused)
{
    MessageCapture capture;
    BotMain bot(-1, 1, "", "Alpha");
    bot.setBehaviourCount(3);
    // Made while there were two behaviours.
    BotMoralAdmin admin = BotMoralAdmin::makeDefault(2);
    bot.setMorale(0.5f);
    // The drawn personality has two weights for three behaviours, so the bot warns once and keeps
    // a weight of 1 for each.
    admin.update(bot, 0.5f);
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
    EXPECT_EQ(bot.getEffectiveWeights(), (std::vector<float>{1.0f, 1.0f, 1.0f}));
}

} // namespace
