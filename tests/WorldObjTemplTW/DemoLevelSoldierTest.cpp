// The demo level hosted by the game server in the test process: a local
// player takes a demo soldier and holds the throttle, one input sample and
// one world tick at a time, as the frame loop hands them over.
#include "SoldierTestWorld.h"
#include "support/DemoLevel.h"

#include "Engine/Io/Input.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/WorldTick.h"
#include "WorldObjTemplTW/Projectile.h"
#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/BoneAnimation/Skin.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"

#include "Engine/SfxPc/Driver.h"
#include "Platform/Sound/PlatformSound.h"
#include "TWSoundEngine/GroupVolumeManager.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"
#include "TWSoundEngine/PatchPlayer.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "WorldObjTemplSoundTW/SoundObject.h"
#include "TWSoundEngine/Voice.h"
#include "TWSoundEngine/VoiceManager.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundSignal.h"

#include <algorithm>
#include "Engine/Core/DebugMessage.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using tovi::tw::GameServer;

namespace {

constexpr float c_tick = 1.0f / 30.0f;

class DemoLevelSoldierTest : public ::testing::Test {
protected:
    ~DemoLevelSoldierTest() override
    {
        if (m_soldier != nullptr)
            static_cast<IPlayerControlObject*>(m_soldier->queryInterface(IPlayerControlObject::c_iid))->exit(0);
        if (m_server != nullptr)
            m_server->players().removeLocalPlayer(m_playerId);
    }

    // One sample of the player's input with the throttle, then one tick.
    void tick(float throttle)
    {
        io::PlayerInput input;
        input.setInputBit(io::PIThrottle, true);
        input.setInput(io::PIThrottle, throttle);
        m_server->addPlayerInput(m_playerId, input);
        m_server->update(1, c_tick);
    }
    float desiredSpeed() const { return m_soldier->getDesiredVelocity().length(); }

    halvo::test::DemoLevel m_demo{HALVO_SOURCE_DIR};
    GameServer* m_server = nullptr;
    TWSoldier* m_soldier = nullptr;
    int32_t m_playerId = -1;
};

} // namespace

TEST_F(DemoLevelSoldierTest, APlayerRunsTheDemoSoldierByTheThrottleAndStopsWhenHeLetsGo)
{
    ASSERT_TRUE(m_demo.ok());
    ASSERT_TRUE(m_demo.host());
    m_server = m_demo.server();
    m_server->setRoundState(GameServer::c_roundStatePlaying);
    m_server->setMaxNrOfPlayers(16);
    m_playerId = m_server->players().addLocalPlayer("Runner", 1);
    IPlayer* player = playerManager->getPlayerById(m_playerId);
    ASSERT_NE(player, nullptr);
    IObjectTemplate* demoSoldier = objectTemplateManager->getTemplateByName("DemoSoldier");
    ASSERT_NE(demoSoldier, nullptr);
    m_soldier = dynamic_cast<TWSoldier*>(m_server->createObject(demoSoldier, Vec3(250, 34.2f, 262), Vec3()));
    ASSERT_NE(m_soldier, nullptr);
    static_cast<IPlayerControlObject*>(m_soldier->queryInterface(IPlayerControlObject::c_iid))->enter(player, 0);
    // What the game does when a player takes an object: the player's tick moves its tree.
    tovi::tw::setObjectTreeMode(m_soldier, false);
    EXPECT_EQ(player->getVehicle(), static_cast<IObject*>(m_soldier));

    // At rest on the plateau (33.0) on its lowest body point (y -1).
    for (int i = 0; i < 30; ++i)
        tick(0.0f);
    const Vec3 start = m_soldier->getAbsolutePosition();
    EXPECT_NEAR(start.y, 34.0f, 0.05f);
    const Vec3 facing = m_soldier->getAbsoluteMatrix().getRow(2);

    const float speeds[] = {0.1488f, 0.5952f, 1.3392f, 2.3808f, 3.7200f, 5.3568f, 6.0f};
    for (int t = 1; t <= 30; ++t) {
        tick(1.0f);
        if (t <= 7) {
            EXPECT_NEAR(desiredSpeed(), speeds[t - 1], 1e-3f) << "tick " << t;
        }
        EXPECT_EQ(m_soldier->getLayerStateName(SLLower), t <= 3 ? "Lb_Stand" : "Lb_Run") << "tick " << t;
    }
    EXPECT_NEAR(desiredSpeed(), 6.0f, 1e-4f);
    const Vec3 moved = m_soldier->getAbsolutePosition() - start;
    // The desired speeds of the 30 ticks add up to 5.2514 units in a second.
    // The collision response's friction takes each tick's desired velocity
    // as the target of the velocity change it hands to the next tick's
    // physics step, so the body moves one tick behind: the speeds of ticks
    // 0 .. 29, 5.0514 units, 0.2 short of the sum.
    EXPECT_NEAR(dot(moved, facing), 5.0514f, 0.02f);
    EXPECT_NEAR(moved.x, 0.0f, 0.05f);

    for (int t = 1; t <= 11; ++t) {
        tick(0.0f);
        if (t < 11) {
            EXPECT_GT(desiredSpeed(), 0.0f) << "tick " << t;
        }
    }
    EXPECT_EQ(desiredSpeed(), 0.0f);
    EXPECT_EQ(m_soldier->getLayerStateName(SLLower), "Lb_Stand");
}

