/*
 * Render view: how a camera sees the world. It holds the camera's transform
 * (rows 0-2 its right, up and forward axes, row 3 its position) and the
 * projection parameters, and derives the view and projection matrices from
 * them on the first read after a change.
 *
 * Projection: kind 0 perspective (field of view, aspect factor), kind 1
 * orthographic (width and height). The near plane lies at the near distance
 * and the far plane at near + the depth range.
 *
 * worldToScreen projects a world position to pixels of the renderer's
 * current display mode through a view.
 */
#pragma once

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

#include <cstdint>

namespace tovi::kov2::rend {

class RenderView {
public:
    static constexpr int32_t c_projectionPerspective = 0;
    static constexpr int32_t c_projectionOrthographic = 1;

    RenderView();

    void setTransform(const Mat4& transform);
    const Mat4& getTransform() const { return m_transform; }
    // Inverse of the transform taken as a rigid motion.
    const Mat4& getViewMatrix();
    const Mat4& getProjectionMatrix();

    // Radians.
    void setFov(float fov);
    float getFov() const { return m_fov; }
    void setNear(float nearDistance);
    float getNear() const { return m_near; }
    // The depth range: the far plane lies at near + far.
    void setFar(float depthRange);
    float getFar() const { return m_far; }
    // Height / width; multiplies the horizontal scale of the perspective.
    void setAspect(float aspect);
    float getAspect() const { return m_aspect; }
    void setProjectionType(int32_t type);
    int32_t getProjectionType() const { return m_projectionType; }
    void setOrthoWidth(float width);
    float getOrthoWidth() const { return m_orthoWidth; }
    void setOrthoHeight(float height);
    float getOrthoHeight() const { return m_orthoHeight; }

private:
    void buildViewMatrix();
    void buildProjectionMatrix();

    Mat4 m_transform;
    Mat4 m_viewMatrix;
    Mat4 m_projectionMatrix;
    int32_t m_projectionType = c_projectionPerspective;
    float m_fov;
    float m_near = 0.1f;
    float m_far = 1000.0f;
    float m_aspect = 0.75f;
    float m_orthoWidth = 1.0f;
    float m_orthoHeight = 1.0f;
    bool m_viewDirty = true;
    bool m_projectionDirty = true;
};

} // namespace tovi::kov2::rend

namespace tovi::kov2 {

// Projects a world point through the view to the display of rend::renderer:
// x and y in pixels from the top left corner, z the reciprocal of the
// projected depth. False, leaving screen untouched, when the point is not
// beyond the near plane. Nothing is clipped to the display. Without a
// renderer the display counts as 0 x 0, like a renderer without a device.
bool worldToScreen(const Vec3& world, Vec3& screen, rend::RenderView& view);

} // namespace tovi::kov2
