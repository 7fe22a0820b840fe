// The spawn system's console commands: the object "SpawnPointManager" (the
// game's manager and its current group) and the spawn commands of
// "ObjectTemplate" (while a spawn point template is active).
#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

ConsoleMethodList& spawnConsoleMethods();

} // namespace tovi::kov2