// A demo bullet flying level at chest height straight at a standing demo
// soldier hits his collision bones and deals its full damage. The object grid
// finds what a bullet may hit by the bounding sphere about the soldier's
// centre, so his collision bones must stand upright inside it: the head
// above the centre, the legs below it.
TEST_F(DemoLevelSoldierTest, ABulletAtChestHeightHitsTheSoldiersSpineWithItsFullDamage)
{
    ASSERT_TRUE(m_demo.ok());
    ASSERT_TRUE(m_demo.host());
    m_server = m_demo.server();
    m_server->setRoundState(GameServer::c_roundStatePlaying);
    IObjectTemplate* demoSoldier = objectTemplateManager->getTemplateByName("DemoSoldier");
    ASSERT_NE(demoSoldier, nullptr);
    auto* soldier = dynamic_cast<TWSoldier*>(m_server->createObject(demoSoldier, Vec3(250, 34.2f, 262), Vec3()));
    ASSERT_NE(soldier, nullptr);
    for (int i = 0; i < 30; ++i)
        m_server->update(1, c_tick);
    const Vec3 centre = soldier->getAbsolutePosition();
    const float radius = soldier->getBoundingRadius();
    geom::Skeleton* skeleton = soldier->getCollisionSkeleton();
    ASSERT_NE(skeleton, nullptr);
    ASSERT_FALSE(skeleton->getCollisionBones().empty());
    for (int32_t bone : skeleton->getCollisionBones()) {
        const Vec3 at = skeleton->getWorldMatrix(bone).getRow(3);
        EXPECT_LT(at.length(), radius) << "bone " << bone << " outside the bounding sphere";
    }
    const geom::Skeleton& rest = *soldier->getSkeleton();
    auto height = [&](const char* name) {
        return skeleton->getWorldMatrix(rest.findBone(geom::getBoneManager().getBoneNameIndex(name))).getRow(3).y;
    };
    EXPECT_GT(height("Bip01 Head"), 0.5f);
    EXPECT_LT(height("Bip01 L Calf"), 0.0f);
    EXPECT_LT(height("Bip01 R Calf"), 0.0f);
    const float chest = height("Bip01 Spine1");

    auto* bullet = dynamic_cast<Projectile*>(objectTemplateManager->getTemplateByName("DemoBullet")->createObject());
    ASSERT_NE(bullet, nullptr);
    bullet->setAbsolutePosition(Vec3(centre.x, centre.y + chest, centre.z - 12.0f));
    bullet->init();
    bullet->launch();
    physicsNodeOf(bullet)->setVelocity(Vec3(0, 0, 100));
    IArmor* armor = static_cast<IArmor*>(findArmor(static_cast<IObject*>(soldier)));
    ASSERT_NE(armor, nullptr);
    for (int i = 0; i < 10 && armor->getHitPoints() == 100.0f; ++i)
        m_server->update(1, c_tick);
    // The demo bullet's 25 whole: the bone's axis across the body does not lessen it.
    EXPECT_EQ(armor->getHitPoints(), 75.0f);
    EXPECT_LT(bullet->getAbsolutePosition().z, centre.z + 2.0f) << "the bullet stops at him";
    bullet->destroy();
}

