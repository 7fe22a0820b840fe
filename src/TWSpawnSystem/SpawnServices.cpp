/*
 * Answers the spawn test's questions about vehicles, control points and terrain without tying it
 * to the classes that know. Owners install plain function pointers, which are kept in file-level
 * state and consulted on each call. Every query has a fallback answer, so callers need not check
 * whether an owner or a terrain is present.
 */
#include "TWSpawnSystem/SpawnServices.h"

#include "Engine/Geom/ITerrain.h"
#include "Engine/ToolObject/Editor.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayerControlObject.h"

namespace tovi::kov2::world {

namespace {

EntryPointFinder s_entryPointFinder = nullptr;
ControlPointGroupReader s_controlPointGroupReader = nullptr;

// The null terrain's answers.
constexpr float c_noTerrainSize = -1.0f;
constexpr float c_noTerrainHeight = 10.0f;
// Higher than the ground fallback of 10, so without a terrain canSpawn measures height from 70.
constexpr float c_noTerrainWater = 70.0f;

} // namespace

void setEntryPointFinder(EntryPointFinder finder) { s_entryPointFinder = finder; }

IObject* findEntryPoint(const Vec3& position, int32_t team, float radius, int32_t mode)
{
    // No soldier boards a vehicle while the object editor may be moving it.
    if (Editor::getInstance().isActive())
        return nullptr;
    // An installed finder has the last word: its null is returned as it is, and the vehicle code's
    // search is not tried afterwards.
    if (s_entryPointFinder != nullptr)
        return s_entryPointFinder(position, team, radius, mode);
    // Without a finder of its own, the vehicle code's search answers with the position.
    auto find = vehicleServices().findNearestEntryPoint;
    IPlayerControlObject* found = find != nullptr ? find(position, team, radius, mode, nullptr) : nullptr;
    return found != nullptr ? static_cast<IObject*>(static_cast<IBase*>(found)->queryInterface(c_iidObject)) : nullptr;
}

void setControlPointGroupReader(ControlPointGroupReader reader) { s_controlPointGroupReader = reader; }

int32_t controlPointSpawnGroup(IObject* controlPoint)
{
    // The reader is never called with a null control point.
    return s_controlPointGroupReader != nullptr && controlPoint != nullptr ? s_controlPointGroupReader(controlPoint)
                                                                           : -1;
}

// Without a terrain the default area in canSpawn runs from 0 to -1, which no position satisfies,
// so only an active combat area can let a point pass.
float terrainSizeX() { return geom::terrainBase != nullptr ? geom::terrainBase->getSizeX() : c_noTerrainSize; }
float terrainSizeZ() { return geom::terrainBase != nullptr ? geom::terrainBase->getSizeZ() : c_noTerrainSize; }

float terrainHeight(float x, float z)
{
    return geom::terrainBase != nullptr ? geom::terrainBase->getHeight(x, z) : c_noTerrainHeight;
}

float terrainWaterLevel(float x, float z)
{
    return geom::terrainBase != nullptr ? geom::terrainBase->getWaterLevel(x, z) : c_noTerrainWater;
}

int32_t terrainMaterial(float x, float z)
{
    return geom::terrainBase != nullptr ? geom::terrainBase->getMaterial(x, z) : 0;
}

} // namespace tovi::kov2::world
