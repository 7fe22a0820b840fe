/*
 * A boat bot's yaw and throttle: a wanted direction and speed class become
 * PIYaw and PIThrottle, slower near shallow or narrow water and in turns,
 * braking to a stop before turning on the spot. The move statement keeps
 * the status and the speed and heading of the last update; the caller
 * passes them in:
 *
 *     AI::steerBoat(state, controls, maxSpeed, direction, status, memory, input, 1.0e9f);
 */
#pragma once

#include <cmath>
#include <cstdint>

#include "AIPlanInterpreter/CommonControls.h"

namespace tovi::kov2::io {
class PlayerInput;
}

namespace tovi::tw {

class AITemplateControlInfo;

namespace AI {

// What the boat remembers from its last update.
struct BoatMemory {
    float speed = 0.0f;
    kov2::Vec3 forward;
};

// Movement brakes against the forward speed (stopped false while above 1).
// A null state reports the missing record and releases the rest only.
bool resetBoatControls(kov2::io::PlayerInput& input, const GroundSteeringState* state, bool movement, bool look,
                       bool actions, bool& stopped);
// a: throttle wish, b: steering angle, d: travel sign, c: top speed. The
// level case compares the map level at the boat (c) with the lowest search
// level (k).
bool driveBoat(const GroundSteeringState& state, const AITemplateControlInfo* controls, float maxSpeed,
               const kov2::Vec3& p, float a, float b, int32_t status, BoatMemory& memory, float c,
               kov2::io::PlayerInput& input, float d, int32_t level, int32_t lowestLevel);
// The ground steering machine, then driveBoat; false when the machine is.
bool steerBoat(const GroundSteeringState& state, const AITemplateControlInfo* controls, float maxSpeed,
               const kov2::Vec3& direction, int32_t& status, BoatMemory& memory, kov2::io::PlayerInput& input,
               float topSpeed);
// Following a line: p the boat's position, f its level forward, l a point on
// the line and d its direction, turnRadius the mobile template's. The mode
// is 0 on the way, 1 once tracking the line, 2 where the turning circles
// meet. More than 10.5 degrees off before tracking the boat turns hard
// (-pi/2); once tracking it steers by its error, however large.
struct BoatLineSteering {
    float steeringError = 0.0f;
    int32_t mode = 0;
};
// At mode 2 no error is measured: the last one (lastError) holds.
BoatLineSteering boatLineSteering(const kov2::Vec3& p, const kov2::Vec3& f, const kov2::Vec3& l,
                                  const kov2::Vec3& d, float turnRadius, int32_t mode, float lastError);
// The speed wanted along the line: the top speed cut by the heading error
// and by how open the water is (level against the map's lowest level).
float boatLineSpeed(float maxSpeed, float headingError, int32_t level, int32_t lowestLevel);

inline float log10f(float v) { return std::log10(v); }
inline float log10fAlias(float v) { return std::log10(v); }

} // namespace AI

} // namespace tovi::tw
