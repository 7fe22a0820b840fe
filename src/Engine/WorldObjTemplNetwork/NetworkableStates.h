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

// One sample of a rotational bundle: angles and speeds in degrees, the
// remembered second input component.
struct RotationalBundleState {
    float timeStamp = 0.0f;
    Vec3 rotationSpeed;
    Vec3 rotation;
    float rememberedInput = 0.0f;
    // Always zero; the bundle's forward vector takes it on an immediate apply.
    Vec3 spare;
};

// One sample of a free camera: its transform in the parent's frame, the
// object it follows (-1 none) and the replicated game flag.
struct FreeCameraState {
    float timeStamp = 0.0f;
    Vec3 position;
    Vec3 velocity;
    Quat rotation;
    int32_t followedObjectId = -1;
    uint8_t gameFlag = 0;
};

// One sample of an engine and its physics node.
struct EngineState {
    float timeStamp = 0.0f;
    uint8_t running = 0;
    uint8_t disabled = 0;
    uint8_t braking = 0;
    int32_t gear = 0;
    float load = 0.0f;
    float rotationSpeedZ = 0.0f;
    float rotationZ = 0.0f;
    float rotationX = 0.0f;
    float rpm = 0.0f;
    float steer = 0.0f;
};

// One sample of a spring: the wheel's position in the body's frame and the
// spring node's last displacement and wheel load.
struct SpringState {
    float timeStamp = 0.0f;
    Vec3 childPosition;
    Vec3 previousSpringLength;
    float feedback = 0.0f;
};

} // namespace tovi::kov2::world
