/*
 * Runs the input path without real devices: window messages feed the typed-character ring and the
 * quit flag, device starts are retried, and due samples go to the game for each local player. Fake
 * time and sleep functions stand in for the real ones, so the number of samples follows from g_now
 * alone. AppSetup objects carry the state of one client or server, while the event queue, the
 * ring, the consoles and the managers are shared by the process. The fixture therefore resets much
 * of this shared state before and after a test, and tests that create players or tools remove them
 * again.
 */
#include <csignal>
#include <string>
#include <vector>

#include "Engine/Io/Console.h"
#include "Engine/Io/ControlMap.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/ToolTerrain/TerrainEditor.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Platform/PlatformEvents.h"
#include "Platform/PlatformProcess.h"
#include "TWGame/TWPlayer.h"
#include "TWMainNewRend/TextConsole.h"
#include "TWMainNewRend/InputSetup.h"
#include "TWMainNewRend/MenuPointer.h"
#include "TWMainNewRend/InputState.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/ToolManager.h"
#include "TWMenu/MenuApplication.h"
#include "TWThreadedInput/ThreadedInput.h"
#include "support/DiskFiles.h"
#include "support/SetupFixture.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using halvo::test::MessageCapture;
using tovi::tw::SamplingClock;
using tovi::tw::discardTypedChars;
using tovi::tw::readTypedChar;
using tovi::tw::writeTypedChar;

namespace {

// The length of one sample. It must match the setup's tick length, which a test below checks as
// 1/30, or the sample counts would no longer follow from the steps of g_now.
constexpr double c_period = 1.0 / 30.0;

double g_now = 0.0;
// The clock takes a plain function pointer, which can carry no state, so the time it returns has
// to be a global.
double fakeNow() { return g_now; }

std::vector<uint32_t> g_sleeps;
// Records each wait and returns at once. The longest case asks for five waits of 500 ms, which
// would otherwise take 2.5 seconds.
void fakeSleep(uint32_t milliseconds) { g_sleeps.push_back(milliseconds); }

// The game object's side of the input: what it was handed.
class InputGame : public RefCounted<world::IGame> {
public:
    bool init() override { return true; }
    bool stop() override { return true; }
    bool shutdown() override { return true; }
    // Notes only the player id, once per record, so the list shows both how many samples arrived
    // and in which order the players were served.
    void addPlayerInput(int32_t playerId, const PlayerInput&) override { handed.push_back(playerId); }
    bool isAiLevel() override { return false; }
    int32_t getGameState() override { return 0; }

    std::vector<int32_t> handed;
};

// Holds the devices of `available`; refuses everything while failures remain.
class ScriptedDevices : public RefCounted<IInputDeviceManager> {
public:
    ScriptedDevices(int available, int failures) : m_available(available), m_failures(failures) {}
    bool init(InputDeviceFlags& devices) override
    {
        // The flags are noted before they are cut down below, so the list holds what the caller
        // asked for and not what it got.
        asked.push_back(devices);
        // Each call uses up one failure. With 2 failures the first two calls hold nothing and the
        // third holds m_available; later calls see negative counts, which also mean no failure.
        const int held = m_failures-- > 0 ? 0 : m_available;
        // True only if every requested device is there. Asking for 63 with 15 available leaves 48
        // missing, so the result is false although devices still comes back as 15. A caller must
        // look at both.
        const bool all = (devices & ~held) == 0;
        devices = InputDeviceFlags(devices & held);
        return all;
    }
    IInputDevice* getDevice(InputDeviceFlags) override { return nullptr; }
    InputDeviceFlags getDevices() override { return InputDeviceFlags(m_available); }
    bool acquire(InputDeviceFlags) override { return true; }
    bool unacquire(InputDeviceFlags) override { return true; }
    void update(float) override {}
    InputDeviceFlags getInitializedDevices() override { return InputDeviceFlags(m_available); }

