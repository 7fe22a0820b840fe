#include "AIBotBehaviourPattern/BBMoveTo.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIRadio.h"
#include "AI/BotBehaviourManager.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBot/BotPathPlanner.h"
#include "AIBot/Waypoint.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotBehaviourPattern/PatternSupport.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::Vec2;
using kov2::Vec3;
using pattern::controlsOf;
using pattern::driveMaskOf;
using pattern::equipmentOf;

namespace {

const char* const c_bbMoveToSource = "AIBotBehaviourPattern\\BBPGotoWaypoints";

float radioLevel(int32_t kind, int32_t bot)
{
    const AIRadio* radio = AIRadio::getInstance();
    return radio != nullptr ? radio->getMessageLevel(kind, bot) : 0.0f;
}

// The goal of a position or area waypoint; null move for any other kind.
bool goalOf(Waypoint& waypoint, Vec3& goal)
{
    if (waypoint.getKind() != Waypoint::KAreaRoute && waypoint.getKind() != Waypoint::KPatrol) {
        DebugMessage(kov2::DTDebug, c_bbMoveToSource, __LINE__) << "Unknown waypoint.";
        return false;
    }
    if (!waypoint.getGoal(goal)) {
        DebugMessage(kov2::DTDebug, c_bbMoveToSource, __LINE__) << "Unable to extract coordinate.";
        return false;
    }
    return true;
}

// The move of a position waypoint (to its radius) or an area waypoint (ends
// within the area's radius, at least 50).
BAPAMoveToFinding* moveFor(Bot* bot, Waypoint& waypoint, const Vec3& goal, float speed, uint64_t driveMask,
                           float areaRadius)
{
    BAPCondition* end = nullptr;
    if (waypoint.getKind() == Waypoint::KPatrol)
        end = new BAPConPosition(Vec2(goal.x, goal.z), std::max(areaRadius, waypoint.getRadius()));
    else
        end = new BAPConFalse;
    return AI::checkPointer(new BAPAMoveToFinding(bot, goal, speed, speed, AI::checkPointer(end),
                                                                  driveMask, bot, true, waypoint.getRadius()));
}

} // namespace

// ---- the behaviour ----

BBMoveTo::BBMoveTo(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, std::vector<uint8_t> bits,
                   const UrgencyCurve* curve, const float* modifiers)
    : BotBehaviour("BBMoveTo", BIFull, id, level, std::move(pattern), std::move(bits), curve, modifiers)
{
}

float BBMoveTo::computeUrgency(int32_t botIndex, bool full, float weight)
{
    IBotManager* manager = IBotManager::getInstance();
    Bot* bot = manager != nullptr ? manager->getBotOrNull(uint32_t(botIndex)) : nullptr;
    BotBehaviourPattern* pattern = getPattern();
    if (!full) {
        setReselectable(botIndex, false);
        if (pattern == nullptr || !pattern->isInitiated(botIndex))
            setUrgency(botIndex, 0.0f);
        return getUrgency(botIndex);
    }
    Waypoint* waypoint = bot != nullptr ? bot->getWaypoint() : nullptr;
    Information* info = equipmentOf(bot);
    float urgency = 0.0f;
    if (waypoint != nullptr && info != nullptr) {
        const float radio = (1.0f + radioLevel(ai::RMLocalGo, botIndex)) *
                            (1.0f - radioLevel(ai::RMLocalHoldPosition, botIndex)) *
                            (1.0f - radioLevel(ai::RMLocalWait, botIndex));
        float arrival = 0.0f;
        if (BotPathPlanner* planner = bot->getPathPlanner())
            arrival = planner->getArrivalRadius();
        urgency = radio * waypoint->getUrgency(info->getPosition(), arrival) * weight;
    }
    if (!(urgency > 0.0f)) {
        setReselectable(botIndex, pattern != nullptr && pattern->isInitiated(botIndex));
        if (pattern != nullptr)
            pattern->withdraw(botIndex);
        setUrgency(botIndex, 0.0f);
        return 0.0f;
    }
    setReselectable(botIndex, waypoint->isChanged() != 0);
    if (pattern != nullptr)
        pattern->initiate(botIndex);
    setUrgency(botIndex, urgency);
    return urgency;
}

// ---- the patterns ----

void BBPGotoWaypoints::dropPlan(Bot* bot)
{
    if (BAPStatement* plan = bot->getPlan()) {
        plan->destroy(this);
        bot->setPlan(nullptr);
    }
}

