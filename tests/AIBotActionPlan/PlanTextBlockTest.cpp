// A bot's plan in the AI's statistics display: the plan classes write it
// as indented text without testing any condition (their state would move),
// and the bot's block ends with it, its root on top.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AI/AIMain.h"
#include "AI/AITestSupport.h"
#include "AI/BotMain.h"
#include "AI/BotManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "PlanTestSupport.h"

using namespace tovi::tw;

namespace {

// Counts its tests.
class CountingCondition final : public BAPCondition {
public:
    explicit CountingCondition(int32_t* tests) : m_tests(tests) {}
    bool test(Bot*) override { return ++*m_tests > 0; }
    int32_t getType() const override { return 99; }

private:
    int32_t* m_tests;
};

class PlanTextBlockTest : public halvo::test::AIConsoleTestBase {};

TEST_F(PlanTextBlockTest, ABotsBlockEndsWithItsPlanRootOnTop)
{
    AIMain main;
    main.init();
    ASSERT_GE(main.getBotManager()->createBot(std::make_unique<BotMain>(240, 1, "default", "Bot0")), 0);
    auto* bot = dynamic_cast<BotMain*>(main.getBotManager()->getBotOrNull(0));
    ASSERT_NE(bot, nullptr);
    const std::vector<std::string> planless = main.botBlockLines(0);
    ASSERT_FALSE(planless.empty());
    EXPECT_EQ(planless.back(), "***NO PLAN***");

    auto* plan = new BAPCombinerSerial(bot);
    plan->add(new halvo::test::ProbeAction(nullptr, "a", 1));
    int32_t tests = 0;
    plan->add(new BAPATrigger(tovi::kov2::io::PIFire, new CountingCondition(&tests), nullptr,
                              uint64_t(1) << tovi::kov2::io::PIFire, bot));
    plan->setOwner(bot);  // the bot deletes it
    bot->setPlan(plan);
    const std::vector<std::string> lines = main.botBlockLines(0);
    ASSERT_EQ(lines.size(), planless.size() - 1 + 3);
    // Upward from the bot: the last statement first, the root last (on
    // top); the root and its current child run.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"  BAPSTTrigger NoTr ", "  > BAPSTMoveTo", "> BAPSTSerial"}));
    EXPECT_EQ(tests, 0) << "the trigger's start condition is left alone";
}

} // namespace
