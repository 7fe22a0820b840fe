// The GL renderer's translucent items: a sprite filed for a view reaches the
// screen through the sorter, and items a frame did not draw are forgotten
// (their producers' storage lasts one frame only).
#include <gtest/gtest.h>

#include "GLWindowFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/RendPCOpenGL/GLRenderer.h"
#include "Engine/RendTranslucencySorter/TranslucencySorter.h"
#include "Engine/RendWin32/SDLWindow.h"
#include "Platform/PlatformEvents.h"
#include "Platform/Video/PlatformVideo.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;

namespace {

struct CountedItem final : TranslucentItem {
    CountedItem() { kind = TKSelfDrawing; }
    void flush(TranslucencySorter&) override {}
    void draw(TranslucencySorter&) override { ++draws; }
    int draws = 0;
};

// An 800 x 600 window on the offscreen driver, the renderer on it as the
// singleton with the states bound, and a view from the origin along +z.
class TranslucentGLTest : public halvo::test::GLWindowFixture {
protected:
    TranslucentGLTest()
    {
        openWindow(false);
        m_view = new RenderView();
        m_view->setViewport(0, 0, 800, 600);
        m_view->setAspect(0.75f);
        m_view->setNear(1.0f);
        m_view->setFar(100.0f);
        Mat4 camera;
        camera.setIdentity();
        m_view->setCameraMatrix(camera);
    }
    ~TranslucentGLTest() override { m_view->release(); }

    RenderView* m_view = nullptr;
};

TEST_F(TranslucentGLTest, ASpriteFiledForTheViewIsDrawnFacingTheCamera)
{
    ASSERT_TRUE(m_ready);
    SpriteMaterial material;
    material.kind = 2;
    SpriteItem sprite;
    sprite.material = &material;
    sprite.position = Vec3(0.0f, 0.0f, 10.0f);
    sprite.halfWidth = sprite.halfHeight = 2.0f;
    sprite.colour = 0xffff2000u;
    sprite.depth = 10.0f;
    m_renderer->beginFrame();
    m_renderer->clear(CFTarget | CFDepth, 0xff0000ffu, 1.0f, 0);
    glRenderer()->addTranslucent(&sprite, 100.0f, -1.0f);
    glRenderer()->drawTranslucent(m_view);
    m_renderer->endFrame();
    EXPECT_EQ(pixel(400, 300), 0xff2000u);
    EXPECT_EQ(pixel(5, 5), 0x0000ffu);
    EXPECT_EQ(glRenderer()->getTranslucencySorter()->getItemCount(), 0u);
}

TEST_F(TranslucentGLTest, ItemsAFrameDidNotDrawAreForgotten)
{
    ASSERT_TRUE(m_ready);
    CountedItem item;
    // Filed, but the frame's translucent pass was off.
    m_renderer->beginFrame();
    glRenderer()->addTranslucent(&item, 100.0f, 50.0f);
    m_renderer->endFrame();
    m_renderer->beginFrame();
    glRenderer()->drawTranslucent(m_view);
    m_renderer->endFrame();
    EXPECT_EQ(item.draws, 0);
    // Filed, then drawing switched off before the pass.
    m_renderer->beginFrame();
    glRenderer()->addTranslucent(&item, 100.0f, 50.0f);
    m_renderer->setDrawEnable(false);
    glRenderer()->drawTranslucent(m_view);
    m_renderer->setDrawEnable(true);
    glRenderer()->drawTranslucent(m_view);
    m_renderer->endFrame();
    EXPECT_EQ(item.draws, 0);
    m_renderer->beginFrame();
    glRenderer()->addTranslucent(&item, 100.0f, 50.0f);
    glRenderer()->drawTranslucent(m_view);
    m_renderer->endFrame();
    EXPECT_EQ(item.draws, 1);
}

} // namespace
