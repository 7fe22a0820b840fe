// A vehicle for the game player's tests: an object with one position (a
// player control object that reports its input mode and takes the state
// the network sends), an owner mark, and a record of the events and inputs
// it received. It is its own position object, as a one-seat vehicle, and is
// entered in the object manager while one exists (the player names it by
// id); ObjectWorldScope gives the test one. A networkable the test gives it
// is its network state component.
#pragma once

#include <string>
#include <vector>

#include "Engine/Io/Input.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "support/ObjectWorldScope.h"
#include "support/PlayerControlObjectStub.h"

using halvo::test::ObjectWorldScope;

class PositionDouble final : public halvo::test::PlayerControlObjectStub, public tovi::kov2::world::IPositionState {
public:
    // One answer for the IBase of both interfaces.
    int addRef() override { return 1; }
    int release() override { return 1; }
    tovi::kov2::IBase* queryInterface(uint32_t iid) override
    {
        if (iid == IPositionState::c_iid)
            return static_cast<IPositionState*>(this);
        if (iid == tovi::kov2::world::IObject::c_iid && object != nullptr)
            return object;
        return PlayerControlObjectStub::queryInterface(iid);
    }
    int32_t getInputMode() override { return inputMode; }
    void getState(int32_t& number, bool& flag) override
    {
        number = stateNumber;
        flag = stateFlag;
    }
    void setState(int32_t number, int32_t, bool flag) override
    {
        stateNumber = number;
        stateFlag = flag;
        ++stateSets;
    }

    void enter(tovi::kov2::world::IPlayer* player, int32_t) override { entered = player; }
    tovi::kov2::world::PositionMap& getPositions() override { return positions; }

    int32_t inputMode = 0;
    int32_t stateNumber = 0;
    bool stateFlag = false;
    int stateSets = 0;
    tovi::kov2::world::IPlayer* entered = nullptr;
    tovi::kov2::world::PositionMap positions;
    // The object that is the position.
    tovi::kov2::world::IObject* object = nullptr;
};

class VehicleDouble final : public tovi::kov2::world::IObject, public tovi::kov2::world::IObjectOwnership {
public:
    using IObject = tovi::kov2::world::IObject;
    using IPlayer = tovi::kov2::world::IPlayer;
    using Vec3 = tovi::kov2::Vec3;
    using Mat4 = tovi::kov2::Mat4;

    // With positions false the object has no place to sit in.
    explicit VehicleDouble(bool positions = true)
    {
        position.object = this;
        if (positions)
            position.positions[0] = &position;
        if (tovi::kov2::world::objectManager != nullptr) {
            m_id = tovi::kov2::world::objectManager->nextObjectId();
            tovi::kov2::world::objectManager->registerObject(this);
        }
    }
    ~VehicleDouble() override { leaveWorld(); }
    // Gone from the world as a deleted object is; the memory stays for the test to look at.
    void leaveWorld()
    {
        if (m_id != 0 && tovi::kov2::world::objectManager != nullptr)
            tovi::kov2::world::objectManager->unregisterObject(this);
        m_id = 0;
    }

    int addRef() override { return ++refs; }
    int release() override { return --refs; }
    tovi::kov2::IBase* queryInterface(uint32_t iid) override
    {
        if (iid == tovi::kov2::world::IPlayerControlObject::c_iid)
            return static_cast<tovi::kov2::world::IPlayerControlObject*>(&position);
        if (iid == IObjectOwnership::c_iid)
            return static_cast<IObjectOwnership*>(this);
        return iid == tovi::kov2::IBase::c_iid || iid == IObject::c_iid ? static_cast<IObject*>(this) : nullptr;
    }
    void setOwnerId(int32_t playerId) override { ownerId = playerId; }

    void init() override {}
    void removeFromWorld() override {}
    void destroy() override {}
    bool isRemoved() const override { return false; }
    bool setComponent(uint32_t, tovi::kov2::IBase*) override { return true; }
    tovi::kov2::IBase* getComponent(uint32_t iid, uint32_t) override
    {
        return iid == tovi::kov2::world::c_iidNetworkable ? networkable : nullptr;
    }
    void setFlags(uint32_t, uint32_t) override {}
    const std::string& getName() const override { return m_name; }
    void setName(const std::string& name) override { m_name = name; }
    const Vec3& getAbsolutePosition() override { return m_position; }
    void setAbsolutePosition(const Vec3& p) override { m_position = p; }
    const Mat4& getAbsoluteMatrix() override { return m_matrix; }
    void setAbsoluteMatrix(const Mat4& m) override { m_matrix = m; }
    float getBoundingRadius() override { return 0.0f; }
    void updateVisual(float, float) override {}
    void update(float) override {}
    void updateInGroup(float, uint32_t) override {}
    bool handleCollision(IObject*, const Vec3*, const Vec3*, const Vec3*, int32_t, int32_t) override { return true; }
    void updateGeometryMatrix() override {}
    int32_t getPhysicsFrequency() override { return 1; }
    int32_t getUpdateGroup() override { return 0; }
    void setUpdateGroup(int32_t) override {}
    const Vec3& getPosition() override { return m_position; }
    void setPosition(const Vec3& p) override { m_position = p; }
    const Mat4& getMatrix() override { return m_matrix; }
    void setMatrix(const Mat4& m) override { m_matrix = m; }
    IObject* getFirstChild() override { return nullptr; }
    void addChild(IObject*) override {}
    void removeChild(IObject*) override {}
    void addSibling(IObject*) override {}
    void removeSibling(IObject*) override {}
    void setParent(IObject*) override {}
    void clearCachedRoot() override {}
    void handlePlayerInput(IPlayer*, const tovi::kov2::io::PlayerInput* input, float) override
    {
        inputs.push_back(*input);
    }
    void handleEvent(int32_t type, const void*) override { events.push_back(type); }
    uint8_t getTeam() override { return 0; }
    void setTeam(uint8_t) override {}
    uint8_t getPlayerByteA() override { return 0; }
    void setPlayerByteA(uint8_t) override {}

    PositionDouble position;
    std::vector<int32_t> events;
    std::vector<tovi::kov2::io::PlayerInput> inputs;
    int32_t ownerId = -7;
    int refs = 1;
    tovi::kov2::IBase* networkable = nullptr;

private:
    std::string m_name;
    Vec3 m_position;
    Mat4 m_matrix;
};
