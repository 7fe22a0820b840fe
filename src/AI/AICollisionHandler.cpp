/*
 * Follows projectiles from firing to hit for the AI: it books a bot's possible and done damage,
 * tells a struck bot who shot it, and alarms bots of other teams near the shooter or the flight
 * path. The event methods find the shooter and his bot from the projectile, then pass plain values
 * on to onBotFired, onHit and alarm. Besides that, each bot index has one shot record: trackShot
 * starts it, update() moves it on, and the getters show it once it is finished. Done damage is
 * limited by possible damage, so a shot has to be booked before its damage arrives.
 */
#include "AI/AICollisionHandler.h"

#include <algorithm>
#include <cmath>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AI/AITemplateManagers.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "Engine/Core/DebugMessage.h"
#include "AIPathFinding/AIInterfaces.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::tw {

namespace {

namespace world = kov2::world;

constexpr const char* c_collisionSource = "AI\\AICollisionHandler";

float aiTime()
{
    // Without a timer the time is 0, so threats are still made but stamped 0.
    IAITimer* timer = IAITimer::getInstance();
    return timer != nullptr ? timer->getTime() : 0.0f;
}

bool isProjectile(world::IObject* object)
{
    // Null objects and objects without a template count as no projectile, so callers need no test
    // of their own.
    world::IObjectTemplate* t = object != nullptr ? object->getTemplate() : nullptr;
    return t != nullptr && t->getClassId() == world::c_templateClassProjectile;
}

// The shooter of a projectile: the AI object of his vehicle's root and his team.
AIObject* shooterOf(world::IObject* projectile, int32_t& team)
{
    // Set first, so a failed lookup leaves -1. The team can be valid even when null is returned,
    // if the vehicle's root has no AI object.
    team = -1;
    IAIGameQueries* queries = AI::gameQueries();
    if (queries == nullptr || world::playerManager == nullptr)
        return nullptr;
    world::IPlayer* player = world::playerManager->getPlayerById(queries->getProjectileOwner(projectile));
    world::IObject* vehicle = player != nullptr ? player->getVehicle() : nullptr;
    // The player must still be in a vehicle when this is asked; if he has left it while the
    // projectile flew, there is no shooter and the hit is not handled.
    if (vehicle == nullptr)
        return nullptr;
    team = queries->getPlayerTeam(player);
    // The player may sit in a part of a larger object, so the AI object is looked up on the root.
    return AI::aiObjectOf(world::getRootParent(vehicle));
}

// The bot that plays the player when it is not deactivated, with its index.
Bot* activeBotOfPlayer(int32_t playerId, int32_t& index)
{
    // Stays -1 when null is returned; record() turns that index into a null record.
    index = -1;
    BotManager* bots = BotManager::getManager();
    Bot* bot = bots != nullptr ? bots->getBotOfPlayerId(playerId) : nullptr;
    if (bot == nullptr || bot->isDeactivated())
        return nullptr;
    const std::vector<int32_t>& table = bots->getPlayerToBot();
    // Unchecked access: it relies on getBotOfPlayerId giving a bot only for ids inside this table.
    index = table[size_t(playerId)];
    return bot;
}

// A projectile's shot id: its object's id.
int32_t shotIdOf(world::IObject* projectile) { return projectile != nullptr ? projectile->getId() : -1; }

// The six per-category values a threat carries: the strengths the
// shooter's record shows (zeros without a unit plug-in).
void fillCategories(ThreatRecord& threat, const Information* seen)
{
    // The cast is unchecked; the plug-in index alone decides the type, so the two must be changed
    // together.
    const auto* unit =
        seen != nullptr ? static_cast<const UnitInformation*>(seen->getPlugIn(IPIIndexUnit)) : nullptr;
    if (unit == nullptr)
        return;
    const std::vector<float>& strengths = unit->getBattleStrengths();
    // Stops at the shorter of the two lists; categories beyond it keep their initial values.
    for (size_t i = 0; i < threat.categories.size() && i < strengths.size(); ++i)
        threat.categories[i] = strengths[i];
}

// The physical class (0..5) of the object behind an AI object, -1 for none.
int32_t physicalClassOf(AIObject* object)
{
    // Accepts null, so callers can pass a lookup's result directly and test just for a negative
    // class.
    auto* physical = object != nullptr ? static_cast<AIObjectPhysical*>(object->getPlugIn(PKPhysical)) : nullptr;
    return physical != nullptr && physical->getTemplate() != nullptr ? physical->getTemplate()->getStrType() : -1;
}

} // namespace

