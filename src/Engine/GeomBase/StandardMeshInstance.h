// One object's standard mesh: its world matrix, scale, box and radius over
// the template's shared data, its brightness, own field of view and light
// map. Collision queries go to the template's collision mesh of the current
// level (which all instances of a template share), portal queries to the
// template's portal mesh. Instances live in the geometry module's instance
// pool; the template makes them through create, and each registers with the
// standard mesh renderer for its whole life. render queues the instance in
// that renderer, which calls draw when it flushes its lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/ILightSampling.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/GeomBase/MeshInstanceBase.h"
#include "Engine/GeomBase/StandardMeshTemplate.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPortalManager.h"

namespace tovi::kov2::geom {

// Draw context types.
constexpr uint32_t c_contextReplaceShader = 0xebbb18fa;
constexpr uint32_t c_contextShadow = 0xebbb18fb;
constexpr uint32_t c_contextRayTracer = c_drawContextRayTracer;

// What a normal draw of an instance draws from a view.
struct StandardMeshDrawChoice {
    enum Kind { DCNothing, DCLod, DCCollisionMesh };
    Kind kind = DCNothing;
    // The LOD or the collision level.
    int32_t index = -1;
    // The distance measure: squared distance over the largest scale, less the squared radius.
    float measure = 0.0f;
};

class StandardMeshInstance final
    : public MeshInstanceBase<StandardMeshTemplate, IScalable, IVectorCollider, ICollisionLods, world::IPortalMesh,
                              world::IPortalCollider, IOwnFovGeometry, world::ObjectSaver, ILightSamplingSource> {
public:
    // Null, with the Error "mem err", when the pool does not exist.
    static StandardMeshInstance* create(StandardMeshTemplate* meshTemplate);
    // Memory goes back to the pool it came from.
    static void operator delete(void* memory);

    // IGeometryInstance.
    // A shadow context draws at once; anything else queues in the standard mesh renderer.
    void render(rend::IRenderView* view, IDrawContext* context) override;
    bool acceptsContext(IDrawContext* context) override;
    IGeometryTemplate* getTemplate() override;
    void fadeBrightness(float target, float dt) override;
    // The instance's own light map (light-mapped templates without a shared one).
    void loadLightmap() override;
    void unloadLightmap() override;

    // IStandardMeshGeometry: the renderer's call back. Another context than
    // none, the shadow or the ray tracer's is an Error "<type> Context not implemented".
    void draw(rend::IRenderView* view, IDrawContext* context) override;

    // IVectorCollider: the template's current collision mesh, scaled with
    // the instance; false without one.
    bool collide(int32_t flag, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                 Vec3& position, float& auxiliary, float& penetration, float& distance, int32_t* material) override;

    // ICollisionLods: the level is the template's. An index at or above the
    // level count is logged and stored; the queries then answer 0 and null.
    void setCollisionLod(int32_t lod) override;
    int32_t getCollisionLod() override;
    int32_t getCollisionLodCount() override;
    uint32_t getVertexCount() override;
    const BspVertex* getVertices() override;
    uint32_t getFaceCount() override;
    const CollisionFace* getFaces() override;

    // IPortalMesh and IPortalCollider: the template's portal mesh; 0, nothing
    // or false without one.
    int32_t getPortalCount() override;
    int32_t getPortalVertexCount(int32_t portal) override;
    void getPortalPolygon(int32_t portal, std::vector<Vec3>& out) override;
    const Vec3& getPortalVertex(int32_t portal, int32_t vertex) override;
    bool collide(int32_t& portal, Vec3& normal, Vec3& position, float& value, const Mat4& world, const Vec3& p0,
                 const Vec3& p1, bool forward) override;

    // ObjectSaver: "Object.geometry.scale x/y/z" when the scale is not 1/1/1.
    bool save(IStream* stream) override;

    // ILightSamplingSource, for the light-map tracer: the samples of
    // "StandardMesh/<template name>.samples" under the instance's light-map
    // name. Releasing the sampling writes the light map, which the instance
    // then loads again.
    bool hasLightSampling() override;
    ILightSampling* createLightSampling() override;
    bool releaseLightSampling(ILightSampling* sampling) override;

    // The LOD of the normal draw from a view: -1 when a small instance
    // is culled by distance; measure receives the distance measure.
    int32_t chooseLod(rend::IRenderView* view, float& measure);
    // What the normal draw draws: the collision debug mesh while
    // StandardMesh.drawCollisionLods asks for one, else the chosen LOD (0
    // with a light map of the instance's own), or nothing.
    StandardMeshDrawChoice chooseDraw(rend::IRenderView* view);
    // "<level folder>ObjectLightmaps/<template name>_<x>-<y>-<z>.tga" at the
    // world position, each coordinate truncated toward zero.
    std::string getLightmapName() const;

    const Mat4* getTransform() const { return m_world; }
    // The world matrix with the scale in the mesh's own axes; valid while scaled.
    const Mat4& getScaledTransform() const { return m_scaledWorld; }
    const Mat4& getOwnProjection() const { return m_ownProjection; }
    bool isScaled() const { return m_scaled; }
    float getBrightness() const { return m_brightness; }
    rend::ITexture* getLightmap() const { return m_lightmap.get(); }

protected:
    ~StandardMeshInstance() override;

private:
    explicit StandardMeshInstance(StandardMeshTemplate* meshTemplate);
    void drawNormal(rend::IRenderView* view);
    void drawShadowForm();
    // One level's triangles in the caller's states, at the instance's place.
    void drawShape(const MeshLod& lod);
    void drawCollisionMesh(uint32_t level);
    void drawShadow();
    void drawForRayTracer();
    world::IPortalMesh* portalMesh() const;

    float m_previousBrightness = 255.0f;
    RefPtr<rend::ITexture> m_lightmap;
};

} // namespace tovi::kov2::geom
