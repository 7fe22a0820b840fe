#include "Engine/RendMisc/RenderView.h"

#include "Engine/Math/MathUtil.h"
#include "Engine/Rend/IRenderer.h"

namespace tovi::kov2::rend {

namespace {

// Zoom is measured against the first field of view any view was given.
bool g_hasBaseFov = false;
float g_baseFov = 0.0f;

// cot(angle / 2) with the angle clamped as the engine's sine and cosine do.
float halfAngleCotangent(float angle)
{
    float s = 0.0f, c = 0.0f;
    safeSinCos(angle * 0.5f, s, c);
    return c / s;
}

// What the application's aspect correction answers for every value.
constexpr float c_correctedAspect = 0.75f;

} // namespace

RenderView::RenderView() : m_fov(60.0f * c_pi / 180.0f)
{
    m_cameraMatrix.setIdentity();
    m_viewMatrix.setIdentity();
    m_projectionMatrix.setIdentity();
    m_transposedProjectionMatrix.setIdentity();
}

void RenderView::setViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
}

void RenderView::setFov(float fov)
{
    if (!g_hasBaseFov) {
        g_hasBaseFov = true;
        g_baseFov = fov;
    }
    if (fov != m_fov) {
        m_zoom = halfAngleCotangent(fov) / halfAngleCotangent(g_baseFov);
        m_invZoom = m_zoom != 0.0f ? 1.0f / m_zoom : 0.0f;
    }
    m_fov = fov;
    markProjectionDirty();
}

float RenderView::getBaseFov() { return g_baseFov; }

void RenderView::setNear(float nearDistance)
{
    m_near = nearDistance;
    markProjectionDirty();
}

void RenderView::setFar(float depthRange)
{
    m_far = depthRange;
    markProjectionDirty();
}

void RenderView::setAspect(float aspect)
{
    // Every value other than 0.75 goes through the application's aspect
    // correction, which answers 0.75.
    m_aspect = aspect == c_correctedAspect ? aspect : c_correctedAspect;
    markProjectionDirty();
}

template <class T>
void RenderView::changeProjection(T& field, T value)
{
    if (value == field)
        return;
    field = value;
    markProjectionDirty();
}

void RenderView::setProjectionType(int32_t type) { changeProjection(m_projectionType, type); }

void RenderView::setOrthoWidth(float width) { changeProjection(m_orthoWidth, width); }

void RenderView::setOrthoHeight(float height) { changeProjection(m_orthoHeight, height); }

void RenderView::setCameraMatrix(const Mat4& matrix)
{
    m_cameraMatrix = matrix;
    m_viewDirty = true;
    m_frustumDirty = true;
}

const Mat4* RenderView::getViewMatrix()
{
    if (m_viewDirty)
        buildViewMatrix();
    return &m_viewMatrix;
}

const Mat4* RenderView::getProjectionMatrix()
{
    if (m_projectionDirty)
        buildProjectionMatrix();
    return &m_projectionMatrix;
}

const Mat4* RenderView::getTransposedProjectionMatrix()
{
    if (m_projectionDirty)
        buildProjectionMatrix();
    return &m_transposedProjectionMatrix;
}

const Frustum* RenderView::getFrustum()
{
    if (m_frustumDirty)
        buildFrustum();
    return &m_frustum;
}

IRenderView* RenderView::clone()
{
    RenderView* copy = new RenderView(*this);
    copy->m_refCount = 1; // the copy is a new object, owned by the caller
    return copy;
}

void RenderView::markProjectionDirty()
{
    m_projectionDirty = true;
    m_frustumDirty = true;
}

void RenderView::buildViewMatrix()
{
    // Columns 0-2 are the camera's axes, so v * view gives the dot products
    // with right, up and forward.
    m_viewMatrix.setInverseOrthonormal(m_cameraMatrix);
    m_viewDirty = false;
}

void RenderView::buildProjectionMatrix()
{
    Mat4& p = m_projectionMatrix;
    for (auto& row : p.m)
        for (float& e : row)
            e = 0.0f;
    float n = m_near;
    float range = m_far;
    if (m_projectionType == c_projectionOrthographic) {
        // Left-handed orthographic box, far plane at near + range.
        p.m[0][0] = 2.0f / m_orthoWidth;
        p.m[1][1] = 2.0f / m_orthoHeight;
        p.m[2][2] = 1.0f / range;
        p.m[3][2] = -n / range;
        p.m[3][3] = 1.0f;
    } else {
        float cot = halfAngleCotangent(m_fov);
        float q = (n + range) / range;
        p.m[0][0] = cot * m_aspect;
        p.m[1][1] = cot;
        p.m[2][2] = q;
        p.m[2][3] = 1.0f;
        p.m[3][2] = -q * n;
    }
    m_transposedProjectionMatrix.setTranspose(p);
    m_projectionDirty = false;
}

void RenderView::buildFrustum()
{
    if (m_projectionType == c_projectionOrthographic)
        m_frustum.setOrthographic(m_orthoWidth, m_orthoHeight, m_near, m_near + m_far);
    else
        m_frustum.setPerspective(m_fov, m_aspect, m_near, m_near + m_far);
    m_frustum.transform(m_cameraMatrix);
    m_frustumDirty = false;
}

} // namespace tovi::kov2::rend

namespace tovi::kov2 {

bool worldToScreen(const Vec3& world, Vec3& screen, rend::IRenderView& view)
{
    Vec3 relative = world - view.getCameraMatrix()->getTranslation();

    // The display size always comes from the renderer, never from the view.
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    if (rend::renderer != nullptr) {
        const rend::DisplayMode* mode = rend::renderer->getDisplayMode();
        if (mode != nullptr) {
            halfWidth = static_cast<float>(mode->width) * 0.5f;
            halfHeight = static_cast<float>(mode->height) * 0.5f;
        }
    }

    // relative is already camera-centred: the view's translation row is not
    // applied.
    Vec3 camera = view.getViewMatrix()->transformVector(relative);
    Vec3 projected = view.getProjectionMatrix()->transformPoint(camera);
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
