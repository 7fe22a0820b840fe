/*
 * Runs in two modes chosen by computeUrgency. The full pass scores the enemies in the bot's sight
 * memory, stores the winner and its weapon slot under the bot's index, and passes both on through
 * commitTarget. The light pass does no scoring: it keeps the stored urgency while an initiated
 * pattern's target still has a record, and otherwise reports 0. Both rely on ensure having grown
 * the two per-bot arrays first, because later steps index them unchecked. The paths that give up a
 * target go through dropTarget, so collision target, pattern and urgency are cleared together.
 * Marked objects are shared by the bots this behaviour serves.
 */
#include "AIBotBehaviourPattern/BBFire.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AI/BotMemory.h"
#include "AI/IAISettings.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotBehaviourPattern/BBPFire.h"
#include "AIBotBehaviourPattern/FireTargets.h"
#include "AIBotBehaviourPattern/PatternSupport.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/Curves.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Random.h"

namespace tovi::tw {

using kov2::Vec3;

namespace {

constexpr const char* c_fireSource = "AIBotBehaviourPattern\\BBFire";
constexpr uint32_t c_noFireTarget = pattern::c_noTarget;

// A record without the mobile plug-in counts as standing still, so callers can add or project the
// result without a separate test.
Vec3 velocityOfRecord(const Information& info)
{
    const auto* mobile = dynamic_cast<const MobileInformation*>(info.getPlugIn(IPIIndexMobile));
    return mobile != nullptr ? mobile->getVelocity() : Vec3(0.0f, 0.0f, 0.0f);
}

// Yields 0 when the object, its mobile plug-in or the template is absent. In the range test of
// scoreCandidate, 0 means the unit cannot close any gap.
float maxSpeedOf(const Information& info)
{
    AIObject* object = info.getAIObject();
    const auto* mobile = object != nullptr ? static_cast<const AIObjectMobile*>(object->getPlugIn(PKMobile)) : nullptr;
    return mobile != nullptr && mobile->getTemplate() != nullptr ? mobile->getTemplate()->m_maxSpeed : 0.0f;
}

const AIObjectControlInfo* controlOf(const Information& info)
{
    AIObject* object = info.getAIObject();
    return object != nullptr ? dynamic_cast<const AIObjectControlInfo*>(object->getPlugIn(PKControlInfo)) : nullptr;
}

// The odd power keeps the sign of its base, so the curve dips at the low end, stays near 1 in the
// middle and climbs steeply at the top: about 0.66 at x = 0, 1 at x = 0.475 and 3.82 at x = 1.
float preferenceFunction(float x) { return 1.012f * std::pow(2.0f * x - 0.95f, 21.0f) + 1.0f; }

} // namespace

struct BBFire::Candidate {
    float score = 0.0f;
    int32_t weapon = -1;
};

BBFire::BBFire(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
               std::vector<uint8_t> bitPositions, const UrgencyCurve* curve, const float* modifiers,
               const char* className)
    : BotBehaviour(className, BIFull, id, level, std::move(pattern), std::move(bitPositions), curve, modifiers)
{
    // The cast yields null for a missing pattern or one of another kind; the behaviour then still
    // scores targets but has nobody to hand them to.
    if (BBPFireBase* fire = firePattern())
        fire->setBehaviour(this);
    // Dividing by 33 puts the 34 samples exactly on 0 and 1 at the ends, which the lookup in
    // preference relies on.
    for (size_t k = 0; k < m_preference.size(); ++k)
        m_preference[k] = preferenceFunction(float(k) / 33.0f);
}

BBPFireBase* BBFire::firePattern() const { return dynamic_cast<BBPFireBase*>(getPattern()); }

float BBFire::preference(float x) const
{
    const float clamped = std::clamp(x, 0.0f, 1.0f);
    // The index stops at 32 so that k + 1 stays inside the table. For x = 1 this gives k = 32 and
    // t = 1, which is the last sample; x = 0.5 gives k = 16 and t = 0.5.
    const auto k = std::min(size_t(clamped * 33.0f), m_preference.size() - 2);
    const float t = clamped * 33.0f - float(k);
    return m_preference[k] + (m_preference[k + 1] - m_preference[k]) * t;
}

float BBFire::weaponScore(float effectiveness, int32_t rounds, float a, float b)
{
    const int32_t counted = AI::countedRounds(rounds);
    if (counted < 1)
        return 0.0f;
    // With a equal to b the divisor is 10 / rounds + 1: 10 rounds halve the effectiveness, 1 round
    // leaves an eleventh, and a very large count leaves it nearly whole. The early return above
    // keeps the division away from zero.
    return effectiveness / (((a - b) * 20.0f + 10.0f) / float(counted) + 1.0f);
}

// Indexes that are negative or not yet grown by ensure read as no target, so callers may ask about
// a bot that was never updated.
uint32_t BBFire::getTarget(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_targets.size() ? m_targets[size_t(bot)] : c_noFireTarget;
}

int32_t BBFire::getWeapon(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_weapons.size() ? m_weapons[size_t(bot)] : -1;
}

// Null covers three cases alike: no manager, no bot at the index, and a bot that is not a BotMain.
BotMain* BBFire::botAt(int32_t index) const
{
    IBotManager* manager = IBotManager::getInstance();
    return dynamic_cast<BotMain*>(manager != nullptr ? manager->getBotOrNull(uint32_t(index)) : nullptr);
}

uint32_t BBFire::equipmentOf(const BotMain& bot) const { return bot.getCurrentEquipment(); }

// Both arrays grow together, so a size check on one also holds for the other. Existing entries
// keep their values, and the index must not be negative.
void BBFire::ensure(int32_t index)
{
    if (m_targets.size() <= size_t(index)) {
        m_targets.resize(size_t(index) + 1, c_noFireTarget);
        m_weapons.resize(size_t(index) + 1, -1);
    }
}

void BBFire::resetBot(int32_t bot)
{
    BotBehaviour::resetBot(bot);
    if (bot >= 0 && size_t(bot) < m_targets.size())
        m_targets[size_t(bot)] = c_noFireTarget;
}

// Reads the target from m_targets, so the caller must store the final choice there first; only the
// weapon slot comes in as an argument.
void BBFire::commitTarget(BotMain& bot, int32_t index, int32_t weapon, int32_t a, int32_t b)
{
    AI::setCollisionTarget(bot, m_targets[size_t(index)]);
    if (BBPFireBase* fire = firePattern())
        fire->setTarget(index, m_targets[size_t(index)], weapon, a, b);
}

// Accepts a null bot, in which case only the collision target is left alone. It returns 0 so that
// callers can pass the result straight on as their urgency.
float BBFire::dropTarget(BotMain* bot, int32_t index, bool clearTarget)
{
    if (bot != nullptr)
        AI::setCollisionTarget(*bot, c_noFireTarget);
    if (getPattern() != nullptr)
        getPattern()->withdraw(index);
    // The light pass leaves the handle in place when its record has vanished; the failing paths of
    // the full pass erase it.
    if (clearTarget)
        m_targets[size_t(index)] = c_noFireTarget;
    setUrgency(index, 0.0f);
    return 0.0f;
}

float BBFire::computeUrgency(int32_t index, bool full, float weight)
{
    if (index < 0)
        return 0.0f;
    ensure(index);
    BotMain* bot = botAt(index);
    if (bot == nullptr) {
        kov2::DebugMessage(kov2::DTError, c_fireSource, __LINE__, "pRawBot->getBotType() == Bot::BotMain")
            << "Bot has not BotMain implementation";
        return dropTarget(nullptr, index, true);
    }
    if (full)
        return fullUpdate(*bot, index, weight);
    BotBehaviourPattern* pattern = getPattern();
    // Between full passes a running pattern holds on to its target: the last urgency is reported
    // again and its damage share added again, without any new scoring.
    if (pattern != nullptr && pattern->isInitiated(index)) {
        if (pattern::targetRecordOf(m_targets[size_t(index)]) != nullptr) {
            setReselectable(index, false);
            const float urgency = getUrgency(index);
            bot->addDamageB(urgency);
            return urgency;
        }
        setReselectable(index, true);
        return dropTarget(bot, index, false);
    }
    // A pattern that was not initiated gets no urgency from a light pass. The stored target is
    // untouched, so the next full pass can still favour it.
    setReselectable(index, false);
    setUrgency(index, 0.0f);
    return 0.0f;
}

float BBFire::fullUpdate(BotMain& bot, int32_t index, float weight)
{
    const float now = AI::aiTimeNow();
    // scoreCandidate adds an entry for each enemy that reaches its mark test, so the map would
    // keep growing. At most once in 60 seconds the entries whose objects have no record any more
    // are removed.
    if (now - m_lastCleanUpTime > 60.0f) {
        std::erase_if(m_objectTimes, [](const auto& entry) { return pattern::targetRecordOf(entry.first) == nullptr; });
        m_lastCleanUpTime = now;
    }
    Information* own = pattern::targetRecordOf(equipmentOf(bot));
    if (own == nullptr) {
        kov2::DebugMessage(kov2::DTError, c_fireSource, __LINE__, "botEquipment") << "Bot equipment missing";
        setReselectable(index, true);
        return dropTarget(&bot, index, true);
    }
    const Vec3 position = own->getPosition();
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    // A unit that is neither naval nor airborne gives up its target when the water above the
    // terrain is deeper than 0.75 at its position. Without an environment the test is skipped.
    if (!pattern::hasType(*own, ai::ITNaval) && !pattern::hasType(*own, ai::ITAir) && environment != nullptr &&
        environment->getWaterLevel(position.x, position.z) - environment->getTerrainHeight(position.x, position.z) >
            0.75f) {
        setReselectable(index, true);
        return dropTarget(&bot, index, true);
    }
    // scoreCandidate dereferences the armament without testing it, so this check has to come
    // before the loop.
    if (own->getPlugIn(IPIIndexUnit) == nullptr || own->getPlugIn(IPIIndexPhysical) == nullptr ||
        AI::armamentOf(own) == nullptr || controlOf(*own) == nullptr) {
        AIObject* object = own->getAIObject();
        kov2::DebugMessage(kov2::DTError, c_fireSource, __LINE__, "botUnit && botPhysical && botArmament && botControl")
            << "Bot equipment missing necessary plugins: " << (object != nullptr ? object->getObjectTemplateName() : "")
            << " UnitType: " << AI::getUnitVehicleType(*own);
        setReselectable(index, true);
        return dropTarget(&bot, index, true);
    }
    // Both are copied before the loop because it overwrites m_targets with each new leader, and
    // the old choice may have to be restored afterwards.
    const uint32_t previousTarget = m_targets[size_t(index)];
    const int32_t previousWeapon = m_weapons[size_t(index)];
    float best = 0.0f;
    int32_t bestWeapon = -1;
    bool previousSeen = false;
    float previousScore = 0.0f;
    for (uint32_t handle : bot.getSightMemory().getEnemies()) {
        Candidate candidate;
        if (!scoreCandidate(bot, *own, handle, now, candidate))
            continue;
        // The old target's score is noted even when it is 0 or does not lead, since the comparison
        // after the loop needs it.
        if (handle == previousTarget) {
            previousSeen = true;
            previousScore = candidate.score;
        }
        // Starting from 0 with a strict comparison means that a zero score is never chosen and
        // that the earlier of two equal enemies wins.
        if (candidate.score > best) {
            best = candidate.score;
            m_targets[size_t(index)] = handle;
            bestWeapon = candidate.weapon;
        }
    }
    const float radio = AI::fireRadioFactor(index);
    if (best > 0.0f) {
        // With an old score of 10, a best of 11 keeps the old target and its weapon slot, while a
        // best of 13 switches. The same test holds when the old target is itself the best. From
        // here on previousSeen means that the old target was kept.
        if (previousSeen && previousScore * 1.2f > best) {
            m_targets[size_t(index)] = previousTarget;
            m_weapons[size_t(index)] = previousWeapon;
        } else {
            m_weapons[size_t(index)] = bestWeapon;
            previousSeen = false;
        }
        commitTarget(bot, index, m_weapons[size_t(index)], 0, 0);
        if (bot.isOrderedBehaviour(getId()) && bot.acceptsOrders())
            best *= bot.getCurrentBehaviourFactor();
        setReselectable(index, !previousSeen);
        // The urgency follows the best score of the pass even when the previous target was kept.
        // An accepted order has already scaled that score, so the factor acts before the curve and
        // not after it.
        const float urgency = AI::curveLookup(2.0f * best) * radio * weight;
        setUrgency(index, urgency);
        bot.addDamageB(urgency);
        return urgency;
    }
    setReselectable(index, !previousSeen);
    return dropTarget(&bot, index, true);
}

// Returning false drops the enemy from the pass altogether; returning true with a score of 0 still
// lets the caller recognise the previous target. The factors are multiplied, so a single zero
// rules the enemy out.
bool BBFire::scoreCandidate(BotMain& bot, const Information& own, uint32_t handle, float now, Candidate& out)
{
    Information* enemy = pattern::targetRecordOf(handle);
    SightMemory& memory = bot.getSightMemory();
    const SightEntry* entry = memory.find(handle);
    if (enemy == nullptr || entry == nullptr)
        return false;
    if (enemy->getOwnerSide() == own.getOwnerSide()) {
        AIObject* object = enemy->getAIObject();
        kov2::DebugMessage(kov2::DTWarning, c_fireSource, __LINE__)
            << "Object " << (object != nullptr ? object->getObjectTemplateName() : "") << " has same side as "
            << bot.getPlayerName() << " " << bot.getBotNumber();
        return false;
    }
    // A negative counter: a fire pattern gave the object up.
    if (enemy->getPlugIn(IPIIndexPhysical) == nullptr || AI::isIgnoredTarget(*enemy) || !AI::isAliveTarget(*enemy) ||
        entry->record.fireCounter < 0)
        return false;
    const bool ownMobile = own.getPlugIn(IPIIndexMobile) != nullptr;
    const bool enemyMobile = enemy->getPlugIn(IPIIndexMobile) != nullptr;
    const Vec3 ownVelocity = velocityOfRecord(own);
    const Vec3 enemyVelocity = velocityOfRecord(*enemy);
    // Recently marked objects are passed over while both stand nearly still.
    auto marked = m_objectTimes.try_emplace(handle, -10000.0f).first;
    // The default of -10000 set above lies far in the past, so an object that was never marked
    // does not count as recent. Both speeds are added, so movement by either side can lift the
    // block.
    if (now - marked->second < 20.0f && ownVelocity.length() + enemyVelocity.length() < 2.0f)
        return false;
    float danger = 1.0f;
    float fired = 0.0f;
    // An enemy that has just fired at the bot counts 1.5 times. The bonus fades evenly, to 1.25
    // after 15 seconds and to nothing after 30.
    if (bot.getFireMemory().getLastFireTimeFrom(int32_t(handle), fired))
        danger = 1.5f - 0.5f * std::clamp((now - fired) / 30.0f, 0.0f, 1.0f);
    const Vec3 target = AI::rememberedPosition(*enemy, *entry);
    const Vec3 offset = target - own.getPosition();
    const float length = offset.length();
    const float distance = std::max(length, 0.5f);
    // Two units at the same spot would divide by zero, so the zero offset is used as it is;
    // distance has its own floor of 0.5 for the divisions further down.
    const Vec3 direction = length > 0.0f ? offset * (1.0f / length) : offset;
    float freshness = 1.0f;
    // A unit that cannot move has no way to go and look, so it drops hidden enemies. A mobile one
    // keeps them at falling worth: half after 20 seconds out of sight.
    if (entry->record.outOfSight) {
        if (!ownMobile)
            return false;
        freshness = 1.0f / ((now - entry->outOfSightTime) * 0.05f + 1.0f);
    } else if (!ownMobile) {
        // An immobile unit cannot turn its body toward the enemy, so the aim point must lie within
        // its control limits.
        const AIObjectControlInfo* control = controlOf(own);
        const Vec3 aimPoint = enemy->getTransform().transformPoint(entry->record.aimPoint);
        if (control == nullptr || !control->isDirectionInLimits(aimPoint - own.getPosition()))
            return false;
    }
    // The weapons: the best score against the enemy's type and the longest reach.
    AIObjectArmament* armament = AI::armamentOf(&own);
    const int32_t enemyType = AI::combatStrengthType(*enemy);
    float bestEffect = 0.0f;
    float maxRange = 0.0f;
    const WeaponTemplate* chosen = nullptr;
    const size_t slots = std::min(armament->getWeaponCount(), AIObjectArmament::c_slotCount);
    for (size_t j = 0; j < slots; ++j) {
        const WeaponFireArm* weapon = armament->getWeapon(int32_t(j));
        if (weapon == nullptr || weapon->getTemplate() == nullptr)
            continue;
        const WeaponTemplate* weaponTemplate = weapon->getTemplate();
        // The reach is taken over each slot that has a template, including those that score
        // nothing, so it may belong to another weapon than the chosen one.
        maxRange = std::max(maxRange, weaponTemplate->m_maxRange);
        const float score = weaponScore(float(weaponTemplate->getStrength(ai::CombatStrengthType(enemyType))),
                                        AI::roundsForFight(*weapon), 0.0f, 0.0f);
        if (score > bestEffect) {
            bestEffect = score;
            chosen = weaponTemplate;
            out.weapon = int32_t(j);
        }
    }
    // Written as negated comparisons so that a NaN is refused too. A positive maxRange is also
    // needed as a divisor in the score.
    if (!(bestEffect > 0.0f) || chosen == nullptr || !(maxRange > 0.0f))
        return false;
    const float speed = enemyVelocity.length();
    // No strategic area is assigned to bots yet: the area factor stays 1.
    float area = 1.0f;
    // The value -1 marks the factor as undecided; the air rules may settle it, otherwise the
    // general rules below do.
    float approach = -1.0f;
    if (pattern::hasType(*enemy, ai::ITAir)) {
        const AITemplateArmament* armamentTemplate = armament->getTemplate();
        if (armamentTemplate != nullptr && armamentTemplate->m_isAntiAircraft) {
            if (distance < 0.9f * maxRange)
                approach = 1.0f;
        } else if (distance > 0.5f * maxRange || speed > 5.0f) {
            // A zero here makes the whole score 0: without anti-aircraft armament, an aircraft
            // beyond half the reach or faster than 5 is not worth choosing.
            approach = 0.0f;
        }
    }
    // The halved area enters both the value and the final product, so enemies judged by these
    // general rules end up with a quarter of the score.
    if (approach < 0.0f) {
        area = 0.5f;
        if (!enemyMobile) {
            approach = 1.0f;
        } else if (distance <= maxRange) {
            // Fast targets are worth less: standing still gives 1, a speed of 2 gives 0.5 and a
            // speed of 10 gives a sixth.
            approach = 1.0f / (speed * 0.5f + 1.0f);
        } else if (maxSpeedOf(*enemy) - maxSpeedOf(own) > 5.0f) {
            Vec3 side;
            side.cross(Vec3(0.0f, 1.0f, 0.0f), direction);
            // direction points from the bot to the enemy, so this is positive when the enemy draws
            // away faster than the bot follows. At speed 10, drawing away by 4 with no sideways
            // part, the factor is 0.25 / 14, about 0.018.
            const float closing = std::max(0.0f, dot(enemyVelocity, direction) - dot(ownVelocity, direction));
            const float lateral = std::max(0.0f, dot(enemyVelocity, side) - dot(ownVelocity, side));
            approach = 0.25f / (speed * 0.5f + (closing + lateral) * 2.0f + 1.0f);
        } else {
            approach = 0.25f;
        }
    }
    // A mobile unit accepts an enemy it could bring into reach within 5 seconds at top speed: at
    // speed 10, up to 50 beyond maxRange.
    if (distance > maxRange && (!ownMobile || distance - maxRange > 5.0f * maxSpeedOf(own)))
        return false;
    if (distance <= maxRange && !ownMobile && IAIEnvironment::getInstance() != nullptr) {
        // Both units are left out of the line test, since either one's own body would otherwise
        // block the line between them.
        std::vector<kov2::world::IObject*> ignored;
        for (const Information* info : {&own, static_cast<const Information*>(enemy)})
            if (AIObject* object = info->getAIObject())
                ignored.push_back(object->getObject());
        const Vec3 aimPoint = enemy->getTransform().transformPoint(entry->record.aimPoint);
        if (IAIEnvironment::getInstance()->isLineBlocked(own.getPosition(), aimPoint, ignored, bot.getLodLevel() != 0, 0.7f, true))
            return false;
    }
    const int32_t ownType = AI::combatStrengthType(own);
    float value = 0.0f;
    float threat = 0.0f;
    const bool vehicle = !pattern::hasType(*enemy, ai::ITTargetTemperature);
    if (!vehicle) {
        value = AI::battleStrengthAgainst(own, enemyType) * enemy->getTemperature() *
                pattern::combatStrengthWeight(enemyType) * area;
    } else {
        if (enemy->getPlugIn(IPIIndexUnit) == nullptr || !AI::findVehicle(handle, own.getOwnerSide()))
            return false;
        // Called for the vehicle and then for each secondary object, it adds to both sums, so a
        // full vehicle is worth more than an empty one. threat is kept apart because the last step
        // only asks whether it is zero.
        auto occupant = [&](const Information& part) {
            const float against = AI::battleStrengthAgainst(part, ownType);
            threat += against;
            value += (AI::battleStrengthAgainst(own, enemyType) + part.getTemperature() + std::trunc(against)) * area *
                     pattern::combatStrengthWeight(enemyType);
        };
        occupant(*enemy);
        int32_t iterator = 0;
        for (int32_t part = AI::getFirstSecondaryInfo(*enemy, iterator, own.getOwnerSide()); part != -1;
             part = AI::getNextSecondaryInfo(*enemy, iterator, own.getOwnerSide()))
            if (Information* info = pattern::targetRecordOf(uint32_t(part)))
                occupant(*info);
    }
    // The first factor falls evenly with distance: with a reach of 100 it is two thirds at 50, one
    // third at 100 and 0 from 150 on.
    float score = std::max(0.0f, 1.0f - distance / (1.5f * maxRange)) * value * approach * area * bestEffect *
                  freshness * danger;
    // The same vehicle and target always draw the same preference.
    kov2::Random draw(int32_t((equipmentOf(bot) + 2u * handle) & 0x7fffffffu));
    // Prefers enemies near the short end of the chosen weapon's range: for a range of 0 to 100 the
    // numerator is 10, so an enemy at 20 gets half and one at 5 gets double.
    score *= preference(draw.nextFloat()) * (chosen->m_minRange + 0.1f * (chosen->m_maxRange - chosen->m_minRange)) /
             distance;
    // Bots are made at level 0: a vehicle whose occupants pose no threat counts a third.
    if (vehicle && 0.0f >= threat)
        score *= 0.33f;
    // An infinite score would beat every rival and a NaN would spoil the comparisons, so both
    // become 0, which the caller does not choose.
    out.score = std::isfinite(score) ? score : 0.0f;
    return true;
}

// The base is built first and has taken the pattern by then, so the member must be read from
// getPattern and not from the moved-from argument. The pointer does not own the pattern and is
// null for any other kind.
BBFireInfantery::BBFireInfantery(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                                 std::vector<uint8_t> bitPositions, const UrgencyCurve* curve, const float* modifiers)
    : BBFire(id, level, std::move(pattern), std::move(bitPositions), curve, modifiers, "BBFireInfantery"),
      m_infanteryPattern(dynamic_cast<BBPFireInfantery*>(getPattern()))
{
}

namespace {

const AI::InstallAtStart s_installFire([] {
    AI::installBehaviourClass<BBFire>("BBFire");
    AI::installBehaviourClass<BBFireInfantery>("BBFireInfantery");
});

} // namespace

} // namespace tovi::tw
