/*
 * The geometry component of a world object, as the world sees it. A world
 * object keeps its geometry under the interface id of IGeometryInstance
 * (world::c_iidGeometry) and hands it its absolute matrix; it reads the
 * bounding radius and box, and asks the geometry for further interfaces
 * (ObjectSaver for its console lines, the priority interface below, and
 * others by id): its collider and collision levels of detail
 * (Engine/GeomCollision), its scale and colour.
 *
 * The render type is the geometry's sort mode: 0 draws at once, 2 sorts far
 * to near with the translucent geometries, any other value near to far.
 * fadeBrightness is the light intensity setter (0..255); a time of -1 sets
 * the value at once.
 *
 * The geometry library implements these; the world code only calls them.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::rend {
class IRenderView;
}

namespace tovi::kov2::geom {

class IGeometryTemplate;

// Interface ids a geometry may answer beyond those declared here.
constexpr uint32_t c_iidStandardMeshInstance = kov2::world::c_iidStandardMeshInstance;
constexpr uint32_t c_iidTreeMeshInstance = 0xA5C048FC;

// The context the light-map tracer draws with: a geometry draws its shape
// in the caller's states (a flat colour), at full detail.
constexpr uint32_t c_drawContextRayTracer = 0xdf868dfb;

// What a geometry is drawn into; null means normal rendering.
class IDrawContext : public IBase {
public:
    static constexpr uint32_t c_iid = 0x6C7299FD;

    virtual uint32_t getType() = 0;

protected:
    ~IDrawContext() = default;
};

class IGeometryInstance : public IBase {
public:
    static constexpr uint32_t c_iid = kov2::world::c_iidGeometry;

    virtual void render(rend::IRenderView* view, IDrawContext* context) = 0;
    virtual int32_t getRenderType() = 0;
    virtual bool acceptsContext(IDrawContext* context) = 0;
    virtual IGeometryTemplate* getTemplate() = 0;
    // In the object's own frame.
    virtual const BoundingBox* getBoundingBox() = 0;
    virtual float getRadius() = 0;
    // The absolute matrix of the object.
    virtual void setTransform(const Mat4* matrix) = 0;
    virtual void setFrozen(int32_t frozen) = 0;
    virtual void fadeBrightness(float target, float dt) = 0;
    virtual void reload() = 0;
    virtual void setAlpha(uint8_t alpha) = 0;
    virtual uint8_t getAlpha() = 0;
    virtual void loadLightmap() = 0;
    virtual void unloadLightmap() = 0;
    virtual ~IGeometryInstance() = default;
};

// Draw priority of a geometry, handed out per frame by the priority calculator.
class IGeometryPriority : public IBase {
public:
    static constexpr uint32_t c_iid = kov2::world::c_iidGeometryPriority;

    virtual void setPriority(float priority) = 0;

protected:
    ~IGeometryPriority() = default;
};

// A geometry drawn with a scale of its own.
class IScalable : public IBase {
public:
    static constexpr uint32_t c_iid = 0xEBC881FA;

    virtual void setScale(const Vec3& scale) = 0;
    virtual const Vec3& getScale() = 0;

protected:
    ~IScalable() = default;
};

// A geometry drawn with a colour of its own; the tree mesh instance answers
// it under its own interface id.
class IColorable : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidTreeMeshInstance;

    virtual void setColor(const Vec3& color) = 0;
    virtual const Vec3& getColor() = 0;

protected:
    ~IColorable() = default;
};

// A mesh drawn with a field of view of its own (a soldier's first-person
// weapon and what its emitters spawn).
class IOwnFovGeometry : public IBase {
public:
    static constexpr uint32_t c_iid = 0xF0E2BBFA;

    // -1 for none.
    virtual void setFov(float fov) = 0;
    virtual float getFov() = 0;

protected:
    ~IOwnFovGeometry() = default;
};

} // namespace tovi::kov2::geom
