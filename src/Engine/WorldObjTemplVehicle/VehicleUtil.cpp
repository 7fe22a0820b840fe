#include "Engine/WorldObjTemplVehicle/VehicleUtil.h"

#include <algorithm>

#include "Engine/Geom/ITerrain.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"

namespace tovi::kov2::world {

namespace {

// No water and no ground: far below anything that moves.
constexpr float c_nothingBelow = -1.0e30f;

} // namespace

bool armorConfirms(IObject* object)
{
    auto* armor = static_cast<IArmor*>(findArmor(object));
    return armor != nullptr && armor->isChangingHitPoints();
}

float airDensityZeroHeight() { return physicsSystem != nullptr ? physicsSystem->getAirDensityZeroAtHeight() : 1000.0f; }

float thinAirShare(float y)
{
    float height = airDensityZeroHeight();
    // A zero height would divide by zero: the air ends at the ground.
    if (!(height > 0.0f))
        return y > 0.0f ? 1.0f : 0.0f;
    float share = y / height;
    return share < 0.0f ? 0.0f : share > 1.0f ? 1.0f : share;
}

float waterHeightAt(float x, float z)
{
    return geom::terrainBase != nullptr ? geom::terrainBase->getWaterLevel(x, z) : c_nothingBelow;
}

float groundHeightAt(float x, float z)
{
    return geom::terrainBase != nullptr ? geom::terrainBase->getHeight(x, z) : c_nothingBelow;
}

} // namespace tovi::kov2::world
