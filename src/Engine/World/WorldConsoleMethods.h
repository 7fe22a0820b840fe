/*
 * The console binding list of the world module. Files of the module declare
 * their console commands into it (see Engine/Core/ConsoleBinding.h); the
 * module's init registers it.
 */
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

ConsoleMethodList& worldConsoleMethods();

} // namespace tovi::kov2
