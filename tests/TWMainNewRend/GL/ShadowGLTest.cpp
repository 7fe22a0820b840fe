// The shadow passes on the OpenGL device: a caster's silhouette, rendered
// into its slot's texture from straight above, darkens the grey ground
// under it and nowhere else.
#include <gtest/gtest.h>

#include "Engine/RendPCOpenGL/GLWindowFixture.h"

#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/RenderView.h"
#include "TWMainNewRend/ShadowManager.h"

using namespace tovi::kov2;

// The engine's modules are started by this program's other test file.
namespace shadow_gl {

constexpr uint32_t c_grey = 0xff808080u;

struct Vertex {
    Vec3 position;
    uint32_t colour = 0xffffffffu;
    float u = 0.0f;
    float v = 0.0f;
};

class ShadowGLTest : public halvo::test::GLWindowFixture {
protected:
    ShadowGLTest() { openWindow(true); }
    ~ShadowGLTest() override { closeWindow(); }

    // A flat square of side 1 half a unit above the object's position.
    static bool drawSquare(tovi::tw::ShadowEntry& entry)
    {
        const Vec3 p = entry.position + Vec3(0.0f, 0.5f, 0.0f);
        const Vertex square[4] = {{p + Vec3(-0.5f, 0, -0.5f)},
                                  {p + Vec3(0.5f, 0, -0.5f)},
                                  {p + Vec3(0.5f, 0, 0.5f)},
                                  {p + Vec3(-0.5f, 0, 0.5f)}};
        rend::renderer->drawPrimitiveUser(6, 2, 1089, square);
        return true;
    }

    // One frame of the passes with the object at height `above` over flat
    // ground at 0; answers the colours of the ground at the given points.
    std::vector<uint32_t> groundAfterFrame(tovi::tw::ShadowManager& shadows, float above,
                                           const std::vector<Vec3>& points)
    {
        RefPtr<rend::RenderView> view(new rend::RenderView());
        view->setViewport(0, 0, 800, 600);
        view->setAspect(0.75f);
        view->setNear(0.5f);
        view->setFar(100.0f);
        Mat4 camera;
        camera.setLookAt(Vec3(0, 6, -6), Vec3(), Vec3(0, 1, 0));
        view->setCameraMatrix(camera);
        m_renderer->clear(rend::CFTarget | rend::CFDepth, c_grey, 1.0f, 0);
        rend::States::setViewMatrix(*view->getViewMatrix());
        rend::States::setProjectionMatrix(*view->getProjectionMatrix());

        tovi::tw::ShadowCandidate caster;
        caster.id = 42;
        caster.position = Vec3(0, above, 0);
        caster.boundingRadius = 1.0f;
        if (shadows.placeShadows({caster}) > 0)
            shadows.generateShadows();
        shadows.applyShadows([](float, float) { return 0.0f; }, camera.getTranslation());

        Mat4 viewProjection;
        viewProjection.setProduct4x4(*view->getViewMatrix(), *view->getProjectionMatrix());
        std::vector<uint32_t> out;
        for (const Vec3& point : points) {
            float clip[4];
            for (int j = 0; j < 4; ++j)
                clip[j] = point.x * viewProjection.m[0][j] + point.y * viewProjection.m[1][j] +
                          point.z * viewProjection.m[2][j] + viewProjection.m[3][j];
            const int x = int((clip[0] / clip[3] * 0.5f + 0.5f) * 800.0f);
            const int y = int((0.5f - clip[1] / clip[3] * 0.5f) * 600.0f);
            uint32_t argb = 0;
            EXPECT_TRUE(m_renderer->getDevice()->readPixel(x, y, argb));
            out.push_back(argb & 0x00ffffffu);
        }
        return out;
    }
};

} // namespace shadow_gl

using shadow_gl::ShadowGLTest;

TEST_F(ShadowGLTest, ACastersShadowDarkensTheGroundUnderIt)
{
    ASSERT_TRUE(m_ready);
    tovi::tw::ShadowManager shadows;
    shadows.init(1);
    shadows.setShadowLightDirection(Vec3(0, 1, 0));
    shadows.setShadowColor(Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    shadows.setSilhouetteDrawer(&ShadowGLTest::drawSquare);
    const uint32_t grey = shadow_gl::c_grey & 0x00ffffffu;
    const std::vector<Vec3> points{Vec3(0, 0, 0), Vec3(0.3f, 0, 0.3f), Vec3(1.5f, 0, 0), Vec3(-1.5f, 0, 0.5f)};

    const std::vector<uint32_t> onGround = groundAfterFrame(shadows, 0.0f, points);
    EXPECT_EQ(shadows.getShadowsGenerated(), 1u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(onGround[i] & 0xff, 0x40u) << std::hex << onGround[i];
    }
    // Beside the square the slot's texture is empty: the ground stays.
    EXPECT_EQ(onGround[2], grey);
    EXPECT_EQ(onGround[3], grey);

    // Unmoved, the texture of the last frame is projected again.
    const std::vector<uint32_t> again = groundAfterFrame(shadows, 0.0f, points);
    EXPECT_EQ(again, onGround);

    // Out of reach of the ground, or with a clear shadow colour: no shadow.
    EXPECT_EQ(groundAfterFrame(shadows, 10.5f, points)[0], grey);
    shadows.setShadowColor(Vec4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(groundAfterFrame(shadows, 0.0f, points)[0], grey);
}
