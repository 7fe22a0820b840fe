// The render-state values the terrain's passes set: the shared stage,
// blend, cull and addressing values, and the terrain's own texture
// transform counts and coordinate generation.
#pragma once

#include <cstdint>

#include "Engine/Rend/StageValues.h"

namespace tovi::kov2::geom::terrainStates {

using namespace rend::stage;

constexpr uint32_t c_transformCount2 = 2;
constexpr uint32_t c_transformCount3 = 3;
// Texture coordinates generated from the camera-space reflection vector.
constexpr uint32_t c_texCoordCameraReflection = 0x30000;

} // namespace tovi::kov2::geom::terrainStates
