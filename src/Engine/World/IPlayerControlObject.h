/*
 * Player control objects: the places a player controls from. Every position
 * of a vehicle (driver, gunner, passenger), the soldier and the player's free
 * camera answer IPlayerControlObject (50373); findPlayerControlObject
 * (WorldObject/ObjectUtil.h) finds the one an object belongs to:
 *
 *     auto* position = static_cast<IPlayerControlObject*>(findPlayerControlObject(part));
 *     if (position != nullptr && !position->isOccupied())
 *         position->enter(player, 0);
 *
 * The operations keep their fixed order: game classes implement them by
 * position. The vehicle classes themselves belong to the game.
 */
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::world {

class ICamera;
class IObject;
class IPlayer;
class IPlayerControlObject;

using CameraList = std::list<ICamera*>;
// The positions of a vehicle by position id.
using PositionMap = std::map<int32_t, IPlayerControlObject*>;
using PositionIdList = std::vector<int32_t>;
using WeaponList = std::vector<IObject*>;

class IPlayerControlObject : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidPlayerControlObject;

    virtual IPlayer* getPlayer() = 0;
    // The object the player controlled when he entered.
    virtual IObject* getSoldier() = 0;
    // While true the position is closed to entering.
    virtual bool isOccupied() = 0;
    virtual int32_t getLastPlayerId() = 0;
    virtual double getLastExitTime() = 0;
    virtual void enter(IPlayer* player, int32_t force) = 0;
    virtual void exit(int32_t keepPlayer) = 0;
    // The player is gone without an exit; the soldier he had.
    virtual IObject* releasePlayer() = 0;
    virtual int32_t getPcoId() = 0;
    // Only while the id is -1.
    virtual void setPcoId(int32_t id) = 0;
    virtual CameraList& getCameras() = 0;
    virtual void nextCamera() = 0;
    virtual ICamera* getCurrentCamera() = 0;
    virtual PositionMap& getPositions() = 0;
    virtual PositionIdList& getPositionIds() = 0;
    // The position that steers the vehicle for this one.
    virtual IPlayerControlObject* getControllingPosition() = 0;
    virtual void clearWeapons() = 0;
    virtual void addWeapon(IObject* weapon) = 0;
    virtual int32_t getWeaponCount() = 0;
    virtual WeaponList& getWeapons() = 0;
    virtual IObject* getWeapon(int32_t index) = 0;
    virtual bool isSubPos() = 0;
    virtual bool isSonarPos() = 0;
    virtual bool isArtPos() = 0;
    virtual void addOccupant(int32_t team) = 0;
    virtual void removeOccupant() = 0;
    // The vehicle's team, 0 for none (named apart from IObject::getTeam,
    // which objects that are positions answer too).
    virtual int32_t getVehicleTeam() = 0;
    virtual void addControlledPart(IObject* part) = 0;
    virtual void removeControlledPart(IObject* part) = 0;
    virtual void setAbandonTime(float seconds) = 0;
    virtual void setSpawnerId(int32_t id) = 0;
    virtual int32_t getSpawnerId() = 0;
    virtual void setSpawnerFlag(bool on) = 0;
    virtual bool getSpawnerFlag() = 0;
    virtual const Vec3& getNameTagOffset() = 0;
    // The offset of a camera following this position, and its distance factor.
    virtual const Vec3& getCameraOffset() = 0;
    virtual float getCameraDistanceFactor() = 0;
    virtual int32_t getVehicleCameraShake() = 0;
    // The field of view the position asks for; 0 for none.
    virtual float getVehicleFov() = 0;

protected:
    ~IPlayerControlObject() = default;
};

// What the game's server and spawn system ask of the vehicle classes, which
// live above them; the game object module installs them. Until then no
// position is found and every occupant may leave.
struct VehicleServices {
    // The free position a soldier at position of team may enter (mode 0
    // within radius, mode 1 within each entry point's radius); outOccupied,
    // when given, receives the nearest occupied one in range.
    IPlayerControlObject* (*findNearestEntryPoint)(const Vec3& position, int32_t team, float radius, int32_t mode,
                                                   IPlayerControlObject** outOccupied) = nullptr;
    // Whether the occupant of the position object may leave now.
    bool (*canExit)(IObject* position) = nullptr;
    // The factor of the vehicle's velocity a soldier leaving the position takes along.
    float (*exitSpeedMod)(IObject* position) = nullptr;
};

inline VehicleServices& vehicleServices()
{
    static VehicleServices services;
    return services;
}

} // namespace tovi::kov2::world
