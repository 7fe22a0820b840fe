/*
 * One tree standing in the world: the geometry a TreeMeshTemplate makes. It
 * keeps what differs from tree to tree (the world matrix the object hands
 * it, a slightly shrunk random scale, its colour and the brightness from the
 * terrain light, the billboard quad's data, the sprite shading gradient) and
 * a sway state. render queues it in the tree renderer, which calls draw for
 * the mesh part; only the light-map ray tracer's context draws at once.
 * Collision queries go to the template's collider with the tree's scaled
 * (and last swayed) world matrix.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/TreeMeshTemplate.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Mat4.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::rend {
class IRenderView;
class IShader;
} // namespace tovi::kov2::rend

namespace tovi::kov2::geom {

// The tree's own operations beyond its colour.
class ITreeMesh : public IColorable {
public:
    using ParentInterface = IColorable;

    // Starts a sway force, replacing a running one.
    virtual void applySwayForce(float amount) = 0;
    // Pushes the tree in a world direction (x, z); ignored while a force runs.
    virtual void applySway(const Vec2& direction, float amount) = 0;

protected:
    ~ITreeMesh() = default;
};

// A draw context that replaces the shader of what it draws.
class IReplaceShaderContext : public IDrawContext {
public:
    static constexpr uint32_t c_iid = 0xEBBB18FA;
    using ParentInterface = IDrawContext;

    virtual rend::IShader* getReplacementShader(IBase* geometry, const std::string& name, int32_t value) = 0;

protected:
    ~IReplaceShaderContext() = default;
};

// Sway of one tree: a main and a secondary oscillation and a decaying push.
class TreeSwayState {
public:
    TreeSwayState();
    // The tilt (about x, about z) in degrees at sway-clock time t.
    Vec2 update(float t, TreeSwayParameters& sway, float weight);
    void startForce(float amount, float t, const TreeSwayParameters& sway);
    void push(const Vec2& direction, float amount, const Mat4& world, float t, const TreeSwayParameters& sway);
    float getForceAmount() const { return m_forceAmount; }

private:
    float m_phase;
    float m_secondaryPhase;
    float m_speed;
    float m_forceAmount = 0.0f;
    float m_forceEnd = 0.0f;
    Vec2 m_forceDirection{1.0f, 0.0f};
};

class TreeMesh final : public RefCounted<IGeometryInstance, ITreeMesh, IScalable, IVectorCollider, world::ObjectSaver,
                                         ICollisionLods> {
public:
    explicit TreeMesh(TreeMeshTemplate* treeTemplate);

    IBase* queryInterface(uint32_t iid) override;

    // IGeometryInstance.
    void render(rend::IRenderView* view, IDrawContext* context) override;
    int32_t getRenderType() override { return 2; }
    bool acceptsContext(IDrawContext* context) override { return context == nullptr; }
    IGeometryTemplate* getTemplate() override { return m_template.get(); }
    const BoundingBox* getBoundingBox() override { return &m_bounds; }
    float getRadius() override { return m_radius; }
    void setTransform(const Mat4* matrix) override;
    void setFrozen(int32_t) override {}
    // New jitter each call; dt plays no part.
    void fadeBrightness(float target, float dt) override;
    void reload() override {}
    void setAlpha(uint8_t alpha) override { m_brightnessColor = (m_brightnessColor & 0x00FFFFFFu) | (uint32_t(alpha) << 24); }
    uint8_t getAlpha() override { return static_cast<uint8_t>(m_brightnessColor >> 24); }
    void loadLightmap() override {}
    void unloadLightmap() override {}

    // ITreeMesh.
    void setColor(const Vec3& color) override;
    const Vec3& getColor() override;
    void applySwayForce(float amount) override;
    void applySway(const Vec2& direction, float amount) override;

    // IScalable.
    void setScale(const Vec3& scale) override;
    const Vec3& getScale() override { return m_scale; }

    // IVectorCollider: the template's collider with the scaled world matrix.
    bool collide(int32_t flag, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                 Vec3& position, float& auxiliary, float& penetration, float& distance, int32_t* material) override;
    // ObjectSaver: scale and colour lines when they differ from 1/1/1.
    bool save(IStream* stream) override;
    // ICollisionLods: the template's level, shared by its trees.
    void setCollisionLod(int32_t lod) override;
    int32_t getCollisionLod() override { return m_template->getCollisionLod(); }
    int32_t getCollisionLodCount() override { return m_template->getCollisionLodCount(); }
    uint32_t getVertexCount() override;
    const BspVertex* getVertices() override;
    uint32_t getFaceCount() override;
    const CollisionFace* getFaces() override;

    // The tree renderer's call back; capture draws for billboard generation.
    void draw(rend::IRenderView* view, IDrawContext* context, bool capture);
    // For the ray tracer: no sway, no states beyond the world matrix.
    void drawDirect(rend::IRenderView* view, IDrawContext* context);

    // (0, 1): about 0 with the eye on the tree's +z axis, 0.25 on its +x side.
    float viewFraction(const Vec3& eye) const;
    int32_t sortDirection(const Vec3& eye) const;
    TreeMeshTemplate* getTreeTemplate() const { return m_template.get(); }
    float getMaxScale() const { return m_maxScale; }
    Vec3 getWorldPosition() const { return m_world->getTranslation(); }
    const Mat4& getWorldMatrix() const { return *m_world; }
    const Mat4& getScaledWorldMatrix() const { return m_scaledWorld; }
    const Vec3& getBillboardAnchor() const { return m_billboardAnchor; }
    const Vec3& getBillboardHalfSize() const { return m_billboardHalfSize; }
    const Vec3& getBillboardColor() const { return m_billboardColor; }
    uint32_t getBrightnessColor() const { return m_brightnessColor; }
    void setBrightnessColor(uint32_t colour) { m_brightnessColor = colour; }
    void updateBillboardColor();
    void updateLightGradient();

protected:
    ~TreeMesh() override;

private:
    void updateWorldMatrix();
    void updateBillboardAnchor();
    void updateCrown();
    void drawBatches(int list, IDrawContext* context, int32_t k);
    void drawBatch(const TreeBatch& batch, int32_t k);
    void setSpriteConstants(rend::IRenderView* view, bool capture, bool direct);

    RefPtr<TreeMeshTemplate> m_template;
    BoundingBox m_bounds;
    BoundingBox m_crownBounds;
    Vec3 m_crownCentre;
    float m_crownRadius = 0.0f;
    float m_crownInverseExtent[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_radius = 0.0f;
    Vec3 m_scale;
    float m_maxScale = 1.0f;
    // Bytes blue, green, red, alpha.
    uint8_t m_color[4] = {255, 255, 255, 255};
    Vec3 m_colorValue;
    const Mat4* m_world;
    Mat4 m_scaledWorld;
    Vec3 m_billboardAnchor;
    Vec3 m_billboardHalfSize;
    float m_gradientEnd[4] = {};
    float m_gradientInverseLength[4] = {};
    uint32_t m_brightnessColor = 0xFFFFFFFFu;
    Vec3 m_billboardColor;
    TreeSwayState m_swayState;
    Vec2 m_forward;
};

} // namespace tovi::kov2::geom