    std::vector<int> asked;

private:
    int m_available;
    int m_failures;
};

GameInput pressed(GameInputMap key)
{
    GameInput input;
    // The bit has to be set first: setInput refuses a value for a key that is not present in the
    // record.
    input.setInputBit(uint32_t(key), true);
    input.setInput(key, 1.0f);
    return input;
}

class SetupInputTest : public SetupTest {
protected:
    SetupInputTest()
    {
        // Events, the quit signal and the typed characters belong to the process, so leftovers of
        // an earlier test would otherwise reach this one.
        tovi::platform::clearEvents();
        tovi::platform::clearQuitSignal();
        discardTypedChars();
        SamplingClock::setTimeSource(&fakeNow);
        SamplingClock::instance().reset();
        g_now = 0.0;
        g_sleeps.clear();
        setup.setInputRetrySleep(&fakeSleep);
        mainConsole->setInputLine("");
    }
    ~SetupInputTest() override
    {
        // Tests swap this global or leave it null, even when they end early on a failed assertion.
        // Restoring it here covers those paths too.
        inputDeviceManager = m_savedDevices;
        // Null takes the fake function out of the clock, so later tests outside this fixture do
        // not read g_now.
        SamplingClock::setTimeSource(nullptr);
        SamplingClock::instance().reset();
        tovi::platform::clearEvents();
        discardTypedChars();
        mainConsole->setInputLine("");
    }

    // A threaded input whose clock stands at a whole sample.
    void startInput()
    {
        // A failed ASSERT leaves only this helper; the calling test still goes on.
        ASSERT_TRUE(setup.input().tryInitInput());
        // 100 seconds are 3000 whole periods. The poll uses up everything due until then, so from
        // here on only the steps a test adds to g_now make new samples.
        g_now = 100.0;
        setup.input().pollInput();
    }

    InputGame& installGame()
    {
        auto* game = new InputGame();
        setup.setGame(game);
        return *game;
    }

    void type(const std::string& text)
    {
        // The cast keeps bytes above 127 small: \xa7 must arrive as 167, not as a sign-extended
        // value where char is signed.
        for (char c : text)
            setup.window().onWindowMessage(tovi::kov2::rend::WMChar, static_cast<unsigned char>(c));
    }

    AppSetup setup;
    // Initialised before the constructor's body runs, so it holds the manager from before any test
    // replaced it.
    IInputDeviceManager* m_savedDevices = inputDeviceManager;
};

} // namespace

// The click on a panel's button that closes the panel (the spawn screen's
// "Done") fires nothing: fire and alt fire stay off until both are let go,
// and the next press fires.
TEST(PanelClicks, AButtonHeldFromAPanelFiresOnlyOnceLetGo)
{
    struct Step {
        bool shown;
        float fire, alt;
        float firedFire, firedAlt;
    };
    // One flag covers both buttons. In the fifth step alt fire is pressed anew while fire is still
    // held from the panel, and it is blocked as well; only the sixth step, with both up, clears
    // the flag.
    const Step steps[] = {
        {false, 1, 0, 1, 0}, {false, 0, 0, 0, 0},   // no panel: a press fires
        {true, 1, 0, 0, 0},                          // the press on the panel's button
        {false, 1, 0, 0, 0}, {false, 1, 1, 0, 0},    // the panel gone, a button still held
        {false, 0, 0, 0, 0}, {false, 1, 0, 1, 0},    // let go; the next press fires
        {true, 0, 0, 0, 0}, {false, 0, 1, 0, 1},     // a panel shown and closed with no button down
    };
    // The caller keeps this flag between calls. It lives outside the loop because each step
    // depends on what the one before left in it.
    bool held = false;
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        tovi::kov2::io::PlayerInput input;
        // Both bits mark the inputs as present, so the values set below are stored and a blocked
        // button reads 0 because of the filter alone.
        input.setInputBit(tovi::kov2::io::PIFire, true);
        input.setInputBit(tovi::kov2::io::PIAltFire, true);
        input.setInput(tovi::kov2::io::PIFire, step.fire);
        input.setInput(tovi::kov2::io::PIAltFire, step.alt);
        tovi::tw::filterPanelClicks(input, step.shown, held);
        EXPECT_EQ(input.getInput(tovi::kov2::io::PIFire), step.firedFire);
        EXPECT_EQ(input.getInput(tovi::kov2::io::PIAltFire), step.firedAlt);
    }
}

