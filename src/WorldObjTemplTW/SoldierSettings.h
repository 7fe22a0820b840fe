/*
 * The settings every soldier shares, for the run: the movement speeds per
 * stance, the walk factor, the steps by which the smoothed movement input
 * rises and falls, the camera shake weight (console object "Soldier") and
 * the collision latency of lag compensation ("Admin.collisionLatency"):
 *
 *     SoldierSettings& s = soldierSettings();
 *     s.setForwardSpeed(c_stanceCrouching, 2.5f, 2.0f);   // refused, with a Warning, outside 0 .. 2
 *     float v = s.forwardSpeed[c_stanceStanding];
 */
#pragma once

#include <cstdint>

namespace tovi::kov2::world {

constexpr int32_t c_stanceStanding = 0;
constexpr int32_t c_stanceCrouching = 1;
constexpr int32_t c_stanceLying = 2;
constexpr int32_t c_stanceCount = 3;

struct SoldierSettings {
    float forwardSpeed[c_stanceCount] = {6.0f, 2.0f, 1.0f};
    float backwardSpeed[c_stanceCount] = {4.0f, 2.0f, 1.0f};
    float strafeSpeed[c_stanceCount] = {4.0f, 2.0f, 1.0f};
    float walkSpeedFactor = 0.3333f;
    // Steps of the smoothed inputs per tick, in 1/127 of full movement.
    int8_t moveAcceleration = 20;
    int8_t moveDeceleration = 12;
    float cameraShakeFactor = 0.0f;
    // Seconds added to a shooter's ping when a soldier's position is rewound; 0 turns rewinding off.
    float collisionLatency = 0.1f;

    // Both refuse, with a Warning, a stance outside 0 .. 2.
    void setForwardSpeed(int32_t stance, float forward, float backward);
    void setStrafeSpeed(int32_t stance, float speed);
    // Each fraction times 127, truncated and held within 0 .. 127.
    void setMoveAccelerationDeacceleration(float acceleration, float deceleration);
    // Held within -1 .. 1.
    void setCameraShakeFactor(float factor);
};

// The one set of settings; the defaults at program start.
SoldierSettings& soldierSettings();

// Whether the stance indexes a table of three; false with a Warning naming the command.
bool isValidStance(int32_t stance, const char* command);

} // namespace tovi::kov2::world
