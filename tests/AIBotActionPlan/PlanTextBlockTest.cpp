// A bot's plan in the AI's statistics display: the plan classes write it
// as indented text, and the bot's block ends with it, its root on top.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AI/AIMain.h"
#include "AI/AITestSupport.h"
#include "AI/BotMain.h"
#include "AI/BotManager.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "PlanTestSupport.h"

using namespace tovi::tw;

namespace {

class PlanTextBlockTest : public halvo::test::AIConsoleTestBase {};

TEST_F(PlanTextBlockTest, ABotsBlockEndsWithItsPlanRootOnTop)
{
    AIMain main;
    main.init();
    ASSERT_GE(main.getBotManager()->createBot(std::make_unique<BotMain>(240, 1, "default", "Bot0")), 0);
    auto* bot = dynamic_cast<BotMain*>(main.getBotManager()->getBotOrNull(0));
    ASSERT_NE(bot, nullptr);
    const std::vector<std::string> planless = main.botBlockLines(0);

    auto* plan = new BAPCombinerSerial(bot);
    plan->add(new halvo::test::ProbeAction(nullptr, "a", 1));
    plan->add(new halvo::test::ProbeAction(nullptr, "b", 1, 0, ai::BAPSTWait));
    plan->setOwner(bot);  // the bot deletes it
    bot->setPlan(plan);
    const std::vector<std::string> lines = main.botBlockLines(0);
    ASSERT_EQ(lines.size(), planless.size() + 3);
    // Upward from the bot: the last statement first, the root last (on
    // top); the root and its current child run.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"  BAPSTWait", "  > BAPSTMoveTo", "> BAPSTSerial"}));
}

} // namespace
