// The network manager's ids of the networked objects the game client and
// server remove.
#pragma once

namespace tovi::kov2::world {
class IObject;
}

namespace tovi::tw {

// The object's children go with it (a soldier's kit and its weapons): the
// network ids of their own networkables are given up too, so no table
// keeps a networkable that the removal frees. Needs the network manager.
void releaseNetworkIdsBelow(kov2::world::IObject* object);

} // namespace tovi::tw
