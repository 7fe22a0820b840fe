// Lens flares drawn over the scene: the occlusion query read a frame late
// decides whether the sprites show, the sprites lie on the line from the
// sun through the screen centre, and the global switch turns them off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../../Rend/RendTestSupport.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/WorldObjTemplFx/LensFlare.h"
#include "Engine/WorldObjTemplFx/LensFlareRenderer.h"
#include "EffectTestWorld.h"
#include "Platform/GraphicsDevice.h"
#include "support/RecordingDevice.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::EffectTestWorld;

namespace {

// Answers occlusion queries with a chosen sample count, one frame after the query ended.
class QueryDevice : public halvo::test::RecordingDevice {
public:
    uint32_t createOcclusionQuery() override { return ++queriesCreated; }
    void releaseOcclusionQuery(uint32_t) override { ++queriesReleased; }
    bool beginOcclusionQuery(uint32_t) override { return true; }
    bool endOcclusionQuery(uint32_t) override
    {
        ended = true;
        ++queries;
        return true;
    }
    bool getOcclusionQueryResult(uint32_t, uint32_t& samples) override
    {
        if (!ended)
            return false;
        samples = passing;
        return true;
    }

    uint32_t passing = 0;
    bool ended = false;
    uint32_t queriesCreated = 0;
    int queriesReleased = 0;
    int queries = 0;
};

struct Draw {
    int32_t type;
    int32_t count;
    uint32_t format;
    std::vector<float> xy; // the corners' screen positions
    uint32_t colour;
};

class FlareRenderer : public halvo::test::TestRenderer {
public:
    FlareRenderer() : TestRenderer(800, 600) {}
    tovi::platform::IGraphicsDevice* getDevice() override { return &device; }
    void drawPrimitiveUser(int32_t type, int32_t count, uint32_t format, const void* vertices) override
    {
        const auto* f = static_cast<const float*>(vertices);
        Draw d{type, count, format, {}, 0};
        for (int i = 0; i < 4; ++i) {
            d.xy.push_back(f[i * 7]);
            d.xy.push_back(f[i * 7 + 1]);
        }
        std::memcpy(&d.colour, f + 4, 4);
        draws.push_back(d);
    }
    QueryDevice device;
    std::vector<Draw> draws;
};

class LensFlareDrawTest : public ::testing::Test {
protected:
    LensFlareDrawTest() : m_renderer(new FlareRenderer), m_scope(m_renderer), m_view(new rend::RenderView)
    {
        LensFlareManager::instance().m_enabled = true;
        EffectTestWorld::script({"ObjectTemplate.create LensFlare Sun", "ObjectTemplate.setLensFlareCount 3",
                                 "ObjectTemplate.setCoronaCount 1", "ObjectTemplate.initLensFlares",
                                 "ObjectTemplate.setFlareSize 2/2 0", "ObjectTemplate.setFlareSize2 2/2 0",
                                 "ObjectTemplate.setCoronaSize 4/4 0", "ObjectTemplate.setCoronaSize2 4/4 0",
                                 "ObjectTemplate.setFlareRot 0 0", "ObjectTemplate.setCoronaRot 0 0",
                                 "ObjectTemplate.setFlareRot 0 1"});
        auto* sun = dynamic_cast<LensFlareTemplate*>(objectTemplateManager->getTemplateByName("Sun"));
        m_flare = dynamic_cast<LensFlare*>(EffectTestWorld::place(sun));
        // As the sky marks the template once it takes the object as its sun:
        // far beyond the view's far plane, it is drawn by its direction.
        sun->m_isSun = true;
        rend::States::bindDevice();
        m_view->setViewport(0, 0, 800, 600);
        m_view->setAspect(0.75f);
        m_view->setFar(1000.0f);
        // The camera at the origin looking along +z; the sun ahead and a little up and right.
        m_view->setCameraMatrix(Mat4::identity());
        placeSun(Vec3(0.2f, 0.1f, 1.0f));
    }
    ~LensFlareDrawTest() override
    {
        m_flares.releaseQueries();
        rend::States::unbindRenderer(static_cast<rend::IRendererImpl*>(rend::renderer));
        m_view->release();
    }

