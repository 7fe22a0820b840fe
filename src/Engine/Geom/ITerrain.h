/*
 * The live terrain as the world queries it: ground height and normal,
 * water height, ground material, light intensity, and the largest box that
 * is still light-sampled. geom::terrain() is never null: while no terrain is
 * loaded a null terrain answers (height 10, water 70, level -1, no light,
 * no collider, a zero sampling extent).
 *
 *     float ground = geom::terrain()->getHeightAt(x, z);
 *     float light = geom::terrain()->getLightIntensity(position);   // 0..255
 *
 * A terrain answers IVectorCollider (IGeometryInstance.h) for segment tests
 * in world space. The terrain that loads sets itself with setTerrain and
 * clears itself when it goes.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::geom {

class ITerrain : public IBase {
public:
    static constexpr uint32_t c_iid = 1606579966;

    // Ground height at (x, z) with the surface normal there.
    virtual float getHeight(float x, float z, Vec3& normal) = 0;
    // Ground height at (x, z), interpolated over the height map.
    virtual float getHeightAt(float x, float z) = 0;
    virtual float getWaterHeight(float x, float z) = 0;
    virtual int32_t getMaterial(float x, float z) = 0;
    // The terrain's level value; -1 while no terrain is loaded.
    virtual float getLevel() = 0;
    // 0..255 at the position.
    virtual float getLightIntensity(const Vec3& position) = 0;
    // Per axis, the largest box that is still sampled.
    virtual Vec3 getSamplingExtent() = 0;

protected:
    ~ITerrain() = default;
};

// The live terrain, or the null terrain while none is set.
ITerrain* terrain();
// Makes the terrain the live one (null goes back to the null terrain). No
// reference is taken: a terrain clears itself before it goes.
void setTerrain(ITerrain* terrain);

} // namespace tovi::kov2::geom
