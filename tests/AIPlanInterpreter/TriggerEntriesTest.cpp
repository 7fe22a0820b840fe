// The trigger, continuous trigger and sense entries step by step.
#include <gtest/gtest.h>

#include "AI/BotMain.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/PlanTestSupport.h"
#include "AIPlanInterpreter/EntryTrigger.h"
#include "Engine/Io/Input.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

class InputBot final : public Bot {
public:
    InputBot()
    {
        for (uint32_t index = 0; index < PlayerInput::c_channelCount; ++index)
            input.setInputBit(index, true);
    }
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    PlayerInput* getPlayerInput() override { return &input; }
    PlayerInput input;
};

Step run(BAPEntry& entry, BAPStatement& statement, Bot& bot)
{
    Step s{false, true, false};
    s.result = entry.execute(&statement, &bot, s.success, s.finished);
    return s;
}

TEST(TriggerEntry, PressesForOneStepThenReleasesAndFinishes)
{
    InputBot bot;
    EntryTrigger entry;
    bool start = true, stop = false;
    BAPATrigger trigger(PIUse, new SwitchCondition(&start), new SwitchCondition(&stop), 0, &bot);
    Step s = run(entry, trigger, bot);
    EXPECT_TRUE(s.result && s.success);
    EXPECT_FALSE(s.finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIUse), 1.0f);
    s = run(entry, trigger, bot);
    EXPECT_TRUE(s.success && s.finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIUse), 0.0f);

    // Waiting for the start keeps the channel off; the stop while pressed releases and finishes.
    start = false;
    BAPATrigger waiting(PIFire, new SwitchCondition(&start), new SwitchCondition(&stop), 0, &bot);
    EXPECT_FALSE(run(entry, waiting, bot).finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIFire), 0.0f);
    start = true;
    EXPECT_FALSE(run(entry, waiting, bot).finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIFire), 1.0f);
    stop = true;
    s = run(entry, waiting, bot);
    EXPECT_TRUE(s.success && s.finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIFire), 0.0f);

    // A statement of another type fails the step.
    BAPASense other(nullptr, nullptr, &bot);
    s = run(entry, other, bot);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);
}

TEST(TriggerEntry, AContinuousTriggerHoldsWhileItsConditionsSay)
{
    InputBot bot;
    EntryTriggerContinously entry;
    // Without a release condition: on exactly on the steps where the start holds.
    bool start = true, release = false, stop = false;
    BAPATriggerContinously bare(PIFire, new SwitchCondition(&start), new SwitchCondition(&stop), 0, &bot);
    for (bool wanted : {true, false, true}) {
        start = wanted;
        const Step s = run(entry, bare, bot);
        EXPECT_TRUE(s.success && !s.finished);
        EXPECT_EQ(bot.input.isActive(PIFire), wanted);
    }
    // With one: once pressed it stays on until the release holds.
    BAPATriggerContinously held(PIAltFire, new SwitchCondition(&start), new SwitchCondition(&release),
                                new SwitchCondition(&stop), 0, &bot);
    start = false;
    run(entry, held, bot);
    EXPECT_FALSE(bot.input.isActive(PIAltFire));
    start = true;
    run(entry, held, bot);
    start = false;
    run(entry, held, bot);
    EXPECT_TRUE(bot.input.isActive(PIAltFire));
    release = true;
    run(entry, held, bot);
    EXPECT_FALSE(bot.input.isActive(PIAltFire));
    // The stop finishes and leaves the channel as it is.
    release = false;
    start = true;
    run(entry, held, bot);
    stop = true;
    const Step s = run(entry, held, bot);
    EXPECT_TRUE(s.success && s.finished);
    EXPECT_TRUE(bot.input.isActive(PIAltFire));
}

TEST(SenseEntry, WaitsForItsConditionThenDropsTheScoutWeight)
{
    FakeClock clock;
    BotMain bot(-1, 1, "kit", "Scout");
    // A new bot's weight is 0 (the scout behaviour's first update sets it to 1).
    EXPECT_FLOAT_EQ(bot.getScoutWeight(), 0.0f);
    bot.setScoutWeight(1.0f);
    EntrySense entry;
    bool stop = false, sensed = false;
    BAPASense sense(new SwitchCondition(&stop), new SwitchCondition(&sensed), &bot);
    Step s = run(entry, sense, bot);
    EXPECT_TRUE(s.success && !s.finished);
    EXPECT_FLOAT_EQ(bot.getScoutWeight(), 1.0f);
    sensed = true;
    s = run(entry, sense, bot);
    EXPECT_TRUE(s.success && s.finished);
    EXPECT_FLOAT_EQ(bot.getScoutWeight(), 0.0f);

    // The stop wins and leaves the weight alone.
    bot.setScoutWeight(1.0f);
    stop = true;
    s = run(entry, sense, bot);
    EXPECT_TRUE(s.success && s.finished);
    EXPECT_FLOAT_EQ(bot.getScoutWeight(), 1.0f);
}

} // namespace