TEST(TypedCharacters, RingCountRestartsAt256)
{
    // This test has no fixture to empty the ring for it.
    discardTypedChars();
    // Zero is the answer of an empty ring, which is why reading loops can stop at it.
    EXPECT_EQ(readTypedChar(), 0);
    // 300 pushes wrap at 256 and leave a count of 44: the 44 newest come
    // back from where the reading stood, then nothing.
    for (int i = 0; i < 300; ++i)
        writeTypedChar(char(i % 100 + 1));
    // Pushes 256 to 299 landed in slots 0 to 43, over the oldest characters. Reading starts at
    // slot 0, so the first one back is 256 % 100 + 1 = 57.
    for (int i = 256; i < 300; ++i)
        EXPECT_EQ(readTypedChar(), char(i % 100 + 1)) << i;
    EXPECT_EQ(readTypedChar(), 0);
    EXPECT_EQ(readTypedChar(), 0);

    writeTypedChar('x');
    writeTypedChar('y');
    EXPECT_EQ(readTypedChar(), 'x');
    // Drops the 'y' that is still waiting, not just what has been read.
    discardTypedChars();
    EXPECT_EQ(readTypedChar(), 0);
}

TEST_F(SetupInputTest, InputDevicesAreAskedForAndRetried)
{
    struct Case {
        const char* name;
        bool dedicated;
        int available;
        int failures;
        bool result;
        std::vector<int> asked;
        size_t sleeps;
        std::vector<std::string> lines;
    };
    // A dedicated server asks for 2, the keyboard alone, and a client for 63. With 15 available
    // the client's request is met only in part, yet it succeeds without a retry: one device is
    // enough. When nothing ever turns up, six requests are made with five waits between them, and
    // the failure line is logged just once.
    const std::vector<Case> cases = {
        {"dedicated server", true, 15, 0, true, {2}, 0,
         {"tryInitInput", "InitInpu okt", "KeyboardDevice is initialized"}},
        {"client", false, 15, 0, true, {63}, 0,
         {"tryInitInput", "InitInpu okt", "MouseDevice is initialized", "KeyboardDevice is initialized",
          "GameController_0_Device is initialized", "GameController_1_Device is initialized"}},
        {"two failures", false, 2, 2, true, {63, 63, 63}, 2,
         {"tryInitInput", "failed to init any inputDevices, try again", "InitInpu okt",
          "KeyboardDevice is initialized"}},
        {"no device ever", false, 0, 0, false, {63, 63, 63, 63, 63, 63}, 5,
         {"tryInitInput", "failed to init any inputDevices, try again"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new setup per row, as an earlier success would leave its threaded input behind and
        // spoil the check for one.
        AppSetup client;
        client.launchOptions().m_dedicated = c.dedicated;
        client.setInputRetrySleep(&fakeSleep);
        g_sleeps.clear();
        auto* devices = new ScriptedDevices(c.available, c.failures);
        inputDeviceManager = devices;
        MessageCapture capture;
        EXPECT_EQ(client.input().tryInitInput(), c.result);
        EXPECT_EQ(devices->asked, c.asked);
        EXPECT_EQ(g_sleeps, std::vector<uint32_t>(c.sleeps, 500));
        EXPECT_EQ(capture.texts(DTDebug), c.lines);
        // The threaded input exists exactly when the start succeeded, so callers can test for it
        // instead of keeping the result.
        EXPECT_EQ(client.getThreadedInput() != nullptr, c.result);
        // The global goes back before the release, so it does not point at a manager that may be
        // gone.
        inputDeviceManager = m_savedDevices;
        devices->release();
    }
}

TEST_F(SetupInputTest, DedicatedServerPassesWithTheNullManager)
{
    // The rest of the test relies on the null manager, so its presence is checked first.
    ASSERT_NE(dynamic_cast<NullInputDeviceManager*>(inputDeviceManager), nullptr);
    setup.launchOptions().m_dedicated = true;
    MessageCapture capture;
    ASSERT_TRUE(setup.input().tryInitInput());
    EXPECT_EQ(capture.texts(DTDebug),
              (std::vector<std::string>{"tryInitInput", "InitInpu okt", "KeyboardDevice is initialized"}));
    ASSERT_NE(setup.getThreadedInput(), nullptr);
    EXPECT_EQ(setup.getThreadedInput()->getRingSize(), 1024);
    EXPECT_FLOAT_EQ(setup.getTickLength(), 1.0f / 30.0f);

    // With no manager at all the start fails at once with an error line, and polling still returns
    // true. The fixture's destructor puts the pointer back.
    inputDeviceManager = nullptr;
    // The first setup already has a threaded input, so the failing start needs one of its own.
    AppSetup bare;
    EXPECT_FALSE(bare.input().tryInitInput());
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>{"No input device manager"}));
    EXPECT_EQ(bare.getThreadedInput(), nullptr);
    EXPECT_TRUE(bare.input().pollInput());
}

