#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Geom/ITerrain.h"

namespace tovi::kov2::geom {

namespace {


// Only the null terrain made here is held by the pointer; a level terrain
// stays owned by its geometry and takes itself out when it goes.
bool s_ownsTerrain = false;

} // namespace

ITerrain* terrainBase = nullptr;

ITerrain* setTerrain(ITerrain* terrain)
{
    ITerrain* old = terrainBase;
    bool owned = s_ownsTerrain;
    terrainBase = nullptr;
    s_ownsTerrain = false;
    if (old != nullptr && owned)
        old->release();
    if (terrain == nullptr && classManager != nullptr) {
        terrain = static_cast<ITerrain*>(classManager->createInstance(c_classIdTerrainNull, ITerrain::c_iid, nullptr));
        s_ownsTerrain = terrain != nullptr;
    }
    terrainBase = terrain;
    return terrainBase;
}

void uninstallTerrain(ITerrain* terrain)
{
    if (terrain != nullptr && terrainBase == terrain)
        setTerrain(nullptr);
}

} // namespace tovi::kov2::geom
