#include "Engine/Core/ClassManager.h"
#include "Engine/Geom/ITerrain.h"

namespace tovi::kov2::geom {

namespace {

constexpr uint32_t c_classIdTerrainNull = 0x173be5ff;

} // namespace

ITerrain* terrainBase = nullptr;

ITerrain* setTerrain(ITerrain* terrain)
{
    ITerrain* old = terrainBase;
    terrainBase = nullptr;
    if (old != nullptr)
        old->release();
    if (terrain == nullptr && classManager != nullptr)
        terrain = static_cast<ITerrain*>(classManager->createInstance(c_classIdTerrainNull, ITerrain::c_iid, nullptr));
    terrainBase = terrain;
    return terrainBase;
}

} // namespace tovi::kov2::geom
