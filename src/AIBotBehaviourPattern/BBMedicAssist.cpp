/*
 * Scores the hurt friends near a bot and turns the best choice into a plan that heals it. A full
 * update gathers candidates, lets chooseMedicTarget pick one and hands its handle and weapon to
 * the pattern, which the bot later asks for a plan; a cheap update only checks that the stored
 * target is still a friend. The behaviour keeps targets and the pattern keeps target and weapon,
 * both in vectors indexed by bot number that grow on demand. The pattern must be initiated through
 * setHealTarget before createPlan yields anything.
 */
#include "AIBotBehaviourPattern/BBMedicAssist.h"

#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIRadio.h"
#include "AI/BotBehaviourManager.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AI/BotMain.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIBotBehaviourPattern/PatternSupport.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/Curves.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::Vec2;
using kov2::Vec3;
using pattern::equipmentOf;
using pattern::plugInOf;

namespace {

const char* const c_medicSource = "AIBotBehaviourPattern\\BBMedicAssist";
// Shared by the candidate test and by the plan's healing loops, so a friend stops being healed at
// the same health at which it stops being chosen. With two different values a plan could end on a
// friend that is picked again at once.
constexpr float c_healedHealth = 0.95f;
// The cosine of 45 degrees. A friend tilted by 30 degrees against the ground gives about 0.87 and
// passes, one tilted by 60 degrees gives 0.5 and does not.
constexpr float c_uprightCosine = 0.7071f;

// Without a radio the level is 0, which leaves the factor 1 + level in the scoring at 1.
float medicRadioLevel(int32_t kind, int32_t bot)
{
    const AIRadio* radio = AIRadio::getInstance();
    return radio != nullptr ? radio->getMessageLevel(kind, bot) : 0.0f;
}

// The index is cast to unsigned, so callers must rule out negative numbers first; computeUrgency
// does so on entry.
Bot* medicBotAt(int32_t index)
{
    IBotManager* manager = IBotManager::getInstance();
    return manager != nullptr ? manager->getBotOrNull(uint32_t(index)) : nullptr;
}

// The best healing weapon per strength kind: index in the armament, its
// strength for the kind and its squared range.
struct KindEntry {
    // Remains -1 for a kind that no loaded healing weapon has a positive strength against, and
    // isMedicCandidate then turns down friends of that kind.
    int32_t weapon = -1;
    int32_t strength = 0;
    float rangeSquared = 0.0f;
};

// Fills one entry per strength kind in a single pass over the weapons, so that gatherCandidates
// can look up each friend's weapon by its kind instead of searching the armament again.
void buildKindTable(const AIObjectArmament& armament, std::vector<KindEntry>& table)
{
    table.assign(size_t(ai::CSTNumberOfTypes), KindEntry{});
    for (size_t j = 0; j < armament.getWeaponCount(); ++j) {
        const WeaponFireArm* weapon = armament.getWeapon(int32_t(j));
        const WeaponTemplate* data = weapon != nullptr ? weapon->getTemplate() : nullptr;
        // One round left cannot heal: the loop stops at two.
        if (data == nullptr || !data->m_healing || weapon->getRounds() <= 1)
            continue;
        for (int32_t k = 0; k < ai::CSTNumberOfTypes; ++k) {
            const int32_t strength = data->getStrength(ai::CombatStrengthType(k));
            // The strict comparison keeps the first of equally strong weapons: with strengths 5, 8
            // and 8 the entry names weapon 1. A strength of 0 never enters the table. The range is
            // stored squared, 10 becoming 100, because it is compared with a squared distance.
            if (strength > table[size_t(k)].strength)
                table[size_t(k)] = {int32_t(j), strength, data->m_maxRange * data->m_maxRange};
        }
    }
}

} // namespace

