/*
 * What the spawn system asks of game classes that live above it: the vehicle
 * code's search for a free entry point, and the spawn group a control point's
 * template names for team 1. Their owners install them; until then no entry
 * point is found and control points name no group:
 *
 *     world::setEntryPointFinder(&findNearestEntryPoint);
 *     IObject* entry = world::findEntryPoint(position, team, 5.0f, 0);
 *
 * Also here: the terrain queries of the spawn test, answering as the null
 * terrain does while no terrain is installed.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::world {


// The nearest free entry point within radius of position for team (mode 0
// measures against the radius); null for none, and while the object editor is on.
using EntryPointFinder = IObject* (*)(const Vec3& position, int32_t team, float radius, int32_t mode);
void setEntryPointFinder(EntryPointFinder finder);
IObject* findEntryPoint(const Vec3& position, int32_t team, float radius, int32_t mode);

// The team-1 spawn group a control point's template names; -1 for none.
using ControlPointGroupReader = int32_t (*)(IObject* controlPoint);
void setControlPointGroupReader(ControlPointGroupReader reader);
int32_t controlPointSpawnGroup(IObject* controlPoint);

float terrainSizeX();
float terrainSizeZ();
float terrainHeight(float x, float z);
float terrainWaterLevel(float x, float z);
int32_t terrainMaterial(float x, float z);

} // namespace tovi::kov2::world
