/*
 * The console objects of the networkable module: "NetworkableInfo", which
 * defines networkable infos and sets the active one, with the spring-fix
 * switch, and the global prediction mode under "Game".
 *
 *     NetworkableInfo.createNewInfo Tank
 *     NetworkableInfo.setPredictionMode PMLinear
 *     NetworkableInfo.setBasePriority 10
 */
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

ConsoleMethodList& networkableConsoleMethods();

namespace world {

// Read by the spring networkables; true at start.
extern bool springFixEnabled;

} // namespace world

} // namespace tovi::kov2