namespace AI {

bool isMedicCandidate(const MedicCandidate& c)
{
    // The limits are strict for health, so 0 and 0.95 are both out, while an up cosine of exactly
    // the limit still passes. The weapon test comes from the kind table and the reach test from
    // gatherCandidates.
    return c.weapon >= 0 && c.health > 0.0f && c.health < c_healedHealth && !(c.upDotGround < c_uprightCosine) &&
           !c.alwaysTargetSoldier && c.reachable;
}

MedicChoice chooseMedicTarget(const std::vector<MedicCandidate>& candidates, float medicLevel, float repairLevel)
{
    MedicChoice choice;
    // Starting at 0 with a strict comparison means that a score of 0 is never chosen and that the
    // earlier of two equal candidates stays, also when both are infinite.
    float best = 0.0f;
    for (const MedicCandidate& c : candidates) {
        if (!isMedicCandidate(c))
            continue;
        // Distance 0 (the bot's own equipment) scores +inf and wins.
        const float s = curveSmoothStep(c.health);
        // Being near and having a small curve value both raise the score. With a curve value of
        // 0.5, a distance of 10 and both factors at 1, f is 1 / 5 = 0.2; a radio level of 0.5
        // lifts the score to 0.3. The test for a positive denominator keeps the division away from
        // zero.
        const float denominator = s * c.distance;
        const float f = denominator > 0.0f ? c.basicTemp * c.orderFactor / denominator
                                           : std::numeric_limits<float>::infinity();
        const float score = f * (1.0f + (c.soldier ? medicLevel : repairLevel));
        // The sum takes f without the radio factor, so radio calls change who is healed but not
        // how urgent healing is. It covers every accepted candidate, not just the winner, so
        // several hurt friends together press harder than one.
        choice.sum += f;
        if (score > best) {
            best = score;
            choice.handle = c.handle;
            choice.weapon = c.weapon;
        }
    }
    return choice;
}

} // namespace AI

// ---- the behaviour ----

BBMedicAssist::BBMedicAssist(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                             const UrgencyCurve* curve, const float* modifiers)
    : BotBehaviour("BBMedicAssist", BINoBits, id, level, std::move(pattern), {}, curve, modifiers)
{
}

// Null when the behaviour was set up without a pattern or with one of another class; fullUpdate
// then still computes the urgency but has nobody to hand the target to.
BBPMedicAssist* BBMedicAssist::medicPattern() const
{
    return dynamic_cast<BBPMedicAssist*>(getPattern());
}

int32_t BBMedicAssist::getTarget(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_targets.size() ? m_targets[size_t(bot)] : -1;
}

// The vector may not have reached this bot yet, since computeUrgency is what grows it; in that
// case getTarget already answers -1.
void BBMedicAssist::resetBot(int32_t bot)
{
    BotBehaviour::resetBot(bot);
    if (bot >= 0 && size_t(bot) < m_targets.size())
        m_targets[size_t(bot)] = -1;
}

// Looks at weapon templates only and ignores the rounds left. An empty healing weapon therefore
// keeps the behaviour applicable, while buildKindTable leaves that weapon out of the choice.
bool BBMedicAssist::isApplicable(uint32_t equipmentInformation) const
{
    const Information* info =
        informationManager != nullptr ? informationManager->getInformation(equipmentInformation) : nullptr;
    const auto* armament = plugInOf<AIObjectArmament>(info, PKArmament);
    if (armament == nullptr)
        return false;
    for (size_t j = 0; j < armament->getWeaponCount(); ++j) {
        const WeaponFireArm* weapon = armament->getWeapon(int32_t(j));
        if (weapon != nullptr && weapon->getTemplate() != nullptr && weapon->getTemplate()->m_healing)
            return true;
    }
    return false;
}

