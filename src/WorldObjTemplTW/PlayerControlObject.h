/*
 * Player control objects (template class 50370, class name
 * "PlayerControlObject"): the positions of a vehicle a player occupies, the
 * driver's place, a gunner's turret, a passenger's seat. A vehicle is a
 * bundle whose root and any of its descendants are positions; the root's
 * init numbers them, collects their cameras, weapons and controlled parts.
 * The server's use action finds a position with findNearestEntryPoint and
 * puts the player in:
 *
 *     IPlayerControlObject* p = findNearestEntryPoint(soldierPosition, team, 3.0f, 1, nullptr);
 *     if (p != nullptr)
 *         p->getControllingPosition()->enter(player, 0);
 *     ...
 *     if (canExit(vehicle)) position->exit(0);
 *
 * A root position also runs the half-second check of abandoned vehicles,
 * vehicles outside the playable area and submarines under water; its damage
 * goes through the game server. The soldier in a position is held counted
 * so that a kill or a destruction can remove it first.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Mat4.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/ObjectRef.h"
#include "Engine/WorldObjTemplBase/Bundle.h"
#include "WorldObjTemplTW/GameEnumerations.h"
#include "WorldObjTemplTW/OwnPartsWatch.h"

namespace tovi::kov2::world {

class IPlayer;

class PlayerControlObjectTemplate : public BundleTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassPlayerControlObject;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.PlayerControlObject";
    static constexpr const char* c_className = "PlayerControlObject";

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // The bundle's lines, then the position's (see the .cpp).
    bool save(IStream* stream) override;

    void setSoldierExitLocation(const Vec3& position, const Vec3& rotation);
    void setSubmarineData(float usage, float fill, float damage, float periscopeMin, float periscopeMax,
                          float maxDepth, float maxDepthDamage);
    bool isSubmarine() const { return m_maxDepth > 0.0f; }
    // The exit location as a matrix relative to the position.
    Mat4 exitMatrix(const Vec3& position) const;

    int32_t m_pcoId = -1;
    int32_t m_pcoFlags = 0;
    Vec3 m_exitPosition;
    Vec3 m_exitRotation;
    int32_t m_guiIndex = 0;
    std::string m_vehicleIcon;
    Vec2 m_vehicleIconPos;
    int32_t m_numberOfWeaponIcons = 0;
    std::string m_primaryAmmoIcon;
    std::string m_secondaryAmmoIcon;
    bool m_hasTurretIcon = false;
    std::string m_crossHairIcon = "hk.tga";
    AmmoBar m_primaryAmmoBar = AmmoBar(0);
    AmmoBar m_secondaryAmmoBar = AmmoBar(0);
    CrossHairType m_crossHairType = CrossHairType(0);
    VehicleCategory m_vehicleCategory = VCLand;
    VehicleType m_vehicleType = VTUnknown;
    ToolTipType m_toolTipType = TTUnknown;
    std::string m_minimapIcon = "Minimap/minimap_icon_common_16x16.tga";
    int32_t m_minimapIconSize = 16;
    bool m_artPos = false;
    float m_dirBarXScale = 100.0f;
    float m_dirBarYScaleAbove = 100.0f;
    float m_dirBarYScaleBelow = 100.0f;
    float m_dirBarRotate = 0.0f;
    float m_dirBarYScaleMin = 0.0f;
    float m_dirBarYScaleMax = 0.0f;
    Vec3 m_nameTagOffset;
    bool m_hasRestrictedExit = false;
    Vec3 m_altSoldierExitPosition;
    std::vector<int32_t> m_pcoPosIds;
    bool m_subPos = false;
    bool m_sonarPos = false;
    float m_oxygenUsageRate = 0.0f;
    float m_oxygenFillRate = 0.0f;
    float m_oxygenDamageRate = 0.0f;
    float m_periscopeMinDepth = 0.0f;
    float m_periscopeMaxDepth = 0.0f;
    float m_maxDepth = -1.0f;
    float m_maxDepthDamageRate = 0.0f;
    float m_submarineHudDepthModifier = 0.0f;
    float m_submarineHudDirModifier = 0.0f;
    float m_exitSpeedMod = 1.0f;
    bool m_disableSpawnPointsOnEnter = false;
    bool m_dontClearTeamOnExit = false;
    bool m_destroyOnExit = false;
    float m_damageForBeingOutSideWorld = 999999.0f;
    CameraShakeTriggers m_vehicleCameraShake = CstNoShake;
    float m_vehicleFov = 0.0f;
    float m_cameraDelayTime = 0.0f;
    float m_cameraDelayDistance = 0.0f;
    float m_forwardMod = -1.0f;
    // Reported by the interface; no command sets them.
    Vec3 m_secondOffset;
    float m_positionScale = 1.0f;

protected:
    ~PlayerControlObjectTemplate() override = default;
};

class PlayerControlObject : public Bundle, public IPlayerControlObject {
public:
    // The half-second period of the vehicle checks.
    static constexpr float c_checkPeriod = 0.5f;
    // Tank kinds whose empty driver position is taken first.
    static constexpr VehicleType c_tankTypes[] = {VTHeavyTank, VTLightTank, VTArmoredCar, VTTankHunter};

    explicit PlayerControlObject(PlayerControlObjectTemplate* objectTemplate);

    int addRef() override { return Bundle::addRef(); }
    int release() override { return Bundle::release(); }
    // 1 and 50040 the object, 50373 the player-control interface, the saver.
    IBase* queryInterface(uint32_t iid) override;

    // ---- IObject ----
    void init() override;
    void removeFromWorld() override;
    void destroy() override;
    // The root runs the periodic check before the bundle's death timer.
    void updateInGroup(float dt, uint32_t updateFlags) override;
    bool handleCollision(IObject* other, const Vec3* velocity, const Vec3* normal, const Vec3* relativePosition,
                         int32_t ownMaterial, int32_t otherMaterial) override;
    void handlePlayerInput(IPlayer* player, const io::PlayerInput* input, float dt) override;
    void handleEvent(int32_t type, const void* data) override;
    void createNetworkable() override;

    // ---- IPlayerControlObject ----
    IPlayer* getPlayer() override { return m_player.get(); }
    IObject* getSoldier() override { return m_soldier.get(); }
    bool isOccupied() override { return m_occupied; }
    int32_t getLastPlayerId() override { return m_lastPlayerId; }
    double getLastExitTime() override { return m_lastExitTime; }
    void enter(IPlayer* player, int32_t force) override;
    void exit(int32_t keepPlayer) override;
    IObject* releasePlayer() override;
    int32_t getPcoId() override { return m_pcoId; }
    void setPcoId(int32_t id) override;
    CameraList& getCameras() override { return m_cameras; }
    void nextCamera() override;
    ICamera* getCurrentCamera() override;
    // The vehicle's positions by id, from any of them.
    PositionMap& getPositions() override;
    PositionIdList& getPositionIds() override { return pcoTemplate()->m_pcoPosIds; }
    IPlayerControlObject* getControllingPosition() override;
    void clearWeapons() override { m_weapons.clear(); }
    void addWeapon(IObject* weapon) override { m_weapons.push_back(weapon); }
    int32_t getWeaponCount() override { return static_cast<int32_t>(m_weapons.size()); }
    WeaponList& getWeapons() override { return m_weapons; }
    IObject* getWeapon(int32_t index) override;
    bool isSubPos() override { return pcoTemplate()->m_subPos; }
    bool isSonarPos() override { return pcoTemplate()->m_sonarPos; }
    bool isArtPos() override { return pcoTemplate()->m_artPos; }
    void addOccupant(int32_t team) override;
    void removeOccupant() override;
    int32_t getVehicleTeam() override { return m_vehicleTeam; }
    void addControlledPart(IObject* part) override;
    void removeControlledPart(IObject* part) override;
    void setAbandonTime(float seconds) override;
    void setSpawnerId(int32_t id) override { m_spawnerId = id; }
    int32_t getSpawnerId() override { return m_spawnerId; }
    void setSpawnerFlag(bool on) override { m_spawnerFlag = on; }
    bool getSpawnerFlag() override { return m_spawnerFlag; }
    const Vec3& getNameTagOffset() override { return pcoTemplate()->m_nameTagOffset; }
    const Vec3& getCameraOffset() override { return pcoTemplate()->m_secondOffset; }
    float getCameraDistanceFactor() override { return pcoTemplate()->m_positionScale; }
    int32_t getVehicleCameraShake() override { return pcoTemplate()->m_vehicleCameraShake; }
    float getVehicleFov() override { return pcoTemplate()->m_vehicleFov; }

    // ---- the vehicle's own ----
    float getOxygen() const { return m_oxygen; }
    // The physics node's depth in water, 0 without a node.
    float getDepth();
    float getMaxDepth() { return pcoTemplate()->m_maxDepth; }
    void getPeriscopeDepths(float& minimum, float& maximum);
    // Selects the camera at index and hands it to the player; ignored out of range.
    void selectCamera(int32_t index);
    int32_t getCurrentCameraIndex() const { return m_cameraIndex; }
    float getAbandonCountdown() const { return m_abandonCountdown; }
    // Whether the occupant may leave now (exit place free, not under water).
    bool canExit();
    // The half-second checks with the time accumulated since the last.
    void runPeriodicCheck(float elapsed);
    // Logs "QXV: object Id <id>" for this object, its children and its following siblings.
    void debugDump();
    PlayerControlObjectTemplate* pcoTemplate() const { return static_cast<PlayerControlObjectTemplate*>(m_template); }

protected:
    ~PlayerControlObject() override;

private:
    PlayerControlObject* rootPosition();
    void numberPositions();
    void collectCameras(PlayerControlObject* position);
    void collectSpawnPoints();
    void collectWeapons();
    void collectControlledParts();
    void setSpawnPointsActive(bool on);
    void resetFloatingBundles();
    void damageVehicle(float amount);
    bool isKeptFromAbandonment();
    void checkAbandonment(float elapsed);
    void checkPlayableArea(float elapsed);
    void checkSubmarine(float elapsed);
    // Tells the vehicle's level-of-detail owner and the sonar below that a human sits here.
    void markHumanOccupant(bool present);
    bool exitPlaceIsFree(const Vec3& location);
    // The crew of a destroyed position out, its soldier to the game's removal.
    void ejectDestroyedCrew();
    // A matrix relative to this position in world space.
    Mat4 inVehicleFrame(const Mat4& local);

    bool m_occupied = false;
    int32_t m_lastPlayerId = -1;
    double m_lastExitTime = 0.0;
    int32_t m_pcoId = -1;
    RefPtr<IPlayer> m_player;
    RefPtr<IObject> m_soldier;
    CameraList m_cameras;
    int32_t m_cameraIndex = 0;
    PositionMap m_positions;
    // Parts and spawn points below, kept by id: one may be deleted on its own.
    std::vector<ObjectRef> m_controlledParts;
    std::vector<int32_t> m_controlledPartIds;
    WeaponList m_weapons;
    // Drops a freed part from m_positions and m_weapons.
    OwnPartsWatch m_partsWatch{m_positions, m_weapons};
    std::vector<ObjectRef> m_spawnPoints;
    int32_t m_vehicleTeam = 0;
    int32_t m_occupantCount = 0;
    float m_oxygen = 0.0f;
    float m_abandonCountdown = -1.0f;
    float m_abandonTime = -1.0f;
    int32_t m_spawnerId = -1;
    bool m_spawnerFlag = false;
    Vec3 m_altExitPosition;
    bool m_useAltExit = false;
    float m_checkTime = 0.0f;
};
static_assert(fitsObjectPool<PlayerControlObject>, "PlayerControlObject is larger than an object pool element");

// The position a soldier at position of team may enter; null for none. Mode
// 0 measures against radius, mode 1 against each entry point's own radius.
// outOccupied, when given, receives the nearest occupied position in range.
IPlayerControlObject* findNearestEntryPoint(const Vec3& position, int32_t team, float radius, int32_t mode,
                                            IPlayerControlObject** outOccupied);
// The free position above object when a soldier at position may enter it.
IPlayerControlObject* canEnterPosition(IObject* object, const Vec3& position, float radius, bool useEntryRadius);
// The vehicle position's exit test; true for anything that is no position.
bool canExitVehicle(IObject* object);
// The position template's exitSpeedMod; 0.7 for anything that is no position.
float exitSpeedModOf(IObject* object);
// Makes the three above the engine's vehicle services.
void installVehicleServices();

} // namespace tovi::kov2::world