// A negative count would become a huge size_t, so it is raised to 0 and no bot has a record.
AICollisionHandler::AICollisionHandler(int32_t maxBots) : m_shots(size_t(std::max(maxBots, 0))) {}

AICollisionHandler::ShotRecord* AICollisionHandler::record(int32_t botIndex)
{
    // The sign is tested before the cast, since -1 as size_t would be a huge index.
    return botIndex >= 0 && size_t(botIndex) < m_shots.size() ? &m_shots[size_t(botIndex)] : nullptr;
}

const AICollisionHandler::ShotRecord* AICollisionHandler::getShot(int32_t botIndex) const
{
    return botIndex >= 0 && size_t(botIndex) < m_shots.size() ? &m_shots[size_t(botIndex)] : nullptr;
}

// A bot has a single record, so a new shot replaces the one before, finished or not.
void AICollisionHandler::trackShot(int32_t botIndex, world::IObject* projectile, const kov2::Vec3& target)
{
    ShotRecord* shot = record(botIndex);
    if (shot == nullptr || projectile == nullptr)
        return;
    // endPosition keeps its old value here; finishedShot() hides it until update() sets a new one.
    shot->finished = false;
    shot->active = true;
    shot->projectile = projectile;
    shot->targetPosition = target;
    // lastPosition starts at the start position, so it is valid even if the first update already
    // finds the projectile beyond the target distance.
    shot->startPosition = shot->lastPosition = projectile->getAbsolutePosition();
    shot->targetDistance = shot->startPosition.distance(target);
    shot->apexHeight = shot->startPosition.y;
}

void AICollisionHandler::clearBotCollision(int32_t botIndex)
{
    // Only the flags are cleared; the projectile reference stays until the next trackShot or
    // reset().
    if (ShotRecord* shot = record(botIndex)) {
        shot->active = false;
        shot->finished = false;
    }
}

bool AICollisionHandler::isShotFinished(int32_t botIndex) const { return finishedShot(botIndex) != nullptr; }

const AICollisionHandler::ShotRecord* AICollisionHandler::finishedShot(int32_t botIndex) const
{
    const ShotRecord* shot = getShot(botIndex);
    // The one gate for all getters: a record that is still flying or has been cleared shows
    // nothing.
    return shot != nullptr && shot->active && shot->finished ? shot : nullptr;
}

// Without a finished shot this gives a default vector, which looks like any other position; ask
// isShotFinished first or use getShotPositions, which reports failure.
kov2::Vec3 AICollisionHandler::getBotVectorA(int32_t botIndex) const
{
    const ShotRecord* shot = finishedShot(botIndex);
    return shot != nullptr ? shot->lastPosition : kov2::Vec3();
}

kov2::Vec3 AICollisionHandler::getBotPoint(int32_t botIndex) const
{
    const ShotRecord* shot = finishedShot(botIndex);
    return shot != nullptr ? shot->endPosition : kov2::Vec3();
}

kov2::Vec3 AICollisionHandler::getBotVectorB(int32_t botIndex) const
{
    const ShotRecord* shot = finishedShot(botIndex);
    return shot != nullptr ? shot->targetPosition : kov2::Vec3();
}

float AICollisionHandler::getBotValue(int32_t botIndex) const
{
    // Without a finished shot the result is 0, which is also a possible height.
    const ShotRecord* shot = finishedShot(botIndex);
    return shot != nullptr ? shot->apexHeight : 0.0f;
}

