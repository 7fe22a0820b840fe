/*
 * The console binding list of the score system ("ScoreManager.kill 3" and
 * the other point settings); its module registers it.
 */
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

ConsoleMethodList& scoreConsoleMethods();

} // namespace tovi::kov2
