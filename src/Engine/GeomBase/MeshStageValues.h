#pragma once
// Device values of the fixed-function states that the mesh and tree drawing
// of this module set: texture stage operations, their arguments and the
// alpha blend factors. One list, so the files of one build batch agree.
#include <cstdint>

namespace tovi::kov2::geom {

inline constexpr uint32_t c_opDisable = 1;
inline constexpr uint32_t c_opSelectArg1 = 2;
inline constexpr uint32_t c_opModulate = 4;
inline constexpr uint32_t c_opModulate2x = 5;
inline constexpr uint32_t c_argDiffuse = 0;
inline constexpr uint32_t c_argCurrent = 1;
inline constexpr uint32_t c_argTexture = 2;
inline constexpr uint32_t c_argFactor = 3;
inline constexpr uint32_t c_blendSourceAlpha = 5;
inline constexpr uint32_t c_blendInvSourceAlpha = 6;

} // namespace tovi::kov2::geom
