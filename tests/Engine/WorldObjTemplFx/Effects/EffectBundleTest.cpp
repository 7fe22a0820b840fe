// Effect bundles: their life, the running count of their child emitters,
// start and stop masks on input and vehicle events, the depth band below the
// water, the particle switch, the cull distance their emitters give, and the
// two sound parameters their sounds hear from the start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Io/Input.h"
#include "Engine/WorldObjTemplFx/EffectBundle.h"
#include "Engine/WorldObjTemplFx/Emitter.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TWSoundEngine/SoundScriptFiles.h"
#include "WorldObjTemplSoundTW/LoopbackSound.h"
#include "../../WorldObjTemplBase/StandInGame.h"
#include "EffectTestWorld.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::EffectTestWorld;

namespace {

// The world member is constructed before the constructor body, so the scripts there already have
// their template registry. Settings lines apply to the template created last: looping belongs to
// Sparks, isSpawnEffect to Wreck.
class EffectBundleTest : public ::testing::Test {
protected:
    EffectBundleTest()
    {
        EffectTestWorld::script({"ObjectTemplate.create Plain Debris", "ObjectTemplate.create Emitter Sparks",
                                 "ObjectTemplate.template Debris", "ObjectTemplate.looping 1",
                                 "ObjectTemplate.create Emitter Wreck", "ObjectTemplate.template Debris",
                                 "ObjectTemplate.isSpawnEffect 1"});
    }

    // A placed bundle of a new template made of the lines.
    static EffectBundle* bundle(const std::vector<std::string>& lines, const Vec3& position = Vec3())
    {
        // The counter gives every bundle template its own name and runs on through all tests of
        // the process. ALifeRunsOutOnceItIsBelowZero looks for B1 and B2 by name, so its two
        // bundles have to be the first ones made.
        static int count = 0;
        auto* t = EffectTestWorld::make<EffectBundleTemplate>("EffectBundle", "B" + std::to_string(++count), lines);
        return EffectTestWorld::place<EffectBundle>(t, position);
    }

    // Children stand in the order of their addTemplate lines. The result is null when the index is
    // past the last child or when the child there is not an Emitter.
    static Emitter* child(IObject* parent, int index)
    {
        IObject* c = parent->getFirstChild();
        for (int i = 0; i < index && c != nullptr; ++i)
            c = c->getNextSibling();
        return dynamic_cast<Emitter*>(c);
    }

