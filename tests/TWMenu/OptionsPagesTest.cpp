// The options pages, the profile screen and the controls screen on a menu
// host without menu files, over an options host whose settings folder is a
// temporary one: the bytes each page writes, what it hands the engine, the
// profile screen's rows and errors, capture and the control tabs' files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "Engine/Core/Locale.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Matchmaking/ServerBrowser.h"
#include "TWGame/Profiles.h"
#include "TWGame/SettingsScript.h"
#include "TWMenu/ControlsMenu.h"
#include "TWMenu/HudFrame.h"
#include "TWMenu/HudScoreData.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuMapNode.h"
#include "TWMenu/OptionsPages.h"
#include "TWMenu/ProfileMenu.h"
#include "TWMenu/TWMenu.h"
#include "TwLumo/ListBox.h"
#include "TwLumo/PathNode.h"
#include "support/GeneratedDemo.h"
#include "support/SetupFixture.h"

using namespace tovi::tw;
namespace fs = std::filesystem;

namespace {

// The lines of a settings file that do something are settings, "rem" or "run".
void expectOnlySettings(const std::string& name, const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::string word = line.substr(0, line.find(' '));
        if (!word.empty() && word != "rem" && word != "run") {
            EXPECT_TRUE(isSettingsCommand(word)) << name << ": " << line;
        }
    }
}

// The application's settings folder is the test's folder; scripts are
// recorded, not run (the "game" setters of these tests have no application).
struct TestOptionsHost final : IOptionsHost, IProfileHost {
    explicit TestOptionsHost(std::string root) : root(std::move(root)) {}

    MenuOptionValues& optionValues() override { return values; }
    SoundOptionValues* soundValues() override { return &sound; }
    Profiles& profiles() override { return profileSet; }
    bool runSettingsScript(const std::string& name) override
    {
        ran.push_back(name);
        if (onRun)
            onRun(name);
        return fs::exists(root + name);
    }
    bool readSettingsFile(const std::string& name, std::string& text) override
    {
        return readWholeFile(root + name, text);
    }
    bool writeSettingsFile(const std::string& name, const std::string& text) override
    {
        // What a page writes, the application runs as settings: each of its commands must be one.
        expectOnlySettings(name, text);
        // The application's paths are relative ones, whose folders the writer makes.
        fs::create_directories(fs::path(root + name).parent_path());
        return !readOnly && writeWholeFile(root + name, text, 0600);
    }
    bool hasRenderer() override { return true; }
    std::vector<OptionsDisplayMode> displayModes() override { return modes; }
    void applyVideo(const VideoSettingValues& v, float effects) override
    {
        shadows = v.shadows;
        effectsDetail = effects;
    }
    void setMasterVolume(float volume) override { masterVolume = volume; }
    void setSoundDetailLevel(const std::string& level) override { detailLevel = level; }
    void setMaxVoices(int voices) override { maxVoices = voices; }
    void setPlayInHardware(bool hardware) override { playsInHardware = hardware ? 1 : 0; }
    void setMouseScale(float scale) override { mouseScale = scale; }
    void setMouseInvert(bool on) override { mouseInvert = on; }
    void applyTextureDetail(int levels, float bias) override
    {
        skipLevels = levels;
        mipMapBias = bias;
    }
    bool currentDisplayMode(OptionsDisplayMode& mode) override
    {
        mode = current;
        return true;
    }
    // As the renderer: only a mode of its table; a framed window takes its size.
    bool switchDisplayMode(const OptionsDisplayMode& mode) override
    {
        switches.push_back(mode);
        for (const OptionsDisplayMode& listed : modes)
            if (listed.width == mode.width && listed.height == mode.height && listed.bits == mode.bits) {
                current = listed;
                if (!fullScreen)
                    window = {mode.width, mode.height};
                return true;
            }
        return false;
    }
    void applyGraphicsDetail(const GraphicsDetail& d) override { detail = d; }
    void setLightmaps(bool on) override { lightmaps = on; }
    bool setGammaFactor(float factor) override
    {
        gamma = factor;
        return true;
    }
    // As a window system: full screen covers the 1024 x 768 desktop, the frame gives the size back.
    bool setFullScreen(bool on) override
    {
        if (on != fullScreen)
            window = on ? std::pair{desktop.width, desktop.height} : framed;
        if (on && !fullScreen)
            framed = window;
        fullScreen = on;
        return fullScreen;
    }
    bool isFullScreen() override { return fullScreen; }
    bool desktopMode(OptionsDisplayMode& mode) override
    {
        mode = desktop;
        return true;
    }
    bool windowSize(int& width, int& height) override
    {
        std::tie(width, height) = window;
        return true;
    }
    int hardwareBuffers() override { return buffers; }

    std::string getReadPath(const std::string& name) override { return root + name; }
    std::string getWritePath(const std::string& name) override { return root + name; }
    std::string getSettingsRoot() override { return root; }
    std::string localize(const std::string& key) override { return key; }
    void restartProgram() override { ++restarts; }
    std::string getPlayerName() override { return values.general.playerName; }
    void setPlayerName(const std::string& name) override
    {
        values.general.playerName = name;
        if (onReload)
            if (GeneralOptions* general = menu->menuComponents()->generalOptions())
                general->setPlayerName(name);
    }
    // As the application's: the pages reload and save through the menus.
    void reloadProfileOptions() override
    {
        if (onReload)
            onReload();
    }
    void saveGeneralOptions() override
    {
        if (onReload)
            saveGeneralSettings(menu);
    }

    std::string root;
    // The host the pages reload and save through, with onReload.
    tovi::tw::TWMenu* menu = nullptr;
    std::function<void()> onReload;
    std::function<void(const std::string&)> onRun;
    MenuOptionValues values;
    SoundOptionValues sound;
    Profiles profileSet{*this};
    std::vector<std::string> ran;
    std::vector<OptionsDisplayMode> modes;
    bool readOnly = false;
    bool shadows = true;
    float effectsDetail = -1.0f;
    float masterVolume = -1.0f;
    std::string detailLevel;
    int maxVoices = -1;
    int playsInHardware = -1; // -1 until the voices are switched
    float mouseScale = -1.0f;
    bool mouseInvert = true;
    int skipLevels = -1;
    float mipMapBias = 0.0f;
    OptionsDisplayMode current{800, 600, 32, 60};
    std::vector<OptionsDisplayMode> switches;
    GraphicsDetail detail{-1.0f, -1.0f, -1.0f};
    bool lightmaps = true;
    float gamma = -1.0f;
    bool fullScreen = false;
    OptionsDisplayMode desktop{1024, 768, 24, 60};
    std::pair<int, int> window{800, 600};
    std::pair<int, int> framed{800, 600};
    int buffers = 0;
    int restarts = 0;
};

struct OptionsApp final : NoMenuApplication {
    explicit OptionsApp(IOptionsHost& host) : host(host) {}
    IOptionsHost* optionsHost() override { return &host; }
    bool hasGame() override { return game; }
    bool renameLocalPlayer(const std::string& name) override
    {
        renames.push_back(name);
        return true;
    }
    IOptionsHost& host;
    bool game = false;
    std::vector<std::string> renames;
};

