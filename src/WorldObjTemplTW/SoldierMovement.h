/*
 * The soldier's movement: the flags word his networkable carries and the
 * pure rules of a tick's walk, the smoothed input bytes, turning, copying
 * bone runs and rewinding a lag-compensated position. TWSoldier applies
 * them (SoldierMovement.cpp):
 *
 *     SoldierWalk walk;
 *     walk.forwardByte = 127;
 *     Vec3 velocity = soldierWalkVelocity(walk, facing, right);
 */
#pragma once

#include <cstdint>
#include <utility>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::geom {
class Skeleton;
}

namespace tovi::kov2::world {

class IObject;

// The movement flags word (16 bits) the soldier's networkable carries.
enum SoldierMovementFlags : uint16_t {
    SMFForward = 0x1,
    SMFBackward = 0x2,
    SMFStrafeLeft = 0x4,
    SMFStrafeRight = 0x8,
    SMFParachuteOpen = 0x10,
    SMFZoomed = 0x20,
    SMFOnGround = 0x40,
    SMFAltFireLatch = 0x80,
    SMFRecoilCounter = 0x1F00, // bits 8 .. 12
    SMFFreeFall = 0x2000,
    SMFAirborne = 0x4000,
};

// The movement sum of one tick, from the stance's speeds.
struct SoldierWalk {
    int32_t stance = 0;
    int8_t forwardByte = 0;
    int8_t strafeByte = 0;
    bool walking = false;
    float speedFactor = 1.0f;
    // The lower layer's first movement factor.
    float layerFactor = 1.0f;
    // 1, or the slow-down modifier after touching an obstacle.
    float slow = 1.0f;
};

// Forward and strafe speeds (signed) of the walk; the walk factor only for a standing soldier.
std::pair<float, float> soldierWalkSpeeds(const SoldierWalk& walk);
// The walking velocity along the facing and the right axis, no longer than the stance's speed.
Vec3 soldierWalkVelocity(const SoldierWalk& walk, const Vec3& facing, const Vec3& right);

// Moves a smoothed input byte: a value of 0 towards 0 by deceleration
// (never past it); a value of the other sign than the byte first resets
// the byte to 0; then steps of acceleration up to 127 or down to -127.
int8_t smoothInput(int32_t acceleration, int32_t deceleration, float value, int8_t byte);
// +1 above 50, -1 below -50, else 0: the animation input of a smoothed byte.
float animationAxis(int8_t byte);
// Turns the object's world matrix about its own up axis by the angle in radians.
void rotateAroundUpAxis(IObject* object, float angle);
// Copies the world matrices of count bones of from, from bone first on,
// into bones 0 .. count - 1 of to; the copy stops at the last bone of
// either skeleton. The number copied.
int32_t copyBoneRun(const geom::Skeleton& from, int32_t first, int32_t count, geom::Skeleton& to);

// The rewound position of a lag-compensated hit: history holds 16
// positions written in turn, next is the index of the next write, rewind
// the seconds to go back. The ticks are held within 0 .. 14.
Vec3 rewindPosition(const Vec3 (&history)[16], int32_t next, float rewind, float tickRate);

} // namespace tovi::kov2::world
