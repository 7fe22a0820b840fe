/*
 * The console binding list of the material system; its module registers it.
 */
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

ConsoleMethodList& materialConsoleMethods();

} // namespace tovi::kov2
