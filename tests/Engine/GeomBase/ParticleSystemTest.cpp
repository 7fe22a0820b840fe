// Particle systems: motion under gravity, and the sprites they file with the
// renderer for a view (colour, material, depth, frame grid), against a
// renderer that writes down what it is handed.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/GeometryPools.h"
#include "Engine/GeomBase/ParticleSystem.h"
#include "Engine/GeomBase/ParticleSystemTemplate.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendMisc/RenderView.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using halvo::test::ScopedRenderer;

namespace {

// One addTranslucent call as it was received. The sprite is a plain pointer to the caller's item,
// not a copy.
struct Filed {
    rend::SpriteItem* sprite;
    float maxDistance;
    float depth;
};

// The cast to SpriteItem is unchecked, so this renderer fits only tests whose translucent items
// are all sprites.
class FilingRenderer : public halvo::test::TestRenderer {
public:
    void addTranslucent(rend::TranslucentItem* item, float maxDistance, float depth) override
    {
        filed.push_back({static_cast<rend::SpriteItem*>(item), maxDistance, depth});
    }
    std::vector<Filed> filed;
};

class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystemTest() : m_renderer(new FilingRenderer()), m_scope(m_renderer)
    {
        // Pools that already exist are left alone; only a fixture that made them releases them
        // again.
        m_ownPools = !particlePool.exists();
        if (m_ownPools)
            createGeometryPools();
        m_view = new rend::RenderView();
        m_view->setFar(200.0f);
        Mat4 camera;
        camera.setIdentity(); // at the origin, looking along +z
        m_view->setCameraMatrix(camera);
        m_template->parameters().timeToLive = RandomDistribution::constant(10.0f);
        m_template->parameters().initRotation = RandomDistribution::constant(0.0f);
    }
    ~ParticleSystemTest() override
    {
        // As a member, the system would otherwise be destroyed after this body, when the pools may
        // already be gone.
        m_system.reset();
        m_view->release();
        if (m_ownPools)
            releaseGeometryPools();
    }
    // Creates the system on first use, so a test can change the template beforehand. After
    // m_system is reset, the next call makes a fresh one.
    ParticleSystem& system()
    {
        if (m_system.get() == nullptr)
            m_system.reset(static_cast<ParticleSystem*>(m_template->createGeometry()));
        return *m_system;
    }

    FilingRenderer* m_renderer;
    ScopedRenderer m_scope;
    bool m_ownPools = false;
    rend::RenderView* m_view = nullptr;
    RefPtr<ParticleSystemTemplate> m_template{new ParticleSystemTemplate()};
    RefPtr<ParticleSystem> m_system;
};

TEST_F(ParticleSystemTest, AParticleAtRestFallsUnderGravity)
{
    system().emit(Vec3(0.0f, 5.0f, 0.0f), Vec3(), 0.0f);
    system().update(0.5f);
    ASSERT_EQ(system().getParticleCount(), 1u);
    // Gravity of 9.82 over 0.5 s gives a speed of 4.91. The fall is 0.5 * 9.82 * 0.25 = 1.2275,
    // the exact result for constant acceleration; moving by the final speed for the whole step
    // would give 2.455.
    EXPECT_NEAR(system().getParticle(0)->velocity.y, -4.91f, 1e-5f);
    EXPECT_NEAR(system().getParticle(0)->position.y, 5.0f - 1.2275f, 1e-5f);
}

TEST_F(ParticleSystemTest, ParticlesAgeFromTheUpdateAfterTheirBirthEvenWithoutRendererFrames)
{
    // The renderer here never counts a frame, as a server's does not.
    m_template->parameters().timeToLive = RandomDistribution::constant(0.5f);
    system().emit(Vec3(), Vec3(), 0.0f);
    system().update(0.1f); // the update of its birth: no age
    for (int i = 0; i < 4; ++i)
        system().update(0.1f);
    // Four updates after the birth make the age about 0.4, below the life time of 0.5. The fifth
    // reaches 0.5 and removes the particle.
    EXPECT_EQ(system().getParticleCount(), 1u);
    system().update(0.1f);
    EXPECT_EQ(system().getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, LiveParticlesInFrontAreFiledAsSpritesOfTheTemplatesMaterial)
{
    m_template->setDestBlendMode(rend::BMOne);
    struct Case {
        float alpha;
        bool filed;
    };
    // Alpha runs from 0 to 255 here. The cases 8 and 9 sit on both sides of the limit below which
    // a particle is too faint to be filed.
    for (const Case& c : {Case{200.0f, true}, Case{8.0f, false}, Case{9.0f, true}}) {
        SCOPED_TRACE(c.alpha);
        m_template->parameters().colorRGBAOverTime = OverTimeVec4Distribution(255.0f, 128.0f, 0.0f, c.alpha);
        m_renderer->filed.clear();
        // A new system for each case, so that particles of the previous one are not counted again.
        m_system.reset();
        system().emit(Vec3(1.0f, 2.0f, 10.0f), Vec3(), 0.0f);
        system().emit(Vec3(0.0f, 0.0f, -5.0f), Vec3(), 0.0f); // behind the camera
        // A zero time step leaves the particles where they were emitted, so the depth can be
        // compared with z = 10 below.
        system().update(0.0f);
        system().render(m_view, nullptr);
        // Two particles were emitted, but the one at z = -5 must not be filed even when its alpha
        // is high enough.
        ASSERT_EQ(m_renderer->filed.size(), c.filed ? 1u : 0u);
        if (!c.filed) {
            continue;
        }
        const Filed& f = m_renderer->filed[0];
        // The far distance set on the view in the fixture.
        EXPECT_EQ(f.maxDistance, 200.0f);
        EXPECT_EQ(f.depth, -1.0f);
        EXPECT_FLOAT_EQ(f.sprite->depth, 10.0f);
        // Alpha is in the top byte, then red, green and blue: 255, 128, 0 with alpha 200 gives
        // 0xC8FF8000.
        EXPECT_EQ(f.sprite->colour, uint32_t(c.alpha) << 24 | 0xFF8000u);
        ASSERT_NE(f.sprite->material, nullptr);
        EXPECT_EQ(f.sprite->material->destinationBlend, uint32_t(rend::BMOne));
        EXPECT_EQ(f.sprite->material->kind, 2u);
        EXPECT_EQ(f.sprite->kind, uint32_t(rend::TKSprite));
    }
}

TEST_F(ParticleSystemTest, SixAnimationFramesLieOnAGridOfThree)
{
    m_template->setNumAnimationFrames(6);
    system().emit(Vec3(0.0f, 0.0f, 10.0f), Vec3(), 0.0f);
    system().update(0.0f);
    system().render(m_view, nullptr);
    ASSERT_EQ(m_renderer->filed.size(), 1u);
    // Two frames per side would hold only 4 of the 6 frames; three hold 9, and each frame then
    // takes a third of the texture's side.
    EXPECT_EQ(m_renderer->filed[0].sprite->framesPerSide, 3u);
    EXPECT_FLOAT_EQ(m_renderer->filed[0].sprite->frameSize, 1.0f / 3.0f);
}

} // namespace