TEST_F(SetupInputTest, QuitEventsSignalsAndTheWindowSetTheQuitFlag)
{
    // A quit event ends the pump; what follows it stays queued.
    tovi::platform::postQuitEvent(0);
    // The values 0 and 1 tell the two events apart: the one taken from the queue after the pump
    // must be the second.
    tovi::platform::postQuitEvent(1);
    setup.window().pumpMessages();
    EXPECT_TRUE(setup.getQuit());
    tovi::platform::Event event;
    EXPECT_TRUE(tovi::platform::takeEvent(event));
    EXPECT_EQ(event.value, 1);

    // SIGINT and SIGTERM act as the quit event on any process.
    for (int signal : {SIGINT, SIGTERM}) {
        AppSetup client;
        // Must come before the raise; by default either signal would end the test process.
        ASSERT_TRUE(tovi::platform::catchQuitSignals());
        // A first pump without a signal shows that the flag comes from the signal and not from
        // something left over.
        client.window().pumpMessages();
        EXPECT_FALSE(client.getQuit());
        // std::raise returns only after the handler has run, so the very next pump can see the
        // signal without any wait.
        std::raise(signal);
        client.window().pumpMessages();
        EXPECT_TRUE(client.getQuit());
        // The signal is remembered for the whole process. Left set, it would make the next setup
        // quit on its first pump.
        tovi::platform::clearQuitSignal();
    }

    // Closing the window posts the quit event the next pump turns into the flag.
    AppSetup windowed;
    EXPECT_TRUE(windowed.window().waitForWindowFocus()); // no window: nothing to wait for
    ASSERT_TRUE(windowed.window().openWindow(800, 600, false));
    ASSERT_NE(windowed.getWindow(), nullptr);
    EXPECT_EQ(windowed.getWindow()->getTitle(), tovi::tw::getBuildStamp());
    EXPECT_TRUE(windowed.window().waitForWindowFocus());
    windowed.window().pumpMessages();
    EXPECT_FALSE(windowed.getQuit());
    windowed.getWindow()->close();
    windowed.window().pumpMessages();
    EXPECT_TRUE(windowed.getQuit());
}

TEST_F(SetupInputTest, ConsoleTakesTypedCharactersAndThePendingLine)
{
    // The request for another input language is answered with 1, while an ordinary key press gives
    // 0.
    EXPECT_EQ(setup.window().onWindowMessage(tovi::kov2::rend::WMInputLanguageChangeRequest, 0), 1);
    EXPECT_EQ(setup.window().onWindowMessage(tovi::kov2::rend::WMKeyDown, 30), 0);
    // Reading the flag clears it, so one key press is reported once.
    EXPECT_TRUE(tovi::tw::takeKeyPressed());
    EXPECT_FALSE(tovi::tw::takeKeyPressed());

    // Hidden, the console leaves typed characters where they are.
    type("~ab");
    // The update leaves the characters in the ring, so they are still there when the console is
    // shown and join the "c" typed later.
    EXPECT_FALSE(setup.textConsole().update());
    EXPECT_STREQ(mainConsole->getInputLine(), "");
    setup.setConsoleShown(true);
    type("c`\xa7");
    setup.textConsole().update();
    // Six characters were typed and three arrive: the tilde, the backquote and \xa7 are taken out
    // of the ring but not put into the line.
    EXPECT_STREQ(mainConsole->getInputLine(), "abc");
    EXPECT_EQ(readTypedChar(), 0);

    setup.textConsole().setRemoteConsoleCurrentLine(std::string(300, 'x'));
    setup.textConsole().update();
    // The pending line is cut to 255 characters, so only the start of a longer one survives.
    EXPECT_EQ(std::string(secondaryConsole->getInputLine()), std::string(255, 'x'));
    secondaryConsole->setInputLine("typed");
    setup.textConsole().update(); // taken once
    EXPECT_STREQ(secondaryConsole->getInputLine(), "typed");
    secondaryConsole->setInputLine("");
}