bool AICollisionHandler::getShotPositions(int32_t botIndex, kov2::Vec3& last, kov2::Vec3& end) const
{
    const ShotRecord* shot = finishedShot(botIndex);
    if (shot == nullptr)
        return false;
    // The outputs are written only on success; on false they keep the caller's values.
    last = shot->lastPosition;
    end = shot->endPosition;
    return true;
}

bool AICollisionHandler::getRecord(int32_t botIndex, HandlerCollisionRecord& record)
{
    if (!hasBotCollision(botIndex))
        return false;
    // The record gets the last position short of the target distance, the first one at or beyond
    // it, the target itself and the greatest height seen, in this order.
    record.vectorA = getBotVectorA(botIndex);
    record.pointB = getBotPoint(botIndex);
    record.vectorC = getBotVectorB(botIndex);
    record.value = getBotValue(botIndex);
    return true;
}

void AICollisionHandler::update()
{
    for (ShotRecord& shot : m_shots) {
        if (!shot.active || shot.finished)
            continue;
        world::IObject* projectile = shot.projectile.get();
        // If the projectile goes away before it has flown far enough, the record stays active but
        // unfinished, so no result shows until a later shot replaces it.
        if (projectile == nullptr)
            continue;
        const kov2::Vec3 p = projectile->getAbsolutePosition();
        // Taken before the distance test, so the position that ends the shot counts for the height
        // too.
        shot.apexHeight = std::max(shot.apexHeight, p.y);
        // Straight distance from the start, not the length of the path. With the target 100 away
        // and the projectile seen at 96 and then 104, lastPosition is the point at 96 and
        // endPosition the point at 104, one on each side of the target distance.
        if (shot.startPosition.distance(p) < shot.targetDistance)
            shot.lastPosition = p;
        else {
            shot.finished = true;
            shot.endPosition = p;
        }
    }
}

void AICollisionHandler::clearAll()
{
    for (int32_t i = 0; i < int32_t(m_shots.size()); ++i)
        clearBotCollision(i);
}

void AICollisionHandler::reset()
{
    const size_t count = m_shots.size();
    // Clearing first matters: resize alone would keep the old records, while this builds new ones
    // and drops their projectile references.
    m_shots.clear();
    m_shots.resize(count);
}

// Works on x and z only, so height plays no part. For a segment from (0, 0) to (10, 0) and a point
// at (13, 4), t is 130 / 100 = 1.3, clamped to 1, and the distance to the end (10, 0) is 5.
float AICollisionHandler::groundDistanceToSegment(const kov2::Vec3& p, const kov2::Vec3& a, const kov2::Vec3& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float length2 = dx * dx + dz * dz;
    // A segment without length gives t = 0, the distance to a, instead of a division by zero.
    float t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + t * dx - p.x;
    const float ez = a.z + t * dz - p.z;
    return std::sqrt(ex * ex + ez * ez);
}

float AICollisionHandler::countDamage(float done, float possible, float added)
{
    const float value = done + added;
    // Damage that would pass the possible total is dropped whole, not cut to fit: with 8 done of
    // 10 possible, adding 2 gives 10 but adding 3 leaves 8.
    return value <= possible ? value : done;
}

void AICollisionHandler::onWeaponFired(world::IObject* projectile)
{
    if (!isProjectile(projectile))
        return;
    int32_t team = -1;
    AIObject* shooter = shooterOf(projectile, team);
    world::IObject* shooterObject = shooter != nullptr ? shooter->getObject() : nullptr;
    if (shooterObject == nullptr)
        return;
    // Not null here, because shooterOf finds a shooter only when the queries exist.
    IAIGameQueries* queries = AI::gameQueries();
    int32_t index = -1;
    if (Bot* bot = activeBotOfPlayer(queries->getProjectileOwner(projectile), index))
        onBotFired(*bot, index, projectile, shotIdOf(projectile), projectile->getAbsolutePosition());
    // Raised for any shooter with an AI object, bot or not. With alongPath false, the distance to
    // the shooter decides who is alarmed.
    alarm(shooter, team, shooterObject->getAbsolutePosition(), projectile->getAbsolutePosition(), false);
}

