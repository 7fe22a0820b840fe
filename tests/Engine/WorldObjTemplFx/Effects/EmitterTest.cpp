// Emitters at work: the emission interval, the first object and the ones
// after it, the end of a cycle, the camera distance, a sprite particle child
// fed through one object that ends once its emitter is gone, spawn effects,
// and rates so high that only a bound keeps an update from running forever.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../WorldObjTemplBase/StandInGame.h"
#include "Engine/WorldObjTemplFx/Emitter.h"
#include "Engine/WorldObjTemplFx/SpriteParticle.h"
#include "EffectTestWorld.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::EffectTestWorld;
using halvo::test::StandInGame;

namespace {

class EmitterTest : public ::testing::Test {
protected:
    EmitterTest()
    {
        EffectTestWorld::script({"ObjectTemplate.create Plain Debris", "ObjectTemplate.create SpriteParticle Spark"});
    }

    // A started emitter of a new template made of the lines, at the position.
    static Emitter* emitter(const std::vector<std::string>& lines, const Vec3& position = Vec3())
    {
        static int count = 0;
        std::string name = "E" + std::to_string(++count);
        auto* t = EffectTestWorld::make<EmitterTemplate>("Emitter", name, lines);
        EXPECT_NE(t, nullptr) << name;
        auto* e = EffectTestWorld::place<Emitter>(t, position);
        EXPECT_NE(e, nullptr) << name;
        if (e != nullptr)
            e->handleEvent(0, nullptr);
        return e;
    }

    EffectTestWorld world;
};

TEST_F(EmitterTest, IntervalFollowsIntensityCurveScaleAndSpeed)
{
    struct Case {
        std::vector<std::string> lines;
        float speed;
        float scale;
        float interval;
    } cases[] = {
        {{"ObjectTemplate.intensity CRD_NONE/10/0/0"}, 0.0f, 1.0f, 0.1f},
        {{"ObjectTemplate.intensity CRD_NONE/-10/0/0"}, 0.0f, 1.0f, 0.1f},
        {{"ObjectTemplate.intensity CRD_NONE/10/0/0", "ObjectTemplate.intensityOverTime 0/0"}, 0.0f, 1.0f, 100.0f},
        {{"ObjectTemplate.intensity CRD_NONE/10/0/0", "ObjectTemplate.intensityAtSpeed 20"}, 10.0f, 1.0f, 0.2f},
        {{"ObjectTemplate.intensity CRD_NONE/10/0/0"}, 0.0f, 2.0f, 0.05f},
        {{"ObjectTemplate.intensity CRD_NONE/0/0/0"}, 0.0f, 1.0f, 100.0f},
        {{"ObjectTemplate.intensity CRD_NONE/1e38/0/0"}, 0.0f, 1e10f, 0.01f}, // an infinite rate counts as 100
    };
    static float s_scale = 1.0f;
    setIntensityScaleSource([] { return s_scale; });
    for (const Case& c : cases) {
        s_scale = c.scale;
        Emitter* e = emitter(c.lines);
        EXPECT_NEAR(e->emissionInterval(c.speed), c.interval, 1e-6f) << c.lines[0];
    }
}

TEST_F(EmitterTest, FirstObjectInTheFirstUpdateThenOneAnIntervalLater)
{
    emitter({"ObjectTemplate.template Debris", "ObjectTemplate.intensity CRD_NONE/10/0/0"});
    std::vector<int> counts;
    for (int i = 0; i < 4; ++i) {
        EffectTestWorld::tick(0.05f);
        counts.push_back(EffectTestWorld::count("Debris"));
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2}));
}

TEST_F(EmitterTest, ACycleEndsTheEmitterOrStartsAnother)
{
    Emitter* once = emitter({"ObjectTemplate.template Debris", "ObjectTemplate.timeToLive CRD_NONE/0.2/0/0"});
    Emitter* looping = emitter({"ObjectTemplate.template Debris", "ObjectTemplate.timeToLive CRD_NONE/0.2/0/0",
                                "ObjectTemplate.looping 1"});
    uint32_t loopingId = looping->getId();
    EffectTestWorld::ticks(4, 0.1f);
    // The parentless one-shot removed itself; the looping one runs on.
    bool onceLeft = false;
    for (const auto& [id, object] : objectManager->getAllObjects())
        onceLeft = onceLeft || object == static_cast<IObject*>(once);
    EXPECT_FALSE(onceLeft);
    EXPECT_EQ(objectManager->getAllObjects().count(loopingId), 1u);
    EXPECT_TRUE(looping->isRunning());
    EXPECT_LT(looping->getAge(), 0.2f);
}

