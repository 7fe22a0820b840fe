// A bot's plan debugger: break points before and after a statement write
// its debug text at the smallest of three levels; the interpreter enters
// and leaves each statement it runs for a bot with a debugger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AI/BotMain.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPDebugger.h"
#include "AIBotActionPlan/PlanTestSupport.h"
#include "AIPlanInterpreter/BAPInterpreter.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

// Each case sets one break point after the statement, then debugs it both before and after. The
// level shows as the message type: 1 gives DTDebug, 2 DTError and 5 DTAssert, so {5, -1, 1, 3}
// ends as DTDebug because the given 1 is below the break point's 5.
TEST(PlanDebugger, BreakPointsWriteAtTheSmallestLevelForTheirBot)
{
    BAPATrigger statement(io::PIUse, nullptr, nullptr, 0, nullptr);
    const std::string text = "Pushed button with id '10'";
    const struct {
        int32_t breakLevel;
        // With -1 the break point answers for bots 7 and 3 alike; with 7 it stays silent for bot
        // 3.
        int32_t filter;
        int32_t givenLevel;
        int32_t bot;
        DebugType type;  // DTLog: nothing written
    } cases[] = {
        {5, -1, 5, 7, DTAssert}, {0, -1, 5, 7, DTLog}, {1, -1, 5, 7, DTDebug},
        {2, 7, 5, 7, DTError},   {2, 7, 5, 3, DTLog},  {5, -1, 1, 3, DTDebug},
    };
    for (const auto& c : cases) {
        // Packs the case into one number for the failure output: break level 5, given level 1 and
        // bot 3 read as 513.
        SCOPED_TRACE(c.breakLevel * 100 + c.givenLevel * 10 + c.bot);
        MessageCapture capture;
        BAPDebugger debugger;
        debugger.setBreakPoint(c.breakLevel, &statement, BotScriptDebugger::After, c.filter);
        debugger.debug(c.givenLevel, &statement, BotScriptDebugger::Before, c.bot);
        EXPECT_TRUE(capture.texts(DTAssert).empty() && capture.texts(DTDebug).empty()) << "no break point before";
        debugger.debug(c.givenLevel, &statement, BotScriptDebugger::After, c.bot);
        // Whole lists are compared, so a second copy of the text fails as surely as a missing one.
        // DTLog matches none of the three types and so demands that all of them stay empty.
        for (DebugType type : {DTDebug, DTError, DTAssert})
            EXPECT_EQ(capture.texts(type), type == c.type ? std::vector<std::string>{text} : std::vector<std::string>{})
                << type;
    }
}

TEST(PlanDebugger, TheFirstBreakPointStaysAndTheStackOnlyLeavesWhatItEntered)
{
    MessageCapture capture;
    BAPATrigger a(io::PIUse, nullptr, nullptr, 0, nullptr);
    BAPATrigger b(io::PIFire, nullptr, nullptr, 0, nullptr);
    BAPDebugger debugger;
    EXPECT_FALSE(debugger.leave(&a)) << "empty stack";
    debugger.setBreakPoint(0, &a, BotScriptDebugger::Before, -1);
    // Same statement and same place as the call above, so it must not replace level 0. If it did,
    // the debug call at level 3 would write a DTAssert.
    debugger.setBreakPoint(3, &a, BotScriptDebugger::Before, -1);
    debugger.debug(3, &a, BotScriptDebugger::Before, 0);
    EXPECT_TRUE(capture.texts(DTAssert).empty()) << "the level 0 break point stays";
    // Place 2 is neither Before nor After. Setting and debugging there write the message twice
    // between them.
    debugger.setBreakPoint(3, &a, 2, -1);
    debugger.debug(3, &a, 2, 0);
    EXPECT_EQ(capture.texts(DTDebug), (std::vector<std::string>{"Unknown debug place.", "Unknown debug place."}));
    // A statement entered on many steps is kept once.
    debugger.enter(&a);
    debugger.enter(&b);
    debugger.enter(&a);
    EXPECT_EQ(debugger.getStackSize(), 2u);
    // The statement b can be left although a was entered again after it.
    EXPECT_TRUE(debugger.leave(&b));
    EXPECT_TRUE(debugger.leave(&a));
    // One leave removed a completely, even though it had been entered twice.
    EXPECT_FALSE(debugger.leave(&a));
    debugger.enter(&a);
    debugger.reset();
    EXPECT_EQ(debugger.getStackSize(), 0u);
}

// Through the bot's switch and the interpreter: a statement is entered
// while it runs and left when it ends.
TEST(PlanDebugger, TheInterpreterEntersAndLeavesForABotWithADebugger)
{
    FakeClock clock;
    BAPInterpreter interpreter(32);
    interpreter.activateDefault(ai::BAPSTMoveTo, ai::BLLFull);
    BotMain bot(-1, 1, "", "Alpha");
    // Must equal the filter of the break point set below, or the probe would write nothing.
    bot.setBotNumber(4);
    bot.enableScriptDebugger(true);
    auto* debugger = static_cast<BAPDebugger*>(bot.getDebugger());
    ASSERT_NE(debugger, nullptr);
    EXPECT_EQ(debugger->getImplementation(), BotScriptDebugger::BAPDebugger);
    // Enabling again must keep the same object, or the local pointer and its break points would no
    // longer belong to the bot.
    bot.enableScriptDebugger(true);
    EXPECT_EQ(bot.getDebugger(), debugger) << "one debugger a bot";

    // The 2 makes the probe end on its second run, so the stack holds it after the first interpret
    // and is empty after the second.
    ProbeAction probe(nullptr, "probe", 2);
    debugger->setBreakPoint(3, &probe, BotScriptDebugger::Before, 4);
    MessageCapture capture;
    bool success = true;
    bool finished = false;
    interpreter.interpret(&probe, &bot, success, finished);
    EXPECT_EQ(debugger->getStackSize(), 1u);
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"Standard debug."});
    interpreter.interpret(&probe, &bot, success, finished);
    EXPECT_TRUE(finished);
    EXPECT_EQ(debugger->getStackSize(), 0u);
    bot.enableScriptDebugger(false);
    EXPECT_EQ(bot.getDebugger(), nullptr);
}

} // namespace
