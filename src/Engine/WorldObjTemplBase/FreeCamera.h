/*
 * The free camera: the object a player occupies while he has no body in the
 * world; every player owns one. The template (class 38027, class name
 * "FreeCamera") is a bundle template with nothing of its own.
 *
 * The object serves three purposes:
 *   - a spectator camera flown with the movement and mouse-look inputs while
 *     Game.EnableFreeCamera is on;
 *   - the death camera the game server drives: setDeathCamera when its
 *     player dies, spawns or a round restarts, updateDeathCamera once per
 *     tick while he is dead. It rises above the place of death, may turn to
 *     the object that caused it, and later follows living team mates;
 *   - a stand-in vehicle: it answers IEntryPoint, ICamera and
 *     IPlayerControlObject, so the player's machinery works with it.
 *
 * It never goes below one unit above the ground.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "Engine/World/ICamera.h"
#include "Engine/World/IEntryPoint.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/WorldObjTemplBase/Bundle.h"

namespace tovi::kov2::world {

class FreeCameraTemplate : public BundleTemplate {
public:
    static constexpr uint32_t c_classId = 38027;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.FreeCamera";
    static constexpr const char* c_className = "FreeCamera";

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;

protected:
    ~FreeCameraTemplate() override = default;
};

class FreeCamera : public Bundle, public ICamera, public IEntryPoint, public IPlayerControlObject {
public:
    explicit FreeCamera(FreeCameraTemplate* objectTemplate);

    int addRef() override { return Bundle::addRef(); }
    int release() override { return Bundle::release(); }
    // The object's answers, IEntryPoint, ICamera and IPlayerControlObject.
    IBase* queryInterface(uint32_t iid) override;

    // The SimpleObject's, then its own camera and seat.
    void init() override;
    // The death camera's clock on the server, and the ground below; no physics.
    void updateInGroup(float dt, uint32_t updateFlags) override;
    // Free flight, or the death camera's next-target input.
    void handlePlayerInput(IPlayer* player, const io::PlayerInput* input, float dt) override;
    void createNetworkable() override;

    // Switched on (with the object that was destroyed, or none) by the game
    // server when a player dies or a round restarts, off when he spawns.
    void setDeathCamera(bool on, IObject* object);
    // One tick of the death camera: rise, turn, or follow a team mate.
    void updateDeathCamera();
    // The next living team mate of the occupant to follow.
    void pickNextTarget(bool backwards);

    float getDeathTimer() const { return m_deathTimer; }
    bool isDeathCameraOn() const { return m_deathCameraOn; }
    int32_t getTargetPlayerId() const { return m_targetPlayerId; }
    const Vec3& getFollowOffset() const { return m_followOffset; }
    void setSeatOffset(const Vec3& offset) { m_seatOffset = offset; }

    // ---- ICamera: the object's matrix; the view mode is always 0 ----
    bool computeCameraMatrix(float dt, Mat4& out) override;
    bool setViewMode(int32_t mode, int32_t unused, int32_t value) override;
    int32_t getViewMode() override { return m_viewMode; }
    bool getUseHudOffset() override { return false; }
    void setUseHudOffset(bool) override {}
    bool getUserFlag() override { return m_userFlag; }
    void setUserFlag(bool on) override { m_userFlag = on; }
    int32_t getCameraId() override { return 0; }
    bool restorePreviousViewMode() override { return false; }
    void setTargetObjectId(int32_t id) override { m_targetObjectId = id; }
    int32_t getTargetObjectId() override { return m_targetObjectId; }
    void setExternMatrix(const Mat4&) override {}
    const Mat4* getExternMatrix() override { return nullptr; }
    bool getToggleMouseLook() override { return false; }
    void setDriverAnimationValue(int32_t) override {}
    void updateZoom(rend::IRenderView*) override {}
    void showExternalView(const Mat4&, float) override {}

    // ---- IEntryPoint: one occupant at a time ----
    bool enter(IPlayer* player, int32_t* team) override;
    bool exit(IPlayer* player) override;
    IPlayer* getOccupant() override { return occupant(); }

    // ---- IPlayerControlObject: always closed, no weapons, no soldier ----
    IPlayer* getPlayer() override { return occupant(); }
    IObject* getSoldier() override { return nullptr; }
    bool isOccupied() override { return true; }
    int32_t getLastPlayerId() override { return -1; }
    double getLastExitTime() override { return -1.0; }
    void enter(IPlayer* player, int32_t force) override;
    void exit(int32_t keepPlayer) override;
    IObject* releasePlayer() override;
    int32_t getPcoId() override { return 0; }
    void setPcoId(int32_t) override {}
    CameraList& getCameras() override { return m_cameras; }
    void nextCamera() override {}
    ICamera* getCurrentCamera() override { return this; }
    PositionMap& getPositions() override { return m_seats; }
    PositionIdList& getPositionIds() override { return m_positionIds; }
    IPlayerControlObject* getControllingPosition() override { return this; }
    void clearWeapons() override { m_weapons.clear(); }
    void addWeapon(IObject*) override {}
    int32_t getWeaponCount() override { return 0; }
    WeaponList& getWeapons() override { return m_weapons; }
    IObject* getWeapon(int32_t) override { return nullptr; }
    bool isSubPos() override { return false; }
    bool isSonarPos() override { return false; }
    bool isArtPos() override { return false; }
    void addOccupant(int32_t) override {}
    void removeOccupant() override {}
    int32_t getVehicleTeam() override { return 0; }
    void addControlledPart(IObject*) override {}
    void removeControlledPart(IObject*) override {}
    void setAbandonTime(float) override {}
    void setSpawnerId(int32_t) override {}
    int32_t getSpawnerId() override { return -1; }
    void setSpawnerFlag(bool) override {}
    bool getSpawnerFlag() override { return false; }
    const Vec3& getNameTagOffset() override { return m_seatOffset; }
    const Vec3& getCameraOffset() override { return m_seatOffset; }
    float getCameraDistanceFactor() override { return m_seatOffset.x; }
    int32_t getVehicleCameraShake() override { return -1; }
    float getVehicleFov() override { return 0.0f; }

protected:
    ~FreeCamera() override = default;

private:
    // The identity matrix at the occupant's team's waiting position, the death camera idle.
    void showFallbackView();
    // Looks at the occupant's dead team mate, or picks the next one.
    void followTargetPlayer(IPlayer* target);
    void riseOrTurn(float t);
    void keepAboveGroundAndWater();

    // The occupant, looked up by its player id at each use: a player may
    // leave the game at any frame.
    IPlayer* occupant() const;
    void setOccupant(IPlayer* player);

    WeaponList m_weapons;
    std::optional<int32_t> m_occupantId;
    bool m_userFlag = false;
    CameraList m_cameras;
    PositionMap m_seats;
    PositionIdList m_positionIds;
    int32_t m_viewMode = c_viewInside;
    // Seconds since the death camera started; idle at -1.
    float m_deathTimer = -1.0f;
    // The next-target input was released since the last switch.
    bool m_nextTargetArmed = true;
    Vec3 m_seatOffset;
    int32_t m_targetPlayerId = -1;
    Mat4 m_deathMatrix;
    int32_t m_targetObjectId = -1;
    bool m_deathCameraOn = true;
    Vec3 m_followOffset;
};
static_assert(fitsObjectPool<FreeCamera>, "FreeCamera is larger than an object pool element");

} // namespace tovi::kov2::world
