/*
 * The console binding list of the visual environment module, in
 * declaration order: Sky (while the sky exists), Cloud (while it has a
 * current layer), Weather (while the weather store exists) and WPart (while
 * the store holds an effect). The module's init registers it.
 */
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

ConsoleMethodList& fxVisualConsoleMethods();

} // namespace tovi::kov2