float BBMedicAssist::computeUrgency(int32_t botIndex, bool full, float weight)
{
    if (botIndex < 0)
        return 0.0f;
    // Has to happen before fullUpdate, which indexes the vector without a check of its own. New
    // slots start at -1, the value for no target.
    if (size_t(botIndex) >= m_targets.size())
        m_targets.resize(size_t(botIndex) + 1, -1);
    BotBehaviourPattern* pattern = getPattern();
    if (full)
        return fullUpdate(botIndex, weight);
    // Both -1 (reset) and 0 (nobody found) fail the test for a positive handle below and so take
    // the path that drops the target.
    const int32_t target = m_targets[size_t(botIndex)];
    const Information* friendInfo =
        target > 0 && informationManager != nullptr ? informationManager->getInformation(uint32_t(target)) : nullptr;
    Bot* bot = medicBotAt(botIndex);
    // The stored friend counts only while its record exists and its owner is still on the bot's
    // team, so a vehicle that has changed sides is given up between full updates. If it holds, the
    // last full update's urgency stays in force as long as the pattern is initiated.
    if (friendInfo != nullptr && bot != nullptr && friendInfo->getOwnerSide() == bot->getTeam()) {
        setReselectable(botIndex, false);
        if (pattern == nullptr || !pattern->isInitiated(botIndex))
            setUrgency(botIndex, 0.0f);
        return getUrgency(botIndex);
    }
    // Reads the urgency before the next line clears it. The bot may thus reselect once when a
    // target with some urgency is lost, and later cheap updates, finding 0, do not ask for it
    // again.
    setReselectable(botIndex, getUrgency(botIndex) != 0.0f);
    setUrgency(botIndex, 0.0f);
    if (pattern != nullptr)
        pattern->withdraw(botIndex);
    return 0.0f;
}

// Gathers, chooses, then publishes the result in three places: the urgency, the stored target and
// the pattern's entry. If gathering fails, an empty choice with handle 0, weapon -1 and sum 0 goes
// the same way, so a previous target does not linger.
float BBMedicAssist::fullUpdate(int32_t botIndex, float weight)
{
    Bot* bot = medicBotAt(botIndex);
    Information* own = equipmentOf(bot);
    // On foot or in a ground vehicle, deep water stops the healing.
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    // Naval and air equipment skips the depth test, since water beneath it does not hinder it.
    if (own != nullptr && environment != nullptr && !pattern::hasType(*own, ai::ITNaval) &&
        !pattern::hasType(*own, ai::ITAir)) {
        const Vec3 p = own->getPosition();
        // Depth is the water level minus the ground height at the bot's spot. Water at 20 over
        // ground at 19 gives 1.0 and stops the healing; over ground at 19.5 it gives 0.5 and the
        // update goes on. This exit leaves the stored target as it was.
        if (environment->getWaterLevel(p.x, p.z) - environment->getTerrainHeight(p.x, p.z) > 0.75f) {
            setReselectable(botIndex, true);
            if (getPattern() != nullptr)
                getPattern()->withdraw(botIndex);
            setUrgency(botIndex, 0.0f);
            return 0.0f;
        }
    }
    std::vector<MedicCandidate> candidates;
    const bool gathered = bot != nullptr && gatherCandidates(bot, candidates);
    const float medic = medicRadioLevel(ai::RMLocalMedic, botIndex);
    const float repairs = medicRadioLevel(ai::RMLocalNeedRepairs, botIndex);
    const MedicChoice choice = gathered ? AI::chooseMedicTarget(candidates, medic, repairs) : MedicChoice{};
    const float urgency = AI::curveLookup(choice.sum) * weight * 4.0f;
    setUrgency(botIndex, urgency);
    // Compares with the previous target, so it must come before the assignment on the next line;
    // swapped, the two would always be equal and the bot would not reselect for a new friend.
    setReselectable(botIndex, int32_t(choice.handle) != m_targets[size_t(botIndex)]);
    m_targets[size_t(botIndex)] = int32_t(choice.handle);
    // Also with nobody chosen: the pattern then finds no record for handle 0.
    if (BBPMedicAssist* pattern = medicPattern())
        pattern->setHealTarget(choice.handle, choice.weapon, botIndex);
    return urgency;
}

