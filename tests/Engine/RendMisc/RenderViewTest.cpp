/*
 * Checks the camera's view object and worldToScreen, which projects a world point through it.
 * Setters change the view's inputs, and the matrices, frustum and zoom read afterwards must
 * reflect them. The projection tests use a renderer installed for a scope, because the display
 * size comes from it, while the matrix tests need none. The base field of view is shared by the
 * views of the process, so the zoom test reads it and does not assume its value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Core/ClassManager.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/Rend/RendTestSupport.h"

using namespace tovi::kov2;
using tovi::kov2::rend::RenderView;

namespace {

using halvo::test::ScopedRenderer;
using halvo::test::TestRenderer;

// A view made as cameras make theirs, released at the end of the scope.
struct ViewHolder {
    // A new view starts with one reference, and the holder gives it back in its destructor, also
    // when an ASSERT leaves the test early.
    ViewHolder() : view(new RenderView()) {}
    ~ViewHolder() { view->release(); }
    RenderView* operator->() const { return view; }
    RenderView& operator*() const { return *view; }
    RenderView* view;
};

// The tolerance is absolute and applies to each component; 0 asks for equal values.
void expectNear(const Vec3& a, const Vec3& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, tolerance) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, tolerance) << a << " vs " << b;
}

} // namespace

TEST(RenderView, DefaultPerspectiveProjection)
{
    ViewHolder view;
    // With 60 degrees, 1 / tan(30) = 1.7320508, and the aspect of 0.75 makes 1.2990381 of it for
    // x. Far is measured from the near plane, so the far plane is at 1000.1: 1000.1 / 1000 =
    // 1.0001, and times -0.1 it gives -0.10001.
    const Mat4& p = *view->getProjectionMatrix();
    EXPECT_FLOAT_EQ(p.m[0][0], 1.2990381f);
    EXPECT_FLOAT_EQ(p.m[1][1], 1.7320508f);
    EXPECT_FLOAT_EQ(p.m[2][2], 1.0001f);
    EXPECT_FLOAT_EQ(p.m[3][2], -0.10001f);
    // This 1 carries the view-space z into w for the perspective divide; the orthographic matrix
    // has 0 here and 1 in the corner.
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    EXPECT_EQ(p.m[0][1], 0.0f);
    EXPECT_EQ(p.m[3][0], 0.0f);
}

TEST(RenderView, OrthographicProjection)
{
    ViewHolder view;
    view->setProjectionType(RenderView::c_projectionOrthographic);
    view->setOrthoWidth(4.0f);
    view->setOrthoHeight(8.0f);
    view->setNear(2.0f);
    view->setFar(10.0f); // far plane at 12
    // The scales are 2 / 4 = 0.5 and 2 / 8 = 0.25. Depth is scaled by 1 / 10, the distance between
    // the planes, and shifted by -2 * 0.1 = -0.2.
    const Mat4& p = *view->getProjectionMatrix();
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
    ViewHolder view;
    Mat4 t;
    // This angle is in degrees, while setFov takes radians.
    t.setRotationY(30.0f);
    t.setRow(3, Vec3(5, 6, 7));
    view->setCameraMatrix(t);
    EXPECT_EQ(view->getCameraMatrix()->getTranslation(), Vec3(5, 6, 7));
    const Mat4& v = *view->getViewMatrix();
    // The camera's own position maps to the origin, its forward axis to +z.
    expectNear(v.transformPoint(Vec3(5, 6, 7)), Vec3(0, 0, 0), 1e-5f);
    expectNear(v.transformVector(t.getRow(2)), Vec3(0, 0, 1), 1e-6f);
    // The inverse of a rotation is its transpose, so the camera's axes, held as rows, become
    // columns of the view matrix. The values are moved and not recomputed, which is why exact
    // equality holds.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(v.m[i][2], t.m[2][i]); // column 2 is the forward axis
    EXPECT_EQ(v.m[0][3], 0.0f);
    EXPECT_EQ(v.m[3][3], 1.0f);

    // The view matrix has been read once already, so this shows that a new camera matrix replaces
    // the earlier result.
    t.setIdentity();
    view->setCameraMatrix(t);
    expectNear(view->getViewMatrix()->getTranslation(), Vec3(0, 0, 0), 0.0f);
}

TEST(WorldToScreen, PerspectiveView800x600)
{
    ScopedRenderer renderer(new TestRenderer(800, 600));
    ViewHolder view; // 60 degrees, aspect 0.75, near 0.1, far plane 1000.1
    // The expected values divide by the projected depth, 1.0001 * (z - 0.1). For (1, 1, 10) that
    // is 9.90099, so x = 400 + 400 * 1.2990381 / 9.90099 = 452.481, and the returned z is 1 /
    // 9.90099 = 0.101. There is no test against the sides either: (100, 0, 1) counts as visible
    // far off the screen.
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
        // A marker no case produces, so the check below can tell that a refused point leaves the
        // output as it was.
        Vec3 screen(-7, -7, -7);
        EXPECT_EQ(worldToScreen(c.world, screen, *view), c.visible) << c.world;
        // The tolerance grows with x, because the point far off the screen lands near 58,000,
        // where a float's own steps are larger than 2e-3.
        if (c.visible)
            expectNear(screen, c.screen, 2e-3f * (1.0f + std::fabs(c.screen.x)));
        else {
            EXPECT_EQ(screen, Vec3(-7, -7, -7)) << c.world;
        }
    }
    Vec3 above;
    ASSERT_TRUE(worldToScreen(Vec3(0, 2, 10), above, *view));
    // Screen y runs downwards, so a point above the camera's axis comes out less than 300.
    EXPECT_LT(above.y, 300.0f);
}

TEST(WorldToScreen, MovedCameraLooksAlongItsForwardAxis)
{
    ScopedRenderer renderer(new TestRenderer(1024, 768));
    ViewHolder view;
    Mat4 t;
    t.setRotationY(90.0f); // forward = +x
    t.setRow(3, Vec3(50, 2, -3));
    view->setCameraMatrix(t);
    Vec3 s;
    // The point is 20 units straight ahead, so it lands in the middle of the 1024 x 768 display
    // with a depth of 1.0001 * 19.9.
    ASSERT_TRUE(worldToScreen(Vec3(70, 2, -3), s, *view));
    expectNear(s, Vec3(512, 384, 1.0f / (1.0001f * 19.9f)), 1e-3f);
    // Right of the camera is -z in the world here.
    ASSERT_TRUE(worldToScreen(Vec3(70, 2, -6), s, *view));
    EXPECT_GT(s.x, 512.0f);
    // x = 30 is 20 units behind the camera at x = 50.
    EXPECT_FALSE(worldToScreen(Vec3(30, 2, -3), s, *view));
}

TEST(WorldToScreen, DisplayWithoutSizeOrWithoutRenderer)
{
    ViewHolder view;
    // The depth does not depend on the display, so both blocks below expect the same value for z =
    // 10.
    const float expectedZ = 1.0f / (1.0001f * 9.9f);
    {
        // With a size of 0 x 0 the screen position collapses to 0, yet the point still counts as
        // visible and its depth is returned.
        ScopedRenderer deviceless(new TestRenderer(0, 0));
        Vec3 s;
        ASSERT_TRUE(worldToScreen(Vec3(3, -2, 10), s, *view));
        EXPECT_EQ(s.x, 0.0f);
        EXPECT_EQ(s.y, 0.0f);
        EXPECT_FLOAT_EQ(s.z, expectedZ);
    }
    {
        // A scope around null takes the renderer away. The result must match the display without
        // size, and a point behind the camera must still be refused with the output left alone.
        ScopedRenderer none(nullptr);
        ASSERT_EQ(rend::renderer, nullptr);
        Vec3 s;
        ASSERT_TRUE(worldToScreen(Vec3(3, -2, 10), s, *view));
        EXPECT_EQ(s.x, 0.0f);
        EXPECT_EQ(s.y, 0.0f);
        EXPECT_FLOAT_EQ(s.z, expectedZ);
        Vec3 untouched(1, 2, 3);
        EXPECT_FALSE(worldToScreen(Vec3(0, 0, -1), untouched, *view));
        EXPECT_EQ(untouched, Vec3(1, 2, 3));
    }
}

TEST(RenderView, AspectAlwaysComesOutAsTheCorrectedValue)
{
    ViewHolder view;
    // Whatever is set, 0 included, reads back as 0.75.
    for (float aspect : {16.0f / 9.0f, 0.5625f, 0.0f, 0.75f}) {
        view->setAspect(aspect);
        EXPECT_EQ(view->getAspect(), 0.75f) << aspect;
    }
}

TEST(RenderView, ZoomIsMeasuredAgainstTheFirstFieldOfViewEverSet)
{
    ViewHolder first;
    first->setFov(c_pi / 3.0f);
    float base = first->getBaseFov(); // pi / 3 unless another view of this process came first
    ViewHolder view;
    view->setFov(c_pi / 6.0f);
    // Zoom is the ratio of 1 / tan(fov / 2) for the view and for the base. For 30 degrees against
    // 60 that is 3.7320508 / 1.7320508 = 2.1547.
    float expected = (1.0f / std::tan(c_pi / 12.0f)) / (1.0f / std::tan(base / 2.0f));
    EXPECT_NEAR(view->getZoom(), expected, 1e-5f);
    EXPECT_NEAR(view->getInvZoom(), 1.0f / expected, 1e-6f);
    // The fixed numbers hold only for a base of 60 degrees, so they are skipped when an earlier
    // view has set another one.
    if (base == c_pi / 3.0f) {
        EXPECT_NEAR(view->getZoom(), 2.1547005f, 1e-5f);
        EXPECT_NEAR(view->getInvZoom(), 0.4641016f, 1e-6f);
    }
    // The same value again leaves the zoom but makes a new projection.
    const Mat4 before = *view->getProjectionMatrix();
    view->setFov(c_pi / 6.0f);
    EXPECT_NEAR(view->getZoom(), expected, 1e-5f);
    EXPECT_FLOAT_EQ(view->getProjectionMatrix()->m[1][1], before.m[1][1]);
    EXPECT_FLOAT_EQ(view->getProjectionMatrix()->m[1][1], 1.0f / std::tan(c_pi / 12.0f));
}

TEST(RenderView, OrthographicFrustumFollowsTheCamera)
{
    ViewHolder view;
    view->setProjectionType(RenderView::c_projectionOrthographic);
    const Frustum* frustum = view->getFrustum();
    // The default orthographic size is 1, so the side planes are half a unit from the axis. A
    // sphere of radius 0.05 at 0.4 reaches 0.45 and is inside; at 0.6 it starts at 0.55 and is
    // wholly outside.
    EXPECT_FLOAT_EQ(frustum->getPlane(FPRight).d, -0.5f);
    EXPECT_FLOAT_EQ(frustum->getPlane(FPTop).d, -0.5f);
    EXPECT_TRUE(frustum->isSphereInside(Vec3(0.4f, 0, 5), 0.05f));
    EXPECT_FALSE(frustum->isSphereInside(Vec3(0.6f, 0, 5), 0.05f));
    // Moving the camera moves the frustum on the next read.
    Mat4 moved;
    moved.setIdentity();
    moved.setRow(3, Vec3(10, 0, 0));
    view->setCameraMatrix(moved);
    EXPECT_TRUE(view->getFrustum()->isSphereInside(Vec3(10.4f, 0, 5), 0.05f));
    // The old position is now more than nine units outside, so the frustum has moved and not
    // merely grown.
    EXPECT_FALSE(view->getFrustum()->isSphereInside(Vec3(0.4f, 0, 5), 0.05f));
}

TEST(RenderView, CloneCopiesEveryValueIntoANewObject)
{
    ViewHolder view;
    view->setViewport(1, 2, 300, 200);
    view->setNear(0.5f);
    view->setFovLocked(true);
    const Mat4 projection = *view->getProjectionMatrix();
    rend::IRenderView* copy = view->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, static_cast<rend::IRenderView*>(view.view));
    // release returns the references left. This 0 destroys the first copy, so a second one is made
    // for the value checks.
    EXPECT_EQ(copy->release(), 0); // one reference, its own
    copy = view->clone();
    EXPECT_TRUE(copy->isFovLocked());
    EXPECT_EQ(copy->getNear(), 0.5f);
    EXPECT_EQ(copy->getViewport()[2], 300);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(copy->getTransposedProjectionMatrix()->m[i][j], projection.m[j][i]);
            EXPECT_EQ(view->getTransposedProjectionMatrix()->m[i][j], projection.m[j][i]);
        }
    // A change to the copy must not reach the source, so the two share no settings.
    copy->setNear(2.0f);
    EXPECT_EQ(view->getNear(), 0.5f);
    copy->release();
}

TEST(RenderView, RegistryMakesViewsAndRefusesOtherInterfaces)
{
    IBase* made = createClassInstance<RenderView>(rend::IRenderView::c_iid, nullptr);
    ASSERT_NE(made, nullptr);
    auto* view = static_cast<rend::IRenderView*>(made);
    // The query adds no reference of its own, as the single release below already returns 0.
    EXPECT_EQ(view->queryInterface(IBase::c_iid), made);
    EXPECT_EQ(view->getProjectionType(), 0);
    EXPECT_EQ(view->release(), 0);
    // Asked for another interface the new object is destroyed at once.
    EXPECT_EQ(createClassInstance<RenderView>(500002, nullptr), nullptr);
}
