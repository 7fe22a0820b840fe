/*
 * What the roam and cover behaviours read about a bot and the objects
 * around it, each through the object's information record looked up at use:
 * plug-ins, speeds, radii, the physical class, unit strengths, the order
 * factor. A missing record or plug-in reads as the neutral value.
 */
#pragma once

#include <cstdint>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIUtils/AIEnums.h"
#include "Engine/Math/BoundingBox.h"

namespace tovi::tw::AI {

inline Information* informationOf(uint32_t handle)
{
    return informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
}

inline Information* equipmentOf(const Bot* bot) { return bot != nullptr ? informationOf(bot->getCurrentEquipment()) : nullptr; }

inline Bot* botOf(int32_t index)
{
    IBotManager* manager = IBotManager::getInstance();
    return manager != nullptr && index >= 0 ? manager->getBotOrNull(uint32_t(index)) : nullptr;
}

// The soldier's eye in a pose (1 standing, 2 crouching, 3 lying), as the
// game places its camera; without the game's answer, a soldier's usual eye
// heights above his position.
inline kov2::Vec3 poseViewPoint(const Information& soldier, int32_t pose)
{
    constexpr float c_eyeHeights[3] = {0.75f, 0.2f, -0.55f};
    kov2::Vec3 point;
    AIObject* object = soldier.getAIObject();
    IAIGameQueries* queries = gameQueries();
    if (queries != nullptr && object != nullptr && object->getObject() != nullptr &&
        queries->getPoseViewPoint(object->getObject(), pose, point))
        return point;
    return soldier.getPosition() + kov2::Vec3(0.0f, c_eyeHeights[pose >= 1 && pose <= 3 ? pose - 1 : 0], 0.0f);
}

template <class PlugIn>
PlugIn* objectPlugIn(const Information* info, int32_t kind)
{
    AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
    return object != nullptr ? static_cast<PlugIn*>(object->getPlugIn(kind)) : nullptr;
}

inline const AITemplateMobile* mobileTemplateOf(const Information* info)
{
    const auto* mobile = objectPlugIn<AIObjectMobile>(info, PKMobile);
    return mobile != nullptr ? mobile->getTemplate() : nullptr;
}

inline float maxSpeedOf(const Information* info)
{
    const AITemplateMobile* t = mobileTemplateOf(info);
    return t != nullptr ? t->m_maxSpeed : 0.0f;
}

inline int32_t vehicleNumberOf(const Information* info)
{
    const AITemplateMobile* t = mobileTemplateOf(info);
    return t != nullptr ? t->m_vehicleNumber : -1;
}

inline const AITemplateControlInfo* controlTemplateOf(const Information* info)
{
    const auto* control = objectPlugIn<AIObjectControlInfo>(info, PKControlInfo);
    return control != nullptr ? control->getTemplate() : nullptr;
}

inline uint64_t driveMaskOf(const Information* info)
{
    const AITemplateControlInfo* controls = controlTemplateOf(info);
    return controls != nullptr ? uint64_t(uint32_t(controls->getDriveControls())) : 0;
}

inline uint64_t lookMaskOf(const Information* info)
{
    const AITemplateControlInfo* controls = controlTemplateOf(info);
    return controls != nullptr ? uint64_t(uint32_t(controls->getLookControls())) : 0;
}

// The physical class (battle-strength kind); 0, infantry, without one.
inline int32_t physicalClassOf(const Information* info)
{
    const auto* physical = objectPlugIn<AIObjectPhysical>(info, PKPhysical);
    return physical != nullptr && physical->getTemplate() != nullptr ? physical->getTemplate()->getStrType() : 0;
}

inline float radiusOf(const Information* info)
{
    const auto* physical = info != nullptr ? static_cast<const PhysicalInformation*>(info->getPlugIn(IPIIndexPhysical))
                                           : nullptr;
    return physical != nullptr ? physical->getBoundingRadius() : 0.0f;
}

// Width (greater of x and z) and height (y) of the object's box; false without a geometry.
inline bool extentsOf(const Information* info, float& width, float& height)
{
    const auto* physical = objectPlugIn<AIObjectPhysical>(info, PKPhysical);
    kov2::BoundingBox box;
    if (physical == nullptr || !physical->getBox(box))
        return false;
    const kov2::Vec3 size = box.max - box.min;
    width = size.x > size.z ? size.x : size.z;
    height = size.y;
    return true;
}

// The unit's battle strength against the class: its weight and its threat.
inline float unitStrengthOf(const Information* info, int32_t cls)
{
    const auto* unit = info != nullptr ? static_cast<const UnitInformation*>(info->getPlugIn(IPIIndexUnit)) : nullptr;
    if (unit == nullptr || cls < 0 || size_t(cls) >= unit->getBattleStrengths().size())
        return 0.0f;
    return unit->getBattleStrengths()[size_t(cls)];
}

// The factor by which an order scales the behaviour; 1 without an order for it.
inline float orderFactorOf(const Bot* bot, int32_t behaviourId)
{
    const auto* main = dynamic_cast<const BotMain*>(bot);
    return main != nullptr && main->isOrderedBehaviour(behaviourId) ? main->getCurrentBehaviourFactor() : 1.0f;
}

} // namespace tovi::tw::AI