// Reads everything the choice needs from the world into plain values and judges nothing but
// missing data; the rules on health, tilt and reach are left to isMedicCandidate. The factors
// basicTemp and orderFactor keep their default of 1 here.
bool BBMedicAssist::gatherCandidates(Bot* bot, std::vector<MedicCandidate>& out)
{
    Information* own = equipmentOf(bot);
    if (own == nullptr)
        return false;
    const auto* armament = plugInOf<AIObjectArmament>(own, PKArmament);
    if (armament == nullptr) {
        DebugMessage(kov2::DTAssert, c_medicSource, __LINE__, "armament != 0")
            << "Bot " << bot->getBotNumber() << " has no armament.";
        return false;
    }
    std::vector<KindEntry> table;
    buildKindTable(*armament, table);
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    if (environment == nullptr)
        return false;
    const Vec3 p = own->getPosition();
    // The member is only a buffer: clearing it drops the last bot's handles but keeps the storage
    // for the next call.
    m_scratch.clear();
    environment->findFriendlyUnitsNear(m_scratch, p, own->getAIObject());
    const bool mobile = plugInOf<AIObjectMobile>(own, PKMobile) != nullptr;
    // The -2 for an immobile medic is not passed on, because the reach test below asks for mobile
    // before it calls the pathfinding.
    const int32_t vehicle = mobile ? AI::getMobileVehicleNumber(*own) : -2;
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    for (uint32_t handle : m_scratch) {
        const Information* info = informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
        const auto* physical =
            info != nullptr ? static_cast<const PhysicalInformation*>(info->getPlugIn(IPIIndexPhysical)) : nullptr;
        const auto* physicalObject = plugInOf<AIObjectPhysical>(info, PKPhysical);
        if (physical == nullptr || physicalObject == nullptr || physicalObject->getTemplate() == nullptr)
            continue;
        const int32_t kind = physicalObject->getTemplate()->getStrType();
        // The kind indexes the table, so a value outside it must be skipped here.
        if (kind < 0 || kind >= ai::CSTNumberOfTypes)
            continue;
        const KindEntry& entry = table[size_t(kind)];
        MedicCandidate c;
        c.handle = handle;
        c.weapon = entry.weapon;
        c.health = physical->getHealthFraction();
        const Vec3 position = info->getPosition();
        // Begins as straight up, the normal of level ground. Its dot product with the friend's up
        // axis, row 1 of the transform, is the cosine of the tilt against the slope, so a vehicle
        // parked flat on a hillside counts as upright.
        Vec3 normal(0.0f, 1.0f, 0.0f);
        environment->getTerrainNormal(position.x, position.z, normal);
        const Vec3 up = info->getTransform().getRow(1);
        c.upDotGround = normal.x * up.x + normal.y * up.y + normal.z * up.z;
        const auto* unit = plugInOf<AIObjectUnit>(info, PKUnit);
        c.alwaysTargetSoldier = unit != nullptr && unit->getTemplate() != nullptr && unit->getTemplate()->m_alwaysTargetSoldier;
        const Vec3 offset(position.x - p.x, position.y - p.y, position.z - p.z);
        const float squared = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        c.distance = std::sqrt(squared);
        // Within weapon range the default of true stands. Beyond it the medic must be able to move
        // and the friend must stand where the medic's vehicle can go: with a range of 10 and a
        // friend 12 away, 144 exceeds 100 and the pathfinding decides.
        if (squared > entry.rangeSquared)
            c.reachable = mobile && pathfinding != nullptr &&
                          pathfinding->isValidPosition(vehicle, Vec2(position.x, position.z));
        c.soldier = pattern::hasType(*info, ai::ITSoldier);
        out.push_back(c);
    }
    return true;
}

// ---- the pattern ----

void BBPMedicAssist::setHealTarget(uint32_t target, int32_t weapon, int32_t bot)
{
    if (bot < 0)
        return;
    // Slots skipped by the growth hold target 0 and weapon -1, which createPlan treats as nobody
    // to heal.
    if (size_t(bot) >= m_entries.size())
        m_entries.resize(size_t(bot) + 1);
    m_entries[size_t(bot)] = {target, weapon};
    initiate(bot);
}

