// The "RoamTerrain" geometry template: the settings of a continuous
// level-of-detail terrain, its three saved lines, and createGeometry, which
// builds a RoamTerrain (a terrain whose init failed is handed out all the
// same and draws nothing).
#pragma once

#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/GeomPatchTerrain/ITerrainTemplate.h"
#include "Engine/Math/Mat4.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::geom {

class RoamTerrain;

class RoamTerrainTemplate final : public RefCounted<ITerrainTemplate, world::ObjectSaver> {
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
    // Kept as a whole number: the fraction is dropped.
    void setWorldSize(float v) override;
    float getWorldSize() override { return static_cast<float>(m_worldSize); }
    void setYScale(float v) override { m_yScale = v; }
    float getYScale() override { return m_yScale; }
    void setWaterLevel(float v) override { m_waterLevel = v; }
    float getWaterLevel() override { return m_waterLevel; }
    void setWaveHeight(float v) override { m_waveHeight = v; }
    float getWaveHeight() override { return m_waveHeight; }
    void setWaterTexName(const std::string& v) override { m_waterTexName = v; }
    const std::string& getWaterTexName() override { return m_waterTexName; }
    void setWaterTexScale(const Vec3& v) override { m_waterTexScale = v; }
    const Vec3& getWaterTexScale() override { return m_waterTexScale; }
    void setSeaFloorLevel(float v) override { m_seaFloorLevel = v; }
    float getSeaFloorLevel() override { return m_seaFloorLevel; }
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
    std::string m_name;
    std::string m_materialMap = "material.map";
    std::string m_file;
    std::vector<RoamTerrain*> m_terrains;
    int32_t m_materialSize = 256;
    int32_t m_targetTriCount = 5000;
    int32_t m_worldSize = 4096;
    float m_yScale = 0.6f;
    std::string m_texBaseName = "tw";
    std::string m_detailTexName = "detailmap.tga";
    float m_detailTexScale = 0.5f;
    int32_t m_texOffsetX = 0;
    int32_t m_texOffsetY = 0;
    float m_waterLevel = 70.0f;
    float m_waveHeight = 0.0f;
    std::string m_waterTexName;
    Vec3 m_waterTexScale{0.004f, 0.012f, 0.01f};
    float m_seaFloorLevel = 5.0f;
};

} // namespace tovi::kov2::geom