void AICollisionHandler::onBotFired(Bot& bot, int32_t botIndex, world::IObject* projectile, int32_t shotId,
                                    const kov2::Vec3& firingPosition)
{
    kov2::Vec3 aim;
    // The bot decides whether this shot is tracked and supplies the aim point; the damage booking
    // below happens either way.
    if (bot.requestShotTracking(shotId, firingPosition, aim))
        trackShot(botIndex, projectile, aim);
    if (informationManager == nullptr)
        return;
    Information* equipment = informationManager->getInformation(bot.getCurrentEquipment());
    Information* aimedAt = informationManager->getInformation(bot.getCurrentTarget());
    AIObject* vehicle = equipment != nullptr ? equipment->getAIObject() : nullptr;
    AIObject* target = aimedAt != nullptr ? aimedAt->getAIObject() : nullptr;
    auto* armament = vehicle != nullptr ? static_cast<AIObjectArmament*>(vehicle->getPlugIn(PKArmament)) : nullptr;
    if (armament == nullptr || target == nullptr)
        return;
    const int32_t slot = bot.getCurrentWeaponSlot();
    WeaponFireArm* weapon = armament->getWeapon(slot);
    // Target records are found by the handle under which the bot's own team knows the target.
    float* record = bot.getTargetRecord(target->getInformation(bot.getTeam()));
    const int32_t physicalClass = physicalClassOf(target);
    // A target without a physical class has no strength to look up, so nothing is booked for it.
    if (weapon != nullptr && weapon->getTemplate() != nullptr && record != nullptr && physicalClass >= 0)
        addPossibleDamage(record, slot, *weapon->getTemplate(), physicalClass);
}

bool AICollisionHandler::validSlot(int32_t slot)
{
    if (slot >= 0 && slot < 8)
        return true;
    // The record has eight slots a side: another slot would write into the
    // wrong entries or past the record.
    kov2::DebugMessage(kov2::DTAssert, c_collisionSource, __LINE__, "0 <= weaponId && weaponId < 8")
        << "Illegal weaponId!" << slot;
    return false;
}

void AICollisionHandler::addPossibleDamage(float* record, int32_t slot, const WeaponTemplate& weapon,
                                           int32_t physicalClass)
{
    if (record == nullptr || !validSlot(slot))
        return;
    auto value = [&weapon](int32_t c) { return float(weapon.getStrength(ai::CombatStrengthType(c))); };
    float& possible = record[Bot::c_targetPossibleDamage + slot];
    // Classes 0 to 3 add the strengths from their own class up to 3: with strengths 1, 2, 3, 4,
    // class 0 adds 10 and class 2 adds 3 + 4 = 7. Class 4 adds just its own, class 5 adds those of
    // 2, 3 and 5, and any other class adds nothing.
    if (physicalClass >= 0 && physicalClass <= 3)
        for (int32_t c = physicalClass; c <= 3; ++c)
            possible += value(c);
    else if (physicalClass == 4)
        possible += value(4);
    else if (physicalClass == 5)
        possible += value(2) + value(3) + value(5);
}

void AICollisionHandler::addDoneDamage(float* record, int32_t slot, const WeaponTemplate& weapon,
                                       int32_t physicalClass)
{
    if (record == nullptr || !validSlot(slot) || physicalClass < 0 || physicalClass > 5)
        return;
    float& done = record[Bot::c_targetDoneDamage + slot];
    // Only the strength against the target's own class counts here. In the class 2 example one
    // shot makes 7 possible and each damage event adds 3: two give 6, and a third would make 9 and
    // is dropped.
    done = countDamage(done, record[Bot::c_targetPossibleDamage + slot],
                       float(weapon.getStrength(ai::CombatStrengthType(physicalClass))));
}

