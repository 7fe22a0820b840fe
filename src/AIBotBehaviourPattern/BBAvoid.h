/*
 * The avoid behaviour keeps a bot out of the way of moving objects. At each
 * full update it looks for mobile objects near the bot's vehicle, predicts
 * which of them will touch it within the vehicle's look-ahead time, hands
 * the slow ones to the bot's path caches as obstacles and sums the fast
 * ones into its urgency (mass x closing speed / distance each). The most
 * dangerous one becomes the bot's avoid target, from which the pattern of
 * the vehicle kind builds a short evasive move: a side step on foot, a
 * 30-degree swerve in a ground vehicle.
 *
 *     aiSettings.setVehicleBehaviour Infantry Avoid BBAvoid BBPAvoidCollisionInfantery 0 0 Steady Default
 *
 * Linking this library installs the behaviour and its patterns.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AIBotBehaviour/BotBehaviour.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class BAPStatement;
class Bot;

namespace AI {

// Whether two bodies at relative position p, moving at relative velocity v,
// come within R of each other within T seconds: 1 with the contact time
// and point (relative), 0 for none. Bodies already closer than R touch at
// time 0; a relative speed below 0.2 never predicts a contact. The mode
// (2 on the ground, 3 in the air) does not change the answer.
float predictContact(const kov2::Vec3& p, const kov2::Vec3& v, int32_t mode, float T, float R,
                     kov2::Vec3& contactPoint, float& contactTime);

// A body as the avoid behaviour weighs it: its centre, velocity, size
// (bounding radius) and mass.
struct AvoidBody {
    kov2::Vec3 centre;
    kov2::Vec3 velocity;
    float size = 0.0f;
    float mass = 0.0f;
};

// What another body means to the bot's own within the look-ahead time.
struct AvoidVerdict {
    // Touching now, or slower than the moving-object speed on a collision
    // course: the path caches should know it.
    bool obstacle = false;
    // Fast on a collision course: mass x closing speed / distance; else 0.
    float danger = 0.0f;
    // The other centre at contact relative to the own one, placed at the own centre.
    kov2::Vec3 contactPoint;
    kov2::Vec3 relativeVelocity;
    float contactTime = 0.0f;
};
AvoidVerdict judgeBody(const AvoidBody& own, const AvoidBody& other, int32_t mode, float lookAhead,
                       float movingSpeed);

// The angle (radians) by which a ground vehicle heading h swerves from a
// threat heading k that lies at toThreat: 30 degrees, to the side the
// crossing asks, or away from the threat's side when both go the same way.
float swerveAngle(const kov2::Vec2& h, const kov2::Vec2& k, const kov2::Vec2& toThreat);

// The soldier's evasion point from m (unit heading u) against a threat at
// toThreat: one step along the diagonal turned away from it. behind is set
// when the threat lies behind both diagonals.
kov2::Vec2 evasionPoint(const kov2::Vec2& m, const kov2::Vec2& u, const kov2::Vec2& toThreat, bool& behind);

} // namespace AI

class BBAvoid final : public BotBehaviour {
public:
    BBAvoid(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, std::vector<uint8_t> bits,
            const UrgencyCurve* curve, const float* inhibitors);

    float computeUrgency(int32_t bot, bool full, float weight) override;
    void resetBot(int32_t bot) override;
    // The information handle of the bot's most dangerous object; 0 for none.
    uint32_t getTarget(int32_t bot) const;

    // Hands the obstacle and the slow mobile objects around it to the bot.
    static void addObstacleCluster(Bot* bot, uint32_t obstacle);

private:
    std::vector<uint32_t> m_targets;
    std::vector<uint32_t> m_scratch;
};

// What every avoid pattern keeps per bot for its next plan.
class BBPAvoid : public BotBehaviourPattern {
public:
    struct Threat {
        kov2::Vec3 contactPoint;
        uint32_t target = 0;
        kov2::Vec3 relativeVelocity;
        float contactTime = 0.0f;
    };

    // Stores the bot's threat and initiates the pattern for it.
    virtual void setAvoidTarget(int32_t bot, const kov2::Vec3& contactPoint, uint32_t target,
                                const kov2::Vec3& relativeVelocity, float contactTime);
    const Threat* getThreat(int32_t bot) const;

    // Drops the bot's plan and, while initiated, builds the evasive move.
    BAPStatement* createPlan(Bot* bot) override;

protected:
    using BotBehaviourPattern::BotBehaviourPattern;
    // The new plan, owned by nobody yet; null for none.
    virtual BAPStatement* buildPlan(Bot* bot, const Threat& threat) = 0;

private:
    std::vector<Threat> m_threats;
};

// On foot: a side step along a diagonal, or waiting for the threat to pass.
class BBPAvoidCollisionInfantery final : public BBPAvoid {
public:
    explicit BBPAvoidCollisionInfantery(int32_t behaviourId) : BBPAvoid("BBPAvoidCollisionInfantery", behaviourId) {}

protected:
    BAPStatement* buildPlan(Bot* bot, const Threat& threat) override;
};

// In a ground vehicle: a 30-degree swerve to the edge of the free cell.
class BBPAvoidCollision2d final : public BBPAvoid {
public:
    explicit BBPAvoidCollision2d(int32_t behaviourId) : BBPAvoid("BBPAvoidCollision2d", behaviourId) {}

protected:
    BAPStatement* buildPlan(Bot* bot, const Threat& threat) override;
};

} // namespace tovi::tw
