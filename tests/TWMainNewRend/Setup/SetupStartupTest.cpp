// Start-up's map-list look-up, the frame loop's pacing on a fake clock and
// the restart's argument vector.
#include <cmath>
#include <vector>

#include "TWGame/Game.h"
#include "TWMainNewRend/MapListScan.h"
#include "TWMainNewRend/ProcessRestart.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/ServerShell.h"
#include "support/SetupFixture.h"

namespace {

using namespace tovi::kov2;
using tovi::tw::Game;
using tovi::tw::MapListCurrentLevel;
using tovi::tw::scanMapListCurrentLevel;

// ---------------------------------------------------------------------------
// The map list's current-level line

TEST(MapListScan, FindsTheFirstCurrentLevelLineInAnyCase)
{
    // A line is found once the command word is seen, and complete only when the map, mode and mod
    // words follow it. The third row puts a tab, a CR LF and several spaces between the words and
    // is still complete, so a line end parts words just as a space does. The last row shows that
    // the command must match as a whole word, not as the tail of a longer one.
    struct Case {
        const char* text;
        bool found;
        bool complete;
        const char* mod;
    } cases[] = {
        {"game.addLevel A GPM_CQ Halvo\ngame.setCurrentLevel A GPM_CQ Halvo\n", true, true, "Halvo"},
        {"GAME.SETCURRENTLEVEL Demo GPM_CQ Halvo", true, true, "Halvo"},
        {"  Game.SetCurrentLevel\tDemo\r\nGPM_CTF   redaz1\r\n", true, true, "redaz1"},
        {"game.setCurrentLevel A GPM_CQ first\ngame.setCurrentLevel B GPM_CQ second\n", true, true, "first"},
        {"game.setCurrentLevel Demo GPM_CQ", true, false, ""},
        {"game.setCurrentLevel", true, false, ""},
        {"game.addLevel Demo GPM_CQ Halvo\n", false, false, ""},
        {"", false, false, ""},
        {"xgame.setCurrentLevel Demo GPM_CQ Halvo", false, false, ""},
    };
    // One table drives the whole test, so the text is added to each check to tell which row
    // failed.
    for (const Case& c : cases) {
        MapListCurrentLevel level = scanMapListCurrentLevel(c.text);
        EXPECT_EQ(c.found, level.found) << c.text;
        EXPECT_EQ(c.complete, level.complete) << c.text;
        if (c.complete) {
            EXPECT_EQ(c.mod, level.mod) << c.text;
        }
    }
    // The command is matched without regard to case, but the words after it come back in the case
    // they were written in.
    MapListCurrentLevel level = scanMapListCurrentLevel("game.setcurrentlevel Demo GPM_CQ Halvo");
    EXPECT_EQ("Demo", level.map);
    EXPECT_EQ("GPM_CQ", level.mode);
}

TEST(MapListScan, OverlongWordsAndControlBytesAreNoLevel)
{
    // One character over the limit is refused. The substr(1) below drops that character, so a word
    // of exactly c_maxMapListWord is still accepted.
    const std::string longWord(tovi::tw::c_maxMapListWord + 1, 'm');
    EXPECT_FALSE(scanMapListCurrentLevel("game.setCurrentLevel Demo GPM_CQ " + longWord).complete);
    EXPECT_TRUE(scanMapListCurrentLevel("game.setCurrentLevel Demo GPM_CQ " + longWord.substr(1)).complete);
    // A control byte inside any of the words, here the map name and below the mod name, makes the
    // line incomplete.
    EXPECT_FALSE(scanMapListCurrentLevel(std::string("game.setCurrentLevel De\x01mo GPM_CQ Halvo")).complete);
    EXPECT_FALSE(scanMapListCurrentLevel(std::string("game.setCurrentLevel Demo GPM_CQ Hal\x7fvo")).complete);
    // A NUL byte inside the file is a byte like others, not the file's end.
    EXPECT_FALSE(scanMapListCurrentLevel(std::string("game.setCurrentLevel Demo GPM\0CQ Halvo", 38)).complete);
}

// The capture is declared before the setup, so it is in place before AppSetup is built and is
// destroyed after it.
class MapListModTest : public SetupTest {
protected:
    // The mod start-up picks from the map list text (none: no file).
    void choose(const char* text)
    {
        // The file is written as settings/MAPLIST.con while the messages name
        // Settings/maplist.con, so the look-up has to ignore case on every platform. With nullptr
        // nothing is written, but a list from an earlier call stays on disk: a case without a file
        // has to come before those that write one.
        if (text != nullptr)
            m_dir.writeFile("mods/Halvo/settings/MAPLIST.con", text);
        m_setup.serverShell().chooseModFromMapList();
    }

