#pragma once

#include "Engine/Core/ConsoleMethod.h"

namespace tovi::kov2 {

// The ROAM module's commands: the live terrain template's detail texture
// and water scales under the object "Terrain".
ConsoleMethodList& roamTerrainConsoleMethods();

} // namespace tovi::kov2
