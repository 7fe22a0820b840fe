// The render-state values the terrain's passes set: stage operations and
// arguments, blend factors, cull and addressing modes, as the render states
// take them.
#pragma once

#include <cstdint>

namespace tovi::kov2::geom::terrainStates {

constexpr uint32_t c_cullNone = 1;
constexpr uint32_t c_opDisable = 1;
constexpr uint32_t c_opSelectArg1 = 2;
constexpr uint32_t c_opModulate = 4;
constexpr uint32_t c_opAdd = 7;
constexpr uint32_t c_opAddSigned = 8;
constexpr uint32_t c_opDotProduct3 = 24;
constexpr uint32_t c_argDiffuse = 0;
constexpr uint32_t c_argCurrent = 1;
constexpr uint32_t c_argTexture = 2;
constexpr uint32_t c_argFactor = 3;
constexpr uint32_t c_blendOne = 2;
constexpr uint32_t c_blendSourceAlpha = 5;
constexpr uint32_t c_blendInverseSourceAlpha = 6;
constexpr uint32_t c_addressWrap = 1;
constexpr uint32_t c_addressClamp = 3;
constexpr uint32_t c_filterLinear = 2;
constexpr uint32_t c_transformCount2 = 2;
constexpr uint32_t c_transformCount3 = 3;
// Texture coordinates generated from the camera-space reflection vector.
constexpr uint32_t c_texCoordCameraReflection = 0x30000;

} // namespace tovi::kov2::geom::terrainStates