    EffectTestWorld world;
};

TEST_F(EffectBundleTest, ALifeRunsOutOnceItIsBelowZero)
{
    // A negative life without a parent: half a second.
    bundle({"ObjectTemplate.timeToLive CRD_NONE/-1/0/0"});
    EXPECT_EQ(EffectTestWorld::count("B1"), 1);
    // The default of 0.5 falls to 0.2 here and to -0.1 with the next tick, which removes the
    // bundle.
    EffectTestWorld::tick(0.3f);
    EXPECT_EQ(EffectTestWorld::count("B1"), 1);
    EffectTestWorld::tick(0.3f);
    EXPECT_EQ(EffectTestWorld::count("B1"), 0);

    // A life that reaches exactly 0 is not removed.
    bundle({"ObjectTemplate.timeToLive CRD_NONE/0.5/0/0"});
    // 0.5 and 0.25 are exact in binary, so the second tick lands on 0 precisely. The third tick
    // does not take it to -0.25: a life of 0 no longer counts down.
    EffectTestWorld::ticks(3, 0.25f);
    EXPECT_EQ(EffectTestWorld::count("B2"), 1);
}

TEST_F(EffectBundleTest, WithoutALifeItRunsWhileAChildEmitterRuns)
{
    EffectBundle* b = bundle({"ObjectTemplate.timeToLive CRD_NONE/0/0/0", "ObjectTemplate.addTemplate Sparks",
                              "ObjectTemplate.addTemplate Sparks"});
    // With a life of 0 and no emitter running, the bundle is marked as removed straight away.
    // Starting its children clears the mark again.
    EXPECT_TRUE(b->hasFlags(OFRemoved));
    b->handleEvent(0, nullptr);
    EXPECT_EQ(b->getActiveChildren(), 2);
    EXPECT_FALSE(b->hasFlags(OFRemoved));
    // Stopping a child directly still reaches the parent's count, which goes from 2 to 1 and then
    // to 0. Only the last stop sets the flag.
    child(b, 0)->handleEvent(1, nullptr);
    EXPECT_FALSE(b->hasFlags(OFRemoved));
    child(b, 1)->handleEvent(1, nullptr);
    EXPECT_EQ(b->getActiveChildren(), 0);
    EXPECT_TRUE(b->hasFlags(OFRemoved));
}

TEST_F(EffectBundleTest, MasksTieChildrenToFireAndVehicleEvents)
{
    // The mask lines apply to the child added just before them. The first child has the fire bit,
    // 1, in both masks; the second starts on bit 8, raised by event 2, and stops on bit 16, raised
    // by event 3.
    EffectBundle* b = bundle({"ObjectTemplate.timeToLive CRD_NONE/0/0/0", "ObjectTemplate.addTemplate Sparks",
                              "ObjectTemplate.setStartOnEffects 1", "ObjectTemplate.setStopOnEffects 1",
                              "ObjectTemplate.addTemplate Sparks", "ObjectTemplate.setStartOnEffects 8",
                              "ObjectTemplate.setStopOnEffects 16"});
    io::PlayerInput fire = halvo::test::inputOf({{io::PIFire, 1.0f}});
    b->handlePlayerInput(nullptr, &fire, 0.1f);
    EXPECT_TRUE(child(b, 0)->isRunning()) << "the start mask wins";
    EXPECT_FALSE(child(b, 1)->isRunning());
    b->handleEvent(2, nullptr);
    EXPECT_TRUE(child(b, 1)->isRunning());
    b->handleEvent(3, nullptr);
    EXPECT_FALSE(child(b, 1)->isRunning());

    particlesDisabled = true;
    // The child is stopped by hand first, because it still runs from the earlier fire input and
    // the check below would otherwise prove nothing about the ignored input.
    child(b, 0)->handleEvent(1, nullptr);
    b->handlePlayerInput(nullptr, &fire, 0.1f);
    EXPECT_FALSE(child(b, 0)->isRunning()) << "input is ignored while particles are off";
}

TEST_F(EffectBundleTest, WithParticlesOffOnlySpawnEffectsHearEvents)
{
    halvo::test::StandInGame server;
    EffectBundle* b = bundle({"ObjectTemplate.timeToLive CRD_NONE/0/0/0", "ObjectTemplate.addTemplate Sparks",
                              "ObjectTemplate.addTemplate Wreck"});
    particlesDisabled = true;
    // The start event goes to the bundle, which passes it on by child: Sparks stays off, while
    // Wreck runs because its template sets isSpawnEffect.
    b->handleEvent(0, nullptr);
    EXPECT_FALSE(child(b, 0)->isRunning());
    EXPECT_TRUE(child(b, 1)->isRunning());
}

TEST_F(EffectBundleTest, ChildrenRunOnlyWithinTheDepthBand)
{
    // With the water surface at height 0, the bundle at -5 is 5 deep and inside the band of 2 to
    // 10, while the one at -1 is only 1 deep and outside it.
    EffectTestWorld::setFlatTerrain(-50.0f, 0.0f);
    std::vector<std::string> lines = {"ObjectTemplate.timeToLive CRD_NONE/0/0/0", "ObjectTemplate.addTemplate Sparks",
                                      "ObjectTemplate.minDistanceUnderWaterSurface 2",
                                      "ObjectTemplate.maxDistanceUnderWaterSurface 10"};
    EffectBundle* deep = bundle(lines, Vec3(0.0f, -5.0f, 0.0f));
    EffectBundle* shallow = bundle(lines, Vec3(0.0f, -1.0f, 0.0f));
    // No start event is sent: the update compares the depth with the band and starts the children
    // itself.
    EffectTestWorld::tick(0.1f);
    EXPECT_TRUE(deep->isInside());
    EXPECT_TRUE(child(deep, 0)->isRunning());
    EXPECT_FALSE(child(shallow, 0)->isRunning());
    // Start and stop events do not reach the children in this mode.
    deep->handleEvent(1, nullptr);
    shallow->handleEvent(0, nullptr);
    EXPECT_TRUE(child(deep, 0)->isRunning());
    EXPECT_FALSE(child(shallow, 0)->isRunning());
}

TEST_F(EffectBundleTest, EmittersThatStartAtCreationStartTheBundleAndSetItsReach)
{
    EffectTestWorld::script({"ObjectTemplate.create Particle Shell", "ObjectTemplate.create Emitter Flame",
                             "ObjectTemplate.template Debris", "ObjectTemplate.startAtCreation 1",
                             "ObjectTemplate.lodDistance 123"});
    EffectBundle* b = bundle({"ObjectTemplate.timeToLive CRD_NONE/0/0/0", "ObjectTemplate.addTemplate Shell",
                              "ObjectTemplate.addTemplate Flame"});
    // No event has been sent, so startAtCreation alone has the emitter running. It is child 1
    // because Shell, added first, takes index 0.
    EXPECT_TRUE(child(b, 1)->isRunning());
    auto* culling = queryInterfaceAs<IEffectBundleCulling>(b->getTemplate());
    ASSERT_NE(culling, nullptr);
    // The distance is the lodDistance of Flame, handed up to the bundle's template.
    EXPECT_EQ(culling->getCullDistance(), 123.0f);
}

// The spawner's two values reach the first tone of the bundle's sound: the
// script reads parameter 0 as pitch and parameter 1 as volume.
TEST_F(EffectBundleTest, ItsSoundsStartWithTheTwoSoundParameters)
{
    halvo::test::LoopbackSound sound;
    EffectBundle* b = nullptr;
    {
        halvo::test::ScriptFiles scripts;
        scripts.put("objects/fx/hiss.ssc", "newPatch\nload ping.wav\n"
                                           "beginEffect\ncontrolSource Extern 0\ncontrolDestination Pitch\n"
                                           "envelope Linear\nparam 0\nparam 1\nendEffect\n"
                                           "beginEffect\ncontrolSource Extern 1\ncontrolDestination Volume\n"
                                           "envelope Linear\nparam 0\nparam 1\nendEffect\n");
        b = bundle({"ObjectTemplate.timeToLive CRD_NONE/5/0/0", "ObjectTemplate.loadSoundScript objects/fx/hiss.ssc"});
    }
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->getSoundObject(), nullptr);
    // Loading alone makes no sound; the tone waits for the start event.
    EXPECT_LT(sound.run(0.1f), 1e-3);
    // Set before the start event so that the first tone already has them. The envelopes pass both
    // values through unchanged, even the pitch above 1: 1.5 and 0.25 are what listPlaying shows.
    b->setSoundParameters(1.5f, 0.25f);
    b->handleEvent(0, nullptr);
    EXPECT_GT(sound.run(0.05f), 0.001);
    EXPECT_EQ(sound.engine().listPlaying(), "ping.wav group Default vol 0.25 pitch 1.5 3d 1");
    // Gone before the sound set-up.
    b->removeFromWorld();
    objectManager->processRemovalList();
}

} // namespace
