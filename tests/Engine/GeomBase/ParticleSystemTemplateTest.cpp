// The particle system template: loading on first use makes the life time a
// constant, a process without graphics keeps texture names without loading
// anything, the animation flags, and the blend and UV rotation setters.
#include <gtest/gtest.h>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/ParticleSystemTemplate.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureManager.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using halvo::test::MessageCapture;

namespace {

class ParticleSystemTemplateTest : public ::testing::Test {
protected:
    ParticleSystemTemplateTest() { rend::setHeadless(true); }
    ~ParticleSystemTemplateTest() override { rend::setHeadless(false); }

    RefPtr<ParticleSystemTemplate> system{new ParticleSystemTemplate()};
};

TEST_F(ParticleSystemTemplateTest, LoadingMakesTheLifeTimeAConstant)
{
    system->parameters().timeToLive = RandomDistribution{CRD_UNIFORM, 2.0f, 5.0f, true};
    EXPECT_FALSE(system->isLoaded());
    system->setTexture("smoke");
    EXPECT_TRUE(system->isLoaded());
    const RandomDistribution& life = system->parameters().timeToLive;
    EXPECT_EQ(life.b, 2.0f);
    EXPECT_FALSE(life.randomSign);

    // Set after loading, a range stays a range.
    system->parameters().timeToLive = RandomDistribution{CRD_UNIFORM, 2.0f, 5.0f, false};
    system->setSrcBlendMode(rend::BMOne);
    EXPECT_EQ(system->parameters().timeToLive.b, 5.0f);
}

TEST_F(ParticleSystemTemplateTest, WithoutGraphicsTheNameStaysAndNothingLoads)
{
    MessageCapture capture;
    system->setTexture("sparks/hot");
    EXPECT_EQ(system->getTextureName(), "sparks/hot");
    EXPECT_EQ(system->getTexture(), nullptr);
    EXPECT_TRUE(capture.texts(DTWarning).empty());
    EXPECT_TRUE(capture.texts(DTAssert).empty());
}

TEST_F(ParticleSystemTemplateTest, AnimationFramesSwitchTheGridOn)
{
    system->setNumAnimationFrames(0);
    EXPECT_FALSE(system->isAnimated());
    system->setNumAnimationFrames(6);
    EXPECT_TRUE(system->isAnimated());
    EXPECT_TRUE(system->hasFrameGrid());
    system->setNumAnimationFrames(0);
    EXPECT_TRUE(system->hasFrameGrid()); // 0 leaves the flags as they were
}

TEST_F(ParticleSystemTemplateTest, SettersKeepTheirValues)
{
    EXPECT_EQ(system->getSrcBlendMode(), rend::BMSourceAlpha);
    EXPECT_EQ(system->getDestBlendMode(), rend::BMInvSourceAlpha);
    system->setDestBlendMode(rend::BMOne);
    system->setUseUVRotation(true);
    EXPECT_EQ(system->getDestBlendMode(), rend::BMOne);
    EXPECT_EQ(system->getUVRotationMode(), 2);
    system->setUseUVRotation(false);
    EXPECT_EQ(system->getUVRotationMode(), 0);
}

TEST_F(ParticleSystemTemplateTest, WithGraphicsAMissingTextureManagerIsReported)
{
    // This test program starts the engine, which makes a texture manager.
    rend::ITextureManager* textures = rend::textureManager;
    rend::textureManager = nullptr;
    rend::setHeadless(false);
    MessageCapture capture;
    system->setTexture("smoke");
    EXPECT_EQ(system->getTextureName(), "smoke");
    EXPECT_FALSE(capture.texts(DTAssert).empty());
    rend::textureManager = textures;
}

} // namespace