TEST_F(EmitterTest, StartProbabilityZeroNeverStarts)
{
    Emitter* e = emitter({"ObjectTemplate.template Debris", "ObjectTemplate.startProbability 0"});
    EXPECT_FALSE(e->isRunning());
    Emitter* missing = emitter({"ObjectTemplate.template NoSuchTemplate"});
    EXPECT_FALSE(missing->isRunning());
}

TEST_F(EmitterTest, FarFromTheCameraNothingSpawnsAndTheBacklogStaysShort)
{
    Emitter* e = emitter({"ObjectTemplate.template Debris", "ObjectTemplate.intensity CRD_NONE/10/0/0",
                          "ObjectTemplate.looping 1", "ObjectTemplate.timeToLive CRD_NONE/100/0/0"},
                         Vec3(1000.0f, 0.0f, 0.0f));
    EffectTestWorld::ticks(60, 0.1f);
    EXPECT_EQ(EffectTestWorld::count("Debris"), 0);
    EXPECT_GE(e->getNextEmissionTime() + 1.5f + 1e-4f, e->getAge());

    // The object drawer's measurement brings it near: at most about 1.5 s is made up.
    e->updateVisual(0.0f, 10.0f);
    EffectTestWorld::tick(0.1f);
    EXPECT_GE(EffectTestWorld::count("Debris"), 15);
    EXPECT_LE(EffectTestWorld::count("Debris"), 17);
}

TEST_F(EmitterTest, ASpriteChildIsOneObjectThatEndsAfterItsEmitter)
{
    Emitter* e = emitter({"ObjectTemplate.template Spark", "ObjectTemplate.intensity CRD_NONE/100/0/0"});
    EffectTestWorld::ticks(3, 0.1f);
    EXPECT_EQ(EffectTestWorld::count("Spark"), 1);
    auto* sprite = EffectTestWorld::first<SpriteParticle>("Spark");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(e->getParticleSystemObject(), sprite);
    EXPECT_FALSE(sprite->isFinished());

    // Without a particle system the object holds no particles: once its
    // emitter is gone it ends at its next update, not never.
    e->destroy();
    EffectTestWorld::tick(0.1f);
    EXPECT_EQ(EffectTestWorld::count("Spark"), 0);
}

TEST_F(EmitterTest, SpawnEffectsRunOnlyOnAServer)
{
    std::vector<std::string> lines = {"ObjectTemplate.template Debris", "ObjectTemplate.isSpawnEffect 1"};
    Emitter* withoutGame = emitter(lines);
    EXPECT_FALSE(withoutGame->isRunning());
    {
        StandInGame client(false);
        EXPECT_FALSE(emitter(lines)->isRunning());
    }
    StandInGame server;
    Emitter* e = emitter(lines, Vec3(5000.0f, 0.0f, 0.0f));
    EXPECT_TRUE(e->isRunning()) << "spawn effects count as near wherever they are";
    EXPECT_GT(e->getVisibleUntilFrame(), 0u);
    // The server makes their objects, on all its clients.
    EffectTestWorld::tick(0.1f);
    EXPECT_EQ(EffectTestWorld::count("Debris"), 1);
    EXPECT_EQ(server->createdOnAllClients.size(), 1u);
}

TEST_F(EmitterTest, AnUpdateEndsHoweverHighTheRate)
{
    Emitter* e = emitter({"ObjectTemplate.template Spark", "ObjectTemplate.intensity CRD_NONE/1e30/0/0",
                          "ObjectTemplate.timeToLive CRD_NONE/1e9/0/0"});
    EffectTestWorld::tick(0.1f);
    EffectTestWorld::tick(0.1f);
    EXPECT_GE(e->getNextEmissionTime(), e->getAge()) << "what was due beyond the bound is dropped";

    // Far into a long cycle an interval vanishes in the time's precision.
    Emitter* old = emitter({"ObjectTemplate.template Spark", "ObjectTemplate.intensity CRD_NONE/200/0/0",
                            "ObjectTemplate.timeToLive CRD_NONE/1e9/0/0"});
    EffectTestWorld::tick(0.1f);
    EffectTestWorld::tick(300000.0f);
    EffectTestWorld::tick(0.001f);
    EXPECT_TRUE(old->isRunning());
}

} // namespace
