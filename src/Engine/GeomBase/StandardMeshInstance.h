// One object's standard mesh: its world matrix, scale, box and radius over
// the template's shared data. Collision queries go to the template's
// collision mesh of the current level, which all instances of a template
// share. Instances live in the geometry module's instance pool; the template
// makes them through create.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Mat4.h"
#include "Engine/World/IGeometryInstance.h"

namespace tovi::kov2::geom {

class StandardMeshTemplate;

// The geometry id every geometry instance also answers.
constexpr uint32_t c_iidGeometryBase = 0xadcbf4fc;

class StandardMeshInstance final
    : public RefCounted<IGeometryInstance, IScalable, IVectorCollider, ICollisionLods> {
public:
    // Null, with the Error "mem err", when the pool does not exist.
    static StandardMeshInstance* create(StandardMeshTemplate* meshTemplate);
    // Memory goes back to the pool it came from.
    static void operator delete(void* memory);

    IBase* queryInterface(uint32_t iid) override;

    // IGeometryInstance. Drawing comes with the mesh renderer.
    void render(rend::IRenderView*, IDrawContext*) override {}
    int32_t getRenderType() override;
    bool acceptsContext(IDrawContext* context) override;
    IGeometryTemplate* getTemplate() override;
    const BoundingBox* getBoundingBox() override { return &m_box; }
    float getRadius() override { return m_radius; }
    // Ignored while frozen; the caller keeps the matrix alive.
    void setTransform(const Mat4* matrix) override;
    void setFrozen(int32_t frozen) override { m_frozen = frozen; }
    void fadeBrightness(float target, float dt) override;
    void reload() override;
    void setAlpha(uint8_t alpha) override { m_alpha = alpha; }
    uint8_t getAlpha() override { return m_alpha; }
    // Light maps come with the mesh renderer.
    void loadLightmap() override {}
    void unloadLightmap() override {}

    // IScalable: the box and radius follow the scale.
    void setScale(const Vec3& scale) override;
    const Vec3& getScale() override { return m_scale; }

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

    const Mat4* getTransform() const { return m_world; }
    // The world matrix with the scale in the mesh's own axes; valid while scaled.
    const Mat4& getScaledTransform() const { return m_scaledWorld; }
    bool isScaled() const { return m_scaled; }
    float getBrightness() const { return m_brightness; }

protected:
    ~StandardMeshInstance() override;

private:
    explicit StandardMeshInstance(StandardMeshTemplate* meshTemplate);
    void updateScaledTransform();

    StandardMeshTemplate* m_template;
    BoundingBox m_box;
    float m_radius = 0.0f;
    Vec3 m_scale{1.0f, 1.0f, 1.0f};
    uint8_t m_alpha = 255;
    float m_largestScale = 1.0f;
    int32_t m_frozen = 0;
    const Mat4* m_world;
    bool m_scaled = false;
    Mat4 m_scaledWorld;
    float m_brightness = 255.0f;
    float m_previousBrightness = 255.0f;
};

} // namespace tovi::kov2::geom
