// The application's properties, the two-step game pause and the sound
// set-up with its thread, driven through Setup and the console commands.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/Io/Console.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplFx/EffectServices.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMainNewRend/NameTagDrawer.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "support/GameDoubles.h"
#include "support/NetworkDoubles.h"
#include "support/SetupFixture.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;
using tovi::tw::ISoundServices;
using tovi::tw::SoundSetup;

namespace {

using halvo::test::runQuiet;

// A game whose state the pause may change.
class PausableGame : public AdminGameDouble {
public:
    // The base double is built with true, the value other tests use for a server game; false
    // stands for a client there.
    PausableGame() : AdminGameDouble(true) {}
    int32_t getGameState() override { return m_state; }
    void setGameState(int32_t state) override { m_state = state; }
    // Starts at 1, which is the state the pause test expects back after resuming. The setter
    // checks nothing, so a test may also write states 2 and 3 straight into the field.
    int32_t m_state = 1;
};

// The sound engine as the application sees it: records what it is asked.
class SoundDouble : public ISoundServices {
public:
    bool createDriver() override { return m_driver; }
    // The pointer is ignored. With m_initOk false, initSound gets past createDriver and fails
    // here, which is the second of its two failure paths.
    bool initDriver(void*) override { return m_initOk; }
    void createListener() override { ++m_listeners; }
    void addRunTimeDirectory(const std::string& id, const std::string& path) override
    {
        // One string per call keeps the comparison simple: id "Language" with path
        // "Sound/UsEnglish" is stored as "Language=Sound/UsEnglish".
        m_directories.push_back(id + "=" + path);
    }
    void addVolumeGroup(const std::string& name, float volume) override
    {
        // std::to_string writes a float with six decimals, so a volume of 1 is recorded as
        // "Default 1.000000". The expected strings in the tests depend on that form.
        m_groups.push_back(name + " " + std::to_string(volume));
    }
    void setGroupVolume(const std::string& name, float volume) override
    {
        // Kept apart from m_groups, so that a later volume change can be told from the creation of
        // a group.
        m_volumes.push_back(name + " " + std::to_string(volume));
    }
    void clearVolumeGroups() override { ++m_groupClears; }
    void voiceThreadUpdate() override
    {
        // The sound thread calls this while the test thread counts the ticks. Without the lock a
        // growing vector could move its storage under the reader.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ticks.push_back(std::chrono::steady_clock::now());
    }
    void updateFrame(float seconds) override { m_frameUpdates.push_back(seconds); }
    void reallocateVoices() override { ++m_reallocations; }
    void setMaxVoices(int count) override { m_maxVoices = count; }
    void shutdown() override { ++m_shutdowns; }

    // Tests go through this locked count instead of reading m_ticks directly, because the sound
    // thread may be adding to it at that moment.
    size_t tickCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ticks.size();
    }

    bool m_driver = true;
    bool m_initOk = true;
    int m_listeners = 0;
    std::vector<std::string> m_directories;
    std::vector<std::string> m_groups;
    std::vector<std::string> m_volumes;
    int m_groupClears = 0;
    // Covers m_ticks alone; the other records are written without it.
    std::mutex m_mutex;
    std::vector<std::chrono::steady_clock::time_point> m_ticks;
    std::vector<float> m_frameUpdates;
    int m_reallocations = 0;
    // The -1 means never set, so that the 0 passed at shutdown can be told from no call at all.
    int m_maxVoices = -1;
    int m_shutdowns = 0;
};

// Installs the double for one test.
class SoundScope {
public:
    // The pointer is borrowed. Declare the scope after the double, so that it is destroyed first
    // and the services are already null when the double goes.
    explicit SoundScope(ISoundServices* services) { tovi::tw::setSoundServices(services); }
    // Puts back null and not the previous services, so two scopes must not be nested.
    ~SoundScope() { tovi::tw::setSoundServices(nullptr); }
};

// GoogleTest builds a new fixture object for each test, so m_setup starts every test with its
// default values. The console commands sent through runQuiet act on this setup.
class SetupPropertiesTest : public SetupTest {
protected:
    AppSetup m_setup;
};

