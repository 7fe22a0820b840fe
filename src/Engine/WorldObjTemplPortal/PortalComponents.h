/*
 * The two components the portal manager puts on world objects: a
 * SectorComponent on every sector (the objects inside it) and a
 * PortalPassingComponent on every tracked object (its passing point and the
 * sector it is in). Both, and the manager, keep one listener set per event
 * kind; a delivery goes to each listener of the event's kind once, in
 * address order.
 */
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/World/IPortalManager.h"

namespace tovi::kov2::world {

// Two sets of uncounted listeners, by event kind (enter, exit).
class PortalListenerSets {
public:
    void add(int32_t kind, IPortalListener* listener);
    void remove(int32_t kind, IPortalListener* listener);
    // Over a copy: a listener may add or remove listeners, itself too.
    void deliver(const PortalEvent& event) const;
    size_t count(int32_t kind) const;

private:
    static bool validKind(int32_t kind) { return kind == PEKEnter || kind == PEKExit; }

    std::array<std::set<IPortalListener*>, 2> m_sets;
};

class SectorComponent final : public RefCounted<ISectorComponent> {
public:
    void getMembers(std::vector<IObject*>& out) override { out.insert(out.end(), m_members.begin(), m_members.end()); }
    void addMember(IObject* object) override { m_members.insert(object); }
    void removeMember(IObject* object) override { m_members.erase(object); }
    bool hasMember(IObject* object) const { return m_members.count(object) != 0; }

    PortalListenerSets& listeners() { return m_listeners; }

private:
    ~SectorComponent() override = default;

    std::set<IObject*> m_members;
    PortalListenerSets m_listeners;
};

class PortalPassingComponent final : public RefCounted<IPortalPassingComponent> {
public:
    explicit PortalPassingComponent(const Vec3& passingPosition) : m_passingPosition(passingPosition) {}

    IObject* getCurrentSector() override { return m_currentSector; }
    void setCurrentSector(IObject* sector) override { m_currentSector = sector; }
    const Vec3& getPassingPosition() override { return m_passingPosition; }

    PortalListenerSets& listeners() { return m_listeners; }

private:
    ~PortalPassingComponent() override = default;

    Vec3 m_passingPosition;
    IObject* m_currentSector = nullptr;
    PortalListenerSets m_listeners;
};

} // namespace tovi::kov2::world
