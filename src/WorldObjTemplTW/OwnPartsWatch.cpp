/*
 * Drops a dead object from the weapons list by pointer and from the positions map by the id noted
 * for it. watch() registers once, so a second call changes nothing, and the destructor unregisters
 * unless the manager has already gone.
 */
#include "WorldObjTemplTW/OwnPartsWatch.h"

#include <vector>

#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::world {

OwnPartsWatch::~OwnPartsWatch()
{
    if (m_manager != nullptr)
        m_manager->removeDeathListener(this);
}

void OwnPartsWatch::watch()
{
    if (m_manager != nullptr || objectManager == nullptr)
        return;
    m_manager = objectManager;
    m_manager->addDeathListener(this);
}

void OwnPartsWatch::onObjectUnregistered(IObject* object, uint32_t id)
{
    // The dying object is a key only: its derived parts are gone.
    std::erase(m_weapons, object);
    auto entry = m_positionIds.find(id);
    if (entry == m_positionIds.end())
        return;
    m_positions.erase(entry->second);
    m_positionIds.erase(entry);
}

void OwnPartsWatch::onObjectManagerGone(IObjectManager* manager)
{
    if (manager == m_manager)
        m_manager = nullptr;
}

} // namespace tovi::kov2::world
