/*
 * The level's strategic layout as a console script: vehicle groups and
 * their vehicles, categories, areas, landing zones and each area's
 * settings, in the lines that rebuild them when the script is run.
 * saveStrategicAreas writes it to "AI/StrategicAreas.con" in the running
 * game's level folder.
 *
 *     std::string text = AI::formatStrategicAreas();
 *     bool written = AI::saveStrategicAreas();
 */
#pragma once

#include <string>

namespace tovi::tw::AI {

std::string formatStrategicAreas();
// False, with no file left behind, when the running game names no level
// folder of the form "Levels/<safe name>/" or the file cannot be written.
bool saveStrategicAreas();

} // namespace tovi::tw::AI
