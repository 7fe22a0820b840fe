/*
 * Draws a bot towards enemies it has not sighted yet and builds the movement plans for that. A
 * full update values each such enemy, places it in two of eight overlapping sectors and takes the
 * enemy of the best sector as target. The behaviour then hands the ground pattern the bot's own
 * position, or the air pattern the target, and this call also initiates the pattern. Only an
 * initiated pattern builds a plan, so an update that finds nothing withdraws it. Targets and
 * positions are kept in vectors indexed by bot number that grow on demand.
 */
#include "AIBotBehaviourPattern/PatternSupport.h"
#include "AIBotBehaviourPattern/BBRoam.h"

#include <new>
#include <utility>

#include "AI/BotBehaviourManager.h"
#include "AI/InformationAccessors.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIBotBehaviourPattern/BehaviourFacts.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Random.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::Vec2;
using kov2::Vec3;

namespace {

const char* const c_roamSource = "AIBotBehaviourPattern\\BBRoam";
constexpr float c_roamUrgency = 0.8f;
using pattern::c_noTarget;

float drawShared() { return kov2::sharedRandom.nextFloat(); }

// An object's own value: every unit counts alike.
float valueOf(const Information&) { return 1.0f; }

// What an unseen enemy is worth to the bot (its class cls): its own value
// and its occupants', each by its unit weight against the class.
float enemyValue(const Information& enemy, int32_t cls, int32_t side)
{
    // Without a unit plug-in the enemy itself counts nothing and its occupants count 1 each
    // instead of their strength against the class: two occupants with a unit value then give 2.
    const bool hasUnit = enemy.getPlugIn(IPIIndexUnit) != nullptr;
    float value = 0.0f;
    if (hasUnit && AI::getUnitValue(enemy))
        value = valueOf(enemy) * AI::unitStrengthOf(&enemy, cls);
    int32_t iterator = -1;
    // The iterator ends the loop, not the handle: a handle of -1 in the middle is skipped and the
    // walk goes on.
    for (int32_t handle = AI::getFirstSecondaryInfo(enemy, iterator, side); iterator != -1;
         handle = AI::getNextSecondaryInfo(enemy, iterator, side)) {
        Information* secondary = handle != -1 ? AI::informationOf(uint32_t(handle)) : nullptr;
        if (secondary == nullptr || secondary->getPlugIn(IPIIndexUnit) == nullptr || !AI::getUnitValue(*secondary))
            continue;
        value += valueOf(*secondary) * (hasUnit ? AI::unitStrengthOf(secondary, cls) : 1.0f);
    }
    return value;
}

void resetRoamDebugger(Bot* bot)
{
    if (BotScriptDebugger* debugger = bot->getDebugger())
        debugger->reset();
}

void dropRoamPlan(Bot* bot, BotBehaviourPattern* owner)
{
    if (BAPStatement* plan = bot->getPlan()) {
        plan->destroy(owner);
        bot->setPlan(nullptr);
    }
}

} // namespace

// Gives each offset one quadrant bounded by the axes and one bounded by the diagonals, so enemies
// on either side of an axis can still share a sector. An offset of (1, 2) lies in axis sector 1
// and, with s about 2.12 and t about -0.71, in diagonal sector 4. A zero offset falls into 1 and
// 5.
void AI::roamSectors(float x, float z, int32_t& axis, int32_t& diagonal)
{
    if (z >= 0.0f)
        axis = x < 0.0f ? 0 : 1;
    else
        axis = x >= 0.0f ? 2 : 3;
    // These are x and z turned by 45 degrees (the factor is one over the square root of two), so
    // the diagonal sectors follow from plain sign tests.
    const float s = 0.70710677f * (x + z);
    const float t = 0.70710677f * (x - z);
    if (s >= 0.0f)
        diagonal = t < 0.0f ? 4 : 5;
    else
        diagonal = t >= 0.0f ? 6 : 7;
}

// ---- the behaviour ----

BBRoam::BBRoam(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, std::vector<uint8_t> bits,
               const UrgencyCurve* curve, const float* modifiers)
    : BotBehaviour("BBRoam", BIFull, id, level, std::move(pattern), std::move(bits), curve, modifiers)
{
    setFreshState(0.0f, true);
}

uint32_t BBRoam::getTarget(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_targets.size() ? m_targets[size_t(bot)] : c_noTarget;
}

float BBRoam::withdrawBot(int32_t bot)
{
    BotBehaviourPattern* pattern = getPattern();
    // Must be read before the withdraw below, which ends the initiated state it asks about.
    setReselectable(bot, pattern != nullptr && pattern->isInitiated(bot));
    if (pattern != nullptr)
        pattern->withdraw(bot);
    setUrgency(bot, 0.0f);
    return 0.0f;
}

