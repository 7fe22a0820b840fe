/*
 * Runs three kinds of plan statement by testing their conditions against the bot and, for the two
 * trigger kinds, writing one input channel. Each execute does a single step and reports through
 * success and finished, so a wait shows as success with finished false. The entries hold no state
 * of their own: what has to last from one step to the next is the triggered flag in the statement.
 */
#include "AIPlanInterpreter/EntryTrigger.h"

#include "AI/BotMain.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BotScript.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

namespace {

const char* const c_triggerSource = "EntryTrigger.cpp";

// A missing condition counts as not holding, so it can neither start a press nor end a wait.
bool holds(BAPCondition* condition, Bot* bot) { return condition != nullptr && condition->test(bot); }

void setChannel(Bot* bot, int32_t channel, float value)
{
    if (kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr)
        input->setInput(channel, value);
}

} // namespace

bool EntryTrigger::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    if (statement == nullptr || statement->getId() != ai::BAPSTTrigger)
        return wrongStatement(c_triggerSource, __LINE__, success, finished);
    auto* trigger = static_cast<BAPATrigger*>(statement);
    const int32_t channel = trigger->getControl();
    // Tested before the first condition, so it wins when both hold in the same step: the channel
    // goes to 0 and no press begins.
    if (holds(trigger->getSecondCondition(), bot)) {
        setChannel(bot, channel, 0.0f);
        success = true;
        finished = true;
    } else if (!trigger->isTriggered()) {
        // One press lasts one step; the step after it releases and finishes.
        const bool start = holds(trigger->getFirstCondition(), bot);
        setChannel(bot, channel, start ? 1.0f : 0.0f);
        if (start)
            trigger->setTriggered(true);
        success = true;
        finished = false;
    } else {
        setChannel(bot, channel, 0.0f);
        // Clearing the flag lets the same statement press again when it is run anew.
        trigger->setTriggered(false);
        success = true;
        finished = true;
    }
    return true;
}

bool EntryTriggerContinously::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    if (statement == nullptr || statement->getId() != ai::BAPSTTriggerContinously)
        return wrongStatement(c_triggerSource, __LINE__, success, finished);
    auto* trigger = static_cast<BAPATriggerContinously*>(statement);
    if (holds(trigger->getThirdCondition(), bot)) {
        // The channel stays as it is: the next reset of controls lets go.
        return succeedStep(success, finished);
    }
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    bool on = false;
    if (holds(trigger->getFirstCondition(), bot)) {
        on = true;
        trigger->setTriggered(true);
    } else {
        // Once the first condition has held, the channel stays on after it lapses, until the
        // second condition holds. Without a second condition the channel simply follows the first.
        BAPCondition* release = trigger->getSecondCondition();
        on = release != nullptr && trigger->isTriggered() && !release->test(bot);
    }
    if (input != nullptr)
        input->setInput(trigger->getControl(), on);
    success = true;
    finished = false;
    return true;
}

bool EntrySense::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    if (statement == nullptr || statement->getId() != ai::BAPSTSense)
        return wrongStatement(c_triggerSource, __LINE__, success, finished);
    auto* sense = static_cast<BAPASense*>(statement);
    success = true;
    finished = true;
    if (holds(sense->getFirstCondition(), bot))
        return true;
    // Either condition ends the wait, but only this one drops the scout weight. The cast relies on
    // checkBotMain having accepted the bot; when it has not, the statement still succeeds and the
    // weight is left alone.
    if (holds(sense->getSecondCondition(), bot)) {
        if (checkBotMain(bot, c_triggerSource, __LINE__))
            static_cast<BotMain*>(bot)->setScoutWeight(0.0f);
        return true;
    }
    finished = false;
    return true;
}

} // namespace tovi::tw
