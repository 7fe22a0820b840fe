// The "RoamTerrain" geometry template: the settings of a continuous
// level-of-detail terrain, its three saved lines, and createGeometry, which
// builds a RoamTerrain (a terrain whose init failed is handed out all the
// same and draws nothing).
#pragma once

#include <vector>

#include "Engine/GeomPatchTerrain/TerrainTemplateBase.h"
#include "Engine/Math/Mat4.h"

namespace tovi::kov2::geom {

class RoamTerrain;

class RoamTerrainTemplate final : public TerrainTemplateBase {
public:
    static constexpr uint32_t c_classId = 2323029757u;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.GeometryTemplate.RoamTerrain";

    RoamTerrainTemplate();

    // 1 and 2 also give the main interface.
    IBase* queryInterface(uint32_t iid) override
    {
        return iid == 2 ? static_cast<ITerrainTemplate*>(this) : RefCounted::queryInterface(iid);
    }

    uint32_t getClassId() override { return c_classId; }
    IGeometryInstance* createGeometry() override;

    // Kept as a whole number: the fraction is dropped.
    void setWorldSize(float v) override;
    float getWorldSize() override { return static_cast<float>(m_worldSize); }
    void setWaveHeight(float v) override { m_waveHeight = v; }
    // The ROAM terrain has no light maps.
    void setShadowPrecision(float) override {}
    float getShadowPrecision() override { return 0.0f; }
    void mergeLightmaps(float, float) override {}

    // The scale (spacing, height scale, spacing) once a terrain initialised.
    const Mat4& getWorldMatrix() const { return m_worldMatrix; }
    void setWorldMatrix(const Mat4& m) { m_worldMatrix = m; }
    // Every terrain made from this template that still lives.
    const std::vector<RoamTerrain*>& getTerrains() const { return m_terrains; }
    void forgetTerrain(RoamTerrain* terrain);

    // The three console lines.
    std::string saveText();
    bool save(IStream* stream) override;

protected:
    ~RoamTerrainTemplate() override;

private:
    Mat4 m_worldMatrix;
    std::vector<RoamTerrain*> m_terrains;
    int32_t m_worldSize = 4096;
};

} // namespace tovi::kov2::geom
