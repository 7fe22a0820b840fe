/*
 * Builds the plans that keep idle soldiers, ground vehicles and aircraft under control, and the
 * plan that makes a bot press use and look at its vehicle again. Each createPlan first passes
 * preparePlan, then hands back the bot's running plan or destroys it and builds a new one. Reuse
 * is decided by the creator id, which is why the patterns stamp their statements with the
 * behaviour's id as they build them. A new plan is returned with the pattern as its owner; this
 * code does not set it on the bot.
 */
#include "AIBotBehaviourPattern/BBPIdleAndBailOut.h"

#include <memory>
#include <string>

#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotBehaviourPattern/PatternSupport.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

namespace {

constexpr const char* c_patternSource = "AIBotBehaviourPattern\\BBPIdleAndBailOut";

// Passes a null statement through unchanged, so callers can wrap each new in this and test the
// result once. The id set here is what later requests compare to recognise their own running plan.
template <class T>
T* stamped(T* statement, int32_t creator)
{
    if (AI::checkPointer(statement) != nullptr)
        statement->setCreatorId(creator);
    return statement;
}

// The plan of a bot without usable equipment: the first menu key held.
BAPStatement* makeFallbackPlan(Bot* bot)
{
    auto* plan = AI::checkPointer(new BAPATrigger(kov2::io::PIMenuSelect1, AI::checkPointer(new BAPConTrue()),
                                                  AI::checkPointer(new BAPConFalse()),
                                                  AI::inputBit(kov2::io::PIMenuSelect1), bot));
    // The bot itself owns this plan, as no pattern is involved in building it.
    if (plan != nullptr)
        plan->setOwner(bot);
    return plan;
}

// Linking the patterns gives the behaviour manager their plans.
const AI::InstallAtStart s_installPatterns([] {
    AI::installPatternClass<BBPIdleInfantery>("BBPIdleInfantery");
    AI::installPatternClass<BBPIdle2d>("BBPIdle2d");
    AI::installPatternClass<BBPIdle3d>("BBPIdle3d");
    AI::installPatternClass<BBPBailOut>("BBPBailOut");
    AI::setFallbackPlanMaker(&makeFallbackPlan);
});

} // namespace

void clearPlanState(BotMain& bot)
{
    if (BotScriptDebugger* debugger = bot.getDebugger())
        debugger->reset();
    bot.getOwnedList().clear();
}

// The order matters: an uninitiated bot of whatever type loses its plan first, and only then is
// the type checked. True therefore also guarantees a BotMain, which the createPlan methods rely on
// for their static_cast.
bool preparePlan(BotBehaviourPattern& pattern, Bot* bot)
{
    if (bot == nullptr)
        return false;
    if (!pattern.isInitiated(bot->getBotNumber())) {
        if (auto* main = dynamic_cast<BotMain*>(bot))
            clearPlanState(*main);
        if (BAPStatement* plan = bot->getPlan())
            plan->destroy(&pattern);
        // The bot's pointer is cleared right after the destroy, so it never keeps pointing at a
        // destroyed plan.
        bot->setPlan(nullptr);
        return false;
    }
    if (bot->getBotType() != Bot::BotMain) {
        kov2::DebugMessage(kov2::DTAssert, c_patternSource, __LINE__, "pRawBot->getBotType() == Bot::BotMain")
            << "Bot has not BotMain implementation";
        return false;
    }
    return true;
}

BAPStatement* keepOwnPlan(BotBehaviourPattern& pattern, BotMain& bot)
{
    BAPStatement* plan = bot.getPlan();
    if (plan == nullptr)
        return nullptr;
    // Both tests are needed: a plan with the right id may have become invalid, and a valid one may
    // come from another behaviour.
    if (bot.isPlanValid() && plan->getCreatorId() == int32_t(pattern.getBehaviourId()))
        return plan;
    plan->destroy(&pattern);
    bot.setPlan(nullptr);
    return nullptr;
}

BAPStatement* BBPIdleGround::createPlan(Bot* rawBot)
{
    if (!preparePlan(*this, rawBot))
        return nullptr;
    auto& bot = static_cast<BotMain&>(*rawBot);
    clearPlanState(bot);
    if (BAPStatement* plan = keepOwnPlan(*this, bot))
        return plan;
    const int32_t id = getBehaviourId();
    // The condition is constantly true, so the loop has no end of its own; the plan runs until it
    // is replaced or dropped.
    auto* plan = stamped(new BAPFlowCWhile(AI::checkPointer(new BAPConTrue()),
                                           stamped(new BAPAResetControls(true, true, true, rawBot), id), rawBot),
                         id);
    if (plan != nullptr)
        plan->setOwner(this);
    return plan;
}