    halvo::test::MessageCapture m_capture;
    AppSetup m_setup;
};

TEST_F(MapListModTest, TheCurrentLevelsModAndModeAreTaken)
{
    choose("game.addLevel Demo GPM_CTF redaz1\ngame.setCurrentLevel Demo GPM_CTF redaz1\n");
    // The look-up replaces the mod's name and its path together, and the path ends in a slash.
    EXPECT_EQ("redaz1", m_setup.mods().m_currentModName);
    EXPECT_EQ("mods/redaz1/", m_setup.mods().m_currentModPath);
    EXPECT_EQ(tovi::tw::GPM_CTF, m_setup.session().m_gamePlayMode);
    // The settings stay where they were.
    EXPECT_EQ("mods/Halvo/", m_setup.mods().m_settingsPath);
    // The change of mod is logged as a warning, with the path of the list it came from.
    EXPECT_TRUE(m_capture.contains(DTWarning, "setting mod path based on maplist.con (mods/Halvo/Settings/maplist.con)"));
    EXPECT_TRUE(m_capture.texts(DTError).empty());
}

TEST_F(MapListModTest, AMissingOrCorruptListLeavesModAndMode)
{
    // The row without a file stands first because the rows share one directory and one setup. The
    // last two rows are complete lines whose mod name holds a path separator, so they are refused
    // although the scan finds three words.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {nullptr, "couldn't open 'mods/Halvo/Settings/maplist.con'"},
        {"game.addLevel Demo GPM_CTF redaz1\n", "couldn't find current mod from maplist.con, corrupt file?"},
        {"game.setCurrentLevel Demo GPM_CTF", "couldn't find current mod from maplist.con, corrupt file?"},
        {"game.setCurrentLevel Demo GPM_CTF ../up", "couldn't find current mod from maplist.con, corrupt file?"},
        {"game.setCurrentLevel Demo GPM_CTF a\\b", "couldn't find current mod from maplist.con, corrupt file?"},
    };
    for (const Case& c : cases) {
        // Without this, the exact comparison of the errors below would also see those of the rows
        // before.
        m_capture.clear();
        choose(c.text);
        EXPECT_EQ("Halvo", m_setup.mods().m_currentModName) << c.error;
        EXPECT_EQ("mods/Halvo/", m_setup.mods().m_currentModPath);
        // GPM_CTF is the mode the setup holds from the start, as the first row reaches this check
        // with no list at all.
        EXPECT_EQ(tovi::tw::GPM_CTF, m_setup.session().m_gamePlayMode);
        EXPECT_EQ(std::vector<std::string>{c.error}, m_capture.texts(DTError));
    }

    // A 20 MB list is refused by its size, before it is read: no script may be that long.
    std::string huge = "game.setCurrentLevel Demo GPM_CQ redaz1\n";
    // Padding with spaces gives 20,971,520 bytes, over the limit of 8,388,608. The line at the
    // start is valid, so only the size can be the reason for the refusal.
    huge.resize(20u << 20, ' ');
    m_capture.clear();
    choose(huge.c_str());
    EXPECT_EQ("Halvo", m_setup.mods().m_currentModName);
    EXPECT_EQ(std::vector<std::string>{"'mods/Halvo/Settings/maplist.con' is larger than 8388608 bytes"},
              m_capture.texts(DTError));
}

// ---------------------------------------------------------------------------
// The frame loop on a fake clock

struct FakeClock {
    // The state is static because the setup gets the clock as the addresses of two plain
    // functions, which carry no object. It therefore outlives each test and has to be put back by
    // the fixture.
    static inline double now = 0.0;
    // Every reading moves the clock on a little, as a real one does.
    static inline double tick = 0.000001;
    // These are absolute times on the fake clock, not lengths of sleep.
    static inline std::vector<double> deadlines;
    // How late every sleep wakes up, as an operating system's do.
    static inline double oversleep = 0.0;

    static double read()
    {
        now += tick;
        return now;
    }
    // A deadline already past is recorded but never moves the clock back, and adds no oversleep.
    // For example, at 5.002 a sleep until 5.010 with an oversleep of 0.0003 leaves the clock at
    // 5.0103.
    static void sleepUntil(double seconds)
    {
        deadlines.push_back(seconds);
        if (seconds > now)
            now = seconds + oversleep;
    }
    // The tick and the oversleep are left alone here; the fixture's destructor restores them.
    static void reset(double start)
    {
        now = start;
        deadlines.clear();
    }
};

