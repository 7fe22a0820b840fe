// The settings both terrain templates keep just as a console line gives
// them. Each template passes its own defaults and answers the settings it
// treats otherwise (world size, wave height, shadow precision, light maps).
#pragma once

#include <string>
#include <utility>

#include "Engine/Core/IBase.h"
#include "Engine/GeomPatchTerrain/ITerrainTemplate.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::geom {

// Stores the terrain template settings and returns them unchanged, with no range check or side
// effect in the setters. Derived templates supply the defaults that differ through the protected
// constructor; the remaining defaults are member initialisers. The string and vector getters
// return references to the members, so a caller that keeps one sees later changes and must not
// outlive the template.
class TerrainTemplateBase : public RefCounted<ITerrainTemplate, world::ObjectSaver> {
public:
    void setName(const std::string& v) override { m_name = v; }
    const std::string& getName() override { return m_name; }

    // Takes any path as it is. The working-folder check sits in the console's setTerrainFile, so
    // code that calls this directly does not get it.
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
    void setYScale(float v) override { m_yScale = v; }
    float getYScale() override { return m_yScale; }
    void setWaterLevel(float v) override { m_waterLevel = v; }
    float getWaterLevel() override { return m_waterLevel; }
    // Only the getter is defined here. The value stays at its initial 0 unless a derived class
    // writes m_waveHeight, which is why the member is protected.
    float getWaveHeight() override { return m_waveHeight; }
    void setWaterTexName(const std::string& v) override { m_waterTexName = v; }
    const std::string& getWaterTexName() override { return m_waterTexName; }
    void setWaterTexScale(const Vec3& v) override { m_waterTexScale = v; }
    const Vec3& getWaterTexScale() override { return m_waterTexScale; }
    void setSeaFloorLevel(float v) override { m_seaFloorLevel = v; }
    float getSeaFloorLevel() override { return m_seaFloorLevel; }

protected:
    // One offset fills both axes: passing 3 starts X and Y at 3, after which the two setters
    // change them separately. The strings are taken by value and moved, so a temporary argument is
    // not copied again.
    TerrainTemplateBase(std::string materialMap, int32_t texOffset, std::string waterTexName)
        : m_materialMap(std::move(materialMap)), m_texOffsetX(texOffset), m_texOffsetY(texOffset),
          m_waterTexName(std::move(waterTexName))
    {
    }
    // Being protected, it keeps outside code from deleting a template through a pointer to this
    // class.
    ~TerrainTemplateBase() override = default;

    std::string m_name;
    std::string m_file;
    std::string m_materialMap;
    int32_t m_materialSize = 256;
    std::string m_texBaseName = "tw";
    std::string m_detailTexName = "detailmap.tga";
    float m_detailTexScale = 0.5f;
    // The two offsets have no initialiser of their own, so a new constructor must set both or they
    // hold indeterminate values.
    int32_t m_texOffsetX;
    int32_t m_texOffsetY;
    int32_t m_targetTriCount = 5000;
    float m_yScale = 0.6f;
    float m_waterLevel = 70.0f;
    float m_waveHeight = 0.0f;
    std::string m_waterTexName;
    Vec3 m_waterTexScale{0.004f, 0.012f, 0.01f};
    float m_seaFloorLevel = 5.0f;
};

} // namespace tovi::kov2::geom
