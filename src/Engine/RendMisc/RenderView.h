/*
 * The standard render view (IRenderView): made through the class registry
 * by cameras and as the singleton "RenderView". Setters record values and
 * mark what depends on them; the view matrix, the projection matrix with
 * its transpose and the frustum are computed on the first read after a
 * change.
 *
 * worldToScreen projects a world position to pixels of the renderer's
 * current display mode through a view.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Math/Frustum.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/Rend/IRenderView.h"

namespace tovi::kov2::rend {

class RenderView : public RefCounted<IRenderView> {
public:
    static constexpr uint32_t c_classId = c_classIdRenderView;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.RenderView.Standard";

    RenderView();

    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    const int32_t* getViewport() override { return m_viewport; }
    void setFov(float fov) override;
    float getFov() override { return m_fov; }
    float getBaseFov() override;
    float getZoom() override { return m_zoom; }
    float getInvZoom() override { return m_invZoom; }
    void setNear(float nearDistance) override;
    float getNear() override { return m_near; }
    void setFar(float depthRange) override;
    float getFar() override { return m_far; }
    void setAspect(float aspect) override;
    float getAspect() override { return m_aspect; }
    void setProjectionType(int32_t type) override;
    int32_t getProjectionType() override { return m_projectionType; }
    void setOrthoWidth(float width) override;
    float getOrthoWidth() override { return m_orthoWidth; }
    void setOrthoHeight(float height) override;
    float getOrthoHeight() override { return m_orthoHeight; }
    void setCameraMatrix(const Mat4& matrix) override;
    const Mat4* getCameraMatrix() override { return &m_cameraMatrix; }
    const Mat4* getViewMatrix() override;
    const Mat4* getProjectionMatrix() override;
    const Mat4* getTransposedProjectionMatrix() override;
    const Frustum* getFrustum() override;
    IRenderView* clone() override;
    void setFovLocked(bool locked) override { m_fovLocked = locked; }
    bool isFovLocked() override { return m_fovLocked; }

private:
    RenderView(const RenderView&) = default;

    void markProjectionDirty();
    // Setting an equal value changes nothing.
    template <class T>
    void changeProjection(T& field, T value);
    void buildViewMatrix();
    void buildProjectionMatrix();
    void buildFrustum();

    int32_t m_viewport[4] = {0, 0, 0, 0};
    int32_t m_projectionType = c_projectionPerspective;
    float m_zoom = 1.0f;
    float m_invZoom = 1.0f;
    float m_fov;
    float m_near = 0.1f;
    float m_far = 1000.0f;
    float m_aspect = 0.75f;
    float m_orthoWidth = 1.0f;
    float m_orthoHeight = 1.0f;
    Mat4 m_cameraMatrix;
    Mat4 m_viewMatrix;
    Mat4 m_projectionMatrix;
    Mat4 m_transposedProjectionMatrix;
    Frustum m_frustum;
    bool m_viewDirty = true;
    bool m_projectionDirty = true;
    bool m_frustumDirty = true;
    bool m_fovLocked = false;
};

} // namespace tovi::kov2::rend

namespace tovi::kov2 {

// Projects a world point through the view to the display of rend::renderer:
// x and y in pixels from the top left corner, z the reciprocal of the
// projected depth. False, leaving screen untouched, when the point is not
// beyond the near plane. Nothing is clipped to the display. Without a
// renderer the display counts as 0 x 0, like a renderer without a device.
bool worldToScreen(const Vec3& world, Vec3& screen, rend::IRenderView& view);

} // namespace tovi::kov2
