/*
 * The console binding list of the Io module. Files of the module declare
 * their console commands into it (see Engine/Core/ConsoleBinding.h); the
 * module's init registers it.
 */
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

ConsoleMethodList& ioConsoleMethods();

} // namespace tovi::kov2
