// A weapon whose projectile is a vehicle (an ejection seat) throws its
// player out of his vehicle and into the new object; both moves are
// announced as any others.
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWMultiPlayer/GameServer.h"

namespace tovi::tw {

bool GameServer::movePlayerIntoObject(IPlayer* player, IObject* object)
{
    if (player == nullptr || object == nullptr || kov2::world::findPlayerControlObject(object) == nullptr)
        return false;
    takePlayerOutOfVehicle(player, false);
    return putPlayerInVehicle(player, object, false, false);
}

} // namespace tovi::tw