TEST_F(SetupPropertiesTest, BeforeSpawnCameraClampsTheTeam)
{
    struct Case {
        int team;
        // The team whose position should have changed: 5 lands on team 2, while 0 and -3 land on
        // team 1.
        int readTeam;
    } cases[] = {{5, 2}, {2, 2}, {-3, 1}, {1, 1}, {0, 1}};
    // Grows by one per row, so a position left by an earlier row cannot satisfy a later check. The
    // first two rows both read team 2 and expect 1, then 2.
    float value = 1.0f;
    for (const Case& c : cases) {
        runQuiet("game.setBeforeSpawnCameraPosition " + std::to_string(c.team) + " " + std::to_string(value) + "/2/3");
        EXPECT_FLOAT_EQ(m_setup.getBeforeSpawnCameraPosition(c.readTeam).x, value) << c.team;
        // The world's view of the setup must return the same position as the application object
        // itself.
        EXPECT_FLOAT_EQ(world::getGameSetup()->getBeforeSpawnCameraPosition(c.readTeam).x, value);
        value += 1.0f;
    }
    // The writes above went to m_setup, so a new AppSetup still shows the starting positions of
    // both teams.
    AppSetup fresh;
    EXPECT_FLOAT_EQ(fresh.getBeforeSpawnCameraPosition(1).x, 150.0f);
    EXPECT_FLOAT_EQ(fresh.getBeforeSpawnCameraPosition(2).y, 10.0f);
}

// The rows run in order on one setup, so a row's initial value is whatever the row before it left.
// The second game.gameMode row therefore starts at GMServer, and the row that sets a voice limit
// of 8 still starts at 32 because -1 was refused. The buffer cache size stays 0 because sound has
// not been started here.
TEST_F(SetupPropertiesTest, ValuesReadBack)
{
    struct Case {
        const char* command;
        const char* initial;
        const char* set;
        const char* read;
    } cases[] = {
        {"game.gameMode", "GMSingle", "GMServer", "GMServer"},
        {"game.gameMode", "GMServer", "Nonsense", "GMInvalid"},
        {"game.hostServer", "0", "1", "1"},
        {"console.engineSpeed", "1", "0.5", "0.5"},
        {"console.showFPS", "0", "1", "1"},
        {"console.showStats", "0", "1", "1"},
        {"console.showNetGraph", "0", "1", "1"},
        {"console.debugOutputOnlyToFile", "0", "1", "1"},
        {"console.showClientPredictionStatus", "0", "1", "1"},
        {"renderer.allowAllRefreshRates", "0", "1", "1"},
        {"renderer.useFrustumClipping", "0", "1", "1"},
        {"renderer.lockFps", "100", "60", "60"},
        {"sound.hardwareVoiceLimit", "32", "-1", "32"},
        {"sound.hardwareVoiceLimit", "32", "8", "8"},
        {"sound.updateFrequency", "15", "4", "4"},
        {"sound.soundStreamUpdateFrequency", "20", "0", "20"},
        {"sound.soundStreamUpdateFrequency", "20", "-4", "20"},
        {"sound.soundBufferCacheSize", "0", "64", "0"},
    };
    for (const Case& c : cases) {
        // The initial value is read before the write, so a row cannot pass merely because the
        // property already held the expected result.
        EXPECT_EQ(runQuiet(c.command), c.initial) << c.command;
        runQuiet(std::string(c.command) + " " + c.set);
        EXPECT_EQ(runQuiet(c.command), c.read) << c.command << " " << c.set;
    }
    EXPECT_FLOAT_EQ(AppSetup::correctAspectRatio(1.6f), 0.75f);
    // Preparing the menu state succeeds without showing the menu.
    EXPECT_TRUE(m_setup.clientShell().initMenuState());
    EXPECT_FALSE(m_setup.clientShell().isMenuShown());
}

