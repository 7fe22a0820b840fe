/*
 * The console binding list of the animation module: the commands of the
 * console object "AnimationStateMachine" (AnimationStateMachineCommands.cpp)
 * declare themselves into it; the module's init registers it.
 */
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

ConsoleMethodList& boneAnimationConsoleMethods();

} // namespace tovi::kov2
