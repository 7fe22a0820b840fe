#include "TWMultiPlayer/GhostManager.h"

#include "Engine/IoNetwork/NetworkManager.h"

namespace tovi::tw {

void GhostManager::addGhost(kov2::io::NetworkableDescriptor* descriptor, float priority, bool keepHigher)
{
    if (descriptor == nullptr)
        return;
    auto [entry, added] = m_ghosts.emplace(descriptor->id, priority);
    if (!added && (!keepHigher || priority > entry->second))
        entry->second = priority;
    m_deleted.erase(descriptor->id);
}

void GhostManager::markDeleted(uint16_t networkId)
{
    m_ghosts.erase(networkId);
    m_deleted.insert(networkId);
}

void GhostManager::forceInScope(uint16_t networkId) { m_forcedScope.insert(networkId); }

void GhostManager::removeFromForcedScope(uint16_t networkId) { m_forcedScope.erase(networkId); }

} // namespace tovi::tw
