// The small lookups every part of the game client shares.
#include "TWMultiPlayer/ClientHost.h"

#include "TWGame/Game.h"
#include "TWMultiPlayer/ClientPart.h"

#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::tw {

// Turns player ids, objects, vehicles and network ids into one another for the client's parts, and
// forwards a part's reference counting and interface look-up to the game object. Missing input or
// a missing player manager gives null or 0, so the look-ups can be chained:
// networkIdOf(currentObjectOf(id)) is 0 for an unknown player.
int clientAddRef(ClientHost& host) { return host.game().addRef(); }

int clientRelease(ClientHost& host) { return host.game().release(); }

kov2::IBase* clientQueryInterface(ClientHost& host, uint32_t iid) { return host.game().queryInterface(iid); }

using namespace kov2;

// A 0 can also come from a networkable that has no id yet, so it does not prove the object lacks
// one.
uint16_t networkIdOf(world::IObject* object)
{
    world::Networkable* part = object != nullptr ? world::networkableOf(object) : nullptr;
    return part != nullptr ? part->getNetworkId() : 0;
}

world::IObject* currentObjectOf(int32_t playerId)
{
    world::IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerById(playerId) : nullptr;
    return player != nullptr ? player->getVehicle() : nullptr;
}

world::IPlayerControlObject* vehicleOf(world::IObject* object)
{
    return object != nullptr
               ? static_cast<world::IPlayerControlObject*>(world::findPlayerControlObject(object))
               : nullptr;
}

world::IObject* objectOf(world::IPlayerControlObject* vehicle)
{
    return vehicle != nullptr ? static_cast<world::IObject*>(vehicle->queryInterface(world::c_iidObject)) : nullptr;
}

} // namespace tovi::tw