class OptionsPagesTest : public ::testing::Test {
protected:
    OptionsPagesTest()
    {
        host.menu = &menu;
        for (const char* profile : {"Custom", "Default"})
            m_dir.writeFile(std::string("Settings/Profiles/") + profile + "/GeneralOptions.con",
                            "rem *** Generated ***\n\ngame.setPlayerName \"Alan\"\n");
        m_dir.writeFile("Settings/Profiles/Default/Controls/Air.con", "rem air\n");
        m_dir.writeFile("Settings/Video.con", "rem ** Custom **\n");
        host.profileSet.m_showMainProfile = 0;
    }
    std::string file(const std::string& name) const { return m_dir.readFile(name); }
    std::string data(const std::string& path)
    {
        std::string text;
        menu.getDataText(path, text);
        return text;
    }
    // The in-game screen with the map vote panel, which shows the pointer.
    void showMapVoteWithPointer()
    {
        auto* path = new tovi::lumo::PathNode;
        path->setName("Path");
        ASSERT_NE(menu.getSystem()->registerObject(path, nullptr), nullptr);
        auto* screen = new tovi::lumo::NameNode;
        screen->setName("InGame");
        ASSERT_NE(menu.getSystem()->registerObject(screen, nullptr), nullptr);
        menu.requestScreen(MSInGame);
        menu.inGameComponents()->showMapVote(1, 2);
        menu.paint();
        menu.paint();
    }

    halvo::test::TempDir m_dir;
    FileManagerScope m_files{new tovi::kov2::Win32FileSystem};
    TestOptionsHost host{m_dir.path() + "/"};
    OptionsApp app{host};
    TWMenu menu{app};
    MenuComponents& components = *menu.menuComponents();
};