BAPStatement* BBPGotoWaypoints::createPlan(Bot* bot)
{
    if (bot == nullptr)
        return nullptr;
    if (!isInitiated(bot->getBotNumber())) {
        dropPlan(bot);
        return nullptr;
    }
    if (bot->getBotType() != Bot::BotMain)
        DebugMessage(kov2::DTAssert, c_bbMoveToSource, __LINE__, "pBotRaw->getBotType() == Bot::BotMain");
    Waypoint* waypoint = bot->getWaypoint();
    Information* info = equipmentOf(bot);
    const float speed = pattern::maxSpeedOf(info);
    // The running go-to plan is the one wrapped with its goal.
    auto* running = dynamic_cast<BAPInfoWrapper*>(bot->getPlan());
    if (running != nullptr && bot->isPlanValid() && running->getInfoKind() == BAPInfoWrapper::Waypoint &&
        waypoint != nullptr) {
        if (waypoint->isChanged() == 0 || waypoint->isUnreachable() != 0)
            return running;
        waypoint->setChanged(0);
        Vec3 goal;
        if (waypoint->getGoal(goal)) {
            const Vec3& old = running->getVector();
            if (std::hypot(goal.x - old.x, goal.z - old.z) <= 4.0f * speed)
                return running;
        }
    }
    dropPlan(bot);
    if (waypoint == nullptr || waypoint->isUnreachable() != 0)
        return nullptr;
    waypoint->setChanged(0);
    BAPStatement* plan = buildPlan(bot, *waypoint, speed);
    if (plan != nullptr)
        plan->setOwner(this);
    return plan;
}

BBPGotoWaypointsInfantery::BBPGotoWaypointsInfantery(int32_t behaviourId)
    : BBPGotoWaypoints("BBPGotoWaypointInfantery", behaviourId)
{
}

BAPStatement* BBPGotoWaypointsInfantery::buildPlan(Bot* bot, Waypoint& waypoint, float speed)
{
    Vec3 goal;
    if (!goalOf(waypoint, goal))
        return nullptr;
    BAPAMoveToFinding* move = moveFor(bot, waypoint, goal, speed, driveMaskOf(equipmentOf(bot)), 50.0f);
    auto* steps = AI::checkPointer(new BAPCombinerSerial(bot));
    auto* stand = AI::checkPointer(new BAPASoldierPose(1, AI::checkPointer(new BAPConTrue), bot));
    if (move == nullptr || steps == nullptr || stand == nullptr) {
        delete move;
        delete steps;
        delete stand;
        return nullptr;
    }
    steps->add(stand);
    steps->add(move);
    return AI::checkPointer(new BAPInfoWrapper(BAPInfoWrapper::Waypoint, goal, steps, bot));
}

BBPGotoWaypoints2d::BBPGotoWaypoints2d(int32_t behaviourId) : BBPGotoWaypoints("BBPGotoWaypoint2d", behaviourId) {}

BAPStatement* BBPGotoWaypoints2d::buildPlan(Bot* bot, Waypoint& waypoint, float speed)
{
    Vec3 goal;
    if (!goalOf(waypoint, goal))
        return nullptr;
    Information* info = equipmentOf(bot);
    Information* self = info;
    float reach = 0.0f;
    if (const auto* physical = self != nullptr ? static_cast<const PhysicalInformation*>(self->getPlugIn(IPIIndexPhysical))
                                               : nullptr)
        reach = 4.0f * physical->getBoundingRadius();
    BAPStatement* body = moveFor(bot, waypoint, goal, speed, driveMaskOf(info), reach);
    const AITemplateControlInfo* controls = controlsOf(info);
    if (body != nullptr && controls != nullptr && controls->m_driveTurnControl != controls->m_lookHorizontalControl) {
        // Turning and looking are separate controls: the view follows the way.
        auto* both = AI::checkPointer(new BAPCombinerParallel(bot, BAPCombinerParallel::Any));
        auto* look = AI::checkPointer(new BAPALookAhead(
            bot, 5.0f * 3.14159265f / 180.0f, AI::checkPointer(new BAPConFalse),
            uint64_t(uint32_t(controls->getLookControls())), bot));
        if (both == nullptr || look == nullptr) {
            delete both;
            delete look;
            delete body;
            return nullptr;
        }
        both->add(body);
        both->add(look);
        body = both;
    }
    return body != nullptr ? AI::checkPointer(new BAPInfoWrapper(BAPInfoWrapper::Waypoint, goal, body, bot))
                           : nullptr;
}

namespace {

// Linking this library installs the behaviour class and its patterns.
struct InstallMoveTo {
    InstallMoveTo()
    {
        AI::installBehaviourMaker("BBMoveTo", [](int32_t id, int32_t parameter,
                                                 std::unique_ptr<BotBehaviourPattern> pattern,
                                                 std::vector<uint8_t> bits, const UrgencyCurve* curve,
                                                 const float* modifiers) -> BotBehaviour* {
            return AI::checkPointer(new (std::nothrow) BBMoveTo(id, parameter, std::move(pattern), std::move(bits),
                                                                curve, modifiers));
        });
        AI::installPatternMaker("BBPGotoWaypointInfantery", [](int32_t id) -> BotBehaviourPattern* {
            return new (std::nothrow) BBPGotoWaypointsInfantery(id);
        });
        AI::installPatternMaker("BBPGotoWaypoint2d", [](int32_t id) -> BotBehaviourPattern* {
            return new (std::nothrow) BBPGotoWaypoints2d(id);
        });
    }
};
const InstallMoveTo s_installMoveTo;

} // namespace

} // namespace tovi::tw