// The first view distance set is the maximum the menu's percentage scales;
// a level's own settings give it again, and a level without one keeps it.
TEST_F(SetupPropertiesTest, TheFirstViewDistanceOfALevelIsItsMaximum)
{
    // Held by reference, so each check below sees the value as it is at that moment.
    const float& levelMax = m_setup.menuOptions().values.video.levelMaxViewDistance;
    // The -1 stands for no view distance set yet.
    EXPECT_FLOAT_EQ(levelMax, -1.0f);
    runQuiet("game.viewDistance 700");
    // The second value changes the current distance to 300 but leaves the maximum at 700.
    runQuiet("game.viewDistance 300");
    EXPECT_FLOAT_EQ(levelMax, 700.0f);
    EXPECT_FLOAT_EQ(m_setup.getViewDistance(), 300.0f);
    // Opening the level settings makes the next value count as the first again, so 900 becomes the
    // maximum and 450 does not.
    m_setup.beginLevelSettings();
    runQuiet("game.viewDistance 900");
    runQuiet("game.viewDistance 450");
    m_setup.endLevelSettings();
    EXPECT_FLOAT_EQ(levelMax, 900.0f);
    m_setup.beginLevelSettings();
    m_setup.endLevelSettings();
    EXPECT_FLOAT_EQ(levelMax, 900.0f) << "a level without a view distance keeps the last maximum";
}

TEST_F(SetupPropertiesTest, EnvironmentMapsSwitchTheStandardMeshes)
{
    EXPECT_TRUE(m_setup.getEnvironmentMaps());
    m_setup.setEnvironmentMaps(false);
    EXPECT_FALSE(m_setup.getEnvironmentMaps());
    // The shared draw state stores the opposite sense, a disabled flag, so the setter has to
    // invert its argument.
    EXPECT_TRUE(geom::standardMeshDrawState.environmentMapsDisabled);
    // This also leaves the shared draw state, which outlives the fixture, with the maps switched
    // on for later tests.
    m_setup.setEnvironmentMaps(true);
    EXPECT_TRUE(m_setup.getEnvironmentMaps());
    EXPECT_FALSE(geom::standardMeshDrawState.environmentMapsDisabled);
}

// One call raises m_togglePause and the next one acts on it, whether it pauses or resumes. State 1
// goes to 4 and back to 1, and the volume of the "Default" group follows with 0 and then 1.
TEST_F(SetupPropertiesTest, PauseTakesTwoStepsAndRestoresTheState)
{
    SoundDouble sound;
    SoundScope scope(&sound);
    // Sound has to be running, because the pause is also checked through the group volumes the
    // double records.
    ASSERT_TRUE(m_setup.initSound());
    MessageCapture capture;
    auto* game = new PausableGame;
    m_setup.setGame(game);

    runQuiet("admin.toggleGamePause");
    EXPECT_TRUE(m_setup.session().m_togglePause);
    EXPECT_EQ(game->m_state, 1);
    // The second step: the request is cleared, the state becomes 4 and the volume goes to 0.
    m_setup.session().toggleGamePause(false);
    EXPECT_FALSE(m_setup.session().m_togglePause);
    EXPECT_EQ(game->m_state, 4);
    EXPECT_TRUE(capture.contains(DTDebug, "toggleGamePause; pausing"));
    EXPECT_TRUE(capture.contains(DTDebug, "GroupVolumeManager::setVolume(0.0f)"));

    // The same two steps again: this call raises the request and the next one restores state 1.
    m_setup.session().toggleGamePause(false);
    m_setup.session().toggleGamePause(false);
    EXPECT_EQ(game->m_state, 1);
    EXPECT_TRUE(capture.contains(DTDebug, "toggleGamePause; was paused, resetting to previous game status"));
    EXPECT_TRUE(capture.contains(DTDebug, "GroupVolumeManager::setVolume: 1"));
    // Four toggles gave two volume changes, so the steps that raise the request leave the volume
    // alone. The "Menu" group is not touched either.
    ASSERT_EQ(sound.m_volumes.size(), 2u);
    EXPECT_EQ(sound.m_volumes[0], "Default 0.000000");
    EXPECT_EQ(sound.m_volumes[1], "Default 1.000000");

    // Between rounds (state 3) the request waits; state 2 refuses it.
    game->m_state = 3;
    // Two calls are needed to show the waiting: in state 1 the second one would already have
    // paused the game.
    m_setup.session().toggleGamePause(true);
    m_setup.session().toggleGamePause(true);
    EXPECT_TRUE(m_setup.session().m_togglePause);
    EXPECT_EQ(game->m_state, 3);
    game->m_state = 2;
    EXPECT_FALSE(m_setup.session().toggleGamePause(true));
    m_setup.setGame(nullptr);
    EXPECT_FALSE(m_setup.session().toggleGamePause(true));
    // The sound thread calls into the double on this test's stack, so it has to be stopped before
    // the function returns.
    m_setup.getSoundSetup()->shutdownSound();
}

