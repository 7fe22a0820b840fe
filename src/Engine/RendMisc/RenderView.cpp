#include "Engine/RendMisc/RenderView.h"

#include "Engine/Math/MathUtil.h"
#include "Engine/Rend/IRenderer.h"

namespace tovi::kov2::rend {

RenderView::RenderView() : m_fov(60.0f * c_pi / 180.0f)
{
    m_transform.setIdentity();
    m_viewMatrix.setIdentity();
    m_projectionMatrix.setIdentity();
}

void RenderView::setTransform(const Mat4& transform)
{
    m_transform = transform;
    m_viewDirty = true;
}

const Mat4& RenderView::getViewMatrix()
{
    if (m_viewDirty)
        buildViewMatrix();
    return m_viewMatrix;
}

const Mat4& RenderView::getProjectionMatrix()
{
    if (m_projectionDirty)
        buildProjectionMatrix();
    return m_projectionMatrix;
}

void RenderView::setFov(float fov)
{
    m_fov = fov;
    m_projectionDirty = true;
}

void RenderView::setNear(float nearDistance)
{
    m_near = nearDistance;
    m_projectionDirty = true;
}

void RenderView::setFar(float depthRange)
{
    m_far = depthRange;
    m_projectionDirty = true;
}

void RenderView::setAspect(float aspect)
{
    m_aspect = aspect;
    m_projectionDirty = true;
}

void RenderView::setProjectionType(int32_t type)
{
    if (type == m_projectionType)
        return;
    m_projectionType = type;
    m_projectionDirty = true;
}

void RenderView::setOrthoWidth(float width)
{
    if (width == m_orthoWidth)
        return;
    m_orthoWidth = width;
    m_projectionDirty = true;
}

void RenderView::setOrthoHeight(float height)
{
    if (height == m_orthoHeight)
        return;
    m_orthoHeight = height;
    m_projectionDirty = true;
}

void RenderView::buildViewMatrix()
{
    // Columns 0-2 are the camera's axes, so v * view gives the dot products
    // with right, up and forward.
    m_viewMatrix.setInverseOrthonormal(m_transform);
    m_viewDirty = false;
}

void RenderView::buildProjectionMatrix()
{
    Mat4& p = m_projectionMatrix;
    float n = m_near;
    float range = m_far;
    if (m_projectionType == c_projectionOrthographic) {
        // Left-handed orthographic box, far plane at near + range.
        for (auto& row : p.m)
            for (float& e : row)
                e = 0.0f;
        p.m[0][0] = 2.0f / m_orthoWidth;
        p.m[1][1] = 2.0f / m_orthoHeight;
        p.m[2][2] = 1.0f / range;
        p.m[3][2] = -n / range;
        p.m[3][3] = 1.0f;
    } else {
        float s = 0.0f, c = 0.0f;
        safeSinCos(m_fov * 0.5f, s, c);
        float cot = c / s;
        float q = (n + range) / range;
        p.setIdentity();
        p.m[0][0] = cot * m_aspect;
        p.m[1][1] = cot;
        p.m[2][2] = q;
        p.m[2][3] = 1.0f;
        p.m[3][2] = -q * n;
        p.m[3][3] = 0.0f;
    }
    m_projectionDirty = false;
}

} // namespace tovi::kov2::rend

namespace tovi::kov2 {

bool worldToScreen(const Vec3& world, Vec3& screen, rend::RenderView& view)
{
    Vec3 relative = world - view.getTransform().getTranslation();

    // The display size always comes from the renderer, never from the view.
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    if (rend::renderer != nullptr) {
        const rend::DisplayMode& mode = rend::renderer->getCurrentDisplayMode();
        halfWidth = static_cast<float>(mode.width) * 0.5f;
        halfHeight = static_cast<float>(mode.height) * 0.5f;
    }

    // relative is already camera-centred: the view's translation row is not
    // applied.
    Vec3 camera = view.getViewMatrix().transformVector(relative);
    Vec3 projected = view.getProjectionMatrix().transformPoint(camera);
    // Written this way so that a NaN depth is refused too.
    if (!(projected.z > 0.0f))
        return false;
    float r = 1.0f / projected.z;
    screen.x = halfWidth + (projected.x * r) * halfWidth;
    screen.y = halfHeight + (-halfHeight * projected.y) * r;
    screen.z = r;
    return true;
}

} // namespace tovi::kov2
