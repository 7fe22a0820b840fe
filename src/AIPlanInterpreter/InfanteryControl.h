/*
 * Input channels for a soldier on foot and a ground vehicle: releasing
 * channel groups, taking a stance, walking toward a direction, turning on
 * the spot and driving with a speed that follows the ground's bumpiness.
 * The interpreter entries call them every update with the bot's input
 * record; a vehicle's channels come from its ControlInfo template.
 *
 *     bool turning = false;
 *     AI::walkToward(direction, input, position, transform, controls, turning, maxSpeed);
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::io {
class PlayerInput;
}

namespace tovi::tw {

class AITemplateControlInfo;

namespace AI {

// Stances as the soldier reports them.
enum SoldierStance : int32_t { SSStanding = 1, SSCrouching = 2, SSLying = 3 };

// Movement: yaw, roll, pitch, throttle, both look axes; look: the look
// axes; actions: fire, alt fire, menu select 1 to 3, use, reload. True.
bool resetInfantryControls(kov2::io::PlayerInput& input, bool movement, bool look, bool actions);
// As for a soldier, but movement keeps the look axes and actions also
// release crouch and lie.
bool resetVehicleControls(kov2::io::PlayerInput& input, bool movement, bool look, bool actions);
// Crouch and lie act as toggles: the key of the current stance returns to
// standing. False, channels untouched, for a stance outside 1..3.
bool setStance(kov2::io::PlayerInput& input, int32_t current, int32_t wanted);
// Walks at speed along d; a direction behind or more than 31.5 degrees off
// sets turning and stops while the view turns. controls may be null (no
// view turn, full throttle for any speed).
bool walkToward(const kov2::Vec3& d, kov2::io::PlayerInput& input, const kov2::Vec3& position,
                const kov2::Mat4& transform, const AITemplateControlInfo* controls, bool& turning, float speed);

// What a ground vehicle's controls read of it.
struct GroundVehicleMotion {
    kov2::Mat4 transform = kov2::Mat4::identity();
    kov2::Vec3 velocity;
    kov2::Vec3 angularVelocity;
    // The physical box's sides in the vehicle's frame (the tracks).
    float boxMinX = 0.0f;
    float boxMaxX = 0.0f;
};

// Turns in place with the turn value b; S = 1 forward, else -1.
bool turnOnSpot(bool forward, float b, const GroundVehicleMotion& motion, const AITemplateControlInfo& controls,
                kov2::io::PlayerInput& input);
// c: top speed, d: speed factor, e: turn angle, f: last speed factor, g:
// the angle in degrees that still counts as smooth driving.
bool driveGround(const GroundVehicleMotion& motion, const AITemplateControlInfo& controls,
                 kov2::io::PlayerInput& input, const kov2::Vec3& direction, float c, float d, float e, float f,
                 float g);
// As driveGround for a wheeled vehicle: smooth up to 30 degrees, and the
// turn channel gets the damped angle unclamped.
bool taxi(const GroundVehicleMotion& motion, const AITemplateControlInfo& controls, kov2::io::PlayerInput& input,
          const kov2::Vec3& direction, float c, float d, float e, float f);
// The worst bend, in degrees, between terrain normals sampled every 5 % of
// the 20 m ahead of the point along the unit direction w.
float trackBumpiness(const kov2::Vec3& point, const kov2::Vec3& w);

} // namespace AI

} // namespace tovi::tw