// Backspace, Home and End type no character: the window puts their keys
// among the typed characters, in the order pressed, for the menus' text
// fields; the console passes them by.
TEST_F(SetupInputTest, TheEditingKeysAreTypedInOrderAndPassTheConsoleBy)
{
    // The window's key codes (the keyboard usage numbers): Backspace, Home, End, A.
    constexpr uintptr_t c_backspace = 42, c_home = 74, c_end = 77, c_a = 4;
    discardTypedChars();
    type("ab");
    // The A key is in the list to show that a key press alone types nothing for ordinary keys;
    // their characters come with the separate character message.
    for (uintptr_t key : {c_backspace, c_backspace, c_home, c_a, c_end})
        setup.window().onWindowMessage(tovi::kov2::rend::WMKeyDown, key);
    type("c");
    std::string typed;
    for (char c = readTypedChar(); c != 0; c = readTypedChar())
        typed += c;
    using namespace tovi::tw;
    EXPECT_EQ(typed, (std::string{'a', 'b', TKBackspace, TKBackspace, TKHome, TKEnd, 'c'}));

    setup.setConsoleShown(true);
    type("x");
    // Backspace here must not delete the "x" already typed: the console skips the editing code,
    // and the line comes out as "xy" rather than "y".
    setup.window().onWindowMessage(tovi::kov2::rend::WMKeyDown, c_backspace);
    setup.window().onWindowMessage(tovi::kov2::rend::WMKeyDown, c_home);
    type("y");
    setup.textConsole().update();
    EXPECT_STREQ(mainConsole->getInputLine(), "xy");
    mainConsole->setInputLine("");
}

TEST_F(SetupInputTest, GameKeysQuitAndToggleTheServerConsole)
{
    GameInput nothing;
    setup.input().handleGameKeys(nothing);
    EXPECT_FALSE(setup.getQuit());

    // The console key works on a dedicated server once a game runs.
    struct Case {
        bool dedicated;
        bool game;
        bool toggles;
    };
    // One row toggles, and each of the others takes away one of the two conditions: the running
    // game, then the dedicated server.
    for (Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        AppSetup server;
        server.launchOptions().m_dedicated = c.dedicated;
        if (c.game)
            server.setGame(new InputGame());
        // A marker character: it is gone after a real toggle and still waiting when the key did
        // nothing.
        writeTypedChar('q');
        GameInput key = pressed(GIToggleConsole);
        server.input().handleGameKeys(key);
        EXPECT_EQ(server.isConsoleShown(), c.toggles);
        EXPECT_EQ(readTypedChar(), c.toggles ? 0 : 'q'); // toggling drops what was typed
        // The same record toggles a second time, so the method keeps no memory of a key being
        // held. It closes the console in the first row and changes nothing in the others.
        server.input().handleGameKeys(key);
        EXPECT_FALSE(server.isConsoleShown());
        discardTypedChars();
    }

    GameInput quit = pressed(GIQuit);
    setup.input().handleGameKeys(quit);
    EXPECT_TRUE(setup.getQuit());

    MessageCapture capture;
    GameInput all;
    // With every bit present, only the range check can refuse a value. Valid inputs end at 46, so
    // 47 fails.
    all.inputMask = ~uint64_t(0);
    EXPECT_FALSE(all.setInput(47, 1.0f));
    EXPECT_TRUE(all.setInput(GIQuit, 1.0f));
    EXPECT_FALSE(GameInput().setInput(GIQuit, 1.0f)); // not present in the record
    // Only the out-of-range call logs an error; a key missing from the record is refused silently.
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>{"1 setInput out of range: 47. Max is: 47"}));
}