// A game whose update takes the time the test gives it.
class TimedGame : public Game {
public:
    explicit TimedGame(bool server) : m_server(server) {}
    // No count is kept: the tests own these games as members or locals, so a release must never
    // delete one.
    int addRef() override { return 1; }
    int release() override { return 1; }
    // The server interface is answered only by a game built as a server. That answer is what sets
    // the two kinds apart in the loop tests.
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == 1 || iid == world::IGame::c_iid || (m_server && iid == world::IGameServer::c_iid))
            return static_cast<world::IGame*>(this);
        return nullptr;
    }
    void update(int32_t sampleCount, float) override
    {
        updates.push_back(sampleCount);
        // Moving the shared clock is what makes the update cost frame time; no real time passes.
        FakeClock::now += work;
    }
    std::string getGameLevelPath() override { return "Levels/Demo/"; }
    bool changePlayerName(const std::string&) override { return true; }
    void printMessage(const std::string&) override {}

    // Seconds that the next update will take.
    double work = 0.0;
    std::vector<int32_t> updates;

private:
    bool m_server;
};

class FrameLoopTest : public SetupTest {
protected:
    FrameLoopTest()
    {
        // The clock starts away from zero, so a frame start time of 0.0 can only mean that no
        // frame has started.
        FakeClock::reset(5.0);
        m_setup.setFrameClock({&FakeClock::read, &FakeClock::sleepUntil});
    }
    ~FrameLoopTest() override
    {
        // The game is taken out of the setup before either of them is destroyed.
        m_setup.setGame(nullptr);
        // Both are static, so a changed value would otherwise reach the next test.
        FakeClock::tick = 0.000001;
        FakeClock::oversleep = 0.0;
    }

    TimedGame m_server{true};
    halvo::test::MessageCapture m_capture;
    AppSetup m_setup;
};

TEST_F(FrameLoopTest, FramesStartOnePeriodApartUnlessTheyRunLate)
{
    m_setup.setGame(&m_server);
    m_server.work = 0.004;
    ASSERT_TRUE(m_setup.updateFrame());
    const double first = m_setup.getFrameStartTime();

    // The work set here belongs to the second frame, so it shows in the start of the third. With
    // the first start at t, the 4 ms frame leaves the second at t + 10 ms; the 15 ms frame
    // overruns its period, so the third starts at t + 25 ms and not at t + 20 ms.
    m_server.work = 0.015;
    // The frame waits out the remaining 6 ms by reading the clock again and again, which ends only
    // because each reading moves it on by the tick.
    ASSERT_TRUE(m_setup.updateFrame());
    const double second = m_setup.getFrameStartTime();
    EXPECT_NEAR(0.010, second - first, 0.0001);
    EXPECT_NEAR(0.010, m_setup.getFrameTime(), 0.0001);

    ASSERT_TRUE(m_setup.updateFrame());
    const double third = m_setup.getFrameStartTime();
    // The exact lower bound shows that a late frame never starts before the work of the last one
    // is over.
    EXPECT_GE(third - second, 0.015);
    EXPECT_NEAR(0.015, third - second, 0.0001);

    // A server updates every frame, even with no input sample.
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0}), m_server.updates);
    // Without the dedicated flag the frame spins: it never sleeps.
    EXPECT_TRUE(FakeClock::deadlines.empty());
}

TEST_F(FrameLoopTest, ADedicatedServerWakesOnceAFrame)
{
    m_setup.launchOptions().m_dedicated = true;
    m_setup.clientShell().m_frameRateLimit = 60.0f;
    m_setup.setGame(&m_server);
    // A clock that stands still between the frame's own steps: the frame
    // work is the game's 2 ms alone.
    FakeClock::tick = 0.0;
    m_server.work = 0.002;
    ASSERT_TRUE(m_setup.updateFrame());
    const double first = m_setup.getFrameStartTime();
    // After its work the frame sleeps, in one absolute sleep, to the next frame's deadline.
    ASSERT_EQ(1u, FakeClock::deadlines.size());
    // The deadline counts from the frame's start, not from the end of its work: the 2 ms are
    // already part of the 16.7 ms period.
    EXPECT_DOUBLE_EQ(first + 1.0 / 60.0, FakeClock::deadlines[0]);

    // The next frame is then due at once: it starts without sleeping again.
    ASSERT_TRUE(m_setup.updateFrame());
    EXPECT_NEAR(1.0 / 60.0, m_setup.getFrameStartTime() - first, 0.0001);
    ASSERT_EQ(2u, FakeClock::deadlines.size());
    // The second deadline lies two whole periods after the first start, so the schedule runs on
    // without a gap.
    EXPECT_DOUBLE_EQ(first + 2.0 / 60.0, FakeClock::deadlines[1]);
}