void BBPIdle3d::initiateWithAltitude(float altitude, int32_t bot)
{
    if (bot < 0)
        return;
    // Slots added for lower bot numbers get the default. A first call for bot 3 with altitude 60
    // makes four entries: 100, 100, 100, 60.
    if (size_t(bot) >= m_altitudes.size())
        m_altitudes.resize(size_t(bot) + 1, 100.0f);
    m_altitudes[size_t(bot)] = altitude;
    initiate(bot);
}

float BBPIdle3d::getAltitude(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_altitudes.size() ? m_altitudes[size_t(bot)] : 100.0f;
}

// Leaves the aircraft untouched when there is no record, so its speed keeps the default 0 and
// createPlan treats it as parked unless the bot keeps its throttle.
bool BBPIdle3d::readAircraft(Bot* bot, Aircraft& aircraft) const
{
    const Information* info = pattern::equipmentOf(bot);
    if (info == nullptr)
        return false;
    aircraft.position = info->getPosition();
    aircraft.speed = pattern::currentSpeedOf(info);
    aircraft.maxSpeed = pattern::maxSpeedOf(info);
    aircraft.driveMask = pattern::driveMaskOf(info);
    return true;
}

BAPStatement* BBPIdle3d::createPlan(Bot* rawBot)
{
    if (!preparePlan(*this, rawBot))
        return nullptr;
    auto& bot = static_cast<BotMain&>(*rawBot);
    clearPlanState(bot);
    const int32_t id = getBehaviourId();
    BAPStatement* running = bot.getPlan();
    // This does not use keepOwnPlan because matching id and validity are not enough here: the
    // running plan must also be the Idle wrapper built below.
    if (running != nullptr && bot.isPlanValid() && running->getCreatorId() == id) {
        const auto* wrapper = dynamic_cast<const BAPInfoWrapper*>(running);
        if (wrapper != nullptr && wrapper->getInfoKind() == BAPInfoWrapper::Idle)
            return running;
    }
    if (running != nullptr) {
        running->destroy(this);
        bot.setPlan(nullptr);
    }
    Aircraft aircraft;
    readAircraft(rawBot, aircraft);
    auto* steps = stamped(new BAPCombinerSerial(rawBot), id);
    if (steps == nullptr)
        return nullptr;
    steps->add(stamped(new BAPAResetControls(false, true, true, rawBot), id));
    // In flight it holds its course where it is; parked it stays put.
    if (aircraft.speed > 0.1f || bot.getKeepThrottle())
        steps->add(stamped(new BAPAMoveTo3d(rawBot, aircraft.position, aircraft.maxSpeed, aircraft.maxSpeed,
                                            AI::checkPointer(new BAPConFalse()), aircraft.driveMask,
                                            getAltitude(bot.getBotNumber()), rawBot),
                           id));
    // The position was read once for this build. Later requests return the running plan, so the
    // course stays tied to this place instead of being set anew from wherever the aircraft has got
    // to.
    auto* plan = stamped(new BAPInfoWrapper(BAPInfoWrapper::Idle, aircraft.position, steps, rawBot), id);
    if (plan == nullptr) {
        // No wrapper took the steps over, so the pattern makes itself their owner before
        // destroying them.
        steps->setOwner(this);
        steps->destroy(this);
        return nullptr;
    }
    plan->setOwner(this);
    return plan;
}

BAPStatement* BBPBailOut::createPlan(Bot* rawBot)
{
    if (!preparePlan(*this, rawBot))
        return nullptr;
    auto& bot = static_cast<BotMain&>(*rawBot);
    if (BAPStatement* plan = keepOwnPlan(*this, bot))
        return plan;
    // Reached only when a new plan is about to be built. Clearing earlier would also release the
    // controls of a bail-out that is still running, including the use button it presses.
    clearPlanState(bot);
    bot.resetControls(true, true, true);
    const int32_t id = getBehaviourId();
    auto* plan = stamped(new BAPCombinerSerial(rawBot), id);
    if (plan == nullptr)
        return nullptr;
    plan->add(stamped(new BAPATrigger(kov2::io::PIUse, AI::checkPointer(new BAPConTrue()),
                                      AI::checkPointer(new BAPConFalse()), AI::inputBit(kov2::io::PIUse), rawBot),
                      id));
    // Comes second in the serial plan so that the bot looks at its vehicle after use was pressed,
    // not before.
    plan->add(stamped(new BAPAUpdateVehicle(rawBot), id));
    plan->setOwner(this);
    return plan;
}

} // namespace tovi::tw
