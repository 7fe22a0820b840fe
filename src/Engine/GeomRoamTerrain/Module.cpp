#include "Engine/Core/IModule.h"
#include "Engine/GeomRoamTerrain/RoamConsole.h"
#include "Engine/GeomRoamTerrain/RoamTerrainTemplate.h"

namespace tovi::kov2 {

// The ROAM terrain: its template class and the Terrain object's texture
// commands. The GeometryTemplate commands it answers are the patch terrain
// module's, bound to the shared terrain template interface.
IModule* createModule_Engine_GeomRoamTerrain()
{
    return new ClassListModule<geom::RoamTerrainTemplate>("GeomRoamTerrain", &roamTerrainConsoleMethods);
}

} // namespace tovi::kov2