int32_t BBRoam::chooseSector(const float values[8], float (*draw)())
{
    int32_t chosen = -1;
    float best = 0.0f;
    for (int32_t i = 0; i < 8; ++i) {
        // Since best starts at 0, sectors worth 0 can win draws until a positive one turns up,
        // which then replaces them outright. Without any positive value the result may be an empty
        // sector or -1.
        if (values[i] > best || (values[i] == best && draw() > 0.5f)) {
            best = values[i];
            chosen = i;
        }
    }
    return chosen;
}

float BBRoam::decide(int32_t botIndex, const Vec3& position, const std::vector<RoamCandidate>& candidates,
                     float orderFactor)
{
    if (botIndex < 0)
        return 0.0f;
    if (m_targets.size() <= size_t(botIndex))
        m_targets.resize(size_t(botIndex) + 1, c_noTarget);
    // Cleared first, so an evaluation that ends in a withdrawal leaves no target from an earlier
    // one.
    m_targets[size_t(botIndex)] = c_noTarget;
    float values[8] = {};
    uint32_t holders[8] = {c_noTarget, c_noTarget, c_noTarget, c_noTarget,
                           c_noTarget, c_noTarget, c_noTarget, c_noTarget};
    float total = 0.0f;
    for (const RoamCandidate& c : candidates) {
        int32_t sectors[2];
        AI::roamSectors(c.position.x - position.x, c.position.z - position.z, sectors[0], sectors[1]);
        // Each sector keeps its most valuable enemy, the first among equals. With 1.5 at offset
        // (1, 2) and 2.0 at (3, 1), sector 4 holds the first enemy and sectors 1 and 5 the second.
        // The tie between 1 and 5 is then drawn, but either way the second enemy is the target.
        for (int32_t s : sectors)
            if (c.value > values[s]) {
                values[s] = c.value;
                holders[s] = c.handle;
            }
        // The sum only decides whether to roam at all; it plays no part in the choice of the
        // sector. The order factor likewise gates the result without scaling it.
        total += c.value;
    }
    // Without a pattern (its name was refused) the behaviour can never plan.
    if (!(total > 0.0f) || !(total * orderFactor > 0.0f) || getPattern() == nullptr)
        return withdrawBot(botIndex);
    const int32_t chosen = chooseSector(values, drawShared);
    m_targets[size_t(botIndex)] = chosen >= 0 ? holders[chosen] : c_noTarget;
    auto* pattern = dynamic_cast<BBPRoam*>(getPattern());
    // Asked before setPosition or setTarget, because those initiate the pattern and the answer
    // would then be always the same.
    setReselectable(botIndex, pattern == nullptr || !pattern->isInitiated(botIndex));
    if (auto* ground = dynamic_cast<BBPRoam2d*>(pattern))
        ground->setPosition(botIndex, position);
    else if (auto* air = dynamic_cast<BBPRoam3d*>(pattern))
        air->setTarget(m_targets[size_t(botIndex)], botIndex);
    else
        DebugMessage(kov2::DTAssert, c_roamSource, __LINE__, "false") << "Unsupported BBPRoam!";
    setUrgency(botIndex, c_roamUrgency);
    return c_roamUrgency;
}

// Only a full update can give urgency; any other withdraws the bot at once. The weight is not
// used.
float BBRoam::computeUrgency(int32_t botIndex, bool full, float /*weight*/)
{
    if (!full)
        return withdrawBot(botIndex);
    Bot* bot = AI::botOf(botIndex);
    Information* self = AI::equipmentOf(bot);
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    if (self == nullptr || environment == nullptr)
        return withdrawBot(botIndex);
    std::vector<uint32_t> enemies;
    environment->findEnemyUnitsNear(enemies, self->getAIObject(), -1.0f);
    const int32_t cls = AI::physicalClassOf(self);
    std::vector<RoamCandidate> candidates;
    for (uint32_t handle : enemies) {
        SightRecord seen;
        // A sighting record rules the enemy out, so only enemies unknown to this bot become
        // candidates.
        if (bot->getSighting(handle, seen))
            continue;
        Information* enemy = AI::informationOf(handle);
        if (enemy == nullptr)
            continue;
        candidates.push_back({handle, enemy->getPosition(), enemyValue(*enemy, cls, bot->getTeam())});
    }
    return decide(botIndex, self->getPosition(), candidates, AI::orderFactorOf(bot, getId()));
}

// ---- the patterns ----

Vec3& BBPRoam::vectorOf(int32_t bot)
{
    // A negative number shares slot 0. The returned reference is good only until a call for a
    // higher bot number makes the vector grow.
    const size_t index = bot >= 0 ? size_t(bot) : 0;
    if (m_vectors.size() <= index)
        m_vectors.resize(index + 1, Vec3(0.0f, 0.0f, 0.0f));
    return m_vectors[index];
}

void BBPRoam2d::setPosition(int32_t bot, const Vec3& position)
{
    if (bot < 0)
        return;
    // Stored before the pattern is initiated, so that a plan request finds the new place.
    vectorOf(bot) = position;
    initiate(bot);
}

