/*
 * Fire arms (template class 38036, class name "FireArms"): weapons. A fire
 * arm is an animated bundle that holds magazines of rounds and launches
 * projectiles from its muzzles; soldiers, vehicle positions and fire arms
 * bundles carry one and send it their fire (6), alternate-fire (7), eject
 * (8) and reload (9) events. A script sets the template's properties:
 *
 *     ObjectTemplate.create FireArms Rifle
 *     ObjectTemplate.projectileTemplate Bullet
 *     ObjectTemplate.magSize 30
 *     ObjectTemplate.numOfMag 3                (-1: one magazine, refilled)
 *
 * Magazine type 1 turns the weapon into a recharging tool without
 * projectiles, type 2 places its projectile where the weapon looks. On a
 * server a weapon whose projectile template is replicated pre-creates a pool
 * of projectiles at construction and reuses them round-robin, so firing
 * never creates a replicated projectile.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Math/Random.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/ObjectRef.h"
#include "Engine/World/PlayerRef.h"
#include "Engine/World/TemplateClassIds.h"
#include "WorldObjTemplTW/AnimatedBundle.h"

namespace tovi::kov2::world {

class FireArms;
class LineWriter;

// A saved input line: the input's console constant where it has one (c_PIFire).
void writeInputLine(LineWriter& line, const char* key, int32_t input);

class FireArmsTemplate : public AnimatedBundleTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassFireArms;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.FireArms";
    static constexpr const char* c_className = "FireArms";
    // Heat removed per update is stored per update; the console speaks per second.
    static constexpr float c_updatesPerSecond = 30.0f;
    // Lock-out after overheating when the script sets none.
    static constexpr float c_defaultTimeDelayOnOverHeat = 2.0f;
    // Magazines a new weapon may hold at most; more is a script fault.
    static constexpr int32_t c_maxMagazines = 1024;

    FireArmsTemplate();

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // The animated bundle's lines, then the weapon's (see the .cpp).
    bool save(IStream* stream) override;

    // ---- the commands that do more than store ----
    void setTracerTemplate(const std::string& name, const RandomDistribution& interval);
    void addFireArmsPosition(const Vec3& position, const Vec3& rotation);
    // The state's index in the animation state machine; without one nothing changes.
    void setFireCameraShakeAnimationState(const std::string& stateName);
    void setFireDev(float maximum, float added, float recovery);
    float getCoolDownPerSec() const { return m_coolDownPerUpdate * c_updatesPerSecond; }
    void setCoolDownPerSec(float perSecond) { m_coolDownPerUpdate = perSecond / c_updatesPerSecond; }

    // The magazines a new weapon starts with: numOfMag bounded to
    // c_maxMagazines and magSize to 0 at least (Warning once per template).
    int32_t boundedMagazineCount();
    int32_t boundedMagazineSize();

    // The properties, in declaration order; the console names drop the m_.
    float m_fireDelay = 0.0f;
    float m_hideDuringFireTime = 0.0f;
    float m_recoilSpeed = 0.0f;
    float m_recoilSize = 1.0f;
    bool m_changeWeaponWhenNoAmmo = false;
    bool m_destroyVehicleWhenNoAmmo = false;
    std::string m_projectileTemplate;
    std::string m_projectile2Template;
    std::string m_tracerTemplate;
    std::string m_visibleDummyProjectileTemplate;
    std::string m_visibleBarrelTemplate;
    Vec3 m_projectilePosition;
    std::vector<Vec3> m_fireArmsPositions;
    std::vector<Vec3> m_fireArmsRotations;
    int32_t m_magSize = 30;
    bool m_startUnloaded = false;
    int32_t m_magType = 0;
    int32_t m_numOfMag = 3;
    int32_t m_ammoType = 0;
    float m_reloadTime = 1.0f;
    float m_roundOfFire = 10.0f;
    float m_delayToUse = 0.0f;
    RandomDistribution m_tracerInterval = RandomDistribution::constant(1.0f);
    int32_t m_fireCameraShakeState = -1;
    bool m_fireOnce = false;
    bool m_altFireOnce = false;
    bool m_autoReload = false;
    bool m_selfDestroy = false;
    bool m_fireInCameraDof = false;
    bool m_autoFire = false;
    float m_unZoomBetweenFireTime = 0.0f;
    bool m_useScope = false;
    float m_zoomFov = -1.0f;
    float m_soldierZoomFov = -1.0f;
    Vec3 m_soldierZoomPosition;
    Vec3 m_soldierCameraPosition;
    bool m_addRootSpeed = true;
    int32_t m_guiIndex = 0;
    int32_t m_hudAmmoType = 0;
    std::string m_ammoIcon;
    std::string m_ammoBar;
    std::string m_ammoBarFill;
    int32_t m_ammoBarSize = 0;
    int32_t m_ammoBarPosX = 5;
    int32_t m_ammoBarPosY = -11;
    int32_t m_ammoBarTextPosX = 6;
    int32_t m_ammoBarTextPosY = 4;
    bool m_hasMag = true;
    int32_t m_crossHairType = 0;
    std::string m_crossHairIcon = "hk.tga";
    std::string m_scopeIcon = "sniper.tga";
    std::string m_sightIcon = "scout_ring_128x128.tga";
    bool m_sniperSight = false;
    int32_t m_inputFire = 8;
    int32_t m_inputReload = 24;
    Vec3 m_rotationalSpeed;
    float m_velocity = 200.0f;
    float m_fireingForce = 0.0f;
    float m_fireDevAdded = 0.0f;
    float m_fireDevRecovery = 0.0f;
    float m_fireDevMaximum = 0.0f;
    float m_minDev = 0.0f;
    float m_heatAddWhenFire = 0.0f;
    float m_coolDownPerUpdate = 0.0f;
    RandomDistribution m_recoilForceUp = RandomDistribution::constant(1.0f);
    RandomDistribution m_recoilForceLeftRight = RandomDistribution::constant(0.0f);
    bool m_hasRecoilForce = false;
    bool m_goBackOnRecoil = true;
    bool m_velocityDependentOnHeat = false;
    float m_timeDelayOnOverHeat = c_defaultTimeDelayOnOverHeat;
    bool m_asynchronyFire = false;
    float m_timeToNotAllowChange = -1.0f;
    int32_t m_weaponLink = -1;
    int32_t m_selectInhibitLink = -1;
    bool m_blastAmmoCount = false;
    bool m_allowReloadOnEmptyClipOnly = false;
    bool m_disableWhenFired = false;
    float m_ejectClipTime = 0.0f;

protected:
    ~FireArmsTemplate() override = default;

private:
    void warnMagazinesOnce(const char* what);
    bool m_warnedMagazines = false;
};


class IPlayer;
class ProjectileTemplate;
class TWSoldier;

// The spread every machine draws alike: the first 1024 outputs of the C
// library's generator (x <- 214013 x + 2531011, output bits 16..30, from 1).
const std::array<int32_t, 1024>& spreadTable();
// The two draws of a shot for the tick and muzzle, each in -deviation ..
// deviation: u1 along the firing frame's up row, u2 along its right row.
void spreadDraws(int32_t tick, int32_t muzzle, float deviation, float& u1, float& u2);
// Projectiles a weapon of the template pre-creates for the projectile
// template (bounded to c_maxPoolSize, Warning naming the template).
int32_t projectilePoolCount(FireArmsTemplate& weapon, ProjectileTemplate& projectile);

class FireArms : public AnimatedBundle {
public:
    // The events a carrier sends the weapon.
    enum Event : int32_t {
        EFireFromParent = 0,
        EFire = 6,
        EAltFire = 7,
        EEjectClip = 8,
        EReload = 9,
        EReadyAfterSelection = 22,
    };
    static constexpr int32_t c_inputFire = 8;
    static constexpr int32_t c_inputAltFire = 23;
    static constexpr int32_t c_inputReload = 24;
    static constexpr uint32_t c_classIdSoldierTemplate = c_templateClassSoldier;
    static constexpr uint32_t c_classIdVehicleTemplate = c_templateClassPlayerControlObject;
    static constexpr uint32_t c_classIdProjectileObject = c_templateClassProjectile;
    // One projectile block: a pool never holds more.
    static constexpr int32_t c_maxPoolSize = 1024;
    static constexpr int32_t c_maxWeaponLinks = 12;
    static constexpr int32_t c_deviationSeed = 1973272912;
    using FireListener = std::function<void(FireArms&)>;

    explicit FireArms(FireArmsTemplate* objectTemplate);

    IBase* queryInterface(uint32_t iid) override;
    // Also shows the visible rounds, one per muzzle, and the barrels.
    void init() override;
    void destroy() override;
    void updateInGroup(float dt, uint32_t updateFlags) override;
    void handleEvent(int32_t type, const void* data) override;
    void createNetworkable() override;
    void handleFrameUpdate() override;

    // ---- magazines and rounds ----
    int32_t getTotalAmmo();
    // The current magazine of the weapon at the end of the link chain; 0 without one.
    int32_t getCurrentMagazine();
    std::vector<int32_t>& getMagazines();
    int32_t addAmmo(int32_t rounds);
    void updateAmmoCount();
    void startReload();
    void completeReload();
    void ejectClip();
    void accountRound();
    bool canFire();
    bool canFireNow();
    bool canAutoFire(int32_t input);
    bool isFiring();
    bool hasReloadJustStarted();
    bool hasEjectJustStarted();
    float getReloadTimer();
    float getEjectTimer();
    float getFireIntervalTimer();
    bool canOverheat();
    int32_t getAmmoType() { return fireArmsTemplate()->m_ammoType; }
    float getChangeLockTime();
    int32_t getRecoilStrength();

    // ---- firing ----
    void fire(IPlayer* player);
    // The pooled or new projectile of the template; null when none is made.
    IObject* nextProjectile(IObjectTemplate* projectileTemplate);
    IObjectTemplate* getProjectileTemplate() const { return m_projectileTemplate; }
    const Mat4& getFireMatrix();
    const Vec3& getFirePosition();
    Vec3 getProjectilePosition();
    void addFireListener(FireListener listener) { m_fireListeners.push_back(std::move(listener)); }
    void setSpawnSuppressed(bool on) { m_spawnSuppressed = on; }
    bool isSpawnSuppressed() const { return m_spawnSuppressed; }
    void detonatePooledProjectiles();
    int32_t countActivePooledProjectiles();
    int32_t getPoolSize();
    // The pooled projectiles, visible rounds and barrels in their order; null
    // for one deleted since.
    std::vector<IObject*> getPool() const { return resolved(m_pool); }
    std::vector<IObject*> getVisibleRounds() const { return resolved(m_visibleRounds); }
    std::vector<IObject*> getBarrels() const { return resolved(m_barrels); }

    // ---- deviation, heat and zoom ----
    virtual float getDeviationModifier() { return 1.0f; }
    // Once per update of the carrier; the flag marks the carrier's own
    // action, which only a hand fire arm's spread grows with.
    virtual void updateDeviation(bool action = false);
    void addDeviation(float deviation);
    float getDeviation() const { return m_totalDeviation; }
    float getHeat() const { return m_heat; }
    void setHeat(float heat) { m_heat = heat; }
    void zoom(bool on);
    bool isZoomed() const { return m_storedFov >= 0.0f; }
    float getFovTarget() const { return m_fovTarget; }
    bool getAltFireLatch() const { return m_altFireLatch; }
    void setAltFireLatch(bool on);
    void setWaitingForReady(bool on) { m_waitingForReady = on; }
    bool isShotPending() const { return m_firePending; }
    float getOverheatTimer() const { return m_overheatTimer; }
    int32_t getTracerCountdown() const { return m_tracerCountdown; }

    // The weapon whose magazines and timers this one uses (itself without a
    // link); links that loop end after c_maxWeaponLinks steps.
    FireArms* linkEnd();
    // The weapon of the template's weaponLink: the one set, else the
    // carrying soldier's item of that index; null without one.
    FireArms* linkedWeapon();
    void setLinkedWeapon(FireArms* weapon) { m_linked = weapon; }
    // The player of the first ancestor that a player controls; null without one.
    virtual IPlayer* getControllingPlayer();
    // A hand fire arm's first child of class FireArms, found at init; null for
    // others and once it is gone.
    FireArms* getChildWeapon() const { return dynamic_cast<FireArms*>(m_childWeapon.get()); }

    // The networkable's marker after each write and read: whether the
    // current magazine holds rounds (a loaded clip the weapon may eject).
    void setHasRounds(bool hasRounds) { m_clipLoaded = hasRounds; }
    bool isClipLoaded() const { return m_clipLoaded; }
    // The object id of the projectile placed last (magazine type 2); 0 for none.
    uint32_t getLastPlacedId() const { return m_lastPlacedId; }

    FireArmsTemplate* fireArmsTemplate() const { return static_cast<FireArmsTemplate*>(m_template); }
    // The world's tick number: 30 a second from game time 0.
    static int32_t currentTick();
    // The object as a soldier (template class 38035); null for any other.
    static TWSoldier* soldierOf(IObject* object);

protected:
    ~FireArms() override;

private:
    void createMagazines();
    void resolveTemplates();
    void createProjectilePool();
    void drawTracerCountdown();
    // A child of the template at the position, initialised; null when none is made.
    IObject* attachVisible(IObjectTemplate* objectTemplate, const Vec3& position);
    void setVisibleRoundFlags(uint32_t set, uint32_t clear);
    IObject* carryingSoldier();
    void sendReload(IPlayer* player);
    void spawnProjectile(IPlayer* player, const Mat4& frame, int32_t muzzle);
    void spawnShot(IPlayer* player, const Mat4& frame);
    void placeProjectile(IPlayer* player);
    // The nearer hit of the ray against the world's objects and the terrain.
    bool findPlacement(const Vec3& start, const Vec3& ray, Vec3& hit);
    void retireLastPlaced();
    void countShot(IPlayer* player, IObject* projectile, const Vec3& start);
    // A vehicle as the projectile (an ejection seat): on the server it is
    // made at the frame and the player, when inside the weapon's vehicle,
    // moves into it.
    void ejectInto(IPlayer* player, const Mat4& frame);
    // On a client the server moves the player; he only records the vehicle he leaves.
    void recordLeftVehicle(IPlayer* player);
    void updateSoldierCamera(bool zoomed);
    // The first script's shot patches, while the magazine holds rounds.
    void playShotSound();
    // The idle patches once the weapon rests after a shot, with a fidget now and then.
    void updateIdleSound(float dt);
    void fireShot(IPlayer* player);
    bool timersRunOut() const;
    // No hand fire arm above, or one that is neither reloading, overheated nor between shots.
    bool parentWeaponIdle();
    // With fireInCameraDof, the controlling player's camera object; else null.
    IObject* fireCamera();
    bool magazineReady();
    void updateTimers(float dt);
    void updateHeat();
    bool isHumanShooter(IPlayer* player);
    static std::vector<IObject*> resolved(const std::vector<ObjectRef>& refs);
    // The round fired last while it is still there; null otherwise.
    IObject* lastFiredRound() const
    {
        return m_poolLastFired >= 0 && size_t(m_poolLastFired) < m_pool.size() ? m_pool[size_t(m_poolLastFired)].get()
                                                                               : nullptr;
    }

protected:
    // The last weapon of the child-weapon chain (the weapon itself without a child).
    FireArms* lastChildWeapon();
    // Fire deviation recovers by its rate times the scale; the total is the
    // minimum, the parts given, this update's extra and the fire deviation.
    void completeDeviation(float parts, float recoveryScale);

    // Timers in seconds.
    float m_reloadTimer = 0.0f;
    float m_ejectTimer = 0.0f;
    float m_fireIntervalTimer = 0.0f;
    float m_overheatTimer = 0.0f;
    std::vector<int32_t> m_magazines;
    float m_totalDeviation = 0.0f;
    float m_fireDeviation = 0.0f;
    float m_extraDeviation = 0.0f;
    IObjectTemplate* m_projectileTemplate = nullptr;
    IObjectTemplate* m_projectile2Template = nullptr;
    IObjectTemplate* m_tracerTemplate = nullptr;
    IObjectTemplate* m_visibleDummyTemplate = nullptr;
    IObjectTemplate* m_visibleBarrelTemplate = nullptr;
    float m_storedFov = -1.0f;
    float m_fovTarget = -1.0f;
    float m_delayedZoomTimer = -1.0f;
    // Objects the weapon made, named by id: any of them may be deleted on its own.
    std::vector<ObjectRef> m_pool;
    std::vector<ObjectRef> m_visibleRounds;
    std::vector<ObjectRef> m_barrels;
    int32_t m_poolNext = 0;
    int32_t m_poolLastFired = -1;
    // The shooter of a delayed or charged shot: he may leave the game before
    // it goes, and a newcomer take his id (the shot then goes without a shooter).
    PlayerRef m_pendingShooter;
    float m_fireDelayTimer = 0.0f;
    float m_hideTimer = 0.0f;
    bool m_waitingForReady = false;
    float m_clock = 0.0f;
    float m_lastFireTime = -1.0f;
    float m_lastAltFireTime = -1.0f;
    bool m_fireOnceLatch = false;
    bool m_altFireLatch = false;
    float m_showTimer = 0.0f;
    int32_t m_tracerCountdown = 0;
    std::vector<FireListener> m_fireListeners;
    bool m_charging = false;
    bool m_fired = false;
    // The idle sounds: seconds since the last idle choice and since the last
    // fidget, the fidget's time, and whether the idle sounds have played
    // since the last shot (a new weapon has fired none: it rests silent).
    float m_idleChoiceTime = 0.0f;
    float m_fidgetClock = 0.0f;
    float m_fidgetTime = 1.0f;
    bool m_idlePlayed = true;
    float m_rateInterval = 0.1f;
    float m_heat = 0.0f;
    Random m_deviationRandom{c_deviationSeed};
    float m_recoilTime = 0.0f;
    std::array<int32_t, 10> m_shotTicks{};
    int32_t m_shotTickIndex = 0;
    int32_t m_partialMagazine = 0;
    bool m_firePending = false;
    bool m_spawnSuppressed = false;
    uint8_t m_asyncIndex = 0;
    bool m_roundAccounted = true;
    int32_t m_reportedTotal = 0;
    bool m_humanShooter = false;
    bool m_clipLoaded = true;
    ObjectRef m_linked;
    uint32_t m_lastPlacedId = 0;
    ObjectRef m_childWeapon;
};
static_assert(fitsObjectPool<FireArms>, "FireArms is larger than an object pool element");

} // namespace tovi::kov2::world
