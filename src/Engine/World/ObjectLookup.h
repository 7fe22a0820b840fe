/*
 * Small lookups that many modules make on the world: an object by id while
 * it lives, the root of an object's hierarchy, and the running game's clock.
 *
 *     if (IObject* vehicle = world::liveObject(m_vehicleId))
 *         world::rootOf(vehicle)->handleEvent(5, nullptr);
 */
#pragma once

#include <cstdint>

#include "Engine/World/IGame.h"
#include "Engine/World/IObject.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::world {

// The object registered under the id while it lives (OFIsActive set, as
// ObjectRef::get asks); null for id 0, an unknown id, a destroyed object or
// no object manager.
inline IObject* liveObject(uint32_t id)
{
    if (id == 0 || objectManager == nullptr)
        return nullptr;
    IObject* object = objectManager->getRegisteredObject(id);
    return object != nullptr && (object->getFlags() & OFIsActive) != 0 ? object : nullptr;
}

// The top of the object's hierarchy, walked up the parent links; null for null.
inline IObject* rootOf(IObject* object)
{
    while (object != nullptr && object->getParent() != nullptr)
        object = object->getParent();
    return object;
}

// The running game's time in seconds; 0 without a game.
inline double gameTime()
{
    IGame* game = getCurrentGame();
    return game != nullptr ? game->getGameTime() : 0.0;
}

} // namespace tovi::kov2::world
