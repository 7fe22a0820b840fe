/*
 * A composite object with a team and two player bytes: the base of every
 * game object. init creates the object's networkable through the
 * createNetworkable hook, which game objects fill.
 */
#pragma once

#include "Engine/WorldObject/CompositeObject.h"

namespace tovi::kov2::world {

class PlayerObjectBase : public CompositeObjectBase {
public:
    void init() override;
    uint8_t getTeam() override { return m_team; }
    void setTeam(uint8_t team) override { m_team = team; }
    // For a child of a bundle, its index in the bundle's child entries.
    uint8_t getPlayerByteA() override { return m_playerByteA; }
    void setPlayerByteA(uint8_t value) override { m_playerByteA = value; }

    virtual uint8_t getPlayerByteB() { return m_playerByteB; }
    virtual void setPlayerByteB(uint8_t value) { m_playerByteB = value; }
    // Called by init for an object with a template.
    virtual void createNetworkable() {}
    virtual void playerObjectHook() {}

protected:
    explicit PlayerObjectBase(IObjectTemplate* objectTemplate) : CompositeObjectBase(objectTemplate) {}
    ~PlayerObjectBase() override = default;

    uint8_t m_team = 255;
    uint8_t m_playerByteA = 255;
    uint8_t m_playerByteB = 255;
};

class PlayerObject : public CountedObject<PlayerObjectBase, c_classIdPlayerObject> {
public:
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.PlayerObject.Standard";
    using CountedObject::CountedObject;

protected:
    ~PlayerObject() override = default;
};
static_assert(fitsObjectPool<PlayerObject>, "PlayerObject is larger than an object pool element");

} // namespace tovi::kov2::world
