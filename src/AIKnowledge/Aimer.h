/*
 * Solves where to point a ballistic weapon at a moving target. The aimer
 * keeps a linear model of the target's motion relative to the muzzle (the
 * last sample: position and velocity at a time) and the projectile's flight
 * (muzzle speed, drag, gravity), and searches the launch pitch until the
 * projectile's height at the target's ground distance matches the target's.
 *
 *     Aimer aimer;
 *     aimer.setMuzzleSpeed(300.0f);
 *     aimer.setGravity(-9.81f * gravityFactor);
 *     aimer.addSample(target - muzzle, targetVelocity - ownVelocity, now);
 *     if (aimer.solve(now + 0.1f, 0.5f, false, direction, predicted, impactTime)) ...
 *
 * Times are AI clock seconds. Main thread only.
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

class Aimer {
public:
    // Also keeps 1 / drag (0 for no drag).
    void setDrag(float drag);
    void setGravity(float gravity) { m_gravity = gravity; }
    void setMuzzleSpeed(float speed) { m_speed = speed; }
    float getDrag() const { return m_drag; }
    float getGravity() const { return m_gravity; }
    float getMuzzleSpeed() const { return m_speed; }

    // Replaces the model; a sample within 1 ms of the last is dropped (false).
    bool addSample(const kov2::Vec3& position, const kov2::Vec3& velocity, float time);
    int32_t getSampleCount() const { return m_samples; }
    // The target's position relative to the muzzle at the time.
    kov2::Vec3 predict(float time) const;
    // Where a projectile launched along the unit direction is after t seconds, from the muzzle.
    kov2::Vec3 projectilePosition(const kov2::Vec3& direction, float t) const;
    // The launch direction for a shot at the time; the target's predicted
    // position at impact and the impact time. False out of range, without a
    // muzzle speed or for a target at the muzzle; reported without samples.
    bool solve(float time, float precision, bool highArc, kov2::Vec3& direction, kov2::Vec3& predicted,
               float& impactTime);
    // The moment a projectile along the direction passes closest to the
    // modelled target (after the sample time): the projectile's offset from
    // the muzzle then and the time after the sample. False when none comes.
    bool closestApproach(const kov2::Vec3& direction, kov2::Vec3& position, float& time) const;
    float getHalfFlightTime() const { return m_halfFlightTime; }

private:
    float m_drag = 0.0f;
    float m_inverseDrag = 0.0f;
    float m_gravity = 0.0f;
    float m_speed = 1.0f;
    float m_sampleTime = 0.0f;
    float m_lastSampleTime = 0.0f;
    kov2::Vec3 m_position{0.0f, 0.0f, 0.0f};
    kov2::Vec3 m_velocity{0.0f, 0.0f, 0.0f};
    int32_t m_samples = 0;
    float m_halfFlightTime = 0.0f;
};

} // namespace tovi::tw