void AICollisionHandler::onProjectileHit(world::IObject* projectile, world::IObject* hit, int32_t argument)
{
    if (!isProjectile(projectile))
        return;
    int32_t team = -1;
    AIObject* shooter = shooterOf(projectile, team);
    // Without a shooter nothing follows: no threat, no hit count, no alarm and no onShotHit.
    if (shooter == nullptr || shooter->getObject() == nullptr)
        return;
    int32_t index = -1;
    // The queries exist here, since a shooter was found through them.
    Bot* bot = activeBotOfPlayer(AI::gameQueries()->getProjectileOwner(projectile), index);
    onHit(shooter, team, bot, hit, projectile->getAbsolutePosition(), shotIdOf(projectile), argument);
}

void AICollisionHandler::onHit(AIObject* shooter, int32_t shooterTeam, Bot* shooterBot, world::IObject* hit,
                               const kov2::Vec3& projectilePosition, int32_t shotId, int32_t argument)
{
    world::IObject* shooterObject = shooter != nullptr ? shooter->getObject() : nullptr;
    if (shooterObject == nullptr)
        return;
    const kov2::Vec3 from = shooterObject->getAbsolutePosition();
    // hit may be null for a projectile that struck no object; then only the alarm at the end runs.
    if (hit != nullptr) {
        AIObject* hitAI = AI::aiObjectOf(world::getRootParent(hit));
        BotManager* bots = BotManager::getManager();
        Bot* victim = hitAI != nullptr && bots != nullptr ? bots->getBotOfObject(hitAI) : nullptr;
        // Teams are not compared here, so a bot struck by its own side gets the threat as well.
        if (victim != nullptr && !victim->isDeactivated() && informationManager != nullptr) {
            // The handle by which the victim's team knows the shooter. It goes to addThreat below,
            // whereas threats from alarm() carry -1.
            const uint32_t handle = shooter->getInformation(victim->getTeam());
            Information* seen = informationManager->getInformation(handle);
            if (seen != nullptr)
                seen->raise(aiTime(), 1.0f);
            ThreatRecord threat;
            // Marks a direct hit; alarm() leaves this field at its initial value.
            threat.hit = 1;
            fillCategories(threat, seen);
            threat.from = from;
            threat.to = projectilePosition;
            threat.time = aiTime();
            victim->addThreat(threat, int32_t(handle));
        }
        // Counts a hit on any AI object for which the bot has a record, whether or not a bot plays
        // it.
        if (shooterBot != nullptr && hitAI != nullptr)
            if (float* record = shooterBot->getTargetRecord(hitAI->getInformation(shooterBot->getTeam())))
                record[Bot::c_targetHits] += 1.0f;
        if (shooterBot != nullptr)
            shooterBot->onShotHit(shotId, hit, argument);
    }
    // The struck bot is not left out, so if it is on another team and near the path it gets a
    // second threat.
    alarm(shooter, shooterTeam, from, projectilePosition, true);
}

void AICollisionHandler::onProjectileRemoved(world::IObject* projectile)
{
    IAIGameQueries* queries = AI::gameQueries();
    if (projectile == nullptr || queries == nullptr)
        return;
    int32_t index = -1;
    // Needs no shooter or vehicle, so the bot hears of its shot's end even after it has left the
    // vehicle it fired from.
    if (Bot* bot = activeBotOfPlayer(queries->getProjectileOwner(projectile), index))
        bot->onShotRemoved(shotIdOf(projectile));
}

void AICollisionHandler::onProjectileImpact(int32_t playerId, int32_t shotId, const kov2::Vec3& position)
{
    int32_t index = -1;
    if (Bot* bot = activeBotOfPlayer(playerId, index))
        bot->onShotImpact(shotId, position);
}

