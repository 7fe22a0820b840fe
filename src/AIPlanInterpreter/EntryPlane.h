/*
 * The entries that fly aircraft at full detail: to a position or after an
 * object through the flight controls, along a line with their own attitude
 * control, along the aim of their weapon, and releasing controls. A move whose end condition holds still
 * flies that step: an aircraft cannot stop in the air. The entries keep the
 * aircraft's axes, height and speed of the last step in the statement.
 */
#pragma once

#include "AIPlanInterpreter/BAPEntryBase.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class EntryPlaneMoveTo final : public BAPEntryBase {
public:
    EntryPlaneMoveTo() : BAPEntryBase(ai::BAPSTMoveTo) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

// Behind another aircraft it matches that one's speed within the following
// distance, closes in up to twice the distance, and beyond flies at full
// throttle.
class EntryPlaneMoveToObject final : public BAPEntryBase {
public:
    EntryPlaneMoveToObject() : BAPEntryBase(ai::BAPSTMoveToObject) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

// Follows the statement's line at its height, keeping the clearance the
// statement asks over the terrain ahead.
class EntryPlaneMoveToDirection final : public BAPEntryBase {
public:
    EntryPlaneMoveToDirection() : BAPEntryBase(ai::BAPSTMoveToDirection) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

// Flies along the aim statement's solution (level for bombs) and records
// how far the muzzle is off it; without a weapon it cannot aim and fails.
class EntryPlaneAimAt final : public BAPEntryBase {
public:
    EntryPlaneAimAt() : BAPEntryBase(ai::BAPSTAimAt) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

// A flying aircraft keeps its flight channels: only a parked one lets go.
class EntryPlaneResetControls final : public BAPEntryBase {
public:
    EntryPlaneResetControls() : BAPEntryBase(ai::BAPSTResetControls) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

namespace AI {

// The throttle that keeps an aircraft behind another one at distance²
// d2: the channel steered toward the leader's speed within the following
// distance, toward speed x d2 / distance up to twice it, full beyond.
float followingThrottle(float channel, float d2, float followingDistance, float leaderSpeed, float ownSpeed,
                        float previousSpeed);

// How far the muzzle (rows right, up, forward) is off the unit aim g, in
// pitch and yaw; an aim behind the muzzle is off by more than a right angle
// in yaw.
void aimErrors(const kov2::Vec3& g, const kov2::Mat4& muzzle, float& pitch, float& yaw);

} // namespace AI

} // namespace tovi::tw
