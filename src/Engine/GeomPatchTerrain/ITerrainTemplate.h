/*
 * Terrain templates: the geometry templates a level's "Terrain.con" creates
 * ("GeometryTemplate.create PatchTerrain <name>") and fills with property
 * commands. Creating the template's geometry builds the terrain, which makes
 * itself the live terrain (geom::terrainBase).
 */
#pragma once

#include <string>

#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::geom {

// Declares the settings a terrain template offers, covering file and texture names, scales, sizes
// and water levels, as pairs of pure virtual setters and getters. mergeLightmaps stands apart: it
// is an action that takes its two values as arguments and has no getter. The interface holds no
// data, so the implementing class supplies the storage behind every pair. The getters are not
// const, so even code that just reads settings needs a non-const pointer.
class ITerrainTemplate : public IGeometryTemplate {
public:
    static constexpr uint32_t c_iid = 1516546846;
    using ParentInterface = IGeometryTemplate;

    virtual void setFile(const std::string& v) = 0;
    // The string and vector getters return references, so an implementing class must back them
    // with objects that outlive the call; returning a temporary would leave the caller with a
    // dangling reference.
    virtual const std::string& getFile() = 0;
    virtual void setMaterialMap(const std::string& v) = 0;
    virtual const std::string& getMaterialMap() = 0;
    virtual void setMaterialSize(int32_t v) = 0;
    virtual int32_t getMaterialSize() = 0;
    virtual void setTexBaseName(const std::string& v) = 0;
    virtual const std::string& getTexBaseName() = 0;
    virtual void setDetailTexName(const std::string& v) = 0;
    virtual const std::string& getDetailTexName() = 0;
    virtual void setDetailTexScale(float v) = 0;
    virtual float getDetailTexScale() = 0;
    virtual void setTexOffsetX(int32_t v) = 0;
    virtual int32_t getTexOffsetX() = 0;
    virtual void setTexOffsetY(int32_t v) = 0;
    virtual int32_t getTexOffsetY() = 0;
    virtual void setTargetTriCount(int32_t v) = 0;
    virtual int32_t getTargetTriCount() = 0;
    virtual void setWorldSize(float v) = 0;
    virtual float getWorldSize() = 0;
    virtual void setYScale(float v) = 0;
    virtual float getYScale() = 0;
    virtual void setWaterLevel(float v) = 0;
    virtual float getWaterLevel() = 0;
    // The wave height is read only: the setter keeps 0.
    virtual void setWaveHeight(float v) = 0;
    virtual float getWaveHeight() = 0;
    virtual void setWaterTexName(const std::string& v) = 0;
    virtual const std::string& getWaterTexName() = 0;
    virtual void setWaterTexScale(const Vec3& v) = 0;
    virtual const Vec3& getWaterTexScale() = 0;
    virtual void setSeaFloorLevel(float v) = 0;
    virtual float getSeaFloorLevel() = 0;
    virtual void setShadowPrecision(float v) = 0;
    virtual float getShadowPrecision() = 0;
    virtual void mergeLightmaps(float brightness, float shadowThreshold) = 0;

protected:
    // Protected, so outside code that holds an ITerrainTemplate pointer cannot delete the template
    // through it.
    ~ITerrainTemplate() = default;
};

} // namespace tovi::kov2::geom
