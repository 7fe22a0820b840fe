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

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Math/Random.h"
#include "Engine/Math/Vector.h"
#include "WorldObjTemplTW/AnimatedBundle.h"

namespace tovi::kov2::world {

class FireArms;

class FireArmsTemplate : public AnimatedBundleTemplate {
public:
    static constexpr uint32_t c_classId = 38036;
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

} // namespace tovi::kov2::world
