/*
 * What conditions and entries read from the aim actions: the solution of
 * the aimer (direction, predicted target position, impact time) and the
 * shooter's matrix it was solved for. The concrete actions derive from these
 * bases; the precision conditions hold a base pointer to an action of the
 * same plan, which the plan owns (the look-deviation condition likewise holds
 * a look, `BAPALook` of BAPMovement.h). The interpreter entries call `aim`
 * every step with the shooter's matrix and weapon; the concrete actions are
 * in BAPAim.h.
 *
 *     Vec3 direction;
 *     if (aim->getAimDirection(direction)) ...   // false while there is no solution
 */
#pragma once

#include "AIBotActionPlan/BAPMovementAccess.h"
#include "AIBotActionPlan/BotScript.h"

namespace tovi::tw {
class BAPCondition;
}
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

// An aim action of ground weapons. The getters fail while there is no solution.
class BAPAAimAt : public BAPAction {
public:
    ai::BAPStatementType getId() const override { return ai::BAPSTAimAt; }
    // 0 for a point, 1 for an object.
    virtual int32_t isObjectAim() const = 0;
    // Solves for the shooter's matrix and muzzle offset (scaled by scaleValue
    // when scale is set) and the weapon's ballistics; the result is the
    // solution's valid flag, the direction its aim direction.
    virtual bool aim(const kov2::Mat4& shooter, const kov2::Vec3& muzzleOffset, const kov2::Vec3& shooterVelocity,
                     bool scale, float scaleValue, kov2::Vec3& direction, float precision, float drag,
                     float muzzleSpeed, float gravityFactor, bool highArc, Bot* bot) = 0;
    // Target minus position; false when the target is gone.
    virtual bool getTargetOffset(const kov2::Vec3& position, kov2::Vec3& offset) const = 0;
    // The shooter's world matrix the solution was made for.
    virtual const kov2::Mat4& getMatrix() const = 0;
    virtual bool hasSolution() const = 0;
    virtual bool getAimDirection(kov2::Vec3& direction) const = 0;
    // The target's position at impact, in world space.
    virtual bool getPredictedPosition(kov2::Vec3& position) const = 0;
    virtual bool getImpactTime(float& time) const = 0;
    // Where the solved shot is the time after launch, in world space.
    virtual kov2::Vec3 getProjectilePosition(float time) const = 0;
    // Where a shot fired now along the shooter's forward axis would be:
    // what the weapon does before the aiming entry has turned it.
    virtual kov2::Vec3 getPointedShotPosition(float time) const { return getProjectilePosition(time); }

    virtual BAPCondition* getEndCondition() const { return nullptr; }
    // The angle errors the aiming entry wrote: 0 horizontal, 1 vertical.
    virtual float getAngleError(int32_t /*which*/) const { return 3.14159265f; }
    virtual void setAngleError(int32_t /*which*/, float /*error*/) {}

protected:
    using BAPAction::BAPAction;
};

// An aim action of aircraft, which also drop bombs. The entry keeps the
// aircraft's axes and speed and the aim's errors of the last step.
class BAPAAimAt3d : public BAPAction, public BAPFlightRecord {
public:
    ai::BAPStatementType getId() const override { return ai::BAPSTAimAt; }
    virtual int32_t isObjectAim() const = 0;
    virtual bool getTargetOffset(const kov2::Vec3& position, kov2::Vec3& offset) const = 0;
    // As the ground form's, without scaling and without a learned correction.
    virtual bool aim(const kov2::Mat4& shooter, const kov2::Vec3& muzzleOffset, const kov2::Vec3& shooterVelocity,
                     kov2::Vec3& direction, float precision, float drag, float muzzleSpeed, float gravityFactor,
                     bool highArc, Bot* bot) = 0;
    virtual const kov2::Mat4& getMatrix() const = 0;
    virtual bool hasSolution() const = 0;
    virtual bool getAimDirection(kov2::Vec3& direction) const = 0;
    // The target's position the time from now, in world space.
    virtual kov2::Vec3 getPredictedTarget(float time) const = 0;
    virtual bool getPredictedPosition(kov2::Vec3& position) const = 0;
    virtual bool getImpactTime(float& time) const = 0;
    virtual kov2::Vec3 getProjectilePosition(float time) const = 0;
    // As the ground form's: a shot along the shooter's forward axis.
    virtual kov2::Vec3 getPointedShotPosition(float time) const { return getProjectilePosition(time); }
    // Where and when a bomb released now comes closest to the target.
    virtual bool getBombImpact(kov2::Vec3& point, float& time) const = 0;
    // Radians the muzzle is off the aim; pi each without a solution.
    void setAimErrors(float pitch, float yaw)
    {
        m_pitchError = pitch;
        m_yawError = yaw;
    }
    float getPitchError() const { return m_pitchError; }
    float getYawError() const { return m_yawError; }

    virtual BAPCondition* getEndCondition() const { return nullptr; }
    // The angle errors the aiming entry wrote: 0 horizontal, 1 vertical.
    virtual float getAngleError(int32_t /*which*/) const { return 3.14159265f; }
    virtual void setAngleError(int32_t /*which*/, float /*error*/) {}

protected:
    using BAPAction::BAPAction;

private:
    float m_pitchError = 3.14159265f;
    float m_yawError = 3.14159265f;
};

} // namespace tovi::tw