// The damage amount is unnamed and unused: done damage is booked from the weapon's strength table,
// in the same units as possible damage.
void AICollisionHandler::onDamage(world::IObject* damaged, float, int32_t attackerPlayerId, int32_t weaponTemplateId)
{
    // A weapon id of -1 means no weapon is known, so no slot can be credited.
    if (weaponTemplateId == -1 || damaged == nullptr || world::objectTemplateManager == nullptr ||
        world::playerManager == nullptr)
        return;
    world::IObjectTemplate* fired = world::objectTemplateManager->getTemplateById(weaponTemplateId);
    WeaponTemplateManager* weapons = WeaponTemplateManager::getInstance();
    // The object template and the AI weapon template are matched by name.
    WeaponTemplate* weapon = fired != nullptr && weapons != nullptr ? weapons->getTemplate(fired->getName()) : nullptr;
    world::IPlayer* attacker = world::playerManager->getPlayerById(attackerPlayerId);
    world::IObject* vehicle = attacker != nullptr ? attacker->getVehicle() : nullptr;
    AIObject* attackerAI = vehicle != nullptr ? AI::aiObjectOf(world::getRootParent(vehicle)) : nullptr;
    if (weapon == nullptr || attackerAI == nullptr || attackerAI->getPlugIn(PKArmament) == nullptr)
        return;
    BotManager* bots = BotManager::getManager();
    Bot* bot = bots != nullptr ? bots->getBotOfObject(attackerAI) : nullptr;
    if (bot == nullptr || bot->isDeactivated())
        return;
    AIObject* target = AI::aiObjectOf(world::getRootParent(damaged));
    const int32_t physicalClass = physicalClassOf(target);
    // target is tested only now because physicalClassOf accepts null.
    if (target == nullptr || physicalClass < 0)
        return;
    float* record = bot->getTargetRecord(target->getInformation(bot->getTeam()));
    const int32_t slot = AIObjectArmament::activationIndex(*weapon);
    // Slot -1 is stopped here, as validSlot would report it as an illegal weapon id.
    if (record == nullptr || slot == -1)
        return;
    addDoneDamage(record, slot, *weapon, physicalClass);
}

void AICollisionHandler::alarm(AIObject* shooter, int32_t shooterTeam, const kov2::Vec3& from, const kov2::Vec3& to,
                               bool alongPath)
{
    BotManager* bots = BotManager::getManager();
    if (bots == nullptr || informationManager == nullptr)
        return;
    const float now = aiTime();
    for (uint32_t i = 0; i < bots->getBotCount(); ++i) {
        Bot* bot = bots->getBotOrNull(i);
        // Bots on the shooter's own team are never alarmed by his fire.
        if (bot == nullptr || bot->isDeactivated() || bot->getTeam() == shooterTeam)
            continue;
        Information* equipment = informationManager->getInformation(bot->getCurrentEquipment());
        // A bot's position comes from its equipment's information, so a bot without one cannot be
        // placed and is skipped.
        if (equipment == nullptr)
            continue;
        const kov2::Vec3 at = equipment->getPosition();
        // A hit alarms bots close to the line from shooter to impact, measured on the ground; a
        // shot alarms those close to the shooter, measured with height.
        const bool near = alongPath ? groundDistanceToSegment(at, from, to) < c_nearMissDistance
                                    : at.distance(from) < c_fireAlarmDistance;
        if (!near)
            continue;
        Information* seen =
            shooter != nullptr ? informationManager->getInformation(shooter->getInformation(bot->getTeam())) : nullptr;
        if (seen != nullptr)
            seen->raise(now, 1.0f);
        ThreatRecord threat;
        // If the team has no information on the shooter, the threat is still sent, just without
        // strengths.
        fillCategories(threat, seen);
        threat.from = from;
        threat.to = to;
        threat.time = now;
        // The -1 stands in place of the shooter's handle, which only a direct hit passes on.
        bot->addThreat(threat, -1);
    }
}

} // namespace tovi::tw
