/*
 * Flying an aircraft bot: a target point or a wanted direction becomes the
 * throttle, pitch, roll and turn channels its ControlInfo3d template names,
 * climbing away from terrain ahead and taking off first. Wheeled ground
 * vehicles share the reset and taxi with aircraft on the ground.
 *
 *     AI::FlightGoal goal = AI::flightGoal(position, forward, target, ...);
 *     AI::fly(goal.direction, input, goal.distance, frame, ...);
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::io {
class PlayerInput;
}

namespace tovi::tw {

class AITemplateControlInfo3d;
class Bot;
class Information;

namespace AI {

// The height a taking-off aircraft aims at.
constexpr float c_takeOffHeight = 200.0f;

// The same channels as resetVehicleControls. True.
bool resetPlaneControlsAll(kov2::io::PlayerInput& input, bool movement, bool look, bool actions);

// Where to fly: the target raised over the ground near it, and at take-off
// height while taking off. groundHeight is the higher of terrain and water
// at the target; clearance the least height wanted over it.
struct FlightGoal {
    kov2::Vec3 direction;
    float distance = 0.0f;
    kov2::Vec3 target;
};
FlightGoal flightGoal(const kov2::Vec3& position, const kov2::Vec3& forward, kov2::Vec3 target, float groundHeight,
                      float clearance, bool takingOff);

// What fly reads of the aircraft besides its frame.
struct FlightState {
    kov2::Mat4 transform = kov2::Mat4::identity();
    kov2::Vec3 angularVelocity;
    float speed = 0.0f;
};

// One control step toward the unit direction d. deficit: the clearance h
// missing ahead; throttleFloor the least throttle; dive allows pushing the
// nose down steeply toward a target below. True.
bool fly(const kov2::Vec3& d, kov2::io::PlayerInput& input, const FlightState& state,
         const AITemplateControlInfo3d& controls, float deficit, float clearance, bool takingOff, float throttleFloor,
         bool dive);

// Turning back before the map's edge: when the point lookAhead ahead along
// the level heading, or along the wanted direction, lies outside the map (0
// to sizeX, 0 to sizeZ), the wanted direction becomes the level way to the
// map's middle. True when it turned.
bool turnFromMapEdge(const kov2::Vec3& position, const kov2::Vec3& heading, float lookAhead, float sizeX, float sizeZ,
                     kov2::Vec3& direction);

// How much clearance is missing along the flight path: twice the worse of
// the shortfall ahead along the velocity and level with it.
float alongDeficit(float clearance, float altitudeAhead, float altitudeLevel);

// One step along a wanted direction (not a point): a taking-off aircraft
// climbs at a third of the way up instead, without turning. The throttle
// floor is the caller's wish; dives toward a point below are allowed.
bool flyAlong(kov2::Vec3 direction, kov2::io::PlayerInput& input, const FlightState& state,
              const AITemplateControlInfo3d& controls, float altitudeAhead, float altitudeLevel, float clearance,
              bool takingOff, float throttleFloor);
// The same from the aircraft's record: the altitudes over the next 50 along
// its velocity; off the ground it turns back before the map's edge, taking
// off or not. False, channels untouched, without its mobile record or
// ControlInfo3d template.
bool flyAlong(const Information& info, const kov2::Vec3& direction, kov2::io::PlayerInput& input, float clearance,
              bool takingOff, float throttleFloor);
// The same for a bot: taking off until its take-off is over, which this
// ends as flyToPoint does.
bool flyAlong(Bot& bot, const Information& info, const kov2::Vec3& direction, kov2::io::PlayerInput& input,
              float clearance, float throttleFloor);

// Lets go of a parked aircraft's flight channels only (still, and its
// take-off not over): a flying one keeps them. Look and actions as
// resetVehicleControls. True.
bool resetPlaneControls(const Bot& bot, const Information& info, kov2::io::PlayerInput& input, bool movement,
                        bool look, bool actions);

// One step toward the target: raised over the ground near it, at take-off
// height until the bot's take-off is over (which this ends once above 50
// at more than half the top speed), climbing away from terrain ahead, and
// off the ground turning back before the map's edge, taking off or not.
// False, channels untouched, without the mobile record or the ControlInfo3d
// template.
bool flyToPoint(Bot& bot, const Information& info, const kov2::Vec3& target, float clearance, float throttleFloor,
                kov2::io::PlayerInput& input);

// Following a line at a height. Rows of the transform: right, up, forward,
// position. The mode is 0 on the way, 1 once tracking the line, 2 at its end.
struct LineFlight {
    kov2::Mat4 transform = kov2::Mat4::identity();
    kov2::Vec3 previousForward;
    kov2::Vec3 linePoint;
    kov2::Vec3 lineDirection;
    float wantedClearance = 0.0f;
    // The clearance measured ahead.
    float clearance = 0.0f;
    int32_t mode = 0;
};
// The errors and targets the three attitude controllers get; negative pitch
// is nose up.
struct LineSteering {
    float yawError = 0.0f;
    float yawRate = 0.0f;
    float pitchTarget = 0.0f;
    float pitchRate = 0.0f;
    float rollTarget = 0.0f;
    int32_t mode = 0;
};
// Short of clearance by more than a tenth it climbs without yawing; off the
// line by 10.5 degrees or more before tracking it turns hard; once
// tracking it tracks until the line's end.
LineSteering followLine(const LineFlight& flight);

} // namespace AI

} // namespace tovi::tw