TEST_F(SetupPropertiesTest, NoDriverMeansSilence)
{
    MessageCapture capture;
    // No services are installed yet, so the start fails at creating the driver.
    EXPECT_FALSE(m_setup.initSound());
    EXPECT_TRUE(capture.contains(DTWarning, "Failed to create sound driver."));
    SoundSetup& sound = *m_setup.getSoundSetup();
    EXPECT_FALSE(sound.isStarted());
    // After a failed start, updating, changing a channel reserve and shutting down must all still
    // work without any sound services.
    m_setup.getSoundSetup()->updateSound(1.0f);
    runQuiet("sound.reserve2dMonoChans 1/2/3");
    // A timer period of 0 means no sound thread is running.
    EXPECT_EQ(sound.getTimerPeriod(), 0u);
    m_setup.getSoundSetup()->shutdownSound();

    SoundDouble failing;
    failing.m_initOk = false;
    SoundScope scope(&failing);
    // A failed start does not use up the one start of a run: this attempt gets as far as
    // initDriver and logs the other warning.
    EXPECT_FALSE(m_setup.initSound());
    EXPECT_TRUE(capture.contains(DTWarning, "Failed to initialize sound driver."));
}

TEST_F(SetupPropertiesTest, SoundThreadRunsAtTheStreamRate)
{
    SoundDouble double_;
    SoundScope scope(&double_);
    ASSERT_TRUE(m_setup.initSound());
    SoundSetup& sound = *m_setup.getSoundSetup();
    // Starting again while sound runs is refused, and the group list below shows that nothing was
    // added twice.
    EXPECT_FALSE(m_setup.initSound());
    EXPECT_EQ(double_.m_groups, (std::vector<std::string>{"Default 1.000000", "Menu 1.000000"}));
    EXPECT_EQ(double_.m_directories, std::vector<std::string>{"ROOT/="});

    // Polls every 5 ms for at most 5 seconds. A slow machine gets time enough, while a thread that
    // never ticks ends in a failed assertion and not in a hang.
    auto waitForTicks = [&](size_t count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (double_.tickCount() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return double_.tickCount() >= count;
    };
    ASSERT_TRUE(waitForTicks(3));
    // The default rate is 20 updates a second, so the period is 1000 / 20 = 50 ms.
    EXPECT_EQ(sound.getTimerPeriod(), 50u);
    // Looked up after the first ticks, when the thread is known to be running.
    bool named = false;
    for (const auto& [handle, times] : theProfiler->getThreads())
        named = named || times.m_name == SoundSetup::c_threadName;
    EXPECT_TRUE(named);

    runQuiet("sound.soundStreamUpdateFrequency 30");
    // 1000 / 30 is 33.3, kept as whole milliseconds: 33.
    EXPECT_EQ(sound.getTimerPeriod(), 33u);
    // Counting starts from the present number, so ticks made at the old rate before this point do
    // not help to meet the wait.
    size_t before = double_.tickCount();
    ASSERT_TRUE(waitForTicks(before + 3));

    // Vec3 values always reallocate; the cache size only once started.
    runQuiet("sound.reserve2dStereoChans 1/1/1");
    runQuiet("sound.soundBufferCacheSize 16");
    EXPECT_EQ(runQuiet("sound.soundBufferCacheSize"), "16");
    // One reallocation for the channel reserve and one for the cache size.
    EXPECT_EQ(double_.m_reallocations, 2);

    auto start = std::chrono::steady_clock::now();
    m_setup.getSoundSetup()->shutdownSound();
    auto took = std::chrono::steady_clock::now() - start;
    // Shutdown may have to wait for the thread to finish one period of 33 ms; the other 200 ms are
    // slack for a busy machine.
    EXPECT_LT(took, std::chrono::milliseconds(33 + 200));
    EXPECT_FALSE(sound.isStarted());
    EXPECT_EQ(double_.m_maxVoices, 0);
    EXPECT_EQ(double_.m_shutdowns, 1);
    EXPECT_EQ(double_.m_groupClears, 1);
    size_t after = double_.tickCount();
    // 80 ms spans two periods of 33 ms, so a thread that still ran would have ticked again.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(double_.tickCount(), after);
    // Sound starts once a run.
    EXPECT_FALSE(m_setup.initSound());
}

TEST_F(SetupPropertiesTest, MainThreadUpdateFollowsItsRate)
{
    SoundDouble double_;
    SoundScope scope(&double_);
    ASSERT_TRUE(m_setup.initSound());
    // At 15 updates a second one is due about every 0.067 s, so the first 0.05 s is only added up.
    m_setup.getSoundSetup()->updateSound(0.05f);
    EXPECT_TRUE(double_.m_frameUpdates.empty());
    m_setup.getSoundSetup()->updateSound(0.05f);
    ASSERT_EQ(double_.m_frameUpdates.size(), 1u);
    // The update receives the whole time since the last one, 0.05 + 0.05, and not just the latest
    // step.
    EXPECT_FLOAT_EQ(double_.m_frameUpdates[0], 0.1f);
    m_setup.getSoundSetup()->updateSound(0.0f);
    runQuiet("sound.updateFrequency 0");
    // The reply is text and is compared with a tolerance, so a tiny value other than 0 passes as
    // well.
    EXPECT_NEAR(std::strtof(runQuiet("sound.updateFrequency").c_str(), nullptr), 0.0f, 1e-6f);
    // With the rate at 0, even 100,000 seconds of game time bring no further update.
    for (int i = 0; i < 100; ++i)
        m_setup.getSoundSetup()->updateSound(1000.0f);
    EXPECT_EQ(double_.m_frameUpdates.size(), 1u);
    // Stops the sound thread while double_ still exists.
    m_setup.getSoundSetup()->shutdownSound();
}

// Runs without the fixture, so the players are added to the global player manager by hand and
// removed again at the end.
TEST(NameTagDrawerTest, FadesOnceAfterEachDrawnFrameAndSpotsWatchedPlayers)
{
    using halvo::test::NetObject;
    using halvo::test::NetPlayer;
    NetPlayer local(1), enemy(2), other(3);
    NetObject root(nullptr, false), seat(nullptr, false);
    // The enemy sits in the child object while the watch test returns the root, so spotting has to
    // match a vehicle through its parent.
    root.addChild(&seat);
    enemy.vehicle = &seat;
    for (NetPlayer* p : {&local, &enemy, &other})
        world::playerManager->addPlayer(p);
    world::playerManager->setLocalPlayer(&local);

    tovi::tw::NameTagDrawer tags(75.0f, 300.0f);
    EXPECT_FLOAT_EQ(tags.getDistance(), 75.0f);
    // The first number is spotLevel, the second tagFactor. In 0.1 s the tag fades by 0.2, from 1.0
    // to 0.8, and the spot level by 0.01, from 0.5 to 0.49.
    tags.spotting(2) = {0.5f, 1.0f};
    tags.update(0.1f);
    EXPECT_NEAR(tags.spotting(2).tagFactor, 0.8f, 1e-6f);
    EXPECT_NEAR(tags.spotting(2).spotLevel, 0.49f, 1e-6f);
    // Not drawn since: the time adds up until the next drawn frame.
    tags.update(0.1f);
    EXPECT_NEAR(tags.spotting(2).tagFactor, 0.8f, 1e-6f);
    // Lets the next update apply the collected time: 0.1 s from the undrawn update plus 0.2 s
    // makes 0.3 s.
    tags.markDrawn();
    float seenScope = 0.0f;
    tags.setWatchTest([&](world::IPlayer& watcher, float scope) -> world::IObject* {
        EXPECT_EQ(&watcher, &local);
        seenScope = scope;
        return &root;
    });
    tags.update(0.2f);
    EXPECT_FLOAT_EQ(seenScope, 300.0f);
    // 0.8 minus 0.3 s at 2 per second leaves 0.2.
    EXPECT_NEAR(tags.spotting(2).tagFactor, 0.2f, 1e-6f);
    // 0.49 - 0.1 * 0.3, then raised by the 0.3 s watched.
    EXPECT_NEAR(tags.spotting(2).spotLevel, 0.76f, 1e-5f);
    // Player 3 has no vehicle and the local player does not spot itself, so both stay at 0.
    EXPECT_NEAR(tags.spotting(3).spotLevel, 0.0f, 1e-6f);
    EXPECT_EQ(tags.spotting(1).spotLevel, 0.0f);

    // The players live on this stack, so the manager must drop its pointers before they are
    // destroyed.
    for (NetPlayer* p : {&local, &enemy, &other})
        world::playerManager->removePlayer(p);
}

TEST_F(SetupPropertiesTest, IntensityScaleReachesTheEmitters)
{
    EXPECT_EQ(runQuiet("game.intensityScale"), "1");
    runQuiet("game.intensityScale 0.5");
    EXPECT_FLOAT_EQ(m_setup.clientShell().m_intensityScale, 0.5f);
    EXPECT_FLOAT_EQ(world::getIntensityScale(), 0.5f);
    // Puts the world's shared scale back to 1 for the tests that follow.
    runQuiet("game.intensityScale 1");
}

TEST_F(SetupPropertiesTest, NameTagCommandsNeedTheDrawer)
{
    MessageCapture capture;
    // No drawer has been set up here; the query must still run without a warning.
    runQuiet("game.getNameTagDistance");
    EXPECT_TRUE(capture.texts(DTWarning).empty());
    // Both numbers are kept in the client shell, first the distance and then the scope.
    runQuiet("game.setNameTagDistance 50 200");
    EXPECT_FLOAT_EQ(m_setup.clientShell().m_nameTagDistance, 50.0f);
    EXPECT_FLOAT_EQ(m_setup.clientShell().m_nameTagScope, 200.0f);
}

} // namespace

