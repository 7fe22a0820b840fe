/*
 * The plan pieces the vehicle fire patterns share: closing in on the
 * target, the fire round (change weapon, reload, aim or look, pull the
 * trigger within the miss radius, note the shot), the artillery driver's
 * hold and retreat, and the target wrapper that records the fire state the
 * plan was built for. Value holders the plans read live in the bot's owned
 * list as long as the plan.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "AI/BotBehaviourManager.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class BAPStatement;
class BotBehaviourPattern;
class BotMain;
class Information;
class WeaponFireArm;

namespace fireplan {

struct Context {
    BotMain& bot;
    BotBehaviourPattern& pattern;
    uint32_t equipment;
    const Information& vehicle;
    const Information& target;
    uint32_t targetHandle;
    int32_t weaponIndex;
    WeaponFireArm& weapon;
};

// The largest extent of the target's box; its bounding radius doubled without one.
float targetSize(const Information& target);
// Drives towards the target (or, where the target stands on no valid
// ground, to the first valid point on the line back to the bot) while
// looking at it; withDistanceCheck re-plans the goal once the target moved 10.
BAPStatement* closeIn(const Context& context, float distance, bool withDistanceCheck);
// The fire round while the target lives and the magazine holds rounds.
// radius 0: the guided form, which looks at the target instead of aiming
// through the aimer and fires without a precision test.
BAPStatement* fire(const Context& context, float radius, bool strong, bool parallelRoot, bool aim);
// Backs off to the point until the target is farther than the distance.
BAPStatement* retreat(const Context& context, const kov2::Vec3& point, float distance);
// The gun on the secondary object aims while the vehicle holds still (or
// turns towards the target when it can turn and the gun cannot reach).
BAPStatement* holdForGunner(const Context& context, uint32_t gun);
// The target wrapper owned by the pattern; the state goes to its last value.
BAPStatement* wrap(const Context& context, BAPStatement* body, bool flag, float state);
// The bot's plan when the pattern built it for the same target and state.
BAPStatement* keepPlan(BotBehaviourPattern& pattern, BotMain& bot, uint32_t target, float state);

} // namespace fireplan

// Drops the bot's plan (the pattern owning it) and the values it kept.
void dropPlanOf(BotBehaviourPattern& pattern, BotMain& bot);
// The bot's sight record of the target, made when missing, marks it given
// up: the fire behaviours skip it while the counter is negative.
void giveUpTarget(BotMain& bot, uint32_t handle, const Information& target);

} // namespace tovi::tw
