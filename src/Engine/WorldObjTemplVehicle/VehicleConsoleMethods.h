/*
 * The console of the vehicle module: the ObjectTemplate commands of the
 * engine, spring, floating bundle, landing gear and wing templates (each
 * available only while a template of its class is active) and the switch
 * Sound.startEngines. The module hands the list to the console at init.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ConsoleMethod.h"
#include "Engine/Core/ConsoleTypes.h"

namespace tovi::kov2 {

ConsoleMethodList& vehicleConsoleMethods();

namespace world {

// A heat bar colour as the console writes it: R (4), G (5) or B (6).
struct HeatBarType {
    int32_t value = 4;
};

} // namespace world

// Reads R, G, B (any case) or the digits 0 .. 2 and 4 .. 6; anything else
// logs a Warning and reads as R. Writes nothing, with a Warning, for a
// value outside 4 .. 6.
template <>
struct ConsoleType<world::HeatBarType> {
    static const char* name() { return "heatBarType"; }
    static bool parse(const std::string& text, world::HeatBarType& value);
    static void format(std::string& out, world::HeatBarType value);
};

} // namespace tovi::kov2
