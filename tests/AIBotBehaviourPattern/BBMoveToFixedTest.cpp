#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AI/AIManagers.h"
#include "AI/BotBehaviourManager.h"
#include "AI/IAISettings.h"
#include "AIBotBehaviourPattern/BBMoveToFixed.h"

namespace {

using namespace tovi::tw;

// Built by name without a pattern; it never asks to win a bot, whatever
// the update, and a bot that is not there keeps a value of 0.
TEST(BBMoveToFixedTest, BuiltByNameWithoutPatternAndItsUrgencyStaysZero)
{
    AI::reset();
    IAISettingsModifier::getInstance()->setBehaviourCount(3);
    BotBehaviourManager* registry = BotBehaviourManager::getInstance();
    ASSERT_NE(registry, nullptr);
    registry->setBehaviour(2, "MoveToFixed");
    std::string error;
    std::unique_ptr<BotBehaviour> made(
        registry->constructBehaviour("MoveToFixed", "BBMoveToFixed", "", 0, 0, "", nullptr, error));
    auto* fixed = dynamic_cast<BBMoveToFixed*>(made.get());
    ASSERT_NE(fixed, nullptr) << error;
    EXPECT_EQ(fixed->getPattern(), nullptr);
    for (bool full : {true, false, true}) {
        EXPECT_FLOAT_EQ(fixed->computeUrgency(5, full, 1.0f), 0.0f);
        EXPECT_FLOAT_EQ(fixed->getUrgency(5), 0.0f);
        EXPECT_FALSE(fixed->isReselectable(5));
    }
    EXPECT_FLOAT_EQ(fixed->getValue(5), 0.0f);
    AI::kill();
}

} // namespace
