/*
 * The console binding list of the Core module (the objects Debug, Memory,
 * profiler and ConsoleProfiler). Files of the module declare their console
 * commands into it (see Engine/Core/ConsoleBinding.h); the module's init
 * registers it.
 */
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

ConsoleMethodList& coreConsoleMethods();

} // namespace tovi::kov2