// The local player's soldier speaks the demo's call: the wave plays as a 2D
// tone in the group "Default", heard in the loopback mix and listed while
// it lasts, with no "couldn't create tone".
TEST_F(DemoLevelSoldierTest, TheLocalSoldierSpeaksADemoWaveAsA2dTone)
{
    using namespace tovi::tw::sound;
    ASSERT_TRUE(m_demo.ok());
    ASSERT_TRUE(m_demo.host());
    m_server = m_demo.server();
    m_server->setRoundState(GameServer::c_roundStatePlaying);
    m_server->setMaxNrOfPlayers(16);
    m_playerId = m_server->players().addLocalPlayer("Speaker", 1);
    ASSERT_EQ(m_playerId, 255);
    IObjectTemplate* demoSoldier = objectTemplateManager->getTemplateByName("DemoSoldier");
    ASSERT_NE(demoSoldier, nullptr);
    m_soldier = dynamic_cast<TWSoldier*>(m_server->createObject(demoSoldier, Vec3(250, 34.2f, 262), Vec3()));
    ASSERT_NE(m_soldier, nullptr);
    static_cast<IPlayerControlObject*>(m_soldier->queryInterface(IPlayerControlObject::c_iid))
        ->enter(playerManager->getPlayerById(m_playerId), 0);
    tovi::tw::setObjectTreeMode(m_soldier, false);

    halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
    tovi::kov2::sfx::SoundFileSource files;
    ASSERT_TRUE(tovi::kov2::sfx::IDriver::createDriver());
    ASSERT_TRUE(tovi::kov2::sfx::IDriver::getDriver()->init(nullptr, &files));
    ASSERT_TRUE(tovi::kov2::sfx::IDriver::getDriver()->setPrimaryBufferFormat(1));
    // The process's sound engine while the test runs: speech is made for it.
    struct ProcessSound {
        ProcessSound() { setSoundEngine(&engine); }
        ~ProcessSound() { setSoundEngine(nullptr); }
        SoundEngine engine;
    } processSound;
    SoundEngine& engine = processSound.engine;
    engine.voices().createMutex();
    engine.voices().setMaxVoices(8);
    engine.groups().addGroup("Default");

    halvo::test::MessageCapture messages;
    m_soldier->speak(0, "a", "Levels/Demo/Sound/call.wav");
    std::vector<int16_t> block(2 * 1102);
    double loudest = 0.0;
    std::string listed;
    for (int update = 0; update < 30; ++update) {
        engine.update(0.05f);
        engine.updateVoices(0.05f);
        engine.voices().threadUpdate();
        tovi::kov2::sfx::soundDevice()->render(block.data(), 1102);
        loudest = std::max(loudest, tovi::test::rmsOf(tovi::test::channelOf(block, 0, 0, 1102)));
        if (update == 2)
            listed = engine.listPlaying();
    }
    EXPECT_EQ(listed, "Levels/Demo/Sound/call.wav group Default vol 1 pitch 1 3d 0");
    EXPECT_GT(loudest, 0.05);
    EXPECT_EQ(engine.listPlaying(), ""); // 0.6 s long
    for (int type : {DTError, DTInfo})
        for (const std::string& text : messages.texts(type))
            EXPECT_EQ(text.find("couldn't"), std::string::npos) << text;

    engine.voices().setMaxVoices(0);
    engine.releaseToneBuffers();
    engine.voices().destroyMutex();
    tovi::kov2::sfx::IDriver::destroyDriver();
    engine.groups().clear();
}

namespace {

// The loopback device with the sound module's makers and script loader, the
// demo's samples read from the hosted level's folder.
class DemoLevelSound {
public:
    DemoLevelSound()
    {
        using namespace tovi::tw::sound;
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        EXPECT_TRUE(tovi::kov2::sfx::IDriver::createDriver());
        EXPECT_TRUE(tovi::kov2::sfx::IDriver::getDriver()->init(nullptr, &m_files));
        EXPECT_TRUE(tovi::kov2::sfx::IDriver::getDriver()->setPrimaryBufferFormat(1));
        m_engine.voices().createMutex();
        m_engine.voices().setMaxVoices(8);
        m_engine.groups().addGroup("Default");
        setSoundEngine(&m_engine);
        createSoundObjectPool();
        installSoundObjectMakers();
        installSoundScriptLoader();
        SoundScriptParser::addRunTimeDirectory("ROOT/", "");
    }
    ~DemoLevelSound()
    {
        using namespace tovi::tw::sound;
        removeSoundScriptLoader();
        removeSoundObjectMakers();
        setSoundEngine(nullptr);
        m_engine.voices().setMaxVoices(0);
        m_engine.releaseToneBuffers();
        m_engine.voices().destroyMutex();
        tovi::kov2::sfx::IDriver::destroyDriver();
        m_engine.groups().clear();
    }
    DemoLevelSound(const DemoLevelSound&) = delete;
    DemoLevelSound& operator=(const DemoLevelSound&) = delete;

