/*
 * A player control object that answers every operation neutrally: nobody
 * seated, no ids assigned, no weapons, cameras or positions, default camera
 * settings. Test doubles derive from it and override only what their tests
 * look at:
 *
 *     class SeatDouble final : public halvo::test::PlayerControlObjectStub {
 *     public:
 *         bool isOccupied() override { return occupied; }
 *         bool occupied = false;
 *     };
 *
 * References are not counted; queryInterface answers IBase and
 * IPlayerControlObject.
 */
#pragma once

#include <cstdint>

#include "Engine/World/IPlayerControlObject.h"

namespace halvo::test {

// Answers each getter with a constant, itself or one of its own members, while the setters and
// actions discard their arguments. Nothing passed to a setter is therefore read back, and the
// answers do not depend on the order of calls. The one state a caller can change is in the camera,
// position and weapon containers, which are handed out by non-const reference. A derived double
// that needs a value to round-trip overrides both sides of the pair.
class PlayerControlObjectStub : public tovi::kov2::world::IPlayerControlObject {
public:
    // The constant 1 means that a release never deletes the object; its lifetime belongs to
    // whoever declared or allocated it.
    int addRef() override { return 1; }
    int release() override { return 1; }
    tovi::kov2::IBase* queryInterface(uint32_t iid) override
    {
        return iid == tovi::kov2::IBase::c_iid || iid == c_iid ? this : nullptr;
    }

    tovi::kov2::world::IPlayer* getPlayer() override { return nullptr; }
    tovi::kov2::world::IObject* getSoldier() override { return nullptr; }
    bool isOccupied() override { return false; }
    int32_t getLastPlayerId() override { return -1; }
    double getLastExitTime() override { return 0.0; }
    void enter(tovi::kov2::world::IPlayer*, int32_t) override {}
    void exit(int32_t) override {}
    tovi::kov2::world::IObject* releasePlayer() override { return nullptr; }
    int32_t getPcoId() override { return -1; }
    // The id is dropped and getPcoId keeps answering -1, so a double that must remember it
    // overrides both, as NetControlObject does.
    void setPcoId(int32_t) override {}
    tovi::kov2::world::CameraList& getCameras() override { return m_cameras; }
    void nextCamera() override {}
    tovi::kov2::world::ICamera* getCurrentCamera() override { return nullptr; }
    tovi::kov2::world::PositionMap& getPositions() override { return m_positions; }
    tovi::kov2::world::PositionIdList& getPositionIds() override { return m_positionIds; }
    // A caller that goes on to the controlling position lands on the same object, so a derived
    // double's overrides answer there too.
    IPlayerControlObject* getControllingPosition() override { return this; }
    void clearWeapons() override {}
    void addWeapon(tovi::kov2::world::IObject*) override {}
    int32_t getWeaponCount() override { return 0; }
    // Independent of getWeaponCount and getWeapon: an entry put in this list leaves the count at 0
    // and the lookup at null.
    tovi::kov2::world::WeaponList& getWeapons() override { return m_weapons; }
    tovi::kov2::world::IObject* getWeapon(int32_t) override { return nullptr; }
    bool isSubPos() override { return false; }
    bool isSonarPos() override { return false; }
    bool isArtPos() override { return false; }
    void addOccupant(int32_t) override {}
    void removeOccupant() override {}
    int32_t getVehicleTeam() override { return 0; }
    void addControlledPart(tovi::kov2::world::IObject*) override {}
    void removeControlledPart(tovi::kov2::world::IObject*) override {}
    void setAbandonTime(float) override {}
    void setSpawnerId(int32_t) override {}
    int32_t getSpawnerId() override { return -1; }
    void setSpawnerFlag(bool) override {}
    bool getSpawnerFlag() override { return false; }
    const tovi::kov2::Vec3& getNameTagOffset() override { return m_zero; }
    const tovi::kov2::Vec3& getCameraOffset() override { return m_zero; }
    float getCameraDistanceFactor() override { return 1.0f; }
    int32_t getVehicleCameraShake() override { return 0; }
    float getVehicleFov() override { return 0.0f; }

protected:
    // Protected, so only a derived double can be created and destroyed; the stub cannot stand
    // alone or be deleted through a pointer of its own type.
    ~PlayerControlObjectStub() = default;

private:
    // These exist because the getters return references, which need an object that lives as long
    // as the stub.
    tovi::kov2::world::CameraList m_cameras;
    tovi::kov2::world::PositionMap m_positions;
    tovi::kov2::world::PositionIdList m_positionIds;
    tovi::kov2::world::WeaponList m_weapons;
    tovi::kov2::Vec3 m_zero;
};

} // namespace halvo::test
