/*
 * Enforces the one-owner rule for plan nodes and passes each step on to the bot's interpreter. A
 * node starts without an owner, gets one through setOwner, may move through changeOwner, and is
 * deleted by destroy when the caller's pointer equals the stored one. Owners are compared by
 * address and not dereferenced here. At start-up the ownership calls are also registered with the
 * AI.
 */
#include "AIBotActionPlan/BotScript.h"

#include "AI/IPlanInterpreter.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::DTAssert;

namespace {
constexpr const char* c_ownerStatementSource = "AIBotActionPlan\\BotScript.h";

// Linking the plan classes lets the AI hand plans on and delete them.
const AI::InstallAtStart s_installOwnership([] {
    AI::PlanOwnership ownership;
    ownership.changeOwner = [](BAPStatement* plan, const void* oldOwner, const void* newOwner) {
        plan->changeOwner(oldOwner, newOwner);
    };
    ownership.destroy = [](BAPStatement* plan, const void* destroyer) { plan->destroy(destroyer); };
    AI::setPlanOwnership(ownership);
});
constexpr const char* c_ownerConditionSource = "AIBotActionPlan\\BAPCondition.h";
} // namespace

void BotScript::setOwner(const void* owner)
{
    if (mpOwner != nullptr) {
        // Statements answer -1 and conditions their type, so the sign selects the source name and
        // whether a number is logged.
        const int32_t number = ownerReportNumber();
        if (number < 0)
            DebugMessage(DTAssert, c_ownerStatementSource, __LINE__, "0 == mpOwner") << "Old owner not NULL";
        else
            DebugMessage(DTAssert, c_ownerConditionSource, __LINE__, "0 == mpOwner") << "Old owner not NULL: " << number;
    }
    mpOwner = owner;
}

void BotScript::changeOwner(const void* oldOwner, const void* newOwner)
{
    if (oldOwner != mpOwner)
        DebugMessage(DTAssert, c_ownerStatementSource, __LINE__, "pOldOwner == mpOwner") << "Owner switch not authorised.";
    mpOwner = newOwner;
}

void BotScript::destroy(const void* destroyer)
{
    if (destroyer != mpOwner) {
        // The real owner still holds the node and will destroy it: deleting
        // it here would leave that owner with a dangling child.
        const int32_t number = ownerReportNumber();
        DebugMessage message(DTAssert, number < 0 ? c_ownerStatementSource : c_ownerConditionSource, __LINE__,
                             "pDestroyer == mpOwner");
        message << "Destroyer is not owner of botscript";
        if (number >= 0)
            message << ": " << number;
        return;
    }
    // The destructor is virtual, so a container's own release calls run and its children go with
    // it. The node must come from new, and the caller must not touch it afterwards.
    delete this;
}

void BAPStatement::getDebugText(int32_t, std::string& text) const { text = "Standard debug."; }

bool BAPStatement::checkBotKind(Bot* bot, const char* source, int line)
{
    if (bot != nullptr && bot->getBotType() == Bot::BotMain)
        return true;
    DebugMessage(DTAssert, source, line, "pRawBot->getBotType() == Bot::BotMain") << "Bot has not BotMain implementation";
    return false;
}

bool BAPAction::execute(Bot*, bool& success, bool& finished)
{
    success = false;
    finished = true;
    return false;
}

namespace AI {

bool interpret(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    IPlanInterpreter* interpreter = bot != nullptr ? bot->getPlanInterpreter() : nullptr;
    // A null bot lands here too, since it yields no interpreter. Finishing the step as failed
    // keeps the caller from waiting on a statement that cannot run.
    if (statement == nullptr || interpreter == nullptr) {
        success = false;
        finished = true;
        return false;
    }
    return interpreter->interpret(statement, bot, success, finished);
}

} // namespace AI

} // namespace tovi::tw