    // 50 ms sound updates with their mix; the rms of the last one.
    double mix(float seconds)
    {
        using namespace tovi::tw::sound;
        double level = 0.0;
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f) {
            m_engine.update(0.05f);
            m_engine.updateVoices(0.05f);
            m_engine.voices().threadUpdate();
            tovi::kov2::sfx::soundDevice()->render(m_block.data(), 1102);
            level = tovi::test::rmsOf(tovi::test::channelOf(m_block, 0, 0, 1102));
        }
        return level;
    }

    tovi::tw::sound::SoundEngine& engine() { return m_engine; }

private:
    tovi::tw::sound::SoundEngine m_engine;
    tovi::kov2::sfx::SoundFileSource m_files;
    std::vector<int16_t> m_block = std::vector<int16_t>(2 * 1102);
};

Engine* engineIn(IObject* object)
{
    if (auto* engine = dynamic_cast<Engine*>(object))
        return engine;
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (Engine* found = engineIn(child))
            return found;
    return nullptr;
}

} // namespace

// The demo soldier's sound object comes from his template's scripts; when he
// is deleted while his steps sound, they go with him.
TEST_F(DemoLevelSoldierTest, TheSoldiersStepsGoWithHimWhenHeIsDeleted)
{
    using namespace tovi::tw::sound;
    ASSERT_TRUE(m_demo.ok());
    ASSERT_TRUE(m_demo.host());
    m_server = m_demo.server();

    DemoLevelSound loopback;
    auto* demoSoldier = dynamic_cast<SimpleObjectTemplate*>(objectTemplateManager->getTemplateByName("DemoSoldier"));
    ASSERT_NE(demoSoldier, nullptr);
    // The hosted level kept the scripts' names with their folder.
    ASSERT_FALSE(demoSoldier->m_soundSettings.paths.empty());
    EXPECT_EQ(demoSoldier->m_soundSettings.paths.front(), "objects/demo/sound/soldier_steps.ssc");
    demoSoldier->reloadSoundScripts();

    IObject* soldier = m_server->createObject(demoSoldier, Vec3(250, 34.2f, 262), Vec3());
    ASSERT_NE(soldier, nullptr);
    auto* sound = dynamic_cast<tovi::tw::sound::SoundObject*>(dynamic_cast<SimpleObject*>(soldier)->getSoundObject());
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->getPatchSetCount(), 5); // stand, walk, run, jump, landing
    ASSERT_NE(sound->getPatchSet(1), nullptr);
    // Made, he is silent: his sets sound as his states ask.
    EXPECT_LT(loopback.mix(0.5f), 1e-4);
    sound->getPatchSet(1)->play(4); // a step on grass
    sound->getPatchSet(1)->play(8); // and the cloth
    loopback.mix(0.05f);
    EXPECT_EQ(loopback.engine().listPlaying(), "Sound/Demo/step_cloth.wav group Default vol 1 pitch 1 3d 1\n"
                                          "Sound/Demo/step_grass.wav group Default vol 1 pitch 1 3d 1");
    soldier->destroy(); // the players go with him; the steps end as one-shots do
    EXPECT_EQ(loopback.engine().getActivePatchCount(), 0);
    EXPECT_LT(loopback.mix(0.3f), 1e-4);
    EXPECT_EQ(loopback.engine().listPlaying(), "");
    demoSoldier->clearSoundScripts();
}

