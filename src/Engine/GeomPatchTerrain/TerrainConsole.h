// The console objects of the patch terrain: the terrain template properties
// of "GeometryTemplate", the live terrain's "Terrain" settings and the
// "Water" settings of the terrain's water and of the water shader builder.
#pragma once

namespace tovi::kov2 {
class ConsoleMethodList;
ConsoleMethodList& patchTerrainConsoleMethods();
} // namespace tovi::kov2
