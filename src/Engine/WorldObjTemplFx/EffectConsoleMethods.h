/*
 * The console binding list of the effect template module, in declaration
 * order: the ObjectTemplate commands of emitters, mesh particles, sprite
 * particles, effect bundles, lights and lens flares (each acting on the
 * active template while it is of the command's class), then lensFlare,
 * skidMark, Debug.enableParticles and the two Object commands of lens flare
 * geometries, which are never available. The module's init registers it.
 */
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

ConsoleMethodList& worldObjTemplFxConsoleMethods();

} // namespace tovi::kov2