TEST_F(SetupInputTest, ScreenShotKeyNeedsTheLocalPlayerWithMenuConsoleAndToolsAway)
{
    // The tools have to exist before the rows below can switch the one named "Benchmark".
    ASSERT_TRUE(tovi::tw::createEditorTools());
    world::IPlayer* player = world::playerManager->createPlayer(tovi::tw::TWPlayer::c_classId, "Shooter", 7);
    ASSERT_NE(player, nullptr);
    struct Case {
        const char* name;
        std::vector<int> localIds;
        bool menu;
        bool console;
        bool tool;
        bool taken;
    };
    // Each row after the first changes one condition of the good case. With {8, 7} only the first
    // id is looked up: 8 belongs to nobody, and the existing player 7 is not tried instead.
    const std::vector<Case> cases = {
        {"local player", {7}, false, false, false, true},
        {"no local player", {}, false, false, false, false},
        {"the first local id names nobody", {8, 7}, false, false, false, false},
        {"menu shown", {7}, true, false, false, false},
        {"console shown", {7}, false, true, false, false},
        {"editor tool active", {7}, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSetup client;
        client.localPlayerIds() = c.localIds;
        client.clientShell().setMenuShown(c.menu);
        client.setConsoleShown(c.console);
        tovi::tw::toolManager().setToolActive("Benchmark", c.tool);
        MessageCapture capture;
        GameInput key = pressed(GIScreenShot);
        client.input().handleGameKeys(key);
        EXPECT_EQ(capture.contains(DTDebug, "ScreenShot"), c.taken);
        EXPECT_EQ(client.getRenderSetup()->screenshots().m_request, c.taken);
        // The tool manager is shared by the process, so an active tool would carry over into the
        // next setup.
        tovi::tw::toolManager().unactivateAllTools();
    }

    // Without the key nothing is asked for.
    AppSetup client;
    // All other conditions for a screenshot are met here, so its absence is down to the missing
    // key alone.
    client.localPlayerIds() = {7};
    MessageCapture capture;
    GameInput nothing;
    client.input().handleGameKeys(nothing);
    EXPECT_FALSE(capture.contains(DTDebug, "ScreenShot"));
    EXPECT_FALSE(client.getRenderSetup()->screenshots().m_request);

    tovi::tw::toolManager().clear();
    // The player is taken out of the manager first, and only then is the test's own reference
    // given back.
    world::playerManager->removePlayer(player);
    player->release();
}

// The window keeps the mouse for the view only while a living local player
// looks through it: a menu, the console, an editor tool, no window or a
// dead player give it back.
TEST_F(SetupInputTest, TheMouseTurnsTheViewOfALivingLocalPlayerAlone)
{
    ASSERT_TRUE(tovi::tw::createEditorTools());
    auto* player = tovi::tw::TWPlayer::from(world::playerManager->createPlayer(tovi::tw::TWPlayer::c_classId, "Looker", 7));
    ASSERT_NE(player, nullptr);
    struct Case {
        const char* name;
        bool window, alive, menu, console, tool;
        std::vector<int> localIds;
        bool turns;
    };
    // Each row after the first differs from it in one condition, so a failing row names the
    // condition that is ignored.
    const std::vector<Case> cases = {
        {"a living local player", true, true, false, false, false, {7}, true},
        {"no window", false, true, false, false, false, {7}, false},
        {"dead", true, false, false, false, false, {7}, false},
        {"menu shown", true, true, true, false, false, {7}, false},
        {"console shown", true, true, false, true, false, {7}, false},
        {"editor tool active", true, true, false, false, true, {7}, false},
        {"no local player", true, true, false, false, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSetup client;
        if (c.window) {
            ASSERT_TRUE(client.window().openWindow(800, 600, false));
        }
        // All rows share one player, so its state is set in every row; the dead one would
        // otherwise stay dead for the rest.
        player->setAlive(c.alive);
        client.localPlayerIds() = c.localIds;
        client.clientShell().setMenuShown(c.menu);
        client.setConsoleShown(c.console);
        tovi::tw::toolManager().setToolActive("Benchmark", c.tool);
        EXPECT_EQ(client.pointer().mouseTurnsView(), c.turns);
        tovi::tw::toolManager().unactivateAllTools();
        if (c.window)
            client.getWindow()->close();
        // Closing a window posts a quit event, which is removed here before it can reach the next
        // row.
        tovi::platform::clearEvents();
    }
    tovi::tw::toolManager().clear();
    world::playerManager->removePlayer(player);
    player->release();
}

TEST_F(SetupInputTest, TerrainEditorTakesEverySampleAndGivesTheFrameItsCameraAndTexts)
{
    InputGame& game = installGame();
    startInput();
    ASSERT_NE(controlMapManager->create("setupTestEditorMap"), nullptr);
    setup.input().setPlayerControlMap("setupTestEditorMap", 5);
    setup.localPlayerIds() = {5};
    // The default brush, one full sample, and the template of its marker.
    halvo::test::DiskFileManager disk;
    m_dir.writeFile("level/brush8.raw", std::string("\xff\xff", 2));
    halvo::test::runQuiet("ObjectTemplate.create SimpleObject terrainMarker");
    // Enabled only after the brush file and the marker's template are in place.
    tool::TerrainEditor::enable();
    // Two and a half periods give two samples. The half left over keeps the clock away from a
    // sample boundary, where rounding could change the count.
    g_now += 2.5 * c_period;
    setup.input().pollInput();
    EXPECT_EQ(setup.getSampleCount(), 2);
    EXPECT_EQ(game.handed, (std::vector<int32_t>{5, 5})) << "the player's samples reach the game too";
    ASSERT_TRUE(tool::TerrainEditor::isEnabled());

    Mat4 flown = Mat4::identity();
    // Row 3 holds the translation, so this position is what the world camera must report after the
    // next poll.
    flown.setRow(3, Vec3(1.0f, 2.0f, 3.0f));
    tool::TerrainEditor::setCameraMatrix(flown);
    g_now += c_period;
    // The matrix set above reaches the world's camera through a poll with a sample due, not
    // through the setter alone.
    setup.input().pollInput();
    ASSERT_NE(world::objectManager->getCamera(), nullptr);
    EXPECT_EQ(world::objectManager->getCamera()->getAbsolutePosition(), Vec3(1.0f, 2.0f, 3.0f));

    // handleKeys brings the editor's status up to date and fillFrameInputs copies it for the
    // frame, so both run before the texts are checked.
    tool::TerrainEditor::handleKeys(nullptr);
    setup.fillFrameInputs();
    // A reference, so the later calls of fillFrameInputs show through it without fetching it
    // again.
    const tovi::tw::FrameInputs& in = setup.getRenderSetup()->frameInputs();
    EXPECT_TRUE(in.terrainEditorEnabled);
    EXPECT_EQ(in.editorCamera.getTranslation(), Vec3(1.0f, 2.0f, 3.0f));
    const std::pair<std::string, bool> texts[3] = {{"MoveCamera", true}, {"Paint Mode", true}, {"1.000000", true}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::make_pair(in.editorStatus[i].text, in.editorStatus[i].present), texts[i]) << i;
    tool::TerrainEditor::setEditMode(2);
    tool::TerrainEditor::handleKeys(nullptr);
    setup.fillFrameInputs();
    EXPECT_FALSE(in.editorStatus[2].present) << "Road mode shows no value";

    tool::TerrainEditor::disable();
    // The editor's state is static and outlives this test, so it is switched off and reset at the
    // end.
    tool::TerrainEditor::reset();
    setup.fillFrameInputs();
    EXPECT_FALSE(in.terrainEditorEnabled);
}

TEST_F(SetupInputTest, PollHandsEachSampleOfEachLocalPlayerToTheGame)
{
    InputGame& game = installGame();
    startInput();
    // No sample due: nothing handed on.
    EXPECT_TRUE(setup.input().pollInput());
    EXPECT_EQ(setup.getSampleCount(), 0);

    ASSERT_NE(controlMapManager->create("setupTestFootMap"), nullptr);
    // Gives player 5 an input ring; player 9 further down gets none on purpose.
    setup.input().setPlayerControlMap("setupTestFootMap", 5);
    setup.localPlayerIds() = {5};
    // Three and a half periods make three samples, and the half stays over for the next poll.
    g_now += 3.5 * c_period;
    EXPECT_TRUE(setup.input().pollInput());
    EXPECT_EQ(setup.getSampleCount(), 3);
    EXPECT_EQ(game.handed, (std::vector<int32_t>{5, 5, 5}));
    EXPECT_EQ(setup.getThreadedInput()->getNumPendingInputs(), 0);

    // A player without a ring is logged and still handed its record.
    game.handed.clear();
    setup.localPlayerIds() = {5, 9};
    MessageCapture capture;
    g_now += c_period;
    setup.input().pollInput();
    // The half period left and the full one added make 1.5, so one sample is due. It goes to the
    // players in the order of the local ids.
    EXPECT_EQ(game.handed, (std::vector<int32_t>{5, 9}));
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>{"Failed to get playerInput"}));

    // While the console is shown the samples are consumed, not handed on.
    game.handed.clear();
    setup.setConsoleShown(true);
    g_now += 2.0 * c_period;
    setup.input().pollInput();
    // The count still rises while the console is open, so the game does not get a burst of old
    // input once it closes.
    EXPECT_EQ(setup.getSampleCount(), 2);
    EXPECT_TRUE(game.handed.empty());
}
