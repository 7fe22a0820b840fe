/*
 * The console bindings of the game application (the objects "Vars" and
 * "ToolHandler" so far), registered by its module at init.
 */
#pragma once

#include "Engine/Core/ConsoleMethodRegistry.h"

namespace tovi::tw {

kov2::ConsoleMethodList& twMainConsoleMethods();

} // namespace tovi::tw
