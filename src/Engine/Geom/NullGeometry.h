// The stand-ins of the geometry module: the empty height map the "HeightMap"
// singleton is made of when no other class is named for it, and the flat,
// empty world (ground at y = 10) that serves as live terrain while no level
// terrain exists.
#pragma once

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Geom/IHeightMap.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomCollision/IVectorCollider.h"

namespace tovi::kov2::geom {

class HeightMapNull final : public RefCounted<IHeightMap> {
public:
    static constexpr uint32_t c_classId = 0x5e5beefe;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.HeightMap.Null";

    void clear() override {}
    bool intersectRay(const Vec3&, const Vec3&, const Vec3&, Vec3&) override { return false; }
    int32_t getWidth() override { return -1; }
    int32_t getHeight() override { return -1; }
    int32_t getSample(int32_t, int32_t) override { return -1; }
    uint16_t* getSamples() override { return nullptr; }
};

class TerrainNull final : public RefCounted<ITerrain, IVectorCollider> {
public:
    static constexpr uint32_t c_classId = c_classIdTerrainNull;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.Terrain.Null";
    static constexpr float c_ground = 10.0f;

    float getSizeX() override { return -1.0f; }
    float getSizeZ() override { return -1.0f; }
    void setDebugRLEenabled(uint8_t) override {}
    uint8_t getDebugRLEenabled() override { return 0; }
    void setShadowAmbient(const Vec3&) override {}
    const Vec3* getShadowAmbient() override;
    void setShadowBorderFadeTime(float) override {}
    float getShadowBorderFadeTime() override { return 0.0f; }
    void setShadowSamplingCullY(float) override {}
    float getShadowSamplingCullY() override { return 0.0f; }
    WaterPatch* getWater() override { return nullptr; }
    void setShadowStaticObjectsCullBox(const Vec3&) override {}
    const Vec3& getShadowStaticObjectsCullBox() override;
    float getLightAt(const Vec3&) override { return 0.0f; }
    float getHeight(float, float) override { return c_ground; }
    float getHeightAbove(const Vec3& p) override { return p.y - c_ground; }
    int32_t getMaterial(float, float) override { return 0; }
    void getNormal(float, float, Vec3& normal) override { normal = Vec3(0.0f, 1.0f, 0.0f); }
    float getHeightAndNormal(float, float, Vec3& normal) override
    {
        normal = Vec3(0.0f, 1.0f, 0.0f);
        return c_ground;
    }
    float getSlope(float, float) override { return 0.0f; }
    float getWaterLevel(float, float) override { return m_waterLevel; }
    void setWaterLevel(float level) override { m_waterLevel = level; }
    bool wasWaterDrawn() override { return false; }
    float getSampleSpacing() override { return 0.0f; }
    void setLightDirection(const Vec3&) override {}
    float getTextureLodFactor() override { return 0.0f; }
    void setTextureLodFactor(float) override {}

    // The plane y = 10: contact when the start lies on or below it; a hit
    // only when moving into it.
    bool collide(int32_t flag, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                 Vec3& position, float& auxiliary, float& penetration, float& distance, int32_t* material) override;

private:
    float m_waterLevel = 70.0f;
};

} // namespace tovi::kov2::geom
