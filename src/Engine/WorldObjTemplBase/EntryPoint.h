/*
 * Entry points (template class 38007, class name "EntryPoint"): marker
 * objects where a player gets into the vehicle they are part of. At its
 * first group update an entry point finds its owner, the player control
 * object up its parent chain, once; it then lets a player in unless that
 * owner is occupied or another player sits in it. It keeps a reference to
 * its occupant until he leaves, and lets him out when it is destroyed, so
 * that no player goes on naming a vehicle that is gone.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/RefPtr.h"
#include "Engine/World/IEntryPoint.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/ObjectRef.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"

namespace tovi::kov2::world {

class EntryPointTemplate : public SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = 38007;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.EntryPoint";
    static constexpr const char* c_className = "EntryPoint";

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // The SimpleObject lines, then the entry radius, always.
    bool save(IStream* stream) override;

    float m_entryRadius = 3.0f;

protected:
    ~EntryPointTemplate() override = default;
};

class EntryPoint : public SimpleObject, public IEntryPoint {
public:
    explicit EntryPoint(EntryPointTemplate* objectTemplate);

    int addRef() override { return SimpleObject::addRef(); }
    int release() override { return SimpleObject::release(); }
    IBase* queryInterface(uint32_t iid) override;
    // Finds the owner and leaves the update list.
    void updateInGroup(float dt, uint32_t updateFlags) override;

    // Lets the occupant out first.
    void destroy() override;

    // Refused while the owner is occupied or another player is inside.
    bool enter(IPlayer* player, int32_t* team) override;
    // Always true; the occupant is forgotten when it is the player.
    bool exit(IPlayer* player) override;
    IPlayer* getOccupant() override { return m_occupant.get(); }

    // The player control object the entry point belongs to; null before the
    // first group update, without one, or once it is gone.
    IPlayerControlObject* getOwner() const { return m_owner.as<IPlayerControlObject>(); }

protected:
    ~EntryPoint() override = default;

private:
    ObjectRef m_owner;
    bool m_ownerSearched = false;
    RefPtr<IPlayer> m_occupant;
};
static_assert(fitsObjectPool<EntryPoint>, "EntryPoint is larger than an object pool element");

} // namespace tovi::kov2::world
