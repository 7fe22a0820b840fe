// The "PatchTerrain" geometry template: the terrain's settings, the lines it
// saves, and createGeometry, which builds and initialises the PatchTerrain.
#pragma once

#include "Engine/Core/IBase.h"
#include "Engine/GeomPatchTerrain/ITerrainTemplate.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::rend {
class ISubShaderBuilder;
}

namespace tovi::kov2::geom {

class PatchTerrain;

class PatchTerrainTemplate final : public RefCounted<ITerrainTemplate, world::ObjectSaver> {
public:
    static constexpr uint32_t c_classId = 984698494;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.GeometryTemplate.PatchTerrain";
    static constexpr float c_minLodDistance = 335.0f;

    PatchTerrainTemplate() = default;

    uint32_t getClassId() override { return c_classId; }
    void setName(const std::string& v) override { m_name = v; }
    const std::string& getName() override { return m_name; }
    IGeometryInstance* createGeometry() override;

    void setFile(const std::string& v) override { m_file = v; }
    const std::string& getFile() override { return m_file; }
    void setMaterialMap(const std::string& v) override { m_materialMap = v; }
    const std::string& getMaterialMap() override { return m_materialMap; }
    void setMaterialSize(int32_t v) override { m_materialSize = v; }
    int32_t getMaterialSize() override { return m_materialSize; }
    void setTexBaseName(const std::string& v) override { m_texBaseName = v; }
    const std::string& getTexBaseName() override { return m_texBaseName; }
    void setDetailTexName(const std::string& v) override { m_detailTexName = v; }
    const std::string& getDetailTexName() override { return m_detailTexName; }
    void setDetailTexScale(float v) override { m_detailTexScale = v; }
    float getDetailTexScale() override { return m_detailTexScale; }
    void setTexOffsetX(int32_t v) override { m_texOffsetX = v; }
    int32_t getTexOffsetX() override { return m_texOffsetX; }
    void setTexOffsetY(int32_t v) override { m_texOffsetY = v; }
    int32_t getTexOffsetY() override { return m_texOffsetY; }
    void setTargetTriCount(int32_t v) override { m_targetTriCount = v; }
    int32_t getTargetTriCount() override { return m_targetTriCount; }
    void setWorldSize(float v) override { m_worldSize = v; }
    float getWorldSize() override { return m_worldSize; }
    void setYScale(float v) override { m_yScale = v; }
    float getYScale() override { return m_yScale; }
    void setWaterLevel(float v) override { m_waterLevel = v; }
    float getWaterLevel() override { return m_waterLevel; }
    void setWaveHeight(float) override {}
    float getWaveHeight() override { return m_waveHeight; }
    void setWaterTexName(const std::string& v) override { m_waterTexName = v; }
    const std::string& getWaterTexName() override { return m_waterTexName; }
    void setWaterTexScale(const Vec3& v) override { m_waterTexScale = v; }
    const Vec3& getWaterTexScale() override { return m_waterTexScale; }
    void setSeaFloorLevel(float v) override { m_seaFloorLevel = v; }
    float getSeaFloorLevel() override { return m_seaFloorLevel; }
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
    std::string m_name;
    std::string m_file;
    std::string m_materialMap = "materialmap";
    int32_t m_materialSize = 256;
    std::string m_texBaseName = "tw";
    std::string m_detailTexName = "detailmap.tga";
    float m_detailTexScale = 0.5f;
    int32_t m_texOffsetX = 4;
    int32_t m_texOffsetY = 4;
    int32_t m_targetTriCount = 5000;
    float m_worldSize = 4096.0f;
    float m_yScale = 0.6f;
    float m_waterLevel = 70.0f;
    float m_waveHeight = 0.0f;
    std::string m_waterTexName = "Texture/Water";
    Vec3 m_waterTexScale{0.004f, 0.012f, 0.01f};
    float m_seaFloorLevel = 5.0f;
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
