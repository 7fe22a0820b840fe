/*
 * The values the graphics device's state calls take (IGraphicsDevice, its
 * states block): result codes, transform names, material and light records.
 * They follow the Direct3D 8 numbering the engine's render states keep.
 */
#pragma once

#include <cstdint>

namespace tovi::platform {

// Results of the state calls: 0, or one of these.
enum DeviceResult : int32_t {
    DROk = 0,
    DRInvalidCall = int32_t(0x8876086Cu), // an argument the device does not take
};

// Transforms of setTransform.
enum DeviceTransform : uint32_t {
    DTView = 2,
    DTProjection = 3,
    DTTexture0 = 16, // texture matrices of stages 0-7 at 16-23
    DTWorld = 256,
};

// Colours as red, green, blue, alpha floats.
struct DeviceMaterial {
    float diffuse[4] = {0, 0, 0, 0};
    float ambient[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float emissive[4] = {0, 0, 0, 0};
    float power = 0.0f;
};

// Type 1 point, 2 spot, 3 directional; 0 is no light.
struct DeviceLight {
    uint32_t type = 0;
    float diffuse[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float ambient[4] = {0, 0, 0, 0};
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;
};

} // namespace tovi::platform
