/*
 * The terrain tests stand on: flat ground at one height with one material
 * and one water level, light given by a function (full light unless told
 * otherwise) and a static-object cull box; its collider hits the ground from
 * above. LiveTerrain makes one the live terrain for a scope.
 */
#pragma once

#include <functional>
#include <utility>

#include "Engine/Core/IBase.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomCollision/IVectorCollider.h"

namespace halvo::test {

using namespace tovi::kov2;

class FlatTerrain : public RefCounted<geom::ITerrain, geom::IVectorCollider> {
public:
    FlatTerrain(float ground, int32_t groundMaterial, float water)
        : height(ground), material(groundMaterial), waterLevel(water)
    {
    }

    float getSizeX() override { return sizeX; }
    float getSizeZ() override { return sizeZ; }
    void setDebugRLEenabled(uint8_t) override {}
    uint8_t getDebugRLEenabled() override { return 0; }
    void setShadowAmbient(const Vec3&) override {}
    const Vec3* getShadowAmbient() override { return &Vec3::zero(); }
    void setShadowBorderFadeTime(float) override {}
    float getShadowBorderFadeTime() override { return 0.0f; }
    void setShadowSamplingCullY(float) override {}
    float getShadowSamplingCullY() override { return 0.0f; }
    geom::WaterPatch* getWater() override { return nullptr; }
    void setShadowStaticObjectsCullBox(const Vec3& box) override { cullBox = box; }
    const Vec3& getShadowStaticObjectsCullBox() override { return cullBox; }
    float getLightAt(const Vec3& position) override { return light(position); }
    float getHeight(float, float) override { return height; }
    float getHeightAbove(const Vec3& p) override { return p.y - height; }
    int32_t getMaterial(float, float) override { return material; }
    void getNormal(float, float, Vec3& normal) override { normal = Vec3(0.0f, 1.0f, 0.0f); }
    float getHeightAndNormal(float, float, Vec3& normal) override
    {
        normal = Vec3(0.0f, 1.0f, 0.0f);
        return height;
    }
    float getSlope(float, float) override { return 0.0f; }
    float getWaterLevel(float, float) override { return waterLevel; }
    void setWaterLevel(float level) override { waterLevel = level; }
    bool wasWaterDrawn() override { return false; }
    float getSampleSpacing() override { return 1.0f; }
    void setLightDirection(const Vec3&) override {}
    float getTextureLodFactor() override { return 0.0f; }
    void setTextureLodFactor(float) override {}

    bool collide(int32_t, const Mat4&, const Vec3& start, const Vec3& direction, Vec3& normal, Vec3& position, float&,
                 float& penetration, float& distance, int32_t*) override
    {
        Vec3 end = start + direction;
        if (!(start.y > height && end.y <= height))
            return false;
        float t = (start.y - height) / (start.y - end.y);
        position = start + direction * t;
        normal = Vec3(0.0f, 1.0f, 0.0f);
        penetration = end.y - height;
        distance = (t - 1.0f) * direction.length();
        return true;
    }

    float height;
    int32_t material;
    float waterLevel;
    float sizeX = 1024.0f;
    float sizeZ = 1024.0f;
    std::function<float(const Vec3&)> light = [](const Vec3&) { return 255.0f; };
    Vec3 cullBox;
};

// Makes the terrain the live one (none: the null terrain) and keeps the
// creation reference of the one given until the next call: the live terrain
// pointer itself holds no reference to it.
inline geom::ITerrain* setTestTerrain(geom::ITerrain* terrain)
{
    static geom::ITerrain* held = nullptr;
    geom::setTerrain(terrain);
    if (held != nullptr)
        held->release();
    held = terrain;
    return terrain;
}

// A flat terrain as the live one while the holder lives; no terrain after.
class LiveTerrain {
public:
    explicit LiveTerrain(float ground = 0.0f, int32_t material = 0, float water = -50.0f)
        : terrain(new FlatTerrain(ground, material, water))
    {
        setTestTerrain(terrain);
    }
    ~LiveTerrain() { setTestTerrain(nullptr); }
    LiveTerrain(const LiveTerrain&) = delete;
    LiveTerrain& operator=(const LiveTerrain&) = delete;

    FlatTerrain* operator->() { return terrain; }

    FlatTerrain* terrain;
};

} // namespace halvo::test