// The application's rows the campaign file and settings scripts write; the
// server's rows are not found without a game server.
TEST_F(SetupPropertiesTest, CampaignMouseLookAndFileCacheRowsKeepTheirValues)
{
    EXPECT_EQ(runQuiet("game.mouseLook"), "1");
    EXPECT_EQ(runQuiet("game.enableConFileCache"), "1");
    // One string carries five console lines. The score of -3 shows that negative values are kept.
    runQuiet("game.mouseLook 0\ngame.enableConFileCache 0\n"
             "game.setCampaignScores -3\ngame.setCampaignDifficulty 0.75\ngame.setMissionNr 4\n");
    EXPECT_FALSE(m_setup.clientShell().m_mouseLook);
    EXPECT_FALSE(m_setup.session().m_conFileCache);
    EXPECT_EQ(m_setup.session().m_campaignScore, -3);
    EXPECT_FLOAT_EQ(m_setup.session().m_campaignDifficulty, 0.75f);
    EXPECT_EQ(m_setup.session().m_missionNr, 4u);
    runQuiet("game.mouseLook 1\ngame.enableConFileCache 1\n");
    EXPECT_EQ(runQuiet("game.spawnObject Crate"), "Unknown object or method!") << "a game server's row";

    // Sent while no sound services are installed, so it leaves no trace; the list below holds just
    // the directory given afterwards.
    runQuiet("game.addLanguageRunTimeDirectory Sound/Ignored");
    SoundDouble sound;
    SoundScope scope(&sound);
    runQuiet("game.addLanguageRunTimeDirectory Sound/UsEnglish");
    EXPECT_EQ(sound.m_directories, std::vector<std::string>{"Language=Sound/UsEnglish"});

    // The script rows need no sound device.
    using tovi::tw::sound::SoundScriptParser;
    runQuiet("Sound.setTemplateLevel HIGH");
    EXPECT_EQ(SoundScriptParser::getTemplateLevel(), "HIGH");
    // The template level is static and would outlast this test, so it is emptied again.
    runQuiet("Sound.setTemplateLevel \"\"");
    runQuiet("Sound.addRunTimeDirectory Props sound/props/");
    // The parser stores the directory under its id with "@" in front, so Props is found as
    // "@Props".
    EXPECT_EQ(SoundScriptParser::getRunTimeDirectories().at("@Props"), "sound/props/");
}
