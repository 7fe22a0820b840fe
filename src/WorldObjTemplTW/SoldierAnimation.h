/*
 * The soldier's animation layers and the pure rules that choose their
 * states: which death and hit states fit what he was doing, and where the
 * skeleton's root stands. TWSoldier plays them (SoldierAnimation.cpp):
 *
 *     SoldierDeathSituation situation;
 *     situation.stance = 1;                                  // crouching
 *     auto [lower, upper] = chooseDeathStates(situation);
 */
#pragma once

#include <cstdint>
#include <utility>

#include "Engine/Math/Mat4.h"

namespace tovi::kov2::world {

enum SoldierLayer : int32_t {
    SLLower = 0,
    SLUpper = 1,
    SLOverride = 2,
    SLHandSign = 3,
    SLCount = 4,
};

// The override layer's camera shakes (setAnimationOverride).
enum SoldierOverride : int32_t {
    SOStop = -1,
    SOBigExplosion = 0,
    SOFireMachineGunShake = 1,
    SOHitShake = 2,
    SODieShake = 3,
};

// The death states of the rules, by what the soldier was doing.
struct SoldierDeathSituation {
    bool inVehicle = false;
    bool parachuteOpen = false;
    bool swimming = false;
    bool parachuteFalling = false; // lower state Lb_ParachuteFall
    int32_t stance = 0;
    bool headHit = false;
    bool fromBehind = false;
    // random & 3 of the draw
    int32_t randomQuarter = 1;
};

// The lower and upper state names the rules choose; an empty lower name
// leaves the lower layer as it is.
std::pair<const char*, const char*> chooseDeathStates(const SoldierDeathSituation& situation);
// The upper hit state of a living soldier's stance (0 stand, 1 crouch, 2 lie).
const char* chooseHitState(int32_t stance, bool fromBehind);

// The skeleton's root in the soldier's frame: the quarter turn about x that
// stands its bones up, at the character height.
Mat4 soldierSkeletonRoot(float characterHeight);

} // namespace tovi::kov2::world