// A car deleted while its engine's loop plays takes the loop with it: no
// voice keeps a tone of the freed car (the sanitizer run would find one
// reading its place), and the mix falls silent.
TEST_F(DemoLevelSoldierTest, TheCarsEngineLoopGoesWithTheCarWhenItIsDeleted)
{
    using namespace tovi::tw::sound;
    ASSERT_TRUE(m_demo.ok());
    ASSERT_TRUE(m_demo.host());
    m_server = m_demo.server();

    DemoLevelSound loopback;
    auto* engineTemplate = dynamic_cast<SimpleObjectTemplate*>(objectTemplateManager->getTemplateByName("DemoCarEngine"));
    ASSERT_NE(engineTemplate, nullptr);
    engineTemplate->reloadSoundScripts();
    IObjectTemplate* carTemplate = objectTemplateManager->getTemplateByName("DemoCar");
    ASSERT_NE(carTemplate, nullptr);
    IObject* car = m_server->createObject(carTemplate, Vec3(250, 34.5f, 262), Vec3());
    ASSERT_NE(car, nullptr);
    Engine* engine = engineIn(car);
    ASSERT_NE(engine, nullptr);
    world::SoundObject* sound = engine->getSoundObject();
    ASSERT_NE(sound, nullptr);

    sound->setParameter(0, 1.0f); // flat out
    sound->start();
    loopback.mix(0.3f);
    EXPECT_GT(loopback.engine().getActivePatchCount(), 0);
    const auto& voices = loopback.engine().voices().getAllVoices();
    EXPECT_TRUE(std::any_of(voices.begin(), voices.end(), [](const auto& voice) { return voice->m_owner != nullptr; }));
    EXPECT_EQ(loopback.engine().listPlaying().rfind("Sound/Demo/car_engine.wav group Default", 0), 0u)
        << loopback.engine().listPlaying();
    car->destroy();
    EXPECT_EQ(loopback.engine().getActivePatchCount(), 0);
    EXPECT_LT(loopback.mix(0.7f), 1e-4); // past the script's half-second release
    EXPECT_EQ(loopback.engine().listPlaying(), "");
    for (const auto& voice : voices)
        EXPECT_EQ(voice->m_owner, nullptr) << "a voice still holds a tone";
    engineTemplate->clearSoundScripts();
}

// The demo soldier as drawn, standing: his feet reach the ground his lowest
// body point stands on, and his eye is in his head, so that a player looking
// level at another sees him at his own height.
TEST_F(DemoLevelSoldierTest, TheDrawnSoldierStandsOnHisFeetAndSeesFromHisHead)
{
    ASSERT_TRUE(m_demo.ok());
    ASSERT_TRUE(m_demo.host());
    m_server = m_demo.server();
    IObjectTemplate* demoSoldier = objectTemplateManager->getTemplateByName("DemoSoldier");
    ASSERT_NE(demoSoldier, nullptr);
    auto* soldier = dynamic_cast<TWSoldier*>(m_server->createObject(demoSoldier, Vec3(250, 34.2f, 262), Vec3()));
    ASSERT_NE(soldier, nullptr);
    for (int i = 0; i < 30; ++i)
        m_server->update(1, c_tick);
    soldier->updateVisual(c_tick, 5.0f);
    const geom::Skeleton* skeleton = soldier->getSkeleton();
    ASSERT_NE(skeleton, nullptr);
    geom::Skin skin;
    bool loaded = false;
    skin.load("objects/demo/demosoldier.skn", loaded);
    ASSERT_TRUE(loaded);
    const std::vector<geom::SkinVertex>& vertices = skin.bind(skeleton);
    std::vector<int32_t> all(vertices.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int32_t(i);
    std::vector<Vec3> drawn;
    ASSERT_TRUE(skin.deform(skeleton, drawn, &all, false));
    const int16_t head = int16_t(skeleton->findBone(geom::getBoneManager().getBoneNameIndex("Bip01 Head")));
    float lowest = 1e9f, headLow = 1e9f, headHigh = -1e9f;
    for (size_t i = 0; i < drawn.size(); ++i) {
        lowest = std::min(lowest, drawn[i].y);
        if (!vertices[i].influences.empty() && vertices[i].influences[0].bone == uint16_t(head)) {
            headLow = std::min(headLow, drawn[i].y);
            headHigh = std::max(headHigh, drawn[i].y);
        }
    }
    // The lowest body point, his feet's, is a unit below his centre.
    EXPECT_NEAR(lowest, -1.0f, 0.05f) << "his feet";
    const float eye = soldier->getPoseCameraPos(0).y;
    EXPECT_GE(eye, headLow) << "his head spans " << headLow << " to " << headHigh;
    EXPECT_LE(eye, headHigh) << "his head spans " << headLow << " to " << headHigh;
}
