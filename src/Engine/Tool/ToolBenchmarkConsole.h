/*
 * The console object "ToolBenchmark": its commands act on the singleton
 * toolBenchmark and find no object while it does not exist. The Tool module
 * registers the list at init and withdraws it at shutdown.
 */
#pragma once

#include "Engine/Core/ConsoleMethodRegistry.h"

namespace tovi::kov2 {

ConsoleMethodList& toolBenchmarkConsoleMethods();

} // namespace tovi::kov2
