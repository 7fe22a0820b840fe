/*
 * Answers the path caches' questions about a bot and its obstacles by resolving handles to
 * information records at the time of each call, so no record or object is held between calls.
 * Positions and type bits come from the record, while radius and top speed come from the templates
 * behind the AI object's plug-ins. Queries that depend on a record return false without one, and
 * the time and timeout getters fall back to constants when their service is absent.
 */
#include "AI/BotPathBody.h"

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/IAIPathfindingSetup.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/AIEnums.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::tw {

namespace {

const char* const c_botPathBodySource = "AIBot\\BotPathCache";

// The speed above which (times 1.2) a potential obstacle is too fast to
// wait for; the setup carries no such value yet.
constexpr float c_obstacleSpeed = 2.0f;

// Handle 0 and an absent manager both give null, so callers need a single null test.
Information* informationOf(uint32_t handle)
{
    return informationManager != nullptr && handle != 0 ? informationManager->getInformation(handle) : nullptr;
}

const AIObjectPhysical* physicalOf(const Information& info)
{
    AIObject* object = info.getAIObject();
    return object != nullptr ? static_cast<const AIObjectPhysical*>(object->getPlugIn(PKPhysical)) : nullptr;
}

const AIObjectMobile* mobileOf(const Information& info)
{
    AIObject* object = info.getAIObject();
    return object != nullptr ? static_cast<const AIObjectMobile*>(object->getPlugIn(PKMobile)) : nullptr;
}

// The record's own speed wins where it has a mobile plug-in. Otherwise the live object's velocity
// is used, and something with neither counts as standing still.
float speedOf(const Information& info)
{
    if (const auto* mobile = static_cast<const MobileInformation*>(info.getPlugIn(IPIIndexMobile)))
        return mobile->getSpeed();
    const AIObjectMobile* mobile = mobileOf(info);
    return mobile != nullptr ? mobile->getVelocity().length() : 0.0f;
}

} // namespace

bool BotPathBody::getState(BotPathBodyState& state)
{
    Information* info = informationOf(m_bot.getCurrentEquipment());
    if (info == nullptr)
        return false;
    // Reset first, so that fields whose plug-in or template is absent keep their defaults instead
    // of values from the caller's earlier use.
    state = BotPathBodyState();
    state.position = info->getPosition();
    // The templates carry no front offset: the front point is the position.
    state.front = state.position;
    if (const AIObjectPhysical* physical = physicalOf(*info)) {
        // The flag stands for the template, not just the plug-in, because the radius is read from
        // the template.
        state.hasPhysical = physical->getTemplate() != nullptr;
        state.radius = state.hasPhysical ? physical->getTemplate()->m_radius : 0.0f;
    }
    if (const AIObjectMobile* mobile = mobileOf(*info)) {
        state.hasMobile = mobile->getTemplate() != nullptr;
        if (state.hasMobile) {
            state.vehicle = mobile->getTemplate()->m_vehicleNumber;
            state.maxSpeed = mobile->getTemplate()->m_maxSpeed;
        }
    }
    state.speed = speedOf(*info);
    const int32_t types = info->getTypes();
    // The types are a bit mask and ITSoldier is a bit number, hence the shift; one record can
    // carry several types at once.
    state.soldier = (types & (1 << ai::ITSoldier)) != 0;
    state.air = (types & (1 << ai::ITAir)) != 0;
    state.lodLevel = m_bot.getLodLevel();
    return true;
}

bool BotPathBody::getLastValidPosition(kov2::Vec3& position)
{
    Information* info = informationOf(m_bot.getCurrentEquipment());
    const AIObjectMobile* mobile = info != nullptr ? mobileOf(*info) : nullptr;
    return mobile != nullptr && mobile->getLastValidPosition(position);
}

bool BotPathBody::describeObstacle(uint32_t handle, ObstacleDescription& description)
{
    Information* info = informationOf(handle);
    if (info == nullptr || info->getAIObject() == nullptr)
        return false;
    AIObject* object = info->getAIObject();
    if (!object->isPrimary()) {
        kov2::DebugMessage(kov2::DTAssert, c_botPathBodySource, __LINE__, "info->isPrimary()")
            << "ObstacleInfo isn't a primary object";
        return false;
    }
    const AIObjectPhysical* physical = physicalOf(*info);
    if (physical == nullptr || physical->getTemplate() == nullptr)
        return false;
    // The bot's own vehicle, or a part of it, is no obstacle.
    IAIObject* own = m_bot.getVehicleAIObject();
    kov2::world::IObject* obstacleObject = object->getObject();
    // The comparison needs a vehicle object on the bot's side, so without one no obstacle is
    // described.
    if (obstacleObject == nullptr || own == nullptr || static_cast<AIObject*>(own) == object)
        return false;
    kov2::world::IObject* ownObject = static_cast<AIObject*>(own)->getObject();
    // The test climbs to the obstacle's root, so a part nested at any depth is recognised as long
    // as the bot's own object is that root.
    if (ownObject == nullptr || kov2::world::getRootParent(obstacleObject) == ownObject)
        return false;
    const kov2::Mat4 transform = info->getTransform();
    description = ObstacleDescription();
    description.radius = physical->getTemplate()->m_radius;
    description.centre = info->getPosition();
    // Row 2 of the transform is the forward axis and row 0 the side axis.
    description.forward = transform.getRow(2);
    description.side = transform.getRow(0);
    const int32_t types = info->getTypes();
    description.soldier = (types & (1 << ai::ITSoldier)) != 0;
    description.naval = (types & (1 << ai::ITNaval)) != 0;
    // Without a measured outline the obstacle is one circle of its own radius.
    description.outlineRadius = description.radius;
    // The outline lies in the ground plane and drops the height. A centre of (10, 2, 20) with
    // radius 3 gives the single point (10, 20) and an outline radius of 3.
    description.outline.emplace_back(description.centre.x, description.centre.z);
    return true;
}

bool BotPathBody::getObstacleSpeed(uint32_t handle, float& speed)
{
    Information* info = informationOf(handle);
    if (info == nullptr)
        return false;
    speed = speedOf(*info);
    return true;
}

Waypoint* BotPathBody::getWaypoint() { return m_bot.getWaypoint(); }

std::string BotPathBody::getName() { return m_bot.getPlayerName(); }

int32_t BotPathBody::getBotIndex() { return m_bot.getBotNumber(); }

float BotPathBody::getObstacleTimeout()
{
    IAIPathfindingSetup* setup = IAIPathfindingSetup::getInstance();
    return setup != nullptr ? setup->getObstacleTimeout() : 10.0f;
}

float BotPathBody::getObstacleSpeed() { return c_obstacleSpeed; }

float BotPathBody::getTime()
{
    IAITimer* timer = IAITimer::getInstance();
    return timer != nullptr ? timer->getTime() : 0.0f;
}

} // namespace tovi::tw
