/*
 * Turns a bot's waypoint into an urgency to move and into a movement plan suited to its vehicle. A
 * full update weighs the waypoint's urgency by radio calls and initiates or withdraws the pattern.
 * BBPGotoWaypoints::createPlan then decides whether the running plan can stay and otherwise calls
 * the buildPlan of the infantry, ground, boat or air pattern. The waypoint's changed flag links
 * the two halves: the behaviour reads it to allow reselection and createPlan clears it, so urgency
 * has to be computed before the plan is made.
 */
#include "AIBotBehaviourPattern/BBMoveTo.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIRadio.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBot/BotPathPlanner.h"
#include "AIBot/Waypoint.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotBehaviourPattern/PatternSupport.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::Vec2;
using kov2::Vec3;
using pattern::controlsOf;
using pattern::driveMaskOf;
using pattern::equipmentOf;

namespace {

const char* const c_bbMoveToSource = "AIBotBehaviourPattern\\BBPGotoWaypoints";

// A missing radio counts as silence: level 0 makes each of the three factors in computeUrgency 1.
float radioLevel(int32_t kind, int32_t bot)
{
    const AIRadio* radio = AIRadio::getInstance();
    return radio != nullptr ? radio->getMessageLevel(kind, bot) : 0.0f;
}

// The goal of a position or area waypoint (and of a landing one where the
// pattern lands); false for any other kind.
bool goalOf(Waypoint& waypoint, Vec3& goal, bool landings = false)
{
    // Landing kinds pass only if the caller asks for them, which the boat pattern does; for
    // infantry and ground vehicles they end in a null plan.
    const int32_t kind = waypoint.getKind();
    const bool known = kind == Waypoint::KAreaRoute || kind == Waypoint::KPatrol ||
                       (landings && (kind == Waypoint::KBeachLanding || kind == Waypoint::KMoveToBeachLanding));
    if (!known) {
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
    // A patrol waypoint ends its move inside the larger of the two radii: with a floor of 50, a
    // radius of 30 gives 50 and one of 80 gives 80. Other kinds get a condition that is never
    // true, so it does not end their move. Height is left out, as the test takes x and z only.
    if (waypoint.getKind() == Waypoint::KPatrol)
        end = new BAPConPosition(Vec2(goal.x, goal.z), std::max(areaRadius, waypoint.getRadius()));
    else
        end = new BAPConFalse;
    return AI::checkPointer(new BAPAMoveToFinding(bot, goal, speed, speed, AI::checkPointer(end),
                                                                  driveMask, bot, true, waypoint.getRadius()));
}

// Four times the vehicle's bounding radius: the least radius of an area
// waypoint's end condition for a vehicle.
float reachOf(const Information* info)
{
    const auto* physical =
        info != nullptr ? static_cast<const PhysicalInformation*>(info->getPlugIn(IPIIndexPhysical)) : nullptr;
    // A bounding radius of 3 gives 12. Without physical data the result is 0, and the maximum in
    // moveFor then falls back on the waypoint's own radius.
    return physical != nullptr ? 4.0f * physical->getBoundingRadius() : 0.0f;
}

// A vehicle whose turn and look controls differ looks ahead while it moves:
// the move in a parallel combiner beside the look-ahead. The move itself
// otherwise; null (the move destroyed) when an allocation failed.
BAPStatement* lookingAhead(Bot* bot, const Information* info, BAPStatement* move)
{
    // When one control both turns and looks, a look-ahead would fight the move for it, so the move
    // is returned unchanged; the same goes for a vehicle without control data.
    const AITemplateControlInfo* controls = controlsOf(info);
    if (move == nullptr || controls == nullptr || controls->m_driveTurnControl == controls->m_lookHorizontalControl)
        return move;
    auto* both = AI::checkPointer(new BAPCombinerParallel(bot, BAPCombinerParallel::Any));
    // Aims within 5 degrees, and its own condition is never true, so the move beside it is what
    // can finish.
    auto* look = AI::checkPointer(new BAPALookAhead(bot, 5.0f * 3.14159265f / 180.0f,
                                                    AI::checkPointer(new BAPConFalse),
                                                    uint64_t(uint32_t(controls->getLookControls())), bot));
    if (!AI::allMade(both, look, move))
        return nullptr;
    both->add(move);
    both->add(look);
    return both;
}

// The look-ahead alone, for a vehicle whose turn and look controls differ; null otherwise.
BAPStatement* lookAheadOnly(Bot* bot, const Information* info)
{
    const AITemplateControlInfo* controls = controlsOf(info);
    if (controls == nullptr || controls->m_driveTurnControl == controls->m_lookHorizontalControl)
        return nullptr;
    return AI::checkPointer(new BAPALookAhead(bot, 5.0f * 3.14159265f / 180.0f, AI::checkPointer(new BAPConFalse),
                                              uint64_t(uint32_t(controls->getLookControls())), bot));
}

// Passes null through and returns its argument, so a statement can be stamped inside the call that
// adds it.
template <class T>
T* stamp(T* statement, int32_t creator)
{
    if (statement != nullptr)
        statement->setCreatorId(creator);
    return statement;
}

// Takes over the body: it ends up in the wrapper or is deleted when the wrapper cannot be made. A
// null body gives null, so callers can nest the building steps without testing each one. The goal
// kept in the wrapper is what createPlan later compares with the waypoint's.
BAPStatement* wrapGoal(Bot* bot, const Vec3& goal, BAPStatement* body)
{
    if (body == nullptr)
        return nullptr;
    auto* wrapper = AI::checkPointer(new BAPInfoWrapper(BAPInfoWrapper::Waypoint, goal, body, bot));
    if (wrapper == nullptr)
        delete body;
    return wrapper;
}

} // namespace

// ---- the behaviour ----

BBMoveTo::BBMoveTo(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, std::vector<uint8_t> bits,
                   const UrgencyCurve* curve, const float* modifiers)
    : BotBehaviour("BBMoveTo", BIFull, id, level, std::move(pattern), std::move(bits), curve, modifiers)
{
}

// A cheap update repeats the last urgency while the pattern is initiated; a full one works it out
// from the waypoint. The result also goes to the bot as its transport need, except when a full
// update finds no urgency.
float BBMoveTo::computeUrgency(int32_t botIndex, bool full, float weight)
{
    IBotManager* manager = IBotManager::getInstance();
    Bot* bot = manager != nullptr ? manager->getBotOrNull(uint32_t(botIndex)) : nullptr;
    BotBehaviourPattern* pattern = getPattern();
    // The urgency is the bot's transport need: what the change behaviour
    // weighs a vehicle's speed by.
    auto* fed = dynamic_cast<BotMain*>(bot);
    if (!full) {
        setReselectable(botIndex, false);
        // Cleared before it is fed below, so a withdrawn pattern adds 0 instead of a stale value.
        if (pattern == nullptr || !pattern->isInitiated(botIndex))
            setUrgency(botIndex, 0.0f);
        if (fed != nullptr)
            fed->addDamageA(getUrgency(botIndex));
        return getUrgency(botIndex);
    }
    Waypoint* waypoint = bot != nullptr ? bot->getWaypoint() : nullptr;
    Information* info = equipmentOf(bot);
    float urgency = 0.0f;
    if (waypoint != nullptr && info != nullptr) {
        // Go calls raise the urgency, hold and wait calls lower it. Levels of 0.5 for go, 0.2 for
        // hold and 0 for wait give 1.5 x 0.8 x 1 = 1.2. A hold or wait level of 1 makes the
        // product 0, which withdraws the pattern below.
        const float radio = (1.0f + radioLevel(ai::RMLocalGo, botIndex)) *
                            (1.0f - radioLevel(ai::RMLocalHoldPosition, botIndex)) *
                            (1.0f - radioLevel(ai::RMLocalWait, botIndex));
        float arrival = 0.0f;
        if (BotPathPlanner* planner = bot->getPathPlanner())
            arrival = planner->getArrivalRadius();
        urgency = radio * waypoint->getUrgency(info->getPosition(), arrival) * weight;
    }
    // Written as a negation so that a result that is not a number also counts as no urgency. Past
    // this block the waypoint is known to exist, because the urgency can only be positive if it
    // was found.
    if (!(urgency > 0.0f)) {
        // Must ask before the withdrawal below; afterwards the pattern would no longer be
        // initiated and the bot would not be freed to reselect.
        setReselectable(botIndex, pattern != nullptr && pattern->isInitiated(botIndex));
        if (pattern != nullptr)
            pattern->withdraw(botIndex);
        setUrgency(botIndex, 0.0f);
        return 0.0f;
    }
    // A changed waypoint lets the bot choose anew. The flag is only read here, as createPlan still
    // needs it to see that its plan is out of date.
    setReselectable(botIndex, waypoint->isChanged() != 0);
    if (pattern != nullptr)
        pattern->initiate(botIndex);
    setUrgency(botIndex, urgency);
    if (fed != nullptr)
        fed->addDamageA(urgency);
    return urgency;
}

// ---- the patterns ----

void BBPGotoWaypoints::dropPlan(Bot* bot)
{
    if (BAPStatement* plan = bot->getPlan()) {
        // The plan is destroyed in this pattern's name, and the bot's pointer is cleared right
        // after so that it does not refer to a destroyed plan.
        plan->destroy(this);
        bot->setPlan(nullptr);
    }
}

// Keeps the running plan when it can, since a rebuild throws away the progress made on the present
// path. Otherwise the old plan is dropped, and a new one is built only for a waypoint that exists
// and is not marked unreachable.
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
    // The running go-to plan is the one this behaviour stamped.
    BAPStatement* running = bot->getPlan();
    if (running != nullptr && bot->isPlanValid() && running->getCreatorId() == int32_t(getBehaviourId()) &&
        waypoint != nullptr) {
        // An unreachable waypoint leaves the running plan alone even if it changed, and its
        // changed flag stays set.
        if (waypoint->isChanged() == 0 || waypoint->isUnreachable() != 0)
            return running;
        waypoint->setChanged(0);
        // A goal that moved a little keeps a ground plan on its way.
        auto* wrapper = dynamic_cast<BAPInfoWrapper*>(running);
        Vec3 goal;
        if (keepsNearGoal() && wrapper != nullptr && wrapper->getInfoKind() == BAPInfoWrapper::Waypoint &&
            waypoint->getGoal(goal)) {
            const Vec3& old = wrapper->getVector();
            // The allowed shift grows with the top speed: at 10 it is 40, so a goal moved by 30
            // and 20 (about 36) keeps the plan. The comparison is with the goal stored when the
            // plan was built, so small shifts add up: two of 30 in the same direction make 60 and
            // force a new plan.
            if (std::hypot(goal.x - old.x, goal.z - old.z) <= 4.0f * speed)
                return running;
        }
    }
    dropPlan(bot);
    if (waypoint == nullptr || waypoint->isUnreachable() != 0)
        return nullptr;
    // Cleared again for the case where no running plan was there to reach the first clearing. It
    // happens before building, so a failed build does not leave the flag set.
    waypoint->setChanged(0);
    BAPStatement* plan = buildPlan(bot, *waypoint, speed);
    if (plan != nullptr) {
        // Marks the plan as this behaviour's; the check for a running plan above relies on the id.
        plan->setCreatorId(getBehaviourId());
        plan->setOwner(this);
    }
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
    // Soldiers use a fixed floor of 50 for the end radius, where vehicles use a multiple of their
    // own size.
    BAPAMoveToFinding* move = moveFor(bot, waypoint, goal, speed, driveMaskOf(equipmentOf(bot)), 50.0f);
    auto* steps = AI::checkPointer(new BAPCombinerSerial(bot));
    auto* stand = AI::checkPointer(new BAPASoldierPose(1, AI::checkPointer(new BAPConTrue), bot));
    if (!AI::allMade(move, steps, stand))
        return nullptr;
    // The order counts in a serial combiner: the pose is set first, then the walk begins.
    steps->add(stand);
    steps->add(move);
    return AI::checkPointer(new BAPInfoWrapper(BAPInfoWrapper::Waypoint, goal, steps, bot));
}