uint32_t BBPMedicAssist::getHealTarget(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_entries.size() ? m_entries[size_t(bot)].target : 0;
}

int32_t BBPMedicAssist::getHealWeapon(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_entries.size() ? m_entries[size_t(bot)].weapon : -1;
}

void BBPMedicAssist::dropPlan(Bot* bot) { pattern::dropOwnedPlan(bot, this); }

namespace {

template <class T>
T* medicStamped(T* statement, int32_t creator)
{
    if (statement != nullptr)
        statement->setCreatorId(creator);
    return statement;
}

// Conditions carry no creator: the statements that hold them do.
BAPCondition* medicCondition(BAPCondition* condition, int32_t /*creator*/)
{
    return condition;
}

using pattern::slotsOf;

// Falls back to infantry when the friend's kind is unknown or out of range, so weapon choice still
// has a valid kind to work with; gatherCandidates skips such friends instead.
int32_t strengthTypeOf(const Information& info)
{
    const auto* physical = plugInOf<AIObjectPhysical>(&info, PKPhysical);
    const int32_t type = physical != nullptr && physical->getTemplate() != nullptr ? physical->getTemplate()->getStrType()
                                                                                  : int32_t(ai::CSTInfantry);
    return type >= 0 && type < ai::CSTNumberOfTypes ? type : int32_t(ai::CSTInfantry);
}

float boundingRadiusOf(const Information& info)
{
    const auto* physical = static_cast<const PhysicalInformation*>(info.getPlugIn(IPIIndexPhysical));
    return physical != nullptr ? physical->getBoundingRadius() : 0.0f;
}

} // namespace

// Returns the running plan if it already serves the stored target, otherwise drops it and builds a
// new one. Null means the bot has no heal plan: the pattern is not initiated, the friend or needed
// equipment is missing, no weapon fits or an allocation failed.
BAPStatement* BBPMedicAssist::createPlan(Bot* bot)
{
    if (bot == nullptr)
        return nullptr;
    const int32_t index = bot->getBotNumber();
    if (!isInitiated(index)) {
        dropPlan(bot);
        return nullptr;
    }
    if (bot->getBotType() != Bot::BotMain)
        DebugMessage(kov2::DTAssert, c_medicSource, __LINE__, "pRawBot->getBotType() == Bot::BotMain")
            << "Bot has not BotMain implementation";
    const uint32_t target = getHealTarget(index);
    const int32_t id = getBehaviourId();
    BAPStatement* running = bot->getPlan();
    auto* wrapper = dynamic_cast<BAPInfoWrapper*>(running);
    // The plan must be valid, carry this behaviour's id and wrap the same target. Only the target
    // is compared, so a change of healing weapon alone does not restart a plan that is under way.
    if (running != nullptr && bot->isPlanValid() && running->getCreatorId() == id && wrapper != nullptr &&
        wrapper->getInfoKind() == BAPInfoWrapper::Target && wrapper->getTarget() == target)
        return running;
    dropPlan(bot);

    Information* own = equipmentOf(bot);
    Information* patient =
        informationManager != nullptr && target != 0 ? informationManager->getInformation(target) : nullptr;
    const auto* armament = plugInOf<AIObjectArmament>(own, PKArmament);
    const auto* mobile = plugInOf<AIObjectMobile>(own, PKMobile);
    // The medic's equipment needs an armament, a mobile part and a unit part. A target of 0 has
    // left patient null above, which ends the call here after the old plan was dropped.
    if (own == nullptr || patient == nullptr || armament == nullptr || mobile == nullptr ||
        plugInOf<AIObjectUnit>(own, PKUnit) == nullptr)
        return nullptr;
    const Vec3 a = own->getPosition();
    const Vec3 b = patient->getPosition();
    const float distance = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    // The weapon is chosen again at the present distance, as the friend may have moved since the
    // full update; the stored weapon goes in as an argument.
    const int32_t weaponIndex = AI::chooseWeapon(slotsOf(*armament), getHealWeapon(index), distance,
                                                 ai::CombatStrengthType(strengthTypeOf(*patient)), false, true);
    if (weaponIndex < 0) {
        DebugMessage(kov2::DTDebug, c_medicSource, __LINE__) << "No adequate weapon!";
        if (AIObject* object = own->getAIObject())
            object->refreshPlugIns();
        return nullptr;
    }
    const WeaponFireArm* weapon = armament->getWeapon(weaponIndex);
    const WeaponTemplate* data = weapon != nullptr ? weapon->getTemplate() : nullptr;
    if (data == nullptr) {
        DebugMessage(kov2::DTAssert, c_medicSource, __LINE__, "healWeapon != 0") << "Stupid weapon is NULL.";
        return nullptr;
    }
    BAPStatement* steps = buildSteps(bot, own, patient, target, weaponIndex, *data, id);
    if (steps == nullptr)
        return nullptr;
    const bool unmanned = patient->getPlugIn(IPIIndexUnit) != nullptr && !AI::getUnitValue(*patient);
    auto* plan = AI::checkPointer(
        new BAPInfoWrapper(target, unmanned, false, float(weaponIndex), -1.0f, steps, bot));
    // The wrapper did not come to hold the steps, so they have to be freed here.
    if (plan == nullptr) {
        delete steps;
        return nullptr;
    }
    // The id is what the check for a running plan compares on the next call; without it the plan
    // would be rebuilt each time.
    plan->setCreatorId(id);
    plan->setOwner(this);
    if (auto* main = dynamic_cast<BotMain*>(bot))
        main->resetControls(true, true, true);
    return plan;
}

