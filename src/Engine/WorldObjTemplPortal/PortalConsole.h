/*
 * The console object "Portal" of the portal module: the portal manager's
 * line drawing switch and debug level, while the manager exists.
 *
 *     Portal.debugLevel 2
 *     Portal.showStats 1
 */
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

ConsoleMethodList& portalConsoleMethods();

} // namespace tovi::kov2