TEST_F(FrameLoopTest, LateWakeUpsDoNotSlowTheFrameRate)
{
    m_setup.launchOptions().m_dedicated = true;
    m_setup.clientShell().m_frameRateLimit = 60.0f;
    m_setup.setGame(&m_server);
    m_server.work = 0.002;
    FakeClock::oversleep = 0.0003;
    ASSERT_TRUE(m_setup.updateFrame());
    const double first = m_setup.getFrameStartTime();
    // At 60 a second, 600 frames take 10 s. If each deadline were counted from the late wake-up
    // instead, 600 times 0.3 ms would add 0.18 s, far beyond the tolerance of 0.001.
    for (int frame = 1; frame <= 600; ++frame)
        ASSERT_TRUE(m_setup.updateFrame());
    // Ten seconds of frames at 60 a second; late wake-ups stay late by
    // their own amount and do not add up.
    EXPECT_NEAR(10.0, m_setup.getFrameStartTime() - first, 0.001);

    // After a stall the frames start a new schedule at once, not a burst
    // of frames that catch up.
    m_server.work = 2.0;
    // Two seconds of work cover 120 periods. The next frame starts as soon as the work ends, and
    // the one after it a full period later; on the old schedule it would have been due at once.
    ASSERT_TRUE(m_setup.updateFrame());
    m_server.work = 0.002;
    const double stalled = FakeClock::now;
    ASSERT_TRUE(m_setup.updateFrame());
    EXPECT_NEAR(stalled, m_setup.getFrameStartTime(), 0.001);
    ASSERT_TRUE(m_setup.updateFrame());
    EXPECT_NEAR(stalled + 1.0 / 60.0, m_setup.getFrameStartTime(), 0.001);
}

TEST_F(FrameLoopTest, APureClientWithoutSamplesIsNotUpdated)
{
    TimedGame client(false);
    m_setup.setGame(&client);
    ASSERT_TRUE(m_setup.updateFrame());
    EXPECT_TRUE(client.updates.empty());
    // The client is a local and dies before the fixture's destructor runs, so it has to be taken
    // out here.
    m_setup.setGame(nullptr);
}

TEST_F(FrameLoopTest, TheQuitFlagEndsTheLoop)
{
    m_setup.setQuit();
    EXPECT_FALSE(m_setup.updateFrame());
    // The start time is still zero, so the flag is looked at before a frame is begun.
    EXPECT_EQ(0.0, m_setup.getFrameStartTime());
}

TEST_F(FrameLoopTest, AFilmFrameOnlyDraws)
{
    halvo::test::DiskFileManager files;
    m_dir.writeFile("Movies/none.ogv", "not a film");
    tovi::tw::RenderSetup& render = *m_setup.getRenderSetup();
    // The fixture's setup does not draw by default for this test's purpose, so drawing is switched
    // on, windowed, and switched back at the end.
    m_setup.clientShell().m_rendering = true;
    render.setHeadless(false);
    render.setFullScreen(false);
    m_setup.setGame(&m_server);
    render.playBink("Movies/none.ogv", 0.0f);
    // Starting a film does not judge its content: the text file counts as playing until the first
    // frame tries to show it.
    ASSERT_TRUE(render.isPlayingBink());
    ASSERT_TRUE(m_setup.updateFrame());
    EXPECT_TRUE(m_server.updates.empty()) << "a film's frame runs no game update";
    EXPECT_FALSE(render.isPlayingBink()) << "a file that is no film is dropped at its start";
    ASSERT_TRUE(m_setup.updateFrame());
    EXPECT_EQ(m_server.updates.size(), 1u);
    render.setHeadless(true);
    m_setup.clientShell().m_rendering = false;
}

// ---------------------------------------------------------------------------
// The restart's argument vector

using Arguments = std::vector<std::string>;

