/*
 * Keeps listeners by event kind, using the kind directly as array index, so each access checks it
 * first. Unknown kinds are ignored.
 */
#include "Engine/WorldObjTemplPortal/PortalComponents.h"

namespace tovi::kov2::world {

void PortalListenerSets::add(int32_t kind, IPortalListener* listener)
{
    if (validKind(kind) && listener != nullptr)
        m_sets[static_cast<size_t>(kind)].insert(listener);
}

void PortalListenerSets::remove(int32_t kind, IPortalListener* listener)
{
    if (validKind(kind))
        m_sets[static_cast<size_t>(kind)].erase(listener);
}

void PortalListenerSets::deliver(const PortalEvent& event) const
{
    if (!validKind(event.getKind()))
        return;
    const std::set<IPortalListener*>& set = m_sets[static_cast<size_t>(event.getKind())];
    if (set.empty())
        return;
    // A listener added during the delivery is not in the copy and first hears the next event. The
    // set itself is consulted again before each call to notice removals.
    std::vector<IPortalListener*> copy(set.begin(), set.end());
    for (IPortalListener* listener : copy)
        // One that an earlier listener took out is not called any more.
        if (set.count(listener) != 0)
            listener->onPortalEvent(event);
}

size_t PortalListenerSets::count(int32_t kind) const
{
    return validKind(kind) ? m_sets[static_cast<size_t>(kind)].size() : 0;
}

} // namespace tovi::kov2::world
