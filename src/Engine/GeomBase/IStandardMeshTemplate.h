/*
 * Standard meshes: the geometry of static objects, read from ".sm" files. A
 * script creates the template and names its file; the first object that
 * shows it builds it (reads the file, looks up its shaders) and every object
 * gets an instance that shares the template's blocks and collision meshes:
 *
 *     GeometryTemplate.create StandardMesh crate
 *     GeometryTemplate.file crate                  // reads StandardMesh/crate.sm
 *     ObjectTemplate.geometry crate
 *
 * The GeometryTemplate console commands reach the active template through
 * IStandardMeshTemplate; a failed build is logged and leaves the template
 * unbuilt, and the next instance tries again.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::geom {

class IStandardMeshTemplate : public IGeometryTemplate {
public:
    using ParentInterface = IGeometryTemplate;
    static constexpr uint32_t c_iid = 0x43b6c2fe;
    // Also answered with the template itself.
    static constexpr uint32_t c_iidAlt = 2;
    // LOD switch distances kept per template.
    static constexpr uint32_t c_maxLods = 10;

    // The ".sm" file is the folder, this name and ".sm".
    virtual void setFile(const std::string& file) = 0;
    virtual const std::string& getFile() = 0;
    // Loaded LODs; 0 before the build.
    virtual uint32_t lods() = 0;
    // Index c_maxLods or above is refused with a Warning.
    virtual void setLodDistance(uint32_t index, float distance) = 0;
    // 0 for an index at or above the loaded LOD count.
    virtual float getLodDistance(uint32_t index) = 0;
    // Unload, then build.
    virtual void reload() = 0;
    virtual void setTextureFadeMaxDist(float distance) = 0;
    virtual float getTextureFadeMaxDist() = 0;
    virtual void setAlphaLodDistance(float distance) = 0;
    virtual float getAlphaLodDistance() = 0;
    virtual void setAlphaTestValue(float value) = 0;
    virtual float getAlphaTestValue() = 0;
    virtual void setTriangleSortLodDistance(float distance) = 0;
    virtual float getTriangleSortLodDistance() = 0;
    virtual void setHasDynamicShadow(bool has) = 0;
    virtual bool getHasDynamicShadow() = 0;
    // 0 to 255 per channel.
    virtual void setShadowAmbient(const Vec3& colour) = 0;
    virtual const Vec3& getShadowAmbient() = 0;
    virtual void setCullFactor(float factor) = 0;
    virtual float getCullFactor() = 0;
    // The folder override; "StandardMesh/" without one.
    virtual void setFolder(const std::string& folder) = 0;
    virtual std::string getFolder() = 0;
    // Reads the file and looks up the shaders; quiet reports a missing file
    // as a Warning instead of an assertion.
    virtual bool build(bool quiet) = 0;
    virtual void unload() = 0;
    virtual bool isAnimated() = 0;

protected:
    ~IStandardMeshTemplate() = default;
};

// Animated mesh templates: the skin file their vertices follow, read at the
// next load (GeometryTemplate.setSkin).
class ISkinnedMeshTemplate : public IBase {
public:
    static constexpr uint32_t c_iid = 0x0d73939f;

    virtual void setSkin(const std::string& name) = 0;

protected:
    ~ISkinnedMeshTemplate() = default;
};

} // namespace tovi::kov2::geom
