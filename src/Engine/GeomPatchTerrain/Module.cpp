#include "Engine/Core/IModule.h"
#include "Engine/GeomPatchTerrain/PatchShaderBuilder.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/GeomPatchTerrain/TerrainConsole.h"

namespace tovi::kov2 {

// The patch terrain: its template class, the water shader builder and the
// GeometryTemplate, Terrain and Water commands.
IModule* createModule_Engine_GeomPatchTerrain()
{
    return new ClassListModule<geom::PatchTerrainTemplate,
                               geom::PatchShaderBuilder>("GeomPatchTerrain", &patchTerrainConsoleMethods);
}

} // namespace tovi::kov2