// Builds a serial list: reset the controls and select the weapon, approach the friend, then loop
// on healing. For the bot's own equipment the approach and the aiming are left out.
BAPStatement* BBPMedicAssist::buildSteps(Bot* bot, Information* own, Information* patient, uint32_t target,
                                         int32_t weaponIndex, const WeaponTemplate& weapon, int32_t id)
{
    using kov2::io::PINone;
    // The holders the magazine test reads live as long as the bot's plan.
    auto weaponHolder = std::make_shared<BAPValueHolder<BAPWeaponRef>>();
    // The ammunition condition receives raw pointers to both holders, so something that outlives
    // this function must share their ownership.
    weaponHolder->value = BAPWeaponRef{bot->getCurrentEquipment(), weaponIndex};
    auto roundsHolder = std::make_shared<BAPValueHolder<int32_t>>();
    roundsHolder->value = 2;
    if (auto* main = dynamic_cast<BotMain*>(bot)) {
        main->getOwnedList().push_back(weaponHolder);
        main->getOwnedList().push_back(roundsHolder);
    } else {
        m_holders.push_back(weaponHolder);
        m_holders.push_back(roundsHolder);
    }
    const uint64_t fireBit = AI::inputBit(weapon.m_weaponFire);
    // Makes a new trigger on each call, so the self-healing branch and the branch for friends each
    // get their own statement.
    auto fire = [&]() {
        return medicStamped(AI::checkPointer(new BAPATrigger(weapon.m_weaponFire, new BAPConTrue, new BAPConFalse,
                                                        fireBit, bot)),
                       id);
    };
    auto hasRounds = [&]() {
        return medicCondition(
            new BAPConNot(new BAPConWeaponMagAmmo(weaponHolder.get(), roundsHolder.get(), false)), id);
    };

    auto* steps = medicStamped(AI::checkPointer(new BAPCombinerSerial(bot)), id);
    if (steps == nullptr)
        return nullptr;
    // A weapon without an activation input needs no selecting, so resetting the controls is
    // enough.
    if (weapon.m_weaponActivate == PINone) {
        steps->add(medicStamped(new BAPAResetControls(true, false, true, bot), id));
    } else {
        auto* select = medicStamped(AI::checkPointer(new BAPCombinerParallel(bot)), id);
        if (select == nullptr) {
            delete steps;
            return nullptr;
        }
        select->add(medicStamped(new BAPAResetControls(true, false, true, bot), id));
        select->add(medicStamped(new BAPATrigger(weapon.m_weaponActivate, new BAPConTrue, new BAPConFalse,
                                            AI::inputBit(weapon.m_weaponActivate), bot),
                            id));
        steps->add(select);
    }
    if (patient == own) {
        // Fires while the health is below the healed mark and the magazine has rounds. There is no
        // else branch, so with too few rounds nothing is done in that pass.
        steps->add(medicStamped(new BAPFlowCWhile(medicCondition(new BAPConObjectHealth(target, c_healedHealth), id),
                                             medicStamped(new BAPFlowCIf(hasRounds(), fire(), nullptr, bot, true), id),
                                             bot),
                           id));
        return steps;
    }
    // The cast through 32 bits unsigned keeps the upper half of the mask zero; a negative signed
    // value widened directly would set all the upper bits.
    const uint64_t lookMask = [&]() -> uint64_t {
        const AITemplateControlInfo* controls = pattern::controlsOf(own);
        return controls != nullptr ? uint64_t(uint32_t(controls->getLookControls())) : 0;
    }();
    // Stays a tenth inside the weapon's range but adds the friend's size: a range of 10 and a
    // bounding radius of 1.5 give 10.5.
    const float reach = 0.9f * weapon.m_maxRange + boundingRadiusOf(*patient);
    const float speed = pattern::maxSpeedOf(own);
    // Holds when the friend no longer exists or passes the distance test. The healing loop below
    // uses that same test with the same reach, so the end of the approach and the start of healing
    // agree.
    auto* gone = medicCondition(new BAPConOr({medicCondition(new BAPConNot(new BAPConObjectExists(target)), id),
                                                medicCondition(new BAPConObjectDistance(target, reach, false, false), id)}),
                                  id);
    steps->add(medicStamped(new BAPAMoveToObjectFinding(bot, target, reach, speed, speed, gone, pattern::driveMaskOf(own),
                                                   bot, true, new BAPConDistanceTo(target, 0.5f * reach), 0.0f),
                       id));
    steps->add(medicStamped(new BAPAResetControls(true, true, true, bot), id));
    auto look = [&]() {
        return medicStamped(new BAPALookAtObject(bot, target, 5.0f * 3.14159265f / 180.0f, new BAPConFalse, lookMask, bot),
                       id);
    };
    auto* heal = medicStamped(AI::checkPointer(new BAPCombinerParallel(bot)), id);
    if (heal == nullptr) {
        delete steps;
        return nullptr;
    }
    heal->add(look());
    heal->add(fire());
    // All three must hold: the friend exists, is still hurt and is within reach. When it walks off
    // the loop ends.
    auto* healing = medicCondition(
        new BAPConAnd({medicCondition(new BAPConObjectExists(target), id),
                       medicCondition(new BAPConObjectHealth(target, c_healedHealth), id),
                       medicCondition(new BAPConObjectDistance(target, reach, false, false), id)}),
        id);
    // Without enough rounds the medic goes on looking at the friend, so it is already aimed when
    // it can fire again.
    steps->add(medicStamped(new BAPFlowCWhile(healing, medicStamped(new BAPFlowCIf(hasRounds(), heal, look(), bot, true), id),
                                         bot),
                       id));
    return steps;
}

namespace {

// Runs during static initialisation. The strings are the class names by which the AI settings
// refer to the behaviour and its pattern.
const AI::InstallAtStart s_installMedicAssist([] {
    AI::installBehaviourClass<BBMedicAssist>("BBMedicAssist");
    AI::installPatternClass<BBPMedicAssist>("BBPMedicAssist");
});

} // namespace

} // namespace tovi::tw
