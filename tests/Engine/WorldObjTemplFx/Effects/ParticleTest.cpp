// Mesh particles (life, physics node, the world tick they were made in) and
// sprite particle objects (idle without particles, ending once finished).
#include <gtest/gtest.h>

#include "Engine/World/IPhysicsNode.h"
#include "Engine/WorldObjTemplFx/Emitter.h"
#include "Engine/WorldObjTemplFx/MeshParticle.h"
#include "Engine/WorldObjTemplFx/SpriteParticle.h"
#include "EffectTestWorld.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::EffectTestWorld;

namespace {

class ParticleTest : public ::testing::Test {
protected:
    EffectTestWorld world;
};

TEST_F(ParticleTest, ALifeOfTwoEndsInTheUpdateThatReachesIt)
{
    auto* t = EffectTestWorld::make<ParticleTemplate>("Particle", "Chunk",
                                                      {"ObjectTemplate.timeToLive CRD_NONE/2/0/0",
                                                       "ObjectTemplate.drag CRD_NONE/0.5/0/0",
                                                       "ObjectTemplate.gravityModifierOverTime 0/3"});
    int before = Particle::liveCount();
    auto* p = EffectTestWorld::place<Particle>(t);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Particle::liveCount(), before + 1);
    IPhysicsNode* node = physicsNodeOf(p);
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->getDrag(), 0.5f);
    EffectTestWorld::ticks(7, 0.25f);
    EXPECT_EQ(EffectTestWorld::count("Chunk"), 1);
    EffectTestWorld::tick(0.25f);
    EXPECT_EQ(EffectTestWorld::count("Chunk"), 0);
    EXPECT_EQ(Particle::liveCount(), before);
}

TEST_F(ParticleTest, ALifeOfZeroOutlivesTheTickItWasMadeIn)
{
    // The emitter makes the particle inside a world tick, whose updates then
    // reach it too; the count of ticks, not the renderer's frames (which a
    // server never counts), tells that tick apart.
    EffectTestWorld::make<ParticleTemplate>("Particle", "Flash", {"ObjectTemplate.timeToLive CRD_NONE/0/0/0"});
    auto* e = EffectTestWorld::place<Emitter>(EffectTestWorld::make<EmitterTemplate>(
        "Emitter", "Flasher", {"ObjectTemplate.template Flash", "ObjectTemplate.timeToLive CRD_NONE/0.05/0/0"}));
    e->handleEvent(0, nullptr);
    EffectTestWorld::tick(0.1f);
    EXPECT_EQ(EffectTestWorld::count("Flash"), 1);
    EffectTestWorld::tick(0.1f);
    EXPECT_EQ(EffectTestWorld::count("Flash"), 0);
}

TEST_F(ParticleTest, AnIdleSpriteObjectLeavesTheUpdatesUntilFinished)
{
    auto* t = EffectTestWorld::make<SpriteParticleTemplate>("SpriteParticle", "Smoke");
    auto* sprite = EffectTestWorld::place<SpriteParticle>(t);
    ASSERT_NE(sprite, nullptr);
    sprite->setFlags(OFInUpdateList, 0);
    EffectTestWorld::tick(0.1f);
    EXPECT_FALSE(sprite->hasFlags(OFInUpdateList));
    EXPECT_FALSE(sprite->hasFlags(OFInGrid));
    EXPECT_EQ(EffectTestWorld::count("Smoke"), 1);
    sprite->finish();
    sprite->setFlags(OFInUpdateList, 0);
    EffectTestWorld::tick(0.1f);
    EXPECT_EQ(EffectTestWorld::count("Smoke"), 0);
}

} // namespace
