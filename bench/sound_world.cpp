// The demo level's world tick with 64 soldiers walking (as bench/soldiers),
// once without sound and once with the sound of a client: the loopback
// device with 32 voices, the templates' sound scripts, every soldier's sound
// object and movement sound state, and at 15 Hz the sound update (the active
// patches, the voice manager, the sound thread's refills and the mix of
// that update's frames). Both in one run, the silent one first.
// Goal: the sounding tick costs at most 1.15 times the silent one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Io/Input.h"
#include "Engine/SfxPc/Driver.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Platform/Sound/PlatformSound.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/WorldTick.h"
#include "TWSoundEngine/GroupVolumeManager.h"
#include "TWSoundEngine/PatchPlayer.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "TWSoundEngine/VoiceManager.h"
#include "WorldObjTemplSoundTW/SoundObject.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using tovi::tw::GameServer;

namespace {

constexpr float c_tickLength = 1.0f / 30.0f;
constexpr int c_soldiers = 64;
constexpr int c_voices = 32;
constexpr float c_spacing = 4.0f;

bool s_sound = false;

// The process's sound engine once the sound starts; never deleted: the
// level's objects may go as late as the process's end.
tovi::tw::sound::SoundEngine& soundEngine()
{
    static auto* engine = new tovi::tw::sound::SoundEngine();
    return *engine;
}

// Templates keep the scripts of the level's first load: both runs load them.
// The engine's start (as a dedicated server's) installs no loader, so it
// comes after it.
void loadSoundScripts()
{
    halvo::bench::demo();
    tovi::tw::sound::SoundScriptParser::addRunTimeDirectory("ROOT/", "");
    tovi::tw::sound::installSoundScriptLoader();
}

// The sound of a client without a card.
void startSound()
{
    using namespace tovi::tw::sound;
    ::setenv("HALVO_SOUND_CAPTURE", "unused.wav", 1);
    static sfx::SoundFileSource files; // the file manager's files: the demo's samples
    sfx::IDriver::createDriver();
    sfx::IDriver::getDriver()->init(nullptr, &files);
    sfx::IDriver::getDriver()->setPrimaryBufferFormat(1);
    VoiceManagerSettings settings;
    settings.options = VoiceOptions{1, 100, false};
    soundEngine().voices().setSettings(settings);
    soundEngine().voices().createMutex();
    soundEngine().voices().setMaxVoices(c_voices);
    soundEngine().groups().addGroup("Default");
    setSoundEngine(&soundEngine());
    createSoundObjectPool();
    installSoundObjectMakers();
    s_sound = true;
}

class WalkingLevel {
public:
    WalkingLevel()
    {
        m_server = halvo::bench::hostDemo();
        m_server->setMaxNrOfPlayers(c_soldiers + 1);
        m_server->setRoundState(GameServer::c_roundStatePlaying);
        IObjectTemplate* soldier = objectTemplateManager->getTemplateByName("DemoSoldier");
        for (int i = 0; i < c_soldiers; ++i) {
            int32_t id = m_server->players().addLocalPlayer("Walker" + std::to_string(i), 1 + i % 2);
            IObject* body = m_server->createObject(soldier, place(i), Vec3());
            auto* control = static_cast<IPlayerControlObject*>(body->queryInterface(IPlayerControlObject::c_iid));
            tovi::tw::TWPlayer* player = tovi::tw::TWPlayer::from(playerManager->getPlayerById(id));
            if (player == nullptr) {
                std::fprintf(stderr, "player %d could not be added\n", i + 1);
                std::exit(1);
            }
            control->enter(player, 0);
            tovi::tw::setObjectTreeMode(body, false);
            m_players.push_back(id);
            if (first == nullptr) first = body;
            if (s_sound && dynamic_cast<SimpleObject*>(body)->getSoundObject() != nullptr)
                ++m_sounding;

        }
        for (int i = 0; i < 150; ++i)
            tick();
    }
    ~WalkingLevel()
    {
        for (int32_t id : m_players)
            m_server->players().removeLocalPlayer(id);
    }

    void tick()
    {
        io::PlayerInput input;
        for (int i : {io::PIThrottle, io::PIMouseLookX})
            input.setInputBit(uint32_t(i), true);
        input.setInput(io::PIThrottle, 1.0f);
        input.setInput(io::PIMouseLookX, 0.02f);
        for (int32_t id : m_players)
            m_server->addPlayerInput(id, input);
        m_server->update(1, c_tickLength);
        objectManager->update(c_tickLength);
        if (s_sound && ++m_ticks % 2 == 0)
            soundUpdate();
    }

    int sounding() const { return m_sounding; }
    IObject* first = nullptr;


private:
    static void soundUpdate()
    {
        using namespace tovi::tw::sound;
        static std::vector<int16_t> mix(2 * 22050 / 15);
        soundEngine().update(2.0f * c_tickLength);
        soundEngine().updateVoices(2.0f * c_tickLength);
        soundEngine().voices().threadUpdate();
        sfx::soundDevice()->render(mix.data(), mix.size() / 2);
    }
    static Vec3 place(int i)
    {
        float x = 200.0f + c_spacing * float(i % 8);
        float z = 230.0f + c_spacing * float(i / 8);
        float ground = geom::terrainBase != nullptr ? geom::terrainBase->getHeight(x, z) : 0.0f;
        return Vec3(x, ground + 1.05f, z);
    }

    GameServer* m_server = nullptr;
    std::vector<int32_t> m_players;
    int m_sounding = 0;
    int m_ticks = 0;
};

void BM_SoundOff(benchmark::State& state)
{
    WalkingLevel level;
    for (auto _ : state)
        level.tick();
}

void BM_SoundOn(benchmark::State& state)
{
    if (!s_sound)
        startSound();
    WalkingLevel level;
    auto* sound = dynamic_cast<tovi::tw::sound::SoundObject*>(dynamic_cast<SimpleObject*>(level.first)->getSoundObject());
    if (level.sounding() != c_soldiers || sound == nullptr || sound->getPatchSet(0) == nullptr) {
        state.SkipWithError("the soldiers' scripts built no players: nothing would sound");
        return;
    }
    for (auto _ : state)
        level.tick();
    // What sounds over one more second: the tones listed at each sound update.
    size_t tones = 0;
    for (int i = 0; i < 30; ++i) {
        level.tick();
        const std::string listed = soundEngine().listPlaying();
        tones += size_t(std::count(listed.begin(), listed.end(), '\n')) + (listed.empty() ? 0 : 1);
    }
    state.counters["tones"] = double(tones) / 30.0;
}

BENCHMARK(BM_SoundOff)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SoundOn)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    loadSoundScripts();
    halvo::bench::RatioReporter reporter;
    halvo::bench::runAll(argc, argv, reporter);
    reporter.printTimeRatio("64 soldiers' tick with sound over without", "BM_SoundOn", "BM_SoundOff", "<= 1.15");
    // The soldiers' sound objects go while the sound engine still lives, not
    // among the exit's static destructors.
    if (objectManager != nullptr)
        objectManager->clearWorld();
    return 0;
}