    void placeSun(const Vec3& direction) { m_flare->setAbsolutePosition(direction * 4096.0f); }
    // One frame; the sprite draws it made (the occlusion quad is the first draw).
    size_t frame()
    {
        m_renderer->draws.clear();
        m_flares.render(m_view);
        return m_flares.getDrawnSprites();
    }

    EffectTestWorld m_world;
    FlareRenderer* m_renderer;
    halvo::test::ScopedRenderer m_scope;
    rend::RenderView* m_view;
    LensFlare* m_flare = nullptr;
    LensFlareRenderer m_flares;
};

TEST_F(LensFlareDrawTest, TheQueryOfTheFrameBeforeDecides)
{
    ASSERT_NE(m_flare, nullptr);
    // Frame 1 has no result yet: only the occlusion quad is drawn.
    m_renderer->device.passing = 900;
    EXPECT_EQ(frame(), 0u);
    ASSERT_EQ(m_renderer->draws.size(), 1u);
    EXPECT_EQ(m_renderer->draws[0].format, 0x444u) << "a screen-space quad";
    // All 30 x 30 samples passed: four sprites, at full strength.
    EXPECT_EQ(frame(), 4u);
    EXPECT_NEAR(m_flares.getVisibility(m_flare->getId()), 1.0f, 1e-6f);
    // Something in front of the sun: nothing passes, no sprite is drawn.
    m_renderer->device.passing = 0;
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(m_renderer->draws.size(), 1u) << "the quad is still tested";
    // Half hidden: the sprites show at half alpha.
    m_renderer->device.passing = 450;
    frame();
    ASSERT_EQ(m_renderer->draws.size(), 5u);
    const uint32_t alpha = m_renderer->draws[4].colour >> 24;
    EXPECT_NEAR(double(alpha), 255.0 * 0.5 * std::cos(std::atan(std::hypot(0.2, 0.1))), 2.0);
}

TEST_F(LensFlareDrawTest, SpritesRunFromTheSunThroughTheCentre)
{
    m_renderer->device.passing = 900;
    frame();
    frame();
    ASSERT_EQ(m_renderer->draws.size(), 5u);
    auto centreOf = [](const Draw& d) {
        return Vec2((d.xy[0] + d.xy[4]) * 0.5f, (d.xy[1] + d.xy[5]) * 0.5f);
    };
    const Vec2 sun = centreOf(m_renderer->draws[0]);
    EXPECT_GT(sun.x, 400.0f) << "right of the centre";
    EXPECT_LT(sun.y, 300.0f) << "above it";
    // Flares 0, 1, 2 at the sun, the centre and the sun's mirror; the corona on the sun.
    const Vec2 expected[4] = {sun, Vec2(400.0f, 300.0f), Vec2(800.0f - sun.x, 600.0f - sun.y), sun};
    for (int i = 0; i < 4; ++i) {
        const Vec2 at = centreOf(m_renderer->draws[size_t(i) + 1]);
        EXPECT_NEAR(at.x, expected[i].x, 0.5f) << i;
        EXPECT_NEAR(at.y, expected[i].y, 0.5f) << i;
    }
    // Sizes in world units at the scale distance (15): the corona twice flare 0.
    auto width = [](const Draw& d) { return std::fabs(d.xy[2] - d.xy[0]); };
    EXPECT_NEAR(width(m_renderer->draws[4]), 2.0f * width(m_renderer->draws[1]), 0.5f);
    const float focal = m_view->getProjectionMatrix()->m[1][1] * 300.0f;
    EXPECT_NEAR(width(m_renderer->draws[1]), 2.0f * focal / 15.0f, 1.0f);
}

TEST_F(LensFlareDrawTest, NothingDrawsBehindTheCameraOrWhenSwitchedOff)
{
    m_renderer->device.passing = 900;
    frame();
    placeSun(Vec3(0.0f, 0.2f, -1.0f));
    EXPECT_EQ(frame(), 0u);
    EXPECT_TRUE(m_renderer->draws.empty()) << "no quad for a sun behind the camera";
    placeSun(Vec3(0.2f, 0.1f, 1.0f));
    LensFlareManager::instance().m_enabled = false;
    EXPECT_EQ(frame(), 0u);
    EXPECT_TRUE(m_renderer->draws.empty());
    LensFlareManager::instance().m_enabled = true;
}

} // namespace
