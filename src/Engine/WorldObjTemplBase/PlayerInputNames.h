/*
 * The player inputs a template's input fields can name (inputToYaw and the
 * like), by their console constant names. Saving writes the constant
 * ("c_PIMouseLookX"), which the console turns back into the number; a script
 * may also give the name without the prefix ("PIMouseLookX"). Names are
 * compared exactly.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ConsoleTypes.h"

namespace tovi::kov2::world {

// Appends the constant name of the input; a value without one logs a Warning
// and appends nothing.
void appendPlayerInputName(std::string& out, int32_t input);
// The input named (without the "c_" prefix); -1, with a Warning, for a name
// that is not in the table.
int32_t parsePlayerInputName(const std::string& name);

// A player input index as the console reads it: a number, or a name as
// parsePlayerInputName takes it.
struct PlayerInputIndex {
    int32_t value = 0;
};

} // namespace tovi::kov2::world

namespace tovi::kov2 {

template <>
struct ConsoleType<world::PlayerInputIndex> {
    static const char* name() { return "int"; }
    static bool parse(const std::string& text, world::PlayerInputIndex& index)
    {
        int number = 0;
        index.value = parseConsoleInt(text.c_str(), number) ? number : world::parsePlayerInputName(text);
        return true;
    }
    static void format(std::string& out, world::PlayerInputIndex index) { formatConsoleInt(out, index.value); }
};

} // namespace tovi::kov2