BBPGotoWaypoints2d::BBPGotoWaypoints2d(int32_t behaviourId) : BBPGotoWaypoints("BBPGotoWaypoint2d", behaviourId) {}

// The ground vehicle's plan is the move, with a look-ahead beside it where the controls allow,
// under a wrapper holding the goal. A failure at an inner step arrives here as null and is passed
// on.
BAPStatement* BBPGotoWaypoints2d::buildPlan(Bot* bot, Waypoint& waypoint, float speed)
{
    Vec3 goal;
    if (!goalOf(waypoint, goal))
        return nullptr;
    Information* info = equipmentOf(bot);
    return wrapGoal(bot, goal, lookingAhead(bot, info, moveFor(bot, waypoint, goal, speed, driveMaskOf(info), reachOf(info))));
}

BBPGotoWaypointsBoat::BBPGotoWaypointsBoat(int32_t behaviourId)
    : BBPGotoWaypoints("BBPGotoWaypointBoat", behaviourId)
{
}

BAPStatement* BBPGotoWaypointsBoat::buildPlan(Bot* bot, Waypoint& waypoint, float speed)
{
    Vec3 goal;
    // Asks for landing kinds too, so four kinds can get past this point; the switch deals with two
    // and the code after it with the two landing ones.
    if (!goalOf(waypoint, goal, true))
        return nullptr;
    Information* info = equipmentOf(bot);
    const uint64_t drive = driveMaskOf(info);
    const int32_t id = getBehaviourId();
    switch (waypoint.getKind()) {
    case Waypoint::KAreaRoute:
        return wrapGoal(bot, goal, lookingAhead(bot, info, moveFor(bot, waypoint, goal, speed, drive, reachOf(info))));
    case Waypoint::KPatrol: {
        // On arrival the boat lets go of its controls.
        BAPStatement* move = lookingAhead(bot, info, moveFor(bot, waypoint, goal, speed, drive, reachOf(info)));
        auto* steps = AI::checkPointer(new BAPCombinerSerial(bot));
        auto* release = AI::checkPointer(new BAPAResetControls(true, true, true, bot));
        // The release is added after the move because a patrol move has an end condition. The area
        // route above has none that comes true, so it needs no step after it.
        if (!AI::allMade(move, steps, release))
            return nullptr;
        steps->add(stamp(move, id));
        steps->add(stamp(release, id));
        return wrapGoal(bot, goal, steps);
    }
    default: break;
    }
    // A landing waypoint: near its zone the boat drives straight at the beach
    // holding the landing control until the plan is replaced; farther off it
    // takes a path to the zone's approach point.
    auto& landing = static_cast<WPLanding&>(waypoint);
    if (landing.isNearZone() == 0) {
        auto* move = AI::checkPointer(new BAPAMoveToFinding(bot, goal, speed, speed, AI::checkPointer(new BAPConFalse),
                                                            drive, bot, true, waypoint.getRadius()));
        return wrapGoal(bot, goal, lookingAhead(bot, info, move));
    }
    // The zone is needed only for the goal recorded in the wrapper, but without it no landing plan
    // is made.
    const WaypointLandingZone* zone = landing.getLandingZone();
    if (zone == nullptr)
        return nullptr;
    auto* together = AI::checkPointer(new BAPCombinerParallel(bot, BAPCombinerParallel::Any));
    auto* straight = AI::checkPointer(
        new BAPAMoveToDirect(goal, speed, speed, AI::checkPointer(new BAPConFalse), drive, bot, false));
    auto* hold = AI::checkPointer(new BAPATriggerContinously(
        kov2::io::PIPitch, AI::checkPointer(new BAPConTrue), AI::checkPointer(new BAPConFalse),
        AI::checkPointer(new BAPConFalse), AI::inputBit(kov2::io::PIPitch), bot));
    if (!AI::allMade(together, straight, hold))
        return nullptr;
    together->add(stamp(straight, id));
    // The look-ahead is optional here: null simply means the boat drives and holds the control
    // without it.
    if (BAPStatement* look = lookAheadOnly(bot, info))
        together->add(stamp(look, id));
    together->add(stamp(hold, id));
    // The condition is always true, so the loop does not end by itself and the landing control is
    // held again in each round.
    auto* loop = AI::checkPointer(new BAPFlowCWhile(AI::checkPointer(new BAPConTrue), stamp(together, id), false, bot));
    auto* steps = AI::checkPointer(new BAPCombinerSerial(bot));
    if (loop == nullptr || steps == nullptr) {
        // If the loop was not made, nothing holds the parallel combiner and it is deleted by hand;
        // otherwise it goes with the loop. Deleting a null pointer does nothing, so the other two
        // need no test.
        if (loop == nullptr)
            delete together;
        delete loop;
        delete steps;
        return nullptr;
    }
    steps->add(stamp(loop, id));
    // Corners (100, 200) and (300, 260) give (200, 230). The corner's y is the world's z, hence
    // its place in the vector below. The wrapper records this middle, while the boat itself drives
    // to the waypoint's goal.
    const Vec2 middle((zone->getMinCorner().x + zone->getMaxCorner().x) * 0.5f,
                      (zone->getMinCorner().y + zone->getMaxCorner().y) * 0.5f);
    return wrapGoal(bot, Vec3(middle.x, 0.0f, middle.y), stamp(steps, id));
}

