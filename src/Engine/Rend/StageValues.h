// Device values of the fixed-function render states as the state calls take
// them: cull modes, compare functions, texture stage operations and
// arguments, blend factors, addressing and filtering. One list for every
// module that draws, so files compiled in one batch agree.
#pragma once

#include <cstdint>

namespace tovi::kov2::rend::stage {

inline constexpr uint32_t c_cullNone = 1;
inline constexpr uint32_t c_compareLessEqual = 4;
inline constexpr uint32_t c_compareGreater = 5;
inline constexpr uint32_t c_compareAlways = 8;
inline constexpr uint32_t c_opDisable = 1;
inline constexpr uint32_t c_opSelectArg1 = 2;
inline constexpr uint32_t c_opSelectArg2 = 3;
inline constexpr uint32_t c_opModulate = 4;
inline constexpr uint32_t c_opModulate2x = 5;
inline constexpr uint32_t c_opAdd = 7;
inline constexpr uint32_t c_opAddSigned = 8;
inline constexpr uint32_t c_opDotProduct3 = 24;
inline constexpr uint32_t c_argDiffuse = 0;
inline constexpr uint32_t c_argCurrent = 1;
inline constexpr uint32_t c_argTexture = 2;
inline constexpr uint32_t c_argFactor = 3;
inline constexpr uint32_t c_blendOne = 2;
inline constexpr uint32_t c_blendSourceAlpha = 5;
inline constexpr uint32_t c_blendInvSourceAlpha = 6;
inline constexpr uint32_t c_addressWrap = 1;
inline constexpr uint32_t c_addressClamp = 3;
inline constexpr uint32_t c_filterPoint = 1;
inline constexpr uint32_t c_filterLinear = 2;

} // namespace tovi::kov2::rend::stage
