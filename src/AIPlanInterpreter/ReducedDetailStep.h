/*
 * One motion step of a bot moved without physics at reduced detail, on the
 * ground plane (x, z): turn towards the way point (limited by the turn
 * radius for vehicles), then advance a fixed distance, landing on a way
 * point that lies within the step:
 *
 *     ReducedStep step = reducedDetailStep(position, forward, waypoint, input);
 *     // step.forward, step.position (x, z), step.speedFactor
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

struct ReducedStepInput {
    float maxSpeed = 0.0f;
    // Multiplies the speed: the detail factor times the up row's height.
    float speedScale = 1.0f;
    float turnRadius = 1.0f;
    float dt = 0.0f;
    // Vehicles turn at a limited rate; soldiers face the way point at once.
    bool limitTurn = true;
};

struct ReducedStep {
    kov2::Vec2 forward;
    kov2::Vec2 position;
    // max(cos of the heading error, 0.2) for vehicles; 1 for soldiers.
    float speedFactor = 1.0f;
};

// forward need not be normalised; a zero forward counts as facing the way
// point. The way point must differ from the position.
ReducedStep reducedDetailStep(const kov2::Vec2& position, const kov2::Vec2& forward, const kov2::Vec2& waypoint,
                              const ReducedStepInput& input);

// A soldier's speed share by stance: 1 standing, 0.5 crouching, 0.25
// lying, 0 for anything else.
float poseSpeedFactor(int32_t stance);

// The new height of an object at y over a surface at the given height: more
// than two box sizes above it, it falls by one box size a step; otherwise
// it rests lodHeight above the surface.
float reducedDetailHeight(float y, float surface, float boxSize, float lodHeight);

} // namespace tovi::tw
