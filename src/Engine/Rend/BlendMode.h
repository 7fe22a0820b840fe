/*
 * Blend factors of the renderer's blend state (the values the device takes),
 * and their console form: the name, read without regard to case, or the
 * number. A word that is neither leaves the argument as the command's last
 * read left it. A value outside 1 .. 11 prints as nothing.
 *
 *     ObjectTemplate.srcBlendMode BMOne
 *     Cloud.setDstBlend bminvsourcealpha
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ConsoleTypes.h"

namespace tovi::kov2::rend {

enum BlendMode : int32_t {
    BMZero = 1,
    BMOne = 2,
    BMSourceColor = 3,
    BMInvSourceColor = 4,
    BMSourceAlpha = 5,
    BMInvSourceAlpha = 6,
    BMDestAlpha = 7,
    BMInvDestAlpha = 8,
    BMDestColor = 9,
    BMInvDestColor = 10,
    BMSourceAlphaSaturate = 11,
};

inline bool isBlendMode(int32_t value) { return value >= BMZero && value <= BMSourceAlphaSaturate; }

// The name of a blend factor; empty outside 1 .. 11.
const char* blendModeName(int32_t value);
// False, leaving value alone, for a word that is no name and no number.
bool parseBlendMode(const std::string& text, BlendMode& value);

} // namespace tovi::kov2::rend

namespace tovi::kov2 {

template <>
struct ConsoleType<rend::BlendMode> {
    static const char* name() { return "tovi::kov2::rend::BlendMode"; }
    static bool parse(const std::string& text, rend::BlendMode& value) { return rend::parseBlendMode(text, value); }
    static void format(std::string& out, rend::BlendMode value) { out += rend::blendModeName(value); }
};

} // namespace tovi::kov2
