/*
 * Aircraft in combat. `BBFire3d` scores what the pilot remembers and the
 * enemy units around it, preferring targets ahead and ground targets that
 * are not too close; unoccupied ground objects are a last choice. Its
 * pattern `BBPFire3d` flies the attack run of the target's kind: chase an
 * air target, dive on a ground target or bomb it (run out, turn in, fire
 * once the target is in front), or only fire when the bot cannot move.
 * `BBTakeCover3d` sums the danger around an aircraft (enemies ahead count
 * double, behind not at all) and its pattern rolls away to a random side.
 *
 *     aiSettings.setVehicleBehaviour Plane Fire BBFire3d BBPFire3d
 *     aiSettings.setVehicleBehaviour Plane TakeCover BBTakeCover3d BBPTakeCover3d
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AIBotBehaviourPattern/VehicleFire.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

namespace AI {

enum AircraftAttackMode : int32_t {
    AAMAir = 0,
    AAMGround = 1,
    AAMBombing = 2,
    AAMStatic = 3,
};

// max(0.5, u . f + 1): straight ahead 2, behind 0.5.
float aircraftFacing(const kov2::Vec3& towardsTarget, const kov2::Vec3& forward);
// Air targets fade out at 1.5 times the range; ground targets count more
// the farther they are, fully from 3 times the range. 0 without range.
float aircraftDistanceTerm(float distance, float maxRange, bool airTarget);
// The attack mode and precision radius for a target box's extents.
void aircraftAttack(bool mobile, bool groundTarget, bool bombs, const kov2::Vec3& extents, int32_t& mode,
                    float& radius);
// An enemy's share of an aircraft's danger: its threat times u . f + 1.
float aircraftThreatTerm(float threat, const kov2::Vec3& towardsEnemy, const kov2::Vec3& forward);
// The bombing run-out's goal when the point ahead leaves the map: a point
// at the reach on a crossed border (x borders first); inside the map when
// the circle does not reach the border.
kov2::Vec3 aircraftRunOutPoint(const kov2::Vec3& position, const kov2::Vec3& forward, float reach, float width,
                               float depth);

} // namespace AI

class BBPFire3d : public BBPFireBase {
public:
    struct AttackContext {
        int32_t weapon = -1;
        int32_t mode = AI::AAMStatic;
        float safetyDistance = 0.0f;
        float precisionRadius = 0.0f;
    };
    explicit BBPFire3d(int32_t behaviourId) : BBPFireBase("BBPFire3d", behaviourId) {}
    int32_t getFireKind() const override { return 4; }
    void setTarget(int32_t bot, uint32_t target, int32_t weapon, int32_t a, int32_t b) override;
    BAPStatement* createPlan(Bot* bot) override;
    const AttackContext& getContext() const { return m_context; }

protected:
    virtual uint32_t equipmentOf(const BotMain& bot) const;

private:
    AttackContext m_context;
};

class BBFire3d : public VehicleFireBehaviour {
public:
    BBFire3d(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
             std::vector<uint8_t> bitPositions, const UrgencyCurve* curve, const float* modifiers);
    float computeUrgency(int32_t bot, bool full, float weight) override;

private:
    float fullUpdate(BotMain& bot, int32_t index, float weight);
};

class BBPTakeCover3d final : public BotBehaviourPattern {
public:
    explicit BBPTakeCover3d(int32_t behaviourId) : BotBehaviourPattern("BBPTakeCover3d", behaviourId) {}
    BAPStatement* createPlan(Bot* bot) override;
    // The side the last plan rolled to (0 or 1).
    int32_t getSide() const { return m_side; }

private:
    int32_t m_side = 0;
};

class BBTakeCover3d : public BotBehaviour {
public:
    BBTakeCover3d(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                  std::vector<uint8_t> bitPositions, const UrgencyCurve* curve, const float* modifiers);
    float computeUrgency(int32_t bot, bool full, float weight) override;

protected:
    virtual BotMain* botAt(int32_t index) const;
    virtual uint32_t equipmentOf(const BotMain& bot) const;
};

} // namespace tovi::tw
