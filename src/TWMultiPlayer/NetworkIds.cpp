/*
 * Walks the tree below an object depth first and takes its descendants' network ids out of the
 * network manager's table; the id of the object passed in is left alone.
 */
#include "TWMultiPlayer/NetworkIds.h"

#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IObject.h"
#include "Engine/World/Networkable.h"

namespace tovi::tw {

using namespace kov2;

void releaseNetworkIdsBelow(world::IObject* object)
{
    for (world::IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        // The entry is removed only if it still points to this child, so an id that now names
        // another object stays registered.
        if (world::Networkable* networkable = world::networkableOf(child);
            networkable != nullptr && networkable->getNetworkId() != 0 &&
            io::networkManager->getObject(uint16_t(networkable->getNetworkId())) == child)
            io::networkManager->removeObject(uint16_t(networkable->getNetworkId()));
        releaseNetworkIdsBelow(child);
    }
}

} // namespace tovi::tw
