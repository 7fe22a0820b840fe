/*
 * Render view: how a camera sees the world. A view holds the camera matrix
 * (rows 0-2 its right, up and forward axes, row 3 its position), the
 * viewport and the projection parameters, and derives the view matrix, the
 * projection matrix and the culling frustum on the first read after a change.
 *
 * Projection kind 0 is perspective (field of view, aspect = height / width),
 * 1 orthographic (width and height). The near plane lies at the near
 * distance, the far plane at near + far. Zoom is measured against the base
 * field of view, the first value any view was ever given.
 *
 * Every camera owns one view; the render set-up points the singleton
 * rend::renderView at the view of the camera being drawn.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Frustum.h"
#include "Engine/Math/Mat4.h"

namespace tovi::kov2::rend {

class IRenderView : public IBase {
public:
    static constexpr uint32_t c_iid = 500030;
    static constexpr int32_t c_projectionPerspective = 0;
    static constexpr int32_t c_projectionOrthographic = 1;

    virtual void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // x, y, width, height.
    virtual const int32_t* getViewport() = 0;
    // Radians.
    virtual void setFov(float fov) = 0;
    virtual float getFov() = 0;
    virtual float getBaseFov() = 0;
    virtual float getZoom() = 0;
    virtual float getInvZoom() = 0;
    virtual void setNear(float nearDistance) = 0;
    virtual float getNear() = 0;
    // The depth range: the far plane lies at near + far.
    virtual void setFar(float depthRange) = 0;
    virtual float getFar() = 0;
    virtual void setAspect(float aspect) = 0;
    virtual float getAspect() = 0;
    virtual void setProjectionType(int32_t type) = 0;
    virtual int32_t getProjectionType() = 0;
    virtual void setOrthoWidth(float width) = 0;
    virtual float getOrthoWidth() = 0;
    virtual void setOrthoHeight(float height) = 0;
    virtual float getOrthoHeight() = 0;
    virtual void setCameraMatrix(const Mat4& matrix) = 0;
    virtual const Mat4* getCameraMatrix() = 0;
    // Inverse of the camera matrix taken as a rigid motion.
    virtual const Mat4* getViewMatrix() = 0;
    virtual const Mat4* getProjectionMatrix() = 0;
    // The form shader constants take.
    virtual const Mat4* getTransposedProjectionMatrix() = 0;
    // In world space.
    virtual const Frustum* getFrustum() = 0;
    // A complete copy with one reference.
    virtual IRenderView* clone() = 0;
    // While set, the render set-up leaves the field of view alone.
    virtual void setFovLocked(bool locked) = 0;
    virtual bool isFovLocked() = 0;

protected:
    ~IRenderView() = default;
};

// The singleton "RenderView": the view being drawn.
extern IRenderView* renderView;

} // namespace tovi::kov2::rend
