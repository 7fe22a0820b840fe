// The "PatchTerrain" geometry template: the terrain's settings, the lines it
// saves, and createGeometry, which builds and initialises the PatchTerrain.
#pragma once

#include "Engine/GeomPatchTerrain/TerrainTemplateBase.h"

namespace tovi::kov2::rend {
class ISubShaderBuilder;
}

namespace tovi::kov2::geom {

class PatchTerrain;

class PatchTerrainTemplate final : public TerrainTemplateBase {
public:
    static constexpr uint32_t c_classId = 984698494;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.GeometryTemplate.PatchTerrain";
    static constexpr float c_minLodDistance = 335.0f;

    PatchTerrainTemplate() : TerrainTemplateBase("materialmap", 4, "Texture/Water") {}

    uint32_t getClassId() override { return c_classId; }
    IGeometryInstance* createGeometry() override;

    void setWorldSize(float v) override { m_worldSize = v; }
    float getWorldSize() override { return m_worldSize; }
    void setWaveHeight(float) override {}
    void setShadowPrecision(float v) override { m_shadowPrecision = v; }
    float getShadowPrecision() override { return m_shadowPrecision; }
    // Merges the last terrain's colour textures with their light maps.
    void mergeLightmaps(float brightness, float shadowThreshold) override;

    void setCullBackFaces(bool v) { m_cullBackFaces = v; }
    bool getCullBackFaces() const { return m_cullBackFaces; }
    void setLodDistance(float v) { m_lodDistance = v > c_minLodDistance ? v : c_minLodDistance; }
    float getLodDistance() const { return m_lodDistance; }
    rend::ISubShaderBuilder* getShaderBuilder() const { return m_shaderBuilder; }

    // The 17 console lines.
    std::string saveText();
    bool save(IStream* stream) override;

protected:
    ~PatchTerrainTemplate() override;

private:
    float m_worldSize = 4096.0f;
    float m_shadowPrecision = 4.0f;
    bool m_cullBackFaces = true;
    float m_lodDistance = 500.0f;
    rend::ISubShaderBuilder* m_shaderBuilder = nullptr;
};

// The terrain the last createGeometry of any template made; for the light-map merge.
extern PatchTerrain* lastPatchTerrain;
// The folder the light-map merge reads and writes under (the tools'
// working folder); empty by default.
extern std::string lightmapWorkingFolder;

} // namespace tovi::kov2::geom
