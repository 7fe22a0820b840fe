/*
 * A weapon template: how bots use a weapon (ranges, aiming, burst fire, the
 * inputs that activate and fire it) and its strength against each combat
 * strength type. Scripts fill it through the weaponTemplate console
 * commands; the engine finds it by the name of the weapon's object template.
 * The first weapon AI object built on it adds what it learns from the
 * weapon's projectile (initFromFireArm).
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AIUtils/AIEnums.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

class WeaponTemplate {
public:
    // strengthCount entries in the strength table (the manager passes 6).
    WeaponTemplate(std::string name, int32_t strengthCount);

    const std::string& getName() const { return m_name; }

    float getDeviationCorrectionTime() const { return m_deviationCorrectionTime; }
    // Also keeps the reciprocal, 0 for a time of 0.
    void setDeviationCorrectionTime(float time);
    float getDeviationCorrectionRate() const { return m_deviationCorrectionRate; }

    // A type outside the table is refused with a Warning (0 read).
    int32_t getStrength(ai::CombatStrengthType type) const;
    bool setStrength(ai::CombatStrengthType type, int32_t value);

    // Once: the drag replaces the scripted one, the exit velocity fills in
    // only a scripted 0; false (nothing changes) when already applied.
    bool initFromFireArm(float drag, float projectileValue, float exitVelocity, int32_t projectileNumber,
                         int32_t count, int32_t productCount);
    bool isInitialised() const { return m_initialised; }
    float getProjectileValue() const { return m_projectileValue; }
    int32_t getProjectileNumber() const { return m_projectileNumber; }
    int32_t getCount() const { return m_count; }
    int32_t getProductCount() const { return m_productCount; }
    void setProjectileValue(float value) { m_projectileValue = value; }

    bool m_burst = false;
    bool m_indirect = false;
    bool m_isThrown = false;
    bool m_healing = false;
    bool m_useAimerOnly = false;
    float m_drag = 0.0f;
    float m_minRange = 0.0f;
    float m_maxRange = 0.0f;
    float m_soundSphereRadius = 0.0f;
    float m_exitVelocity = 0.0f;
    // The projectile's drag factor times its box's height and width, and
    // whether the armament's analysis measured it.
    float m_crossSection = 0.0f;
    bool m_projectileAnalysed = false;
    float m_deviation = 5.0f;
    // No input until a script names one.
    kov2::io::PlayerInputMap m_weaponActivate = kov2::io::PINone;
    kov2::io::PlayerInputMap m_weaponFire = kov2::io::PINone;

private:
    bool validStrength(ai::CombatStrengthType type) const;

    std::string m_name;
    float m_deviationCorrectionTime = 10.0f;
    float m_deviationCorrectionRate = 0.1f;
    std::vector<int32_t> m_strength;
    bool m_initialised = false;
    int32_t m_projectileNumber = -1;
    int32_t m_productCount = 0;
    int32_t m_count = 0;
    float m_projectileValue = 0.0f;
};

} // namespace tovi::tw
