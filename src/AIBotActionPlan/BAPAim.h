/*
 * The aim actions: each keeps an aimer, feeds it from the bot's knowledge
 * when an interpreter entry calls `aim` (the shooter's matrix, muzzle offset
 * and velocity, the weapon's ballistics) and publishes the solution for the
 * entries and the precision conditions. Ground forms aim at a point or at an
 * object (the spotted point on it, corrected by what the bot learned from
 * its shots); the aircraft form aims at an object and also tells where a
 * bomb released now would land.
 *
 *     auto* aim = new BAPAAimAtObject(bot, target, Vec3(), new BAPConFalse, aimMask, false, bot);
 *     aim->aim(muzzleMatrix, offset, velocity, false, 1.0f, direction, 0.5f, drag, speed, 1.0f, false, bot);
 */
#pragma once

#include <cstdint>

#include "AIBotActionPlan/BAPAimInterfaces.h"
#include "AIKnowledge/Aimer.h"

namespace tovi::tw {

class BAPCondition;

// What an aim action keeps between steps: its aimer and the last solution.
struct AimSolution {
    Aimer aimer;
    bool valid = false;
    kov2::Vec3 direction{0.0f, 0.0f, 0.0f};
    // In world space.
    kov2::Vec3 predicted{0.0f, 0.0f, 0.0f};
    float impactTime = 0.0f;
    kov2::Mat4 matrix;
    kov2::Vec3 muzzle{0.0f, 0.0f, 0.0f};
    float lastUpdate = -5.0e9f;

    AimSolution() { matrix.setIdentity(); }
    // Solves for a target at the world point moving with the relative velocity.
    bool solve(const kov2::Mat4& shooter, const kov2::Vec3& muzzlePosition, const kov2::Vec3& relativePosition,
               const kov2::Vec3& relativeVelocity, float precision, float drag, float muzzleSpeed,
               float gravityFactor, bool highArc, kov2::Vec3& directionOut);
};

// The solution getters both aim interfaces share.
template <class Base>
class BAPAimSolved : public Base {
public:
    const kov2::Mat4& getMatrix() const override { return m_solution.matrix; }
    bool hasSolution() const override { return m_solution.valid; }
    bool getAimDirection(kov2::Vec3& direction) const override
    {
        direction = m_solution.direction;
        return m_solution.valid;
    }
    bool getPredictedPosition(kov2::Vec3& position) const override
    {
        position = m_solution.predicted;
        return m_solution.valid;
    }
    bool getImpactTime(float& time) const override
    {
        time = m_solution.impactTime;
        return m_solution.valid;
    }
    kov2::Vec3 getProjectilePosition(float time) const override
    {
        return m_solution.aimer.projectilePosition(m_solution.direction, time) + m_solution.muzzle;
    }
    kov2::Vec3 getPointedShotPosition(float time) const override
    {
        return m_solution.aimer.projectilePosition(m_solution.matrix.getRow(2), time) + m_solution.muzzle;
    }
    BAPCondition* getEndCondition() const override { return m_endCondition; }
    const Aimer& getAimer() const { return m_solution.aimer; }
    float getAngleError(int32_t which) const override { return m_angleErrors[which != 0 ? 1 : 0]; }
    void setAngleError(int32_t which, float error) override { m_angleErrors[which != 0 ? 1 : 0] = error; }
    ~BAPAimSolved() override { this->release(m_endCondition); }

protected:
    BAPAimSolved(BAPCondition* endCondition, uint64_t inputMask, Bot* bot)
        : Base(bot, inputMask), m_endCondition(endCondition)
    {
        this->own(m_endCondition);
    }
    AimSolution m_solution;
    BAPCondition* m_endCondition;
    // The horizontal and vertical errors the aiming entry left; pi before it ran.
    float m_angleErrors[2] = {3.14159265f, 3.14159265f};
};

// Ground aims: the target point, the aim offset and the learned correction.
class BAPAAimAtGround : public BAPAimSolved<BAPAAimAt> {
public:
    bool aim(const kov2::Mat4& shooter, const kov2::Vec3& muzzleOffset, const kov2::Vec3& shooterVelocity,
             bool scale, float scaleValue, kov2::Vec3& direction, float precision, float drag, float muzzleSpeed,
             float gravityFactor, bool highArc, Bot* bot) override;

protected:
    BAPAAimAtGround(const kov2::Vec3& offset, BAPCondition* endCondition, uint64_t inputMask, Bot* bot);
    // The world point to aim at and the target's velocity; false: no aim this step.
    virtual bool aimTarget(Bot* bot, kov2::Vec3& point, kov2::Vec3& velocity) = 0;
    kov2::Vec3 m_offset;
};

class BAPAAimAtPoint final : public BAPAAimAtGround {
public:
    BAPAAimAtPoint(const kov2::Vec3& point, const kov2::Vec3& offset, BAPCondition* endCondition, uint64_t inputMask,
                   Bot* bot);
    HALVO_BAP_POOLED;
    int32_t isObjectAim() const override { return 0; }
    bool getTargetOffset(const kov2::Vec3& position, kov2::Vec3& offset) const override;

private:
    bool aimTarget(Bot* bot, kov2::Vec3& point, kov2::Vec3& velocity) override;
    kov2::Vec3 m_point;
};

class BAPAAimAtObject final : public BAPAAimAtGround {
public:
    // Reports a bot that would aim at itself.
    BAPAAimAtObject(Bot* owner, uint32_t target, const kov2::Vec3& offset, BAPCondition* endCondition,
                    uint64_t inputMask, bool useTruePosition, Bot* bot);
    HALVO_BAP_POOLED;
    int32_t isObjectAim() const override { return 1; }
    bool getTargetOffset(const kov2::Vec3& position, kov2::Vec3& offset) const override;
    uint32_t getTargetHandle() const { return m_target; }

private:
    bool aimTarget(Bot* bot, kov2::Vec3& point, kov2::Vec3& velocity) override;
    uint32_t m_target;
    bool m_useTruePosition;
};

// Aircraft aim at an object; two values of the pattern ride along for the entries.
class BAPAAimAtObject3d final : public BAPAimSolved<BAPAAimAt3d> {
public:
    BAPAAimAtObject3d(Bot* owner, uint32_t target, float firstValue, float secondValue, BAPCondition* endCondition,
                      uint64_t inputMask, Bot* bot);
    HALVO_BAP_POOLED;
    int32_t isObjectAim() const override { return 1; }
    bool getTargetOffset(const kov2::Vec3& position, kov2::Vec3& offset) const override;
    bool aim(const kov2::Mat4& shooter, const kov2::Vec3& muzzleOffset, const kov2::Vec3& shooterVelocity,
             kov2::Vec3& direction, float precision, float drag, float muzzleSpeed, float gravityFactor, bool highArc,
             Bot* bot) override;
    kov2::Vec3 getPredictedTarget(float time) const override;
    bool getBombImpact(kov2::Vec3& point, float& time) const override;
    // An aircraft's guns are judged by the solution itself.
    kov2::Vec3 getPointedShotPosition(float time) const override { return getProjectilePosition(time); }
    float getFirstValue() const { return m_firstValue; }
    float getSecondValue() const { return m_secondValue; }
    uint32_t getTargetHandle() const { return m_target; }

private:
    uint32_t m_target;
    float m_firstValue;
    float m_secondValue;
};

} // namespace tovi::tw
