/*
 * The two ways the game asks an object for its armor. Damage, kills and the
 * player's vehicle take the armor of the object or of the nearest object
 * above it (a turret hit damages its tank); what asks about one object
 * itself (a soldier's health on the network, a medic's patient, a
 * projectile's own armor, the proximity fuse's targets) takes only the
 * object's own component. The two agree on any object that has armor of
 * its own or has no parent.
 *
 *     if (IArmor* armor = world::armorOf(hitObject))
 *         armor->takeDamage(5.0f);
 */
#pragma once

#include "Engine/World/IArmor.h"
#include "Engine/World/IObject.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

// The armor of the object or of its nearest ancestor that has one; null without one or for null.
inline IArmor* armorOf(IObject* object)
{
    return object != nullptr ? static_cast<IArmor*>(findArmor(object)) : nullptr;
}

// The object's own armor component, never an ancestor's; null without one or for null.
inline IArmor* ownArmorOf(IObject* object)
{
    return object != nullptr ? static_cast<IArmor*>(object->getComponent(c_iidArmor, c_iidArmor)) : nullptr;
}

} // namespace tovi::kov2::world
