// The decal pass on the OpenGL device: a decal on the ground set, seen
// from in front, draws over the grey it lies on; once ten seconds old it
// is gone.
#include <gtest/gtest.h>

#include "Engine/RendPCOpenGL/GLWindowFixture.h"

#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/WorldObjTemplFx/DecalManager.h"

using namespace tovi::kov2;

// The engine's modules are started by this program's other test file.
namespace decal_gl {

constexpr uint32_t c_grey = 0xff808080u;
double g_now = 0.0;
double clock() { return g_now; }

class DecalGLTest : public halvo::test::GLWindowFixture {
protected:
    DecalGLTest() { openWindow(true); }
    ~DecalGLTest() override { closeWindow(); }

    // The window's middle after the decal pass, seen from 5 units along -z.
    uint32_t middleAfterDraw(world::DecalManager& decals)
    {
        RefPtr<rend::RenderView> view(new rend::RenderView());
        view->setViewport(0, 0, 800, 600);
        view->setAspect(0.75f);
        view->setNear(0.5f);
        view->setFar(100.0f);
        Mat4 camera = Mat4::identity();
        camera.setRow(3, Vec3(0, 0, -5));
        view->setCameraMatrix(camera);
        m_renderer->clear(rend::CFTarget | rend::CFDepth, c_grey, 1.0f, 0);
        rend::States::applyViewMatrix(*view->getViewMatrix());
        rend::States::applyProjectionMatrix(*view->getProjectionMatrix());
        decals.draw();
        uint32_t argb = 0;
        EXPECT_TRUE(m_renderer->getDevice()->readPixel(400, 300, argb));
        return argb & 0x00ffffffu;
    }
};

} // namespace decal_gl

using decal_gl::DecalGLTest;

TEST_F(DecalGLTest, ADecalShowsUntilItIsTenSecondsOld)
{
    ASSERT_TRUE(m_ready);
    RefPtr<world::DecalManager> decals(new world::DecalManager());
    decals->setClock(&decal_gl::clock);
    decal_gl::g_now = 1.0;
    // Facing the camera (normal -z): corners (-1.3, 0.7), (0.7, 0.7) and
    // (0.7, -1.3) in the plane z = 0, around the middle.
    decals->getWorldDecalSet()->addDecal(Vec3(-0.3f, -0.3f, 0), Vec3(0, 0, -1), 0);
    EXPECT_NE(middleAfterDraw(*decals), decal_gl::c_grey & 0x00ffffffu);
    decal_gl::g_now = 11.5;
    EXPECT_EQ(middleAfterDraw(*decals), decal_gl::c_grey & 0x00ffffffu);
}