BBPGotoWaypoints3d::BBPGotoWaypoints3d(int32_t behaviourId) : BBPGotoWaypoints("BBPGotoWaypoint3d", behaviourId) {}

// Chooses by the waypoint's class instead of its kind, because the clearance is read from a
// different member in each; another class gives no plan. The move is returned without an info
// wrapper, so createPlan finds no stored goal to compare and a changed waypoint leads to a new
// plan.
BAPStatement* BBPGotoWaypoints3d::buildPlan(Bot* bot, Waypoint& waypoint, float speed)
{
    float clearance = 0.0f;
    if (const auto* moveTo = dynamic_cast<const WPMoveTo*>(&waypoint))
        clearance = float(moveTo->getFirstValue());
    else if (const auto* patrol = dynamic_cast<const WPPatrol3d*>(&waypoint))
        clearance = patrol->getFurtherValue();
    else
        return nullptr;
    Vec3 goal;
    if (!waypoint.getGoal(goal)) {
        DebugMessage(kov2::DTDebug, c_bbMoveToSource, __LINE__) << "Unable to extract coordinate.";
        return nullptr;
    }
    Information* info = equipmentOf(bot);
    // The end radius comes from the vehicle's size alone, 24 for a bounding radius of 6; the
    // waypoint's own radius is not used here.
    auto* end = AI::checkPointer(new BAPConPosition(Vec2(goal.x, goal.z), reachOf(info)));
    return AI::checkPointer(new BAPAMoveTo3d(bot, goal, speed, speed, end, driveMaskOf(info), clearance, bot));
}

namespace {

// Linking this library installs the behaviour class and its patterns.
const AI::InstallAtStart s_installMoveTo([] {
    // These strings are the names that settings use, and they differ from the C++ class names: the
    // patterns are registered with Waypoint in the singular.
    AI::installBehaviourClass<BBMoveTo>("BBMoveTo");
    AI::installPatternClass<BBPGotoWaypointsInfantery>("BBPGotoWaypointInfantery");
    AI::installPatternClass<BBPGotoWaypoints2d>("BBPGotoWaypoint2d");
    AI::installPatternClass<BBPGotoWaypointsBoat>("BBPGotoWaypointBoat");
    AI::installPatternClass<BBPGotoWaypoints3d>("BBPGotoWaypoint3d");
});

} // namespace

} // namespace tovi::tw
