#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Math/MathUtil.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendMisc/RenderView.h"

using namespace tovi::kov2;
using tovi::kov2::rend::RenderView;

namespace {

class FakeRenderer : public RefCounted<rend::IRenderer> {
public:
    FakeRenderer(uint32_t width, uint32_t height)
    {
        m_mode.width = width;
        m_mode.height = height;
    }
    const rend::DisplayMode& getCurrentDisplayMode() override { return m_mode; }

private:
    rend::DisplayMode m_mode;
};

// Installs a renderer as rend::renderer for one test.
class ScopedRenderer {
public:
    explicit ScopedRenderer(rend::IRenderer* r) : m_previous(rend::renderer), m_renderer(r) { rend::renderer = r; }
    ~ScopedRenderer()
    {
        rend::renderer = m_previous;
        if (m_renderer != nullptr)
            m_renderer->release();
    }

private:
    rend::IRenderer* m_previous;
    rend::IRenderer* m_renderer;
};

void expectNear(const Vec3& a, const Vec3& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, tolerance) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, tolerance) << a << " vs " << b;
}

} // namespace

TEST(RenderView, DefaultPerspectiveProjection)
{
    RenderView view;
    const Mat4& p = view.getProjectionMatrix();
    EXPECT_FLOAT_EQ(p.m[0][0], 1.2990381f);
    EXPECT_FLOAT_EQ(p.m[1][1], 1.7320508f);
    EXPECT_FLOAT_EQ(p.m[2][2], 1.0001f);
    EXPECT_FLOAT_EQ(p.m[3][2], -0.10001f);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    EXPECT_EQ(p.m[0][1], 0.0f);
    EXPECT_EQ(p.m[3][0], 0.0f);
}

TEST(RenderView, OrthographicProjection)
{
    RenderView view;
    view.setProjectionType(RenderView::c_projectionOrthographic);
    view.setOrthoWidth(4.0f);
    view.setOrthoHeight(8.0f);
    view.setNear(2.0f);
    view.setFar(10.0f); // far plane at 12
    const Mat4& p = view.getProjectionMatrix();
    EXPECT_FLOAT_EQ(p.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(p.m[1][1], 0.25f);
    EXPECT_FLOAT_EQ(p.m[2][2], 0.1f);
    EXPECT_FLOAT_EQ(p.m[3][2], -0.2f);
    EXPECT_EQ(p.m[3][3], 1.0f);
    EXPECT_EQ(p.m[2][3], 0.0f);
    // Points on the near and far planes map to depth 0 and 1.
    EXPECT_NEAR(p.transformPoint(Vec3(0, 0, 2)).z, 0.0f, 1e-6f);
    EXPECT_NEAR(p.transformPoint(Vec3(0, 0, 12)).z, 1.0f, 1e-6f);
}

TEST(RenderView, ViewMatrixFollowsTheTransform)
{
    RenderView view;
    Mat4 t;
    t.setRotationY(30.0f);
    t.setRow(3, Vec3(5, 6, 7));
    view.setTransform(t);
    EXPECT_EQ(view.getTransform().getTranslation(), Vec3(5, 6, 7));
    const Mat4& v = view.getViewMatrix();
    // The camera's own position maps to the origin, its forward axis to +z.
    expectNear(v.transformPoint(Vec3(5, 6, 7)), Vec3(0, 0, 0), 1e-5f);
    expectNear(v.transformVector(t.getRow(2)), Vec3(0, 0, 1), 1e-6f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(v.m[i][2], t.m[2][i]); // column 2 is the forward axis
    EXPECT_EQ(v.m[0][3], 0.0f);
    EXPECT_EQ(v.m[3][3], 1.0f);

    t.setIdentity();
    view.setTransform(t);
    expectNear(view.getViewMatrix().getTranslation(), Vec3(0, 0, 0), 0.0f);
}

TEST(WorldToScreen, PerspectiveView800x600)
{
    ScopedRenderer renderer(new FakeRenderer(800, 600));
    RenderView view; // 60 degrees, aspect 0.75, near 0.1, far plane 1000.1
    struct Case {
        Vec3 world;
        bool visible;
        Vec3 screen;
    } cases[] = {
        {{0, 0, 10}, true, {400, 300, 1.0f / (1.0001f * 9.9f)}},
        {{1, 1, 10}, true, {452.48114f, 247.51886f, 0.10100000f}},
        {{0, 0, 5000}, true, {400, 300, 1.0f / (1.0001f * 4999.9f)}}, // no far test
        {{100, 0, 1}, true, {400 + 1.2990381f * 100 / (1.0001f * 0.9f) * 400, 300, 1.0f / (1.0001f * 0.9f)}},
        {{0, 0, 0.1f}, false, {}}, // on the near plane
        {{0, 0, 0.05f}, false, {}},
        {{0, 0, -10}, false, {}},
        {{3, 3, 0}, false, {}},
    };
    for (const Case& c : cases) {
        Vec3 screen(-7, -7, -7);
        EXPECT_EQ(worldToScreen(c.world, screen, view), c.visible) << c.world;
        if (c.visible)
            expectNear(screen, c.screen, 2e-3f * (1.0f + std::fabs(c.screen.x)));
        else
            EXPECT_EQ(screen, Vec3(-7, -7, -7)) << c.world;
    }
    Vec3 above;
    ASSERT_TRUE(worldToScreen(Vec3(0, 2, 10), above, view));
    EXPECT_LT(above.y, 300.0f);
}

TEST(WorldToScreen, MovedCameraLooksAlongItsForwardAxis)
{
    ScopedRenderer renderer(new FakeRenderer(1024, 768));
    RenderView view;
    Mat4 t;
    t.setRotationY(90.0f); // forward = +x
    t.setRow(3, Vec3(50, 2, -3));
    view.setTransform(t);
    Vec3 s;
    ASSERT_TRUE(worldToScreen(Vec3(70, 2, -3), s, view));
    expectNear(s, Vec3(512, 384, 1.0f / (1.0001f * 19.9f)), 1e-3f);
    // Right of the camera is -z in the world here.
    ASSERT_TRUE(worldToScreen(Vec3(70, 2, -6), s, view));
    EXPECT_GT(s.x, 512.0f);
    EXPECT_FALSE(worldToScreen(Vec3(30, 2, -3), s, view));
}

TEST(WorldToScreen, DisplayWithoutSizeOrWithoutRenderer)
{
    RenderView view;
    const float expectedZ = 1.0f / (1.0001f * 9.9f);
    {
        ScopedRenderer deviceless(new FakeRenderer(0, 0));
        Vec3 s;
        ASSERT_TRUE(worldToScreen(Vec3(3, -2, 10), s, view));
        EXPECT_EQ(s.x, 0.0f);
        EXPECT_EQ(s.y, 0.0f);
        EXPECT_FLOAT_EQ(s.z, expectedZ);
    }
    {
        ScopedRenderer none(nullptr);
        ASSERT_EQ(rend::renderer, nullptr);
        Vec3 s;
        ASSERT_TRUE(worldToScreen(Vec3(3, -2, 10), s, view));
        EXPECT_EQ(s.x, 0.0f);
        EXPECT_EQ(s.y, 0.0f);
        EXPECT_FLOAT_EQ(s.z, expectedZ);
        Vec3 untouched(1, 2, 3);
        EXPECT_FALSE(worldToScreen(Vec3(0, 0, -1), untouched, view));
        EXPECT_EQ(untouched, Vec3(1, 2, 3));
    }
}
