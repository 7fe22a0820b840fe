/*
 * The information wrapper's entry. Wrappers of any kind but a target run
 * their wrapped plan. A target wrapper runs it too, and at reduced detail
 * stands in for real gunfire: while the shooter's fire channel is held, a
 * random draw against the shooter's sight record of the target decides a
 * hit, and the bot manager deals the damage; a miss near the ground is an
 * impact the AI shows as the material's effect. Targets at full detail are
 * left to real projectiles.
 */
#pragma once

#include <cstdint>

#include "AIPlanInterpreter/BAPEntryBase.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class EntryInfoWrapper final : public BAPEntryBase {
public:
    EntryInfoWrapper() : BAPEntryBase(ai::BAPSTInfoWrapper) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

namespace AI {

// Whether a shot at the target bot is simulated at all: not from an
// aircraft, not with an indirect-fire weapon, not at a bot at full detail.
bool isFireSimulated(const Bot* target, bool shooterInAir, bool indirectWeapon);
// The draw: x = (q + 1) 0.5 (d / v 0.1) - r1 with a sight record, else 0
// with r1 = 0; a hit when x > 0 or r1 > 0.9.
bool rollSimulatedHit(bool hasSighting, float skill, float damage, float vulnerability, float r1, float& x);
// Where a miss lands: in the half circle of 4 beyond the target, turned by
// r pi - pi/2 from the line of fire, r2 times 4 from the target (r and r2
// uniform in [0, 1)).
kov2::Vec3 missPoint(const kov2::Vec3& shooter, const kov2::Vec3& target, float r, float r2);

} // namespace AI

} // namespace tovi::tw
