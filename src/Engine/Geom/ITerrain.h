/*
 * The live terrain of the level, reached through geom::terrainBase. A
 * terrain installs itself with setTerrain when its template has built it and
 * answers height, normal, material and water queries in world coordinates;
 * asked for geom::IVectorCollider it gives its ground collider:
 *
 *     Vec3 normal;
 *     float ground = geom::terrainBase->getHeightAndNormal(x, z, normal);
 *
 * The frame draws the terrain in two passes: drawLand after the opaque
 * objects and drawWater after the shadows, both with the view being drawn.
 * A terrain without drawing (the null terrain, test terrains) keeps the
 * defaults, which draw nothing.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::rend {
class IRenderView;
}

namespace tovi::kov2::geom {

class WaterPatch;

class ITerrain : public IBase {
public:
    static constexpr uint32_t c_iid = 0x5fc276fe;

    virtual float getSizeX() = 0;
    virtual float getSizeZ() = 0;
    virtual void setDebugRLEenabled(uint8_t enabled) = 0;
    virtual uint8_t getDebugRLEenabled() = 0;
    virtual void setShadowAmbient(const Vec3& ambient) = 0;
    virtual const Vec3* getShadowAmbient() = 0;
    virtual void setShadowBorderFadeTime(float time) = 0;
    virtual float getShadowBorderFadeTime() = 0;
    virtual void setShadowSamplingCullY(float y) = 0;
    virtual float getShadowSamplingCullY() = 0;
    // The terrain's water; null when it has none.
    virtual WaterPatch* getWater() = 0;
    virtual void setShadowStaticObjectsCullBox(const Vec3& box) = 0;
    virtual const Vec3& getShadowStaticObjectsCullBox() = 0;
    // Brightness 0..255 under a point.
    virtual float getLightAt(const Vec3& position) = 0;
    virtual float getHeight(float x, float z) = 0;
    // p.y minus the ground height under p.
    virtual float getHeightAbove(const Vec3& p) = 0;
    virtual int32_t getMaterial(float x, float z) = 0;
    virtual void getNormal(float x, float z, Vec3& normal) = 0;
    virtual float getHeightAndNormal(float x, float z, Vec3& normal) = 0;
    // Angle of the ground to the horizontal, in radians.
    virtual float getSlope(float x, float z) = 0;
    // Whether getSlope exceeds maxSlope at any of the count x count points
    // (x + i * step, z + j * step), i and j from 0: the AI maps ask this of
    // every unit of the map, so a terrain may answer it more cheaply.
    virtual bool isSlopeAbove(float x, float z, float step, int32_t count, float maxSlope)
    {
        for (int32_t i = 0; i < count; ++i)
            for (int32_t j = 0; j < count; ++j)
                if (getSlope(x + float(i) * step, z + float(j) * step) > maxSlope)
                    return true;
        return false;
    }
    // One water level for the whole map; the position is not read.
    virtual float getWaterLevel(float x, float z) = 0;
    virtual void setWaterLevel(float level) = 0;
    virtual bool wasWaterDrawn() = 0;
    virtual float getSampleSpacing() = 0;
    virtual void setLightDirection(const Vec3& direction) = 0;
    // The land pass: the ground seen from the view, each cell at the detail
    // its distance asks for.
    virtual void drawLand(rend::IRenderView*) {}
    // Every visible cell at one detail level (0-3) without stitching; false
    // when nothing could be drawn or the level is out of range.
    virtual bool drawAtLevel(rend::IRenderView*, int32_t) { return false; }
    // The water pass; flag 0 draws, anything else only records that no
    // water was drawn.
    virtual void drawWater(rend::IRenderView*, int32_t) {}
    virtual float getTextureLodFactor() = 0;
    virtual void setTextureLodFactor(float factor) = 0;
    virtual ~ITerrain() = default;
};

// The live terrain. Null until the first setTerrain.
extern ITerrain* terrainBase;

// Makes the terrain the live one. The pointer holds no reference to it: the
// caller keeps the terrain alive while it is installed and takes it out
// (uninstallTerrain) before it goes. Given none, the null terrain class is
// created and held in its place (left null while that class is not
// registered). Returns the new live terrain.
ITerrain* setTerrain(ITerrain* terrain);

// Puts the null terrain back when the given terrain is the live one; what
// a terrain calls as it goes.
void uninstallTerrain(ITerrain* terrain);

} // namespace tovi::kov2::geom