TEST_F(SetupTest, RestartArgumentsKeepEachValueWhole)
{
    AppSetup setup;
    Arguments out;
    std::string password;
    std::string error;
    setup.launchOptions().m_dedicated = true;
    // The reconnect password leaves the argument vector (which ps shows):
    // it goes apart, for the environment.
    tovi::tw::ProcessRestart& restart = setup.processRestart();
    ASSERT_TRUE(restart.buildRestartArguments("+reconnectPassword 1234 +reconnectSlots 3", "", out, password, error))
        << error;
    // The fixed arguments come first and the caller's own follow in their order. A dedicated
    // server without a given mod gets no +game.
    EXPECT_EQ((Arguments{"+restart", "1", "+dedicated", "1", "+reconnectSlots", "3"}), out);
    EXPECT_EQ("1234", password);

    setup.launchOptions().m_dedicated = false;
    ASSERT_TRUE(restart.buildRestartArguments("+hostServer 1 +reconnectPassword 0042 +joinServer 10.0.0.2:14567", "",
                                              out, password, error))
        << error;
    // A client names its mod, here the current one as none was passed. The password keeps its
    // leading zeros because it is handled as text.
    EXPECT_EQ((Arguments{"+game", "Halvo", "+restart", "1", "+hostServer", "1", "+joinServer", "10.0.0.2:14567"}), out);
    EXPECT_EQ("0042", password);
    ASSERT_TRUE(restart.buildRestartArguments("", "redaz1", out, password, error));
    EXPECT_EQ((Arguments{"+game", "redaz1", "+restart", "1"}), out);
    // The same variables are used again, so the empty password shows that each call replaces what
    // the last one left.
    EXPECT_EQ("", password);

    // The new process reads the settings file this one was given.
    setup.launchOptions().m_dedicated = true;
    setup.serverShell().m_serverSettingsFile = "Other.con";
    ASSERT_TRUE(restart.buildRestartArguments("+reconnectSlots 2", "", out, password, error)) << error;
    EXPECT_EQ((Arguments{"+restart", "1", "+dedicated", "1", "+config", "Other.con", "+reconnectSlots", "2"}), out);
}

TEST_F(SetupTest, RestartArgumentsBreakingTheirRuleAreRefused)
{
    AppSetup setup;
    // Each entry breaks one rule: a value of the wrong form or length, a forbidden character, an
    // unmatched quote, an unknown option, a missing value or a missing plus sign. The last entry
    // shows that a good option in front does not save a bad one behind it.
    const char* refused[] = {
        "+reconnectPassword 12345",     "+reconnectPassword 12a4",   "+reconnectSlots -3",
        "+reconnectSlots 1234567890",   "+game ../x",                "+game a.b",
        "+game 12345678901234567890123456789012",                    "+joinServer a;b",
        "+playerName a+b",              "+playerName 'x",            "+password \"x",
        "+level a\x01",                 "+unknownOption 1",          "+hostServer",
        "hostServer 1",                 "+hostServer 1 +restart",
    };
    for (const char* arguments : refused) {
        Arguments out;
        std::string password;
        std::string error;
        EXPECT_FALSE(setup.processRestart().buildRestartArguments(arguments, "", out, password, error)) << arguments;
        EXPECT_FALSE(error.empty());
    }
    Arguments out;
    std::string password;
    std::string error;
    // The mod passed as its own parameter is checked too, even when the argument text is empty.
    EXPECT_FALSE(setup.processRestart().buildRestartArguments("", "bad/mod", out, password, error));
}

TEST_F(SetupTest, ARefusedRestartMasksThePasswordAndGoesOn)
{
    halvo::test::MessageCapture capture;
    AppSetup setup;
    setup.launchOptions().m_dedicated = true;
    // The password is well formed here; the slot count x is what gets the restart refused.
    EXPECT_FALSE(setup.processRestart().restart("+reconnectPassword 9876 +reconnectSlots x", ""));
    EXPECT_TRUE(capture.contains(DTDebug, "*** restartHalvo +reconnectPassword **** +reconnectSlots x"));
    EXPECT_TRUE(capture.contains(DTWarning, "modId.empty()"));
    ASSERT_EQ(1u, capture.texts(DTError).size());
    // Every message is searched, the error included, so the password may not slip out through the
    // refusal's own text either.
    for (const halvo::test::CapturedMessage& message : capture.messages())
        EXPECT_EQ(std::string::npos, message.text.find("9876")) << message.text;
    // A refused restart leaves the quit flag clear, so the running process carries on.
    EXPECT_FALSE(setup.getQuit());
}

} // namespace
