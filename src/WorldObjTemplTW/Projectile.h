/*
 * Projectiles (template class 38037, class name "Projectile"): bullets,
 * shells, rockets, grenades and mines. A fire arm launches one per shot;
 * it flies on its point-mass physics node for a drawn time to live, may
 * stick to what it hits, and ends either by resting (taken out of play,
 * no explosion) or by detonating (end effect and, for damage types 1 and
 * 4, the game's explosion damage):
 *
 *     Projectile* p = static_cast<Projectile*>(bulletTemplate->createObject());
 *     p->init();
 *     p->setAbsolutePosition(muzzle);
 *     p->launch();                        // ignored while in flight
 *     physicsNodeOf(p)->setVelocity(dir * speed);
 *
 * A sticky projectile that hits an object becomes its child and rides on
 * it (in the host's tree mode, with no motion of its own) until it rests.
 *
 * A replicated projectile (its template names a networkable info) is kept
 * for reuse: it starts at rest, and after a detonation stays visible 0.2 s
 * (event 24) before it rests again. One without a networkable leaves the
 * world when it rests. The time to live ends with event 22. Each event acts
 * only on the flight it was posted for: a projectile relaunched before an
 * old event arrives ignores that event.
 *
 * Projectile objects come from their own pool (1,024 a block), made by the
 * game object module's init; without it the template creates nothing and
 * logs "mem err".
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/Math/Random.h"
#include "Engine/World/PlayerRef.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObjTemplBase/Bundle.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"

namespace tovi::kov2::world {

class Projectile;

class ProjectileTemplate : public BundleTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassProjectile;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.Projectile";
    static constexpr const char* c_className = "Projectile";

    ProjectileTemplate();

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    // A new projectile from the projectile pool; null ("mem err") without it.
    IObject* createObject() override;
    // The bundle's lines, then the projectile's (see the .cpp).
    bool save(IStream* stream) override;
    // Also looks the geometry up once in the geometry template manager.
    void setGeometry(const std::string& name) override;

    // The start and end effect templates, looked up by name while the start
    // effect has not been found (so a later endEffectTemplate change reaches
    // new projectiles only until then).
    void resolveEffects();
    IObjectTemplate* getStartEffect() const { return m_startEffect; }
    IObjectTemplate* getEndEffect() const { return m_endEffect; }

    // The properties, in declaration order; the console names drop the m_.
    bool m_fadeOnDist = false;
    bool m_useMMOnEndEffect = false;
    bool m_noFFSound = false;
    float m_minDist = 2.0f;
    float m_maxDist = 10.0f;
    float m_minDistAlpha = 1.0f;
    float m_maxDistAlpha = 0.2f;
    int32_t m_damageType = 0;
    float m_gravityModifier = 1.0f;
    float m_explodeNearEnemyDistance = -1.0f;
    std::string m_endEffectTemplate;
    std::string m_startEffectTemplate;
    RandomDistribution m_timeToLive{CRD_UNIFORM, 3.0f, 0.0f, false};
    float m_radius = 10.0f;
    float m_minDamage = 1.0f;
    float m_distToStartLoseDamage = 0.0f;
    float m_distToMinDamage = 0.0f;
    float m_proximityFusePrimer = -1.0f;
    bool m_hasCollisionEffect = false;
    bool m_hasOnTimeEffect = false;
    bool m_invisibleAtEndEffect = false;
    bool m_dieAfterColl = true;
    bool m_dieAtObjectHit = false;
    bool m_stopAtEndEffect = false;
    bool m_invisible = false;
    bool m_isSticky = false;
    bool m_detonateOnWaterCollision = true;
    float m_forceOnExplosion = 150.0f;
    float m_yModOnExplosion = 1.0f;
    int32_t m_material2 = -1;
    bool m_damageOwner = false;
    float m_tracerScaler = 0.0f;
    float m_timeToRemoveTK = -1.0f;
    bool m_addToProjectileList = false;
    int32_t m_projectileType = -1;

protected:
    ~ProjectileTemplate() override = default;

private:
    IObjectTemplate* m_startEffect = nullptr;
    IObjectTemplate* m_endEffect = nullptr;
    bool m_effectsResolved = false;
};

class Projectile : public Bundle {
public:
    // Events the object manager delivers.
    static constexpr int32_t c_eventTimeToLive = 22;
    // The projectile type of a placed camera, which players of an artillery
    // position look through while it lies in play.
    static constexpr int32_t c_projectileTypeCamera = 1;
    static constexpr int32_t c_eventRest = 24;
    // A replicated projectile shows its detonation this long before it rests.
    static constexpr float c_restDelay = 0.2f;
    static constexpr uint32_t c_poolBlockElements = 1024;

    explicit Projectile(ProjectileTemplate* objectTemplate);

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory);

    // ---- IObject ----
    void init() override;
    void removeFromWorld() override;
    // The per-tick update: the proximity fuse.
    void updateInGroup(float dt, uint32_t updateFlags) override;
    bool handleCollision(IObject* other, const Vec3* velocity, const Vec3* normal, const Vec3* relativePosition,
                         int32_t ownMaterial, int32_t otherMaterial) override;
    void handleEvent(int32_t type, const void* data) override;
    void createNetworkable() override;

    // ---- the flight ----
    // Readies the projectile for a flight; nothing while in flight.
    void launch();
    // Explosion and end of flight, once per flight.
    void detonate();
    // Out of play without an explosion; nothing unless in flight.
    void rest();
    // End effect and explosion damage.
    void explode();
    // A new draw of the time to live minus the game time since launch.
    float getTimeLeft();
    // Whether the explosion still counts team kills (always with timeToRemoveTK -1).
    bool isTeamKillWindowOpen();
    // Its template's projectile type is that of a placed camera.
    bool isPlacedCamera() const { return projectileTemplate()->m_projectileType == c_projectileTypeCamera; }
    // Laid where it stays (a charge, a mark: damage type 3) or a placed camera.
    bool isPlaced() const { return projectileTemplate()->m_damageType == 3 || isPlacedCamera(); }
    // Server: a placed projectile from its weapon's pool reaches every
    // client from here on, until it rests or leaves the world.
    void announceToClients();

    bool isInFlight() const { return m_inFlight; }
    bool isDone() const { return m_done; }
    bool isDetonated() const { return m_detonated; }
    bool isStuck() const { return m_stuck; }
    // The object it sticks to, found by id: null once that object is gone.
    IObject* getStuckTo() const;
    int32_t getLaunchCount() const { return m_launchCount; }
    // The shooter's id; -1 once a newcomer has taken it (a shot in flight or a
    // placed charge may outlive its shooter's stay).
    int32_t getOwnerPlayer() const { return m_ownerPlayer.currentId(); }
    void setOwnerPlayer(int32_t playerId) { m_ownerPlayer.setId(playerId); }
    int32_t getShooterTeam() const { return m_team; }
    void setShooterTeam(int32_t team) { m_team = team; }
    const Vec3& getStartPosition() const { return m_startPosition; }
    void setStartPosition(const Vec3& position) { m_startPosition = position; }
    int32_t getWeaponKind() const { return m_weaponKind; }
    void setWeaponKind(int32_t kind) { m_weaponKind = kind; }
    float getInitialSpeed() const { return m_initialSpeed; }
    void setInitialSpeed(float speed) { m_initialSpeed = speed; }
    // Two bits of game state that travel with the networkable.
    uint8_t getStateValue() const { return m_stateValue; }
    void setStateValue(uint8_t value) { m_stateValue = value; }
    // A hit the server saw (a sticky projectile landing): from the networkable.
    void registerHit() { m_stuck = true; }

    ProjectileTemplate* projectileTemplate() const { return static_cast<ProjectileTemplate*>(m_template); }

protected:
    ~Projectile() override = default;

private:
    bool isReplicated();
    void attachStartEffect();
    void removeStartEffect();
    void leaveProjectileList();
    void dropFromPlacedList();
    void withdrawFromClients();
    // The first armoured non-soldier root the fuse fires for, or null.
    IObject* findFuseTarget();
    void stickTo(IObject* other, const Vec3* relativePosition);
    // Carried by its host: the host's tree mode and no motion of its own.
    void rideWith(IObject* host);
    // Off the host it stuck to, back in the world's walks with its own motion.
    void unstick();
    // Whether an event due at the time has come (the clock of the object manager).
    static bool isDue(float due);

    PlayerRef m_ownerPlayer;
    bool m_inFlight = false;
    bool m_done = false;
    bool m_detonated = false;
    bool m_stuck = false;
    uint32_t m_stuckToId = 0;
    int32_t m_startEffectId = -1;
    float m_launchWallTime = 0.0f;
    float m_launchGameTime = 0.0f;
    int32_t m_team = 0;
    Vec3 m_startPosition;
    int32_t m_weaponKind = 0;
    float m_initialSpeed = 0.0f;
    int32_t m_launchCount = 0;
    uint8_t m_stateValue = 0;
    // When this flight's time-to-live and rest events fall due; negative: none pending.
    float m_timeToLiveDue = -1.0f;
    float m_restDue = -1.0f;
    // "No physicsNodeComp!" once per projectile.
    bool m_reportedMissingNode = false;
    // The server announced it to the clients for this flight.
    bool m_announced = false;
};

// The pool of projectile objects; null outside the game object module's life.
extern IMemoryPool* projectilePool;
void createProjectilePool();

} // namespace tovi::kov2::world