TEST_F(OptionsPagesTest, TheGeneralPageWritesItsFileIntoTheProfileAndConfirms)
{
    menu.setDataText("Options/General/PlayerName", "Carol \"Ann\"");
    host.values.general.crossHairColor = {255, 0, 12};
    ASSERT_EQ(menu.callAction("Options/General/SaveGeneralOptions"), "true");
    const std::string text = file("Settings/Profiles/Custom/GeneralOptions.con");
    EXPECT_EQ(text.rfind("rem *** Generated ***\n\ngame.setPlayerName \"Carol Ann\"\ngame.setConnection 2\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("game.setCrossHairColor 255.000000 0.000000 12.000000\n"), std::string::npos);
    EXPECT_NE(text.find("chat.setTimeUntilMessageRemoved "), std::string::npos);
    EXPECT_EQ(file("Settings/GeneralOptions.con"), "rem ** Custom **\nrun Profiles/Custom/GeneralOptions.con\n");
    EXPECT_EQ(host.ran.back(), "Settings/GeneralOptions.con");
    EXPECT_EQ(data("Options/ShowConfirmText"), "3");
    // Unwritable: 4; with a profile panel open nothing is confirmed.
    host.readOnly = true;
    components.generalOptions()->saveGeneralOptions();
    EXPECT_EQ(data("Options/ShowConfirmText"), "4");
    menu.setDataText("Options/ShowConfirmText", "0");
    host.profileSet.m_showProfile = true;
    components.generalOptions()->saveGeneralOptions();
    EXPECT_EQ(data("Options/ShowConfirmText"), "0");
}

// A name changed while a game runs renames the game's local player, once.
TEST_F(OptionsPagesTest, ANewNameSavedInGameRenamesTheLocalPlayer)
{
    GeneralOptions& general = *components.generalOptions();
    menu.setDataText("Options/General/PlayerName", "Bob");
    general.saveGeneralOptions();
    EXPECT_TRUE(app.renames.empty()) << "no game";
    app.game = true;
    menu.setStartingGame(SGJoined);
    menu.setDataText("Options/General/PlayerName", "Bob \"Two\"");
    general.saveGeneralOptions();
    general.saveGeneralOptions();
    EXPECT_EQ(app.renames, std::vector<std::string>{"Bob Two"});
}

TEST_F(OptionsPagesTest, SavingUnderDefaultWritesCustomAndMakesItCurrent)
{
    host.profileSet.setProfile("Default");
    ASSERT_EQ(host.profileSet.getProfileName(), "Default");
    components.soundOptions()->saveSoundOptions();
    EXPECT_EQ(host.profileSet.getProfileName(), "Custom");
    EXPECT_EQ(file("Settings/Sound.con"), "rem ** Custom **\nrun Profiles/Custom/Sound.con\n");
    EXPECT_FALSE(fs::exists(m_dir.path() + "/Settings/Profiles/Default/Sound.con"));
}

// A LAN join reads the profile's general options back before it starts; adding
// a typed server keeps them, unless an add is pending or the LAN list has it.
// An old-style name line in the file marks a read, the page's name in it a write.
TEST_F(OptionsPagesTest, TheJoinScreensReadOrWriteTheGeneralOptions)
{
    const std::string profileFile = "Settings/Profiles/Custom/GeneralOptions.con";
    const halvo::test::WorkingFolder here(m_dir.path()); // the server list is written by the engine's files
    tovi::matchmaking::ServerBrowser& browser = components.serverInfo()->browser;
    browser.allServers[{"127.0.0.1", 14567}];
    tovi::matchmaking::RowList::Row cells(16);
    cells[tovi::matchmaking::SCAddress].text = "127.0.0.3";
    browser.lanList.appendRow(cells);
    const auto add = [&](const char* address) {
        menu.setDataText("Join/AddServer/IP1", address);
        components.internetMenu()->addServer();
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        bool reads, writes;
    };
    const Case cases[] = {
        {"LAN join", [&] { components.lanMenu()->continueLanJoin("127.0.0.1:14567"); }, true, false},
        {"listed server", [&] { add("127.0.0.1"); }, false, true},
        {"LAN server", [&] { add("127.0.0.3"); }, false, false},
        {"no address", [&] { add(""); }, false, true},
        {"new server", [&] { add("127.0.0.2"); }, false, true},
        {"add pending", [&] { add("127.0.0.4"); }, false, false},
    };
    for (const Case& c : cases) {
        m_dir.writeFile(profileFile, "PlayerName=Zed\n");
        menu.setDataText("Options/General/PlayerName", "Bob");
        c.act();
        EXPECT_EQ(data("Options/General/PlayerName"), c.reads ? "Zed" : "Bob") << c.what;
        EXPECT_EQ(file(profileFile).find("game.setPlayerName \"Bob\"\n") != std::string::npos, c.writes) << c.what;
    }
    EXPECT_TRUE(browser.addPending);
    EXPECT_TRUE(fs::exists(m_dir.path() + "/Settings/Profiles/Custom/ServerList.dat"));
}

// The HUD applies the options in game: the controls' mouse by the page of
// what the player does (the common page's sensitivity while dead, the
// infantry page's on foot), the general page's minimap settings.
TEST_F(OptionsPagesTest, TheHudAppliesTheMousePagesAndTheMinimapSettings)
{
    ControlOptionValues& pages = host.values.controls;
    pages.common.mouseSensitivitySaved = 0.2f;
    pages.infantry.mouseSensitivitySaved = 0.6f;
    host.values.general.staticMinimap = false;
    host.values.general.minimapTransparency = 40;
    HudFrame frame;
    frame.hasPlayer = frame.hasGame = true;
    const float forward[3] = {0, 0, 1};
    menu.updateHud(0.1f, 1.0f, frame, forward);   // dead
    EXPECT_FLOAT_EQ(host.mouseScale, 0.2f * 5 + 0.1f);
    frame.alive = frame.controlsSoldier = frame.hasSoldier = true;
    menu.updateHud(0.1f, 1.0f, frame, forward);
    EXPECT_FLOAT_EQ(host.mouseScale, 0.6f * 5 + 0.1f);
    const MenuMapNode& map = menu.inGameComponents()->mapNode();
    EXPECT_FLOAT_EQ(map.getOpacity(), 0.6f);
    EXPECT_FALSE(map.isStaticMinimap());

    // A panel that shows the pointer (the map vote its key opens) moves it
    // as the menus do, and the view has the infantry page's again after it.
    showMapVoteWithPointer();
    ASSERT_TRUE(menu.hasPointer());
    menu.updateHud(0.1f, 1.0f, frame, forward);
    EXPECT_FLOAT_EQ(host.mouseScale, 0.2f * 5 + 0.1f);
    menu.inGameComponents()->showMapVote(1, 0);
    menu.paint();
    menu.updateHud(0.1f, 1.0f, frame, forward);
    EXPECT_FLOAT_EQ(host.mouseScale, 0.6f * 5 + 0.1f);
}

TEST(OptionsPagesRows, DisplayModesAreFourByThreeOrSpansOfThreeScreens)
{
    const std::vector<OptionsDisplayMode> modes = {
        {1280, 1024, 32, 60}, {1024, 768, 32, 60}, {1024, 768, 32, 75}, {800, 600, 32, 60},
        {640, 480, 16, 60},   {3072, 768, 32, 60}, {512, 384, 32, 60},  {1920, 1080, 32, 60}};
    EXPECT_EQ(listedDisplayModes(modes, false),
              (std::vector<std::string>{"1024x768x32", "800x600x32", "640x480x16", "3072x768x32"}));
    EXPECT_EQ(listedDisplayModes(modes, true)[1], "1024x768x32 @ 75");
    const OptionsDisplayMode mode = parseDisplayModeRow("1024x768x16 @ 85");
    EXPECT_EQ(mode.width * 10000 + mode.height + mode.bits + mode.refresh, 1024 * 10000 + 768 + 16 + 85);
    EXPECT_EQ(parseDisplayModeRow("garbage").width, 800);
}

TEST_F(OptionsPagesTest, TheVideoPageListsTheRenderersModesAndSavesTheChosenRow)
{
    host.modes = {{1280, 1024, 32, 60}, {1024, 768, 32, 60}, {800, 600, 32, 60}};
    host.values.video.displayWidth = 1024;
    host.values.video.displayHeight = 768;
    host.values.video.current.shadows = false;
    host.values.video.current.viewDistance = 150;
    ASSERT_EQ(menu.callAction("Options/Video/LoadVideoOptions"), "true");
    EXPECT_EQ(menu.listRows("Options/Video/DisplayModeList"), "1024x768x32\t\n800x600x32\t");
    ASSERT_EQ(menu.callAction("Options/Video/SaveVideoOptions"), "true");
    const std::string text = file("Settings/Profiles/Custom/Video.con");
    EXPECT_EQ(text.rfind("rem *** Generated ***\n\ngame.setGameDisplayMode 1024 768 32 0\ngame.setDetailTexture 1\n"
                         "game.setShadows 0\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("game.setMenuViewdistance 100\n"), std::string::npos);
    EXPECT_FALSE(host.shadows);
    EXPECT_FLOAT_EQ(host.effectsDetail, 0.5f);
}

// The saved row reaches the window and the renderer, once; a mode the
// renderer lacks leaves the one it has.
TEST_F(OptionsPagesTest, SavingAnotherRowSwitchesTheDisplayMode)
{
    host.modes = {{1024, 768, 32, 60}, {800, 600, 32, 60}, {640, 480, 32, 60}};
    ASSERT_EQ(menu.callAction("Options/Video/LoadVideoOptions"), "true");
    auto* list = static_cast<tovi::lumo::TwListBoxData*>(menu.getSystem()->findObject("Options/Video/DisplayModeList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getSelectedRow(), 1);
    list->setSelectedRowQuiet(2);
    ASSERT_EQ(menu.callAction("Options/Video/SaveVideoOptions"), "true");
    ASSERT_EQ(host.switches.size(), 1u);
    EXPECT_EQ(host.current.width * 10000 + host.current.height, 640 * 10000 + 480);
    EXPECT_EQ(file("Settings/Profiles/Custom/Video.con").find("game.setGameDisplayMode 640 480 32 0\n"), 23u);
    VideoOptions& video = *components.videoOptions();
    video.applyVideoOptions();
    EXPECT_EQ(host.switches.size(), 1u) << "the mode in effect is not set again";
    host.values.video.displayWidth = 1280;
    host.values.video.displayHeight = 1024;
    video.applyVideoOptions();
    EXPECT_EQ(host.switches.size(), 2u);
    EXPECT_EQ(host.current.width, 640);
    // A texture detail saved takes effect at the next frame: 5 loads whole
    // textures with a bias of -1.5; the one in effect loads nothing again.
    host.values.video.current.detailTexture = 5;
    host.values.video.detailTextureInEffect = 2;
    video.saveVideoOptions();
    video.update();
    EXPECT_EQ(host.skipLevels, 0);
    EXPECT_FLOAT_EQ(host.mipMapBias, -1.5f);
    host.skipLevels = -1;
    video.saveVideoOptions();
    video.update();
    EXPECT_EQ(host.skipLevels, -1);
    // At the start the profile's detail is given to the engine all the same.
    host.values.video.current.detailTexture = 2;
    components.reloadProfileOptions(true);
    video.update();
    EXPECT_EQ(host.skipLevels, 2);
    int levels = -1;
    float bias = 1.0f;
    EXPECT_TRUE(textureDetail(1, levels, bias));
    EXPECT_EQ(levels * 10 + int(bias), 30);
    EXPECT_FALSE(textureDetail(6, levels, bias));
}

TEST_F(OptionsPagesTest, APresetLeftBecomesTheCustomSet)
{
    m_dir.writeFile("Settings/Default/VideoMedium.con", "game.setShadows 1\n");
    VideoOptions& video = *components.videoOptions();
    host.values.video.performance = 2;
    host.values.video.presets[1] = host.values.video.current;
    video.checkPerformance();
    EXPECT_EQ(host.ran.size() >= 3 ? host.ran[host.ran.size() - 2] : "", "Settings/Default/VideoMedium.con");
    EXPECT_EQ(host.values.video.performance, 2);
    host.values.video.current.effectsQuality = 3;
    video.checkPerformance();
    EXPECT_EQ(host.values.video.performance, 0);
}

// Graphics quality sets the engine's three detail values, effects quality
// the effects' detail, and the light-map switch the meshes' light maps; a
// quality outside 1 to 3 changes nothing.
TEST_F(OptionsPagesTest, TheQualitiesAndTheLightMapsReachTheEngine)
{
    host.modes = {{800, 600, 32, 60}};
    struct Case {
        int graphics, effects;
        bool lightmaps;
        GraphicsDetail detail;
        float effectsDetail;
    };
    const Case cases[] = {{1, 1, false, {1.0f, 0.3f, 0.6f}, 0.3f},
                          {2, 2, true, {1.5f, 0.5f, 0.8f}, 0.5f},
                          {3, 3, false, {2.0f, 1.0f, 1.0f}, 1.0f},
                          {4, 0, true, {-1.0f, -1.0f, -1.0f}, 0.0f}};
    VideoOptions& video = *components.videoOptions();
    for (const Case& c : cases) {
        host.detail = {-1.0f, -1.0f, -1.0f};
        ASSERT_TRUE(menu.setDataText("Options/Video/GraphicsQuality", std::to_string(c.graphics)));
        ASSERT_TRUE(menu.setDataText("Options/Video/EffectsQuality", std::to_string(c.effects)));
        ASSERT_TRUE(menu.setDataText("Options/Video/Lightmaps", c.lightmaps ? "1" : "0"));
        video.applyVideoOptions();
        EXPECT_FLOAT_EQ(host.detail.geometryScale, c.detail.geometryScale) << c.graphics;
        EXPECT_FLOAT_EQ(host.detail.objectLodFactor, c.detail.objectLodFactor) << c.graphics;
        EXPECT_FLOAT_EQ(host.detail.rendererDetail, c.detail.rendererDetail) << c.graphics;
        EXPECT_FLOAT_EQ(host.effectsDetail, c.effectsDetail) << c.effects;
        EXPECT_EQ(host.lightmaps, c.lightmaps);
    }
}

// The page's gamma reaches the renderer at the next update; "gammaFactor"'s
// setter refuses what is no gamma, and the page shows the one in effect.
TEST_F(OptionsPagesTest, TheGammaFollowsThePageAndRefusesNoGamma)
{
    VideoOptions& video = *components.videoOptions();
    ASSERT_TRUE(menu.setDataText("Options/Video/GammaFactor", "1.5"));
    EXPECT_FLOAT_EQ(host.gamma, -1.0f) << "not before the update";
    video.update();
    EXPECT_FLOAT_EQ(host.gamma, 1.5f);
    for (float bad : {0.0f, -2.0f, std::nanf("")}) {
        video.setGammaFactor(bad);
        EXPECT_FLOAT_EQ(video.getGammaFactor(), 1.5f) << bad;
    }
    ASSERT_TRUE(menu.setDataText("Options/Video/GammaFactor", "-1"));
    video.update();
    EXPECT_FLOAT_EQ(host.gamma, 1.5f);
    EXPECT_FLOAT_EQ(std::stof(data("Options/Video/GammaFactor")), 1.5f);
}

// The reset applies 800 x 600 x 32, the restore reads the profile again and
// applies its mode; a menu frame resets a mode the renderer refused (once),
// and restores the chosen mode when the window system moved the window.
TEST_F(OptionsPagesTest, TheDisplayModeIsResetAndRestored)
{
    host.modes = {{1024, 768, 32, 60}, {800, 600, 32, 60}, {640, 480, 32, 60}};
    VideoOptions& video = *components.videoOptions();
    auto at = [this] { return std::to_string(host.current.width) + "x" + std::to_string(host.current.height); };
    auto choose = [&](int width, int height) {
        host.values.video.displayWidth = width;
        host.values.video.displayHeight = height;
        video.applyVideoOptions();
    };
    choose(640, 480);
    EXPECT_EQ(at(), "640x480");
    video.resetDisplayMode();
    EXPECT_EQ(at(), "800x600");
    EXPECT_EQ(video.modeToApply().width * 10000 + video.modeToApply().height + video.modeToApply().bits,
              800 * 10000 + 600 + 32);
    host.ran.clear();
    video.restoreChosenMode();
    EXPECT_EQ(at(), "640x480");
    EXPECT_EQ(host.ran.size() >= 1 ? host.ran[0] : "", "Settings/Video.con");
    // Nothing changed: a menu frame does nothing.
    const size_t switches = host.switches.size();
    host.ran.clear();
    video.checkDisplayMode();
    EXPECT_EQ(host.switches.size(), switches);
    EXPECT_TRUE(host.ran.empty());

    // A mode the renderer lacks: the window keeps its mode until the next frame resets it.
    choose(1280, 1024);
    EXPECT_EQ(at(), "640x480");
    video.checkDisplayMode();
    EXPECT_EQ(at(), "800x600");
    host.modes.pop_back();
    host.modes.erase(host.modes.begin() + 1);
    host.current = {1024, 768, 32, 60};
    const size_t beforeReset = host.switches.size();
    video.resetDisplayMode();
    video.checkDisplayMode();
    video.checkDisplayMode();
    EXPECT_EQ(host.switches.size(), beforeReset + 1) << "a refused reset is not tried again";

    // The window system resized the window: the chosen mode comes back.
    host.modes = {{1024, 768, 32, 60}, {800, 600, 32, 60}, {640, 480, 32, 60}};
    choose(640, 480);
    host.window = {700, 500};
    video.checkDisplayMode();
    EXPECT_EQ(host.window, (std::pair<int, int>{640, 480}));
    host.ran.clear();
    video.checkDisplayMode();
    EXPECT_TRUE(host.ran.empty()) << "restored once";
}

// Full screen covers the desktop and draws at its size (at the desktop's
// depth where the chosen one is not offered); back in the frame the chosen
// mode returns. A window the window system took out of full screen makes
// the page's choice follow.
TEST_F(OptionsPagesTest, FullScreenDrawsAtTheDesktopsSize)
{
    host.modes = {{1024, 768, 24, 60}, {800, 600, 32, 60}};
    VideoOptions& video = *components.videoOptions();
    video.applyVideoOptions();
    ASSERT_TRUE(menu.setDataText("Options/Video/FullScreen", "1"));
    video.applyVideoOptions();
    EXPECT_TRUE(host.fullScreen);
    EXPECT_EQ(host.current.width * 10000 + host.current.height, 1024 * 10000 + 768);
    EXPECT_EQ(video.modeToApply().width, 800) << "the chosen mode stays the one to apply";
    host.setFullScreen(false);
    video.checkDisplayMode();
    EXPECT_EQ(data("Options/Video/FullScreen"), "false");
    EXPECT_EQ(host.current.width * 10000 + host.current.height, 800 * 10000 + 600);
    EXPECT_EQ(host.window, (std::pair<int, int>{800, 600}));
}

TEST_F(OptionsPagesTest, SoundValuesAreAppliedAndAQualityChangeAsksForARestart)
{
    EXPECT_STREQ(soundDetailName(4), "MEDIUM");
    EXPECT_STREQ(soundDetailName(0), "MEDIUM");
    EXPECT_STREQ(soundDetailName(3), "HIGH");
    SoundOptions& sound = *components.soundOptions();
    host.sound.soundDetail = 4;
    host.sound.masterVolume = 40;
    sound.applySoundOptions();
    EXPECT_EQ(host.detailLevel, "MEDIUM");
    EXPECT_FLOAT_EQ(host.masterVolume, 0.4f);
    EXPECT_EQ(sound.state(), SoundOptions::SApplied);
    // Hardware voices: all the driver's buffers but one.
    EXPECT_EQ(host.playsInHardware, 0);
    host.sound.hardware = true;
    host.buffers = 17;
    sound.applySoundOptions();
    EXPECT_EQ(host.maxVoices, 16);
    EXPECT_EQ(host.playsInHardware, 1);
    host.buffers = 1;
    host.maxVoices = -1;
    sound.applySoundOptions();
    EXPECT_EQ(host.maxVoices, -1);
    EXPECT_EQ(host.playsInHardware, 0);
    // Muted: heard at 0, kept in the file.
    host.sound.disableSound = true;
    host.sound.quality = 2;
    host.sound.qualityInEffect = 1;
    sound.saveSoundOptions();
    const std::string text = file("Settings/Profiles/Custom/Sound.con");
    EXPECT_EQ(text.rfind("rem *** 3D settings ***\nSound.setDopplerFactor 1\n", 0), 0u);
    EXPECT_NE(text.find("rem *** Generated ***\n\ngame.setDisableSound 1\n"), std::string::npos);
    EXPECT_NE(text.find("game.setMasterVolume 40\n"), std::string::npos);
    sound.update();
    EXPECT_FLOAT_EQ(host.masterVolume, 0.0f);
    EXPECT_EQ(data("InfoErrorMessage/InfoText"), "CONFIRMATioN_SAVE_RESTART_GAME");
    EXPECT_EQ(sound.state(), SoundOptions::SApplied);
}

// Quality and detail take effect at the next start: from the first save
// that changes one, every apply of the run says so; a voice count alone
// is applied at once and asks for nothing.
TEST_F(OptionsPagesTest, TheRestartNoticeComesAfterEveryApplyOnceAQualityOrDetailChanged)
{
    SoundOptions& sound = *components.soundOptions();
    SoundOptionValues& v = host.sound;
    v.channels = v.channelsInEffect = 24;
    v.quality = v.qualityInEffect = 1;
    v.soundDetail = v.soundDetailInEffect = 2;
    sound.applySoundOptions();
    const auto saveAndApply = [&] {
        menu.setDataText("InfoErrorMessage/InfoText", "");
        sound.saveSoundOptions();
        EXPECT_EQ(sound.state() & SoundOptions::SPending, SoundOptions::SPending);
        sound.update();
        EXPECT_EQ(sound.state(), SoundOptions::SApplied);
        return data("InfoErrorMessage/InfoText") == "CONFIRMATioN_SAVE_RESTART_GAME";
    };
    v.channels = 32;
    EXPECT_FALSE(saveAndApply());
    EXPECT_EQ(host.maxVoices, 32);
    v.channelsInEffect = 32;
    v.soundDetail = 3;
    EXPECT_TRUE(saveAndApply());
    EXPECT_TRUE(sound.restartPending());
    v.soundDetailInEffect = 3;
    EXPECT_TRUE(saveAndApply());
    // Without a save nothing is applied and nothing said.
    menu.setDataText("InfoErrorMessage/InfoText", "");
    sound.update();
    EXPECT_EQ(data("InfoErrorMessage/InfoText"), "");
}

// An apply hands the menus the page's volumes and music switch, and the
// music takes them; a volume the profile's file holds outside 0..100 is
// heard at its bound. "Reset" runs the profile's file again.
TEST_F(OptionsPagesTest, AnApplyGivesTheMenusTheirVolumesAndResetRunsTheProfileAgain)
{
    SoundOptions& sound = *components.soundOptions();
    struct Case {
        int master, music;
        bool disable, musicOn;
        float heard;
    } cases[] = {{50, 50, false, true, 0.25f}, {150, 40, true, false, 0.4f}, {80, 250, false, true, 0.8f},
                 {-20, 50, false, true, 0.01f}};
    for (const Case& c : cases) {
        host.sound.masterVolume = c.master;
        host.sound.menuMusicVolume = c.music;
        host.sound.disableSound = c.disable;
        host.sound.musicOnOff = c.musicOn;
        sound.applySoundOptions();
        const MenuSoundOptionValues& heard = menu.soundOptions();
        EXPECT_FLOAT_EQ(menu.sounds().getMusicVolume(), c.heard) << c.master << " " << c.music;
        EXPECT_EQ(heard.getDisableSound(), c.disable);
        EXPECT_EQ(heard.getMusicOnOff(), c.musicOn);
    }
    host.sound.menuMusicVolume = -1;
    sound.applySoundOptions();
    EXPECT_EQ(menu.soundOptions().getMusicVolume(), -1) << "no music volume set: no music";
    // The localised voices' folder of the installation's language.
    EXPECT_EQ(menu.soundOptions().getDialogLanguage(), "UsEnglish");
    for (const char* language : {"German", "Japanese"})
        EXPECT_STREQ(SoundOptions::getDialogLanguage(language), language);
    EXPECT_STREQ(SoundOptions::getDialogLanguage("English"), "UsEnglish");

    m_dir.writeFile("Settings/Sound.con", redirectionText("Custom", "Sound.con"));
    host.ran.clear();
    EXPECT_EQ(menu.callAction("Options/Sound/ResetSoundOptions"), "true");
    EXPECT_EQ(host.ran, std::vector<std::string>{"Settings/Sound.con"});
}

// The profile screen's rows and actions.
TEST_F(OptionsPagesTest, TheProfileScreen)
{
    // A fresh installation: one row, "Custom".
    ASSERT_EQ(menu.callAction("Profile/InitProfile"), "true");
    EXPECT_EQ(menu.listRows("Profile/ProfileList"), "Alan\tCustom\t");
    // "default" typed as a new name leaves "Custom" current.
    menu.setDataText("Profile/ProfileName", "default");
    menu.callAction("Profile/UseProfile");
    EXPECT_EQ(data("Options/Profile"), "Custom");
    // A name with a blank: a folder with an underscore, listed with the blank.
    menu.setDataText("Profile/ProfileName", "Test Two");
    menu.callAction("Profile/UseProfile");
    EXPECT_TRUE(fs::is_directory(m_dir.path() + "/Settings/Profiles/Test_Two"));
    EXPECT_EQ(data("Options/Profile"), "Test_Two");
    EXPECT_EQ(file("Settings/Profile.con"), "rem ** Test_Two **\ngame.setProfile \"Test_Two\"");
    EXPECT_NE(menu.listRows("Profile/ProfileList").find("\tTest Two\t"), std::string::npos);
    // A refused name only sets the error.
    menu.setDataText("Profile/ProfileName", "../up");
    menu.callAction("Profile/UseProfile");
    EXPECT_EQ(data("Profile/ShowProfileError"), "1");
    // Deleting "Custom" only shows the error.
    auto* list = static_cast<tovi::lumo::TwListBoxData*>(menu.getSystem()->findObject("Profile/ProfileList"));
    ASSERT_NE(list, nullptr);
    list->setSelectedRowQuiet(list->findRowInColumn(1, "Custom"));
    menu.callAction("Profile/DeleteProfile");
    EXPECT_EQ(data("InfoErrorMessage/ErrorText"), "ERROR_DELETE_CUSTOM_PROFILE");
    EXPECT_TRUE(fs::is_directory(m_dir.path() + "/Settings/Profiles/Custom"));
    EXPECT_EQ(list->getRowCount(), 2);
}

// A profile switch keeps what the running program uses: the new profile's
// other sound quality still asks for a restart at its save; the name typed
// for the new profile is saved into it.
TEST_F(OptionsPagesTest, AProfileSwitchKeepsTheValuesInEffectAndTheName)
{
    host.onReload = [this] { components.reloadProfileOptions(); };
    host.onRun = [this](const std::string& name) {
        if (name == "Settings/Sound.con") // its "game.setQuality 2"
            host.sound.quality = host.sound.qualityInEffect = 2;
    };
    host.sound.quality = host.sound.qualityInEffect = 1;
    menu.setDataText("Options/General/PlayerName", "Dana");
    menu.setDataText("Profile/ProfileName", "Second");
    ASSERT_EQ(menu.callAction("Profile/UseProfile"), "true");
    EXPECT_EQ(data("Options/Profile"), "Second");
    EXPECT_NE(file("Settings/Profiles/Second/GeneralOptions.con").find("game.setPlayerName \"Dana\"\n"),
              std::string::npos);
    components.soundOptions()->update();
    EXPECT_EQ(data("InfoErrorMessage/InfoText"), "CONFIRMATioN_SAVE_RESTART_GAME");
}

// "New" asks for a profile name only: the new profile starts from the
// current player name. Going back to another profile, by typing its name
// or by its row, gives it its own player name and leaves its file alone.
TEST_F(OptionsPagesTest, EachProfileKeepsItsOwnPlayerName)
{
    host.onReload = [this] { components.reloadProfileOptions(); };
    ASSERT_EQ(menu.callAction("Profile/InitProfile"), "true");
    auto newProfile = [this](const char* name) {
        menu.callAction("Profile/NewProfile");
        EXPECT_EQ(data("Profile/ProfileName"), "");
        menu.setDataText("Profile/ProfileName", name);
        menu.callAction("Profile/UseProfile");
    };
    const std::string bobFile = "Settings/Profiles/Bob/GeneralOptions.con";
    const std::string customFile = "Settings/Profiles/Custom/GeneralOptions.con";
    newProfile("Bob");
    EXPECT_EQ(data("Options/Profile"), "Bob");
    EXPECT_EQ(data("Options/General/PlayerName"), "Alan");
    EXPECT_NE(file(bobFile).find("game.setPlayerName \"Alan\"\n"), std::string::npos) << file(bobFile);
    menu.setDataText("Options/General/PlayerName", "Bobby");
    menu.callAction("Options/General/SaveGeneralOptions");

    newProfile("Custom");
    EXPECT_EQ(data("Options/Profile"), "Custom");
    EXPECT_EQ(data("Options/General/PlayerName"), "Alan");
    EXPECT_NE(file(customFile).find("game.setPlayerName \"Alan\"\n"), std::string::npos) << file(customFile);
    EXPECT_NE(file(bobFile).find("game.setPlayerName \"Bobby\"\n"), std::string::npos) << file(bobFile);
    EXPECT_EQ(menu.listRows("Profile/ProfileList"), "Bobby\tBob\t\nAlan\tCustom\t");

    // Bob's row chosen.
    auto* list = static_cast<tovi::lumo::TwListBoxData*>(menu.getSystem()->findObject("Profile/ProfileList"));
    ASSERT_NE(list, nullptr);
    list->setSelectedRowQuiet(list->findRowInColumn(1, "Bob"));
    menu.callAction("Profile/SelectProfile");
    EXPECT_EQ(data("Options/Profile"), "Bob");
    EXPECT_EQ(data("Options/General/PlayerName"), "Bobby");
    EXPECT_NE(file(customFile).find("game.setPlayerName \"Alan\"\n"), std::string::npos) << file(customFile);
}

// The profile's own files are settings too, and the allow-list holds the
// settings and nothing beside them.
TEST(SettingsFiles, TheProfileWritersWriteSettingsAndTheListHoldsNothingElse)
{
    expectOnlySettings("Profile.con", profileScriptText("Custom"));
    expectOnlySettings("Controls.con", controlsRedirectionText("Custom"));
    expectOnlySettings("Sound.con", redirectionText("Custom", "Sound.con"));
    for (const char* setting : {"game.setPlayerName", "GAME.SETPROFILE", "ControlMap.create", "chat.setKillMessageSize",
                                "Sound.setDopplerFactor", "renderer.forceSwSkinning"})
        EXPECT_TRUE(isSettingsCommand(setting)) << setting;
    for (const char* other : {"game.serverPassword", "admin.enableRemoteAdmin", "Console.access", "game.setProfileX",
                              "ControlMap.", "ControlMap", "setPlayerName", "Renderer.setViewDistance",
                              "fileManager.deleteFile", "Sound.setMasterVolume"})
        EXPECT_FALSE(isSettingsCommand(other)) << other;
}

class ControlsTest : public OptionsPagesTest {
protected:
    Controls& controls = *components.controls();
    void capture(int slot, bool alternate, const CaptureSample& sample)
    {
        menu.setDataText("Options/Controls/Key/ActiveKey", std::to_string(slot));
        menu.setDataText("Options/Controls/Key/Alternate", alternate ? "1" : "0");
        controls.m_bindings.m_waitForKey = true;
        ASSERT_TRUE(controls.captureSample(sample));
        EXPECT_FALSE(controls.m_bindings.m_waitForKey);
    }
    static CaptureSample key(int scanCode)
    {
        CaptureSample sample;
        sample.hasKeyboard = true;
        sample.keysHeld = {scanCode};
        return sample;
    }
};

TEST_F(ControlsTest, CaptureFillsTheColumnsAndTheScreen)
{
    capture(13, false, key(57));
    EXPECT_EQ(controls.m_bindings.binding(13, false).id, "IDKey_Space");
    EXPECT_EQ(data("Options/Controls/Infantry/Primary/Key13"), "IDKey_Space");
    // The alternate column bound to the primary's key stays empty.
    capture(13, true, key(57));
    EXPECT_EQ(controls.m_bindings.binding(13, true).id, "");
    capture(13, true, key(30));
    EXPECT_EQ(controls.m_bindings.binding(13, true).id, "IDKey_A");
    // An axis half captured binds its partner.
    CaptureSample mouse;
    mouse.hasMouse = true;
    mouse.mouseAxes[0] = 3.0f;
    capture(8, false, mouse);
    EXPECT_EQ(controls.m_bindings.binding(8, false).id, "Mouse_IDAxis_0");
    EXPECT_EQ(controls.m_bindings.binding(9, false).id, "Mouse_IDAxis_0");
    // Escape clears; the console key clears and says why.
    capture(13, false, key(1));
    EXPECT_EQ(controls.m_bindings.binding(13, false).id, "");
    EXPECT_EQ(controls.m_bindings.binding(13, true).id, "IDKey_A");
    capture(13, false, key(41));
    EXPECT_EQ(data("InfoErrorMessage/InfoText"), "CONFIRMATION_ILLEGAL_BUTTON_ERROR");
}

TEST_F(ControlsTest, TheMouseScaleFollowsTheSensitivity)
{
    controls.forceMouseSettings(false, 0.0f);
    EXPECT_FLOAT_EQ(host.mouseScale, 0.1f);
    controls.applyMouseSettings(false, 1.0f);
    EXPECT_FLOAT_EQ(host.mouseScale, 5.1f);
    host.mouseScale = -1.0f;
    controls.applyMouseSettings(false, 1.0f); // unchanged: not set again
    EXPECT_FLOAT_EQ(host.mouseScale, -1.0f);
    // The menus: not inverted, the common tab's applied sensitivity.
    controls.applyMouseSettings(true, 1.0f);
    EXPECT_TRUE(host.mouseInvert);
    controls.applyMenuMouse();
    EXPECT_FALSE(host.mouseInvert);
    EXPECT_FLOAT_EQ(host.mouseScale, 0.2f * 5.0f + 0.1f);
    host.values.controls.common.mouseSensitivitySaved = 0.18f;
    controls.applyMenuMouse();
    EXPECT_FLOAT_EQ(host.mouseScale, 1.0f);
    // The reset leaves what was last given remembered.
    controls.applyMouseSettings(true, 0.5f);
    controls.resetMenuMouse();
    EXPECT_FALSE(host.mouseInvert);
    EXPECT_FLOAT_EQ(host.mouseScale, 1.0f);
    controls.applyMouseSettings(true, 0.5f);
    EXPECT_FLOAT_EQ(host.mouseScale, 1.0f);
}

// A panel over the load's tail (the briefing, the first screen of a client
// that joined from its command line) moves the pointer as the menus do and
// not at the scale the soldier's look left; with no pointer shown (no HUD
// drawn) the mouse keeps the look's scale.
TEST_F(ControlsTest, APanelOverTheLoadsTailMovesThePointerAsTheMenusDo)
{
    host.values.controls.common.mouseSensitivitySaved = 0.18f;
    controls.forceMouseSettings(false, 0.0f);
    menu.menuComponents()->loadMenu()->loadState = 5;
    HudFrame frame;
    frame.hasGame = frame.hasPlayer = true;
    const float forward[3] = {0.0f, 0.0f, 1.0f};
    menu.updateHud(0.1f, 1.0f, frame, forward);
    EXPECT_FLOAT_EQ(host.mouseScale, 0.1f);
    showMapVoteWithPointer();
    ASSERT_TRUE(menu.hasPointer());
    menu.updateHud(0.1f, 1.0f, frame, forward);
    EXPECT_FLOAT_EQ(host.mouseScale, 0.18f * 5 + 0.1f);
}

TEST_F(ControlsTest, TwoControlsOnOneKeyAreMarkedAndNotSaved)
{
    menu.setDataText("Options/Controls/Tab", "2");
    capture(13, false, key(57));
    capture(14, false, key(57));
    EXPECT_EQ(data("Options/Controls/Infantry/PrimaryConflict/Conflict13"), "true");
    EXPECT_EQ(data("Options/Controls/Infantry/PrimaryConflict/Conflict14"), "true");
    EXPECT_EQ(data("Options/Controls/Conflict/ConflictText"), "CONTROLS_CONFLICT_DETECTED");
    controls.saveAllControls();
    EXPECT_EQ(controls.m_lastSaveResult, 5);
    EXPECT_FALSE(fs::exists(m_dir.path() + "/Settings/Profiles/Custom/Controls/Infantry.con"));
}

TEST_F(ControlsTest, TheTabsWriteTheirFilesAndReadThemBack)
{
    capture(13, false, key(57));
    CaptureSample mouse;
    mouse.hasMouse = true;
    mouse.mouseAxes[0] = -2.0f;
    capture(45, false, mouse);
    host.values.controls.landSea.keyboardSensitivity = 0.5f;
    ASSERT_TRUE(controls.saveAllControls());
    EXPECT_EQ(controls.m_lastSaveResult, 1);
    EXPECT_EQ(file("Settings/Controls.con").substr(file("Settings/Controls.con").rfind("run")),
              "run Profiles/Custom/Controls/Air.con\n");
    const std::string infantry = file("Settings/Profiles/Custom/Controls/Infantry.con");
    EXPECT_NE(infantry.find("ControlMap.addKeyToTriggerMapping c_PIFire IDFKeyboard IDKey_Space c_CMPushAndHold\n"),
              std::string::npos)
        << infantry;
    EXPECT_NE(file("Settings/Profiles/Custom/Controls/Land.con").find("game.setLandSeaKeyboardSensitivity 0.500000\n"),
              std::string::npos);
    const std::string air = file("Settings/Profiles/Custom/Controls/Air.con");
    const std::string yaw = "ControlMap.addAxisToAxisMapping c_PIYaw IDFMouse IDAxis_0 0\n";
    ASSERT_NE(air.find(yaw), std::string::npos) << air;
    EXPECT_EQ(air.find("c_PIYaw", air.find(yaw) + yaw.size()), std::string::npos);
    EXPECT_NE(file("Settings/Profiles/Custom/Controls/Common.con").find("run User.con\n"), std::string::npos);
    // Read back: the screen shows what the files hold.
    controls.m_bindings.clearAllSlots();
    controls.loadAllControls();
    EXPECT_EQ(controls.m_bindings.binding(13, false).id, "IDKey_Space");
    EXPECT_EQ(controls.m_bindings.binding(46, false).id, "Mouse_IDAxis_0");
}

// The demo's own profiles (the generator's), with the mod's lexicon that
// names their keys.
class DemoControlsTest : public ControlsTest {
protected:
    static constexpr const char* c_files[] = {"Common.con", "Infantry.con", "Land.con", "Air.con", "User.con"};
    const int m_language = tovi::kov2::Locale::instance().getLanguage();

    DemoControlsTest()
    {
        const std::string made = halvo::test::generatedDemo(HALVO_SOURCE_DIR, "");
        EXPECT_FALSE(made.empty());
        for (const char* profile : {"Default", "Custom"})
            for (const char* name : c_files) {
                const std::string file = std::string("Settings/Profiles/") + profile + "/Controls/" + name;
                std::string text;
                EXPECT_TRUE(readWholeFile(made + "/mods/Halvo/" + file, text)) << file;
                m_dir.writeFile(file, text);
            }
        // The mod's lexicon in English, as the game loads it.
        tovi::kov2::Locale::instance().setLanguage(0);
        tovi::kov2::Locale::instance().loadLexicon(made + "/mods/Halvo/lexiconAll.dat", false, false);
        // As the console runs a tab's file: its mouse sensitivity reaches the tab.
        host.onRun = [this](const std::string& name) {
            std::istringstream lines(file(name));
            ControlOptionValues& tabs = host.values.controls;
            const std::pair<const char*, ControlTabValues*> setters[] = {
                {"game.setCommonMouseSensitivity", &tabs.common}, {"game.setInfMouseSensitivity", &tabs.infantry},
                {"game.setLandSeaMouseSensitivity", &tabs.landSea}, {"game.setAirMouseSensitivity", &tabs.air}};
            std::string command;
            float value = 0.0f;
            for (std::string line; std::getline(lines, line);)
                for (const auto& [setter, tab] : setters)
                    if (std::istringstream(line) >> command >> value && command == setter)
                        tab->setMouseSensitivity(value);
        };
    }
    ~DemoControlsTest() override
    {
        tovi::kov2::Locale::instance().unloadLexicons();
        tovi::kov2::Locale::instance().setLanguage(m_language);
    }
    std::string shipped(const char* name) { return file(std::string("Settings/Profiles/Custom/Controls/") + name); }
};

// The HUD's tips name the keys the profile binds: the tool-tip key in the
// footer, and the key of each line a tip lists.
TEST_F(DemoControlsTest, TheTipsNameTheProfilesKeys)
{
    controls.loadAllControls();
    ToolTipDisplay& tips = menu.inGameComponents()->toolTip();
    tips.setKeyTextFromControl(40, 0, 18);
    tips.setKeyTextFromControl(40, 1, 24);
    ASSERT_TRUE(tips.request({40, "TOOLTIP_SOLDIER_ASSAULT", 2, false, false, 15.0f, 2}));
    EXPECT_EQ(data("ToolTip/ToolTipFooter").substr(0, 3), "X: ");
    EXPECT_EQ(data("ToolTip/Key/ToolTipKey0"), "1: ");
    EXPECT_EQ(data("ToolTip/Key/ToolTipKey1"), "C: ");
}

// The loading screen of a LAN join names the server in the lexicon's words.
TEST_F(DemoControlsTest, TheLoadingScreenSaysWhereItConnects)
{
    components.lanMenu()->continueLanJoin("127.0.0.1:14567");
    EXPECT_EQ(data("Load/LevelName"), "Connecting to 127.0.0.1:14567");
}

// A shooter's keys, each shown by a readable name, no two controls on one
// input on any tab; the menus' pointer moves a unit (a pixel of the 800 x
// 600 window) per pixel of the mouse; saving writes the same files back, as
// the screen writes them.
TEST_F(DemoControlsTest, TheProfilesBindAShootersKeysInTheScreensOwnForm)
{
    std::map<std::string, std::string> before;
    for (const char* name : c_files)
        before[name] = shipped(name);
    controls.loadAllControls();
    struct Bound {
        int slot;
        bool alternate;
        const char* shown;
    };
    const Bound bound[] = {{6, false, "W"}, {7, false, "S"}, {8, false, "D"}, {9, false, "A"}, {10, false, "Space"},
                           {11, false, "Left Shift"}, {13, false, "Left button"}, {13, true, "Left Ctrl"},
                           {15, false, "Right button"}, {14, false, "R"}, {16, false, "Wheel up"},
                           {17, false, "Wheel down"}, {18, false, "1"}, {23, false, "6"}, {24, false, "C"},
                           {0, false, "E"}, {1, false, "9"}, {58, false, "F1"}, {80, false, "F2"}, {2, false, "J"},
                           {3, false, "K"}, {68, false, "F12"}, {28, false, "D"}, {62, false, "Left button"},
                           {47, false, "Up"}, {63, true, "Left Ctrl"}};
    for (const Bound& b : bound)
        EXPECT_EQ(controls.m_bindings.binding(b.slot, b.alternate).shown, b.shown) << b.slot;
    for (int slot = 0; slot < ControlBindings::c_slotCount; ++slot)
        for (bool alternate : {false, true}) {
            const ControlBinding& binding = controls.m_bindings.binding(slot, alternate);
            if (binding.id.empty())
                continue;
            for (const char* raw : {"IDKey_", "Mouse_", "MWheel"})
                EXPECT_EQ(binding.shown.find(raw), std::string::npos) << slot << " shows " << binding.shown;
            EXPECT_FALSE(binding.shown.empty()) << slot;
        }
    for (int tab = 1; tab <= 4; ++tab) {
        controls.m_tab = tab;
        controls.checkConflicts();
        EXPECT_FALSE(controls.hasConflicts()) << "tab " << tab;
    }
    // 40 units per unit of the axes, which read a thousandth of the pixels a second over the 1/30 s sample.
    controls.applyMenuMouse();
    EXPECT_NEAR(host.mouseScale * TWMenu::c_pointerSpeed * 0.001f * 30.0f, 1.0f, 0.005f);
    ASSERT_TRUE(controls.saveAllControls());
    EXPECT_EQ(controls.m_lastSaveResult, 1);
    for (const char* name : c_files)
        EXPECT_EQ(shipped(name), before[name]) << name;
}

// A new binding on any tab is in the saved file and on the screen after the
// files are read again.
TEST_F(DemoControlsTest, ANewBindingOnAnyTabStaysThroughSaveAndLoad)
{
    controls.loadAllControls();
    struct Rebind {
        int tab;
        int slot;
        bool alternate;
        int scanCode;
        const char* id;
        const char* file;
        const char* line;
    };
    const Rebind rebinds[] = {
        {1, 0, false, 33, "IDKey_F", "Common.con", "ControlMap.addKeyToTriggerMapping c_PIUse IDFKeyboard IDKey_F c_CMPushAndHold"},
        {2, 14, false, 20, "IDKey_T", "Infantry.con",
         "ControlMap.addKeyToTriggerMapping c_PIReload IDFKeyboard IDKey_T c_CMNonRepetive"},
        {3, 29, false, 16, "IDKey_Q", "Land.con", "ControlMap.addKeysToAxisMapping c_PIYaw IDFKeyboard IDKey_D IDKey_Q"},
        {4, 63, true, 157, "IDKey_RightCtrl", "Air.con",
         "ControlMap.addKeyToTriggerMapping c_PIFire IDFKeyboard IDKey_RightCtrl c_CMPushAndHold 1"}};
    for (const Rebind& r : rebinds) {
        menu.setDataText("Options/Controls/Tab", std::to_string(r.tab));
        capture(r.slot, r.alternate, key(r.scanCode));
    }
    ASSERT_TRUE(controls.saveAllControls());
    ASSERT_EQ(controls.m_lastSaveResult, 1);
    controls.m_bindings.clearAllSlots();
    controls.loadAllControls();
    for (const Rebind& r : rebinds) {
        EXPECT_EQ(controls.m_bindings.binding(r.slot, r.alternate).id, r.id) << r.slot;
        EXPECT_NE(("\n" + shipped(r.file)).find(std::string("\n") + r.line + "\n"), std::string::npos) << r.line;
    }
}

} // namespace
