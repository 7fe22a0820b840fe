// What a standard and an animated mesh instance share: the template they
// hold a reference on, the box and radius under the instance's scale, the
// world matrix (kept by the caller, ignored while frozen), alpha, faded
// brightness and an own field of view.
#pragma once

#include <algorithm>
#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IBase.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/GeomBase/StandardMeshDrawing.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/World/IGeometryInstance.h"

namespace tovi::kov2::geom {

// Names a kind of mesh instance in its messages: the log source and the
// word before the template's name.
struct MeshInstanceKind {
    const char* source;
    const char* word;
};

template <class Template, class... Interfaces>
class MeshInstanceBase : public RefCounted<IStandardMeshGeometry, Interfaces...> {
public:
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == c_iidGeometryBase)
            return this->template asBase<IStandardMeshGeometry>();
        return RefCounted<IStandardMeshGeometry, Interfaces...>::queryInterface(iid);
    }

    int32_t getRenderType() override { return m_template->getRenderType(); }
    const BoundingBox* getBoundingBox() override { return &m_box; }
    float getRadius() override { return m_radius; }
    // Ignored while frozen; the caller keeps the matrix alive.
    void setTransform(const Mat4* matrix) override
    {
        if (m_frozen != 0 || matrix == nullptr)
            return;
        m_world = matrix;
        if (m_scaled)
            updateScaledTransform();
    }
    void setFrozen(int32_t frozen) override { m_frozen = frozen; }
    // Towards the target over the terrain's shadow fade time; dt -1 jumps.
    void fadeBrightness(float target, float dt) override { m_brightness = fadedBrightness(m_brightness, target, dt); }
    void reload() override { m_template->reload(); }
    void setAlpha(uint8_t alpha) override { m_alpha = alpha; }
    uint8_t getAlpha() override { return m_alpha; }

    // IScalable: the box and radius follow the scale. A zero component is
    // refused with a Warning (later scales divide by it).
    void setScale(const Vec3& scale) override
    {
        if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) {
            DebugMessage(DTWarning, m_kind.source, __LINE__)
                << m_kind.word << " " << m_template->getName() << ": a scale of 0 is refused, the scale stays";
            return;
        }
        // The box is rescaled by new / old.
        Vec3 change(scale.x / m_scale.x, scale.y / m_scale.y, scale.z / m_scale.z);
        m_box.min.setComponentProduct(m_box.min, change);
        m_box.max.setComponentProduct(m_box.max, change);
        m_box.updateRadius();
        m_radius = m_box.radius;
        m_scale = scale;
        m_largestScale = std::max(scale.x, std::max(scale.y, scale.z));
        m_scaled = !(scale == Vec3(1.0f, 1.0f, 1.0f));
        if (m_scaled)
            updateScaledTransform();
    }
    const Vec3& getScale() override { return m_scale; }

    // IOwnFovGeometry: a field of view other than -1 takes the global render
    // view's projection for that field of view.
    void setFov(float fov) override
    {
        m_fov = fov;
        if (fov == -1.0f || rend::renderView == nullptr)
            return;
        float previous = rend::renderView->getFov();
        rend::renderView->setFov(fov);
        if (const Mat4* projection = rend::renderView->getProjectionMatrix())
            m_ownProjection = *projection;
        rend::renderView->setFov(previous);
    }
    float getFov() override { return m_fov; }

protected:
    MeshInstanceBase(Template* meshTemplate, const MeshInstanceKind& kind)
        : m_template(meshTemplate), m_box(meshTemplate->getBoundingBox()), m_world(&Mat4::identity()), m_kind(kind)
    {
        m_template->addRef();
        m_scaledWorld.setIdentity();
        m_ownProjection.setIdentity();
    }
    ~MeshInstanceBase() override { m_template->release(); }

    void updateScaledTransform() { m_scaledWorld = scaledWorldMatrix(*m_world, m_scale); }
    const Mat4& worldMatrix() const { return m_scaled ? m_scaledWorld : *m_world; }
    // Squared distance to the camera over the largest scale, less the squared radius.
    float distanceMeasure(rend::IRenderView* view) const
    {
        Vec3 offset = m_world->getTranslation() - view->getCameraMatrix()->getTranslation();
        return dot(offset, offset) / m_largestScale - m_radius * m_radius;
    }

    Template* m_template;
    BoundingBox m_box;
    float m_radius = 0.0f;
    Vec3 m_scale{1.0f, 1.0f, 1.0f};
    float m_largestScale = 1.0f;
    uint8_t m_alpha = 255;
    int32_t m_frozen = 0;
    const Mat4* m_world;
    bool m_scaled = false;
    Mat4 m_scaledWorld;
    float m_fov = -1.0f;
    Mat4 m_ownProjection;
    float m_brightness = 255.0f;

private:
    const MeshInstanceKind& m_kind;
};

} // namespace tovi::kov2::geom
