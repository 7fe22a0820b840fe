/*
 * The history entries of the networkable classes of this folder. Each
 * networkable keeps 16 of them in one block of the history pool
 * (NetworkablePools.h), whose block size follows the largest entry.
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Quat.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::world {

// One sample of a simple object: its transform in the parent's frame, the
// motion of its physics node, its hit points, rest state and networked byte.
struct SimpleObjectState {
    float receiveTime = 0.0f; // local seconds; written only while reads are traced
    float timeStamp = 0.0f;   // server milliseconds of the update it came from
    Vec3 position;
    Quat rotation;
    Vec3 velocity;
    Vec3 positionalAcceleration;
    Vec3 positionalFriction;
    Vec3 rotationalVelocity;
    Vec3 rotationalAcceleration;
    Vec3 rotationalFriction;
    int32_t hitPoints = 0;
    uint8_t atRest = 0;
    uint8_t networkedByte = 0;
};

} // namespace tovi::kov2::world
