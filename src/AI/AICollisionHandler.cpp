#include "AI/AICollisionHandler.h"

#include <algorithm>
#include <cmath>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIPathFinding/AIInterfaces.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::tw {

namespace {

namespace world = kov2::world;

float aiTime()
{
    IAITimer* timer = IAITimer::getInstance();
    return timer != nullptr ? timer->getTime() : 0.0f;
}

bool isProjectile(world::IObject* object)
{
    world::IObjectTemplate* t = object != nullptr ? object->getTemplate() : nullptr;
    return t != nullptr && t->getClassId() == world::c_templateClassProjectile;
}

// The shooter of a projectile: the AI object of his vehicle's root and his team.
AIObject* shooterOf(world::IObject* projectile, int32_t& team)
{
    team = -1;
    IAIGameQueries* queries = AI::gameQueries();
    if (queries == nullptr || world::playerManager == nullptr)
        return nullptr;
    world::IPlayer* player = world::playerManager->getPlayerById(queries->getProjectileOwner(projectile));
    world::IObject* vehicle = player != nullptr ? player->getVehicle() : nullptr;
    if (vehicle == nullptr)
        return nullptr;
    team = queries->getPlayerTeam(player);
    return AI::aiObjectOf(world::getRootParent(vehicle));
}

} // namespace

AICollisionHandler::AICollisionHandler(int32_t maxBots) : m_shots(size_t(std::max(maxBots, 0))) {}

AICollisionHandler::ShotRecord* AICollisionHandler::record(int32_t botIndex)
{
    return botIndex >= 0 && size_t(botIndex) < m_shots.size() ? &m_shots[size_t(botIndex)] : nullptr;
}

const AICollisionHandler::ShotRecord* AICollisionHandler::getShot(int32_t botIndex) const
{
    return botIndex >= 0 && size_t(botIndex) < m_shots.size() ? &m_shots[size_t(botIndex)] : nullptr;
}

void AICollisionHandler::trackShot(int32_t botIndex, world::IObject* projectile, const kov2::Vec3& target)
{
    ShotRecord* shot = record(botIndex);
    if (shot == nullptr || projectile == nullptr)
        return;
    shot->finished = false;
    shot->active = true;
    shot->projectile = projectile;
    shot->targetPosition = target;
    shot->startPosition = shot->lastPosition = projectile->getAbsolutePosition();
    shot->targetDistance = shot->startPosition.distance(target);
    shot->apexHeight = shot->startPosition.y;
}

void AICollisionHandler::clearBotCollision(int32_t botIndex)
{
    if (ShotRecord* shot = record(botIndex)) {
        shot->active = false;
        shot->finished = false;
    }
}

bool AICollisionHandler::isShotFinished(int32_t botIndex) const
{
    const ShotRecord* shot = getShot(botIndex);
    return shot != nullptr && shot->finished;
}

void AICollisionHandler::update()
{
    for (ShotRecord& shot : m_shots) {
        if (!shot.active || shot.finished)
            continue;
        world::IObject* projectile = shot.projectile.get();
        if (projectile == nullptr)
            continue;
        const kov2::Vec3 p = projectile->getAbsolutePosition();
        shot.apexHeight = std::max(shot.apexHeight, p.y);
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
    m_shots.clear();
    m_shots.resize(count);
}

float AICollisionHandler::groundDistanceToSegment(const kov2::Vec3& p, const kov2::Vec3& a, const kov2::Vec3& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float length2 = dx * dx + dz * dz;
    float t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + t * dx - p.x;
    const float ez = a.z + t * dz - p.z;
    return std::sqrt(ex * ex + ez * ez);
}

float AICollisionHandler::countDamage(float done, float possible, float added)
{
    const float value = done + added;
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
    alarm(shooter, team, shooterObject->getAbsolutePosition(), projectile->getAbsolutePosition(), false);
}

void AICollisionHandler::onProjectileHit(world::IObject* projectile, world::IObject*, int32_t)
{
    // The hit bot's own notice and the firer's statistics come with the bots;
    // the near-miss alarm needs only the path.
    if (!isProjectile(projectile))
        return;
    int32_t team = -1;
    AIObject* shooter = shooterOf(projectile, team);
    world::IObject* shooterObject = shooter != nullptr ? shooter->getObject() : nullptr;
    if (shooterObject == nullptr)
        return;
    alarm(shooter, team, shooterObject->getAbsolutePosition(), projectile->getAbsolutePosition(), true);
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
        if (bot == nullptr || bot->isDeactivated() || bot->getTeam() == shooterTeam)
            continue;
        Information* equipment = informationManager->getInformation(bot->getCurrentEquipment());
        if (equipment == nullptr)
            continue;
        const kov2::Vec3 at = equipment->getPosition();
        const bool near = alongPath ? groundDistanceToSegment(at, from, to) < c_nearMissDistance
                                    : at.distance(from) < c_fireAlarmDistance;
        if (!near)
            continue;
        if (shooter != nullptr)
            if (Information* seen = informationManager->getInformation(shooter->getInformation(bot->getTeam())))
                seen->raise(now, 1.0f);
        ThreatRecord threat;
        threat.from = from;
        threat.to = to;
        threat.time = now;
        bot->addThreat(threat, -1);
    }
}

} // namespace tovi::tw