BAPStatement* BBPRoam2d::createPlan(Bot* bot)
{
    if (bot == nullptr)
        return nullptr;
    resetRoamDebugger(bot);
    if (!isInitiated(bot->getBotNumber()))
        return nullptr;
    if (bot->getBotType() != Bot::BotMain) {
        DebugMessage(kov2::DTAssert, c_roamSource, __LINE__, "false") << "Bot has not BotMain implementation";
        return nullptr;
    }
    // A new plan every time: the place is the one of the latest evaluation.
    dropRoamPlan(bot, this);
    Information* self = AI::equipmentOf(bot);
    const Vec3 goal = vectorOf(bot->getBotNumber());
    const float speed = AI::maxSpeedOf(self);
    // The accepted distance grows with the body: a radius of 2 gives 8. Height is left out, as
    // only x and z are compared.
    auto* end = AI::checkPointer(new BAPConPosition(Vec2(goal.x, goal.z), 4.0f * AI::radiusOf(self)));
    if (end == nullptr)
        return nullptr;
    BAPStatement* plan = AI::checkPointer(
        new BAPAMoveToFinding(bot, goal, speed, speed, end, AI::driveMaskOf(self), bot, false, 0.0f));
    if (plan != nullptr)
        plan->setOwner(this);
    return plan;
}

void BBPRoam3d::setTarget(uint32_t target, int32_t bot)
{
    if (bot < 0)
        return;
    if (m_targets.size() <= size_t(bot))
        m_targets.resize(size_t(bot) + 1, c_noTarget);
    m_targets[size_t(bot)] = target;
    initiate(bot);
}

// Unlike the ground pattern this keeps its running plan as long as the target stays the same, and
// rebuilds only on a change.
BAPStatement* BBPRoam3d::createPlan(Bot* bot)
{
    if (bot == nullptr)
        return nullptr;
    const int32_t index = bot->getBotNumber();
    if (!isInitiated(index)) {
        resetRoamDebugger(bot);
        dropRoamPlan(bot, this);
        return nullptr;
    }
    if (bot->getBotType() != Bot::BotMain) {
        DebugMessage(kov2::DTAssert, c_roamSource, __LINE__, "false") << "Bot has not BotMain implementation";
        return nullptr;
    }
    const uint32_t target = index >= 0 && size_t(index) < m_targets.size() ? m_targets[size_t(index)] : c_noTarget;
    auto* running = dynamic_cast<BAPInfoWrapper*>(bot->getPlan());
    // The wrapper carries the target's handle as its value, which makes the plan recognisable. The
    // handle was stored as a signed number, so it is cast back before the comparison.
    if (running != nullptr && running->getOwner() == this && running->getInfoKind() == BAPInfoWrapper::Value &&
        uint32_t(running->getValue()) == target)
        return running;
    // Done only after the reuse test, so a plan that goes on running keeps its debugger state.
    resetRoamDebugger(bot);
    dropRoamPlan(bot, this);
    // The old plan is already gone here, so a target without a record leaves the bot with no roam
    // plan.
    if (AI::informationOf(target) == nullptr)
        return nullptr;
    Information* self = AI::equipmentOf(bot);
    const float speed = AI::maxSpeedOf(self);
    auto* seen = AI::checkPointer(new BAPConObjectVisible(target));
    if (seen == nullptr)
        return nullptr;
    // Behind an aircraft it keeps twice its radius; a bot without a body keeps nothing from a target that stands.
    Information* targetInfo = AI::informationOf(target);
    const bool keepsNothing = AI::radiusOf(self) == 0.0f && targetInfo->getPlugIn(IPIIndexMobile) == nullptr;
    // The radius is the target's, not the flyer's: a target of radius 6 is kept at 12.
    const float distance = keepsNothing ? 0.0f : 2.0f * AI::radiusOf(targetInfo);
    auto* move = AI::checkPointer(new BAPAMoveTo3dObject(bot, target, distance, speed, 0.5f * speed, seen,
                                                         AI::driveMaskOf(self), 50.0f, bot));
    if (move == nullptr)
        return nullptr;
    // Wrapping the move with the target's handle is what lets the next request find this plan and
    // return it.
    BAPStatement* plan = AI::checkPointer(new BAPInfoWrapper(BAPInfoWrapper::Value, int32_t(target), move, bot));
    if (plan != nullptr)
        plan->setOwner(this);
    return plan;
}

namespace {

const AI::InstallAtStart s_installRoam([] {
    // The names registered here are the ones the settings use to select the behaviour and its
    // patterns.
    AI::installBehaviourClass<BBRoam>("BBRoam");
    AI::installPatternClass<BBPRoam2d>("BBPRoam2d");
    AI::installPatternClass<BBPRoam3d>("BBPRoam3d");
});

} // namespace

} // namespace tovi::tw
