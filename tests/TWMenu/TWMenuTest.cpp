// The menu host on the engine's menu System without a window: its start
// order, screens, pointer, interfaces, leaving a game, its data and
// actions by path and the chat list's blend factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "TWMenu/CustomGamesMenu.h"
#include "TWMenu/Debriefing.h"
#include "TWMenu/MenuComponent.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"
#include "TwLumo/PathNode.h"
#include "TwLumo/System.h"
#include "support/TestSupport.h"
#include "support/RecordingMenuApplication.h"

namespace {

using namespace tovi::tw;
using halvo::test::MessageCapture;
namespace io = tovi::kov2::io;
namespace lumo = tovi::lumo;

using halvo::test::RecordingApp;

// A sample whose game input holds the mouse axes.
io::GameInput mouse(float x, float y)
{
    io::GameInput input;
    for (int axis : {io::GIMouseLookX, io::GIMouseLookY})
        input.setInputBit(uint32_t(axis), true);
    input.setInput(io::GIMouseLookX, x);
    input.setInput(io::GIMouseLookY, y);
    return input;
}

class TWMenuTest : public ::testing::Test {
protected:
    // The screens' nodes as the menu files would bring them.
    void addScreenNodes()
    {
        lumo::System* system = m_menu.getSystem();
        auto* path = new lumo::PathNode;
        path->setName("Path");
        ASSERT_NE(system->registerObject(path, nullptr), nullptr);
        for (const char* name : {"TidewarMenu", "InGame", "Map", "LoadMenu"}) {
            auto* screen = new lumo::NameNode;
            screen->setName(name);
            ASSERT_NE(system->registerObject(screen, nullptr), nullptr);
        }
    }
    lumo::Node* pathTarget() { return lumo::lumoCast<lumo::PathNode>(m_menu.getSystem()->findObject("Path"))->getTarget(); }

    RecordingApp m_app;
    TWMenu m_menu{m_app};
};

TEST_F(TWMenuTest, StartsTheSystemThenTheHostThenTheInGameHolderBeforeTheFrontEndsAndLinksLast)
{
    const std::vector<std::string> steps(m_menu.getStartSteps().begin(), m_menu.getStartSteps().end());
    EXPECT_EQ(steps, (std::vector<std::string>{"System", "Host", "InGameComponents", "MenuComponents", "linkComponents"}));
    EXPECT_EQ(m_menu.getVersionText(), "Stamp Halvo Community Debug v1.6");
    std::string version;
    ASSERT_TRUE(m_menu.getDataText("Version", version));
    EXPECT_EQ(version, "Stamp Halvo Community Debug v1.6");
}

TEST(TWMenuBuildText, FollowsTheVersionNumber)
{
    const std::pair<int, const char*> cases[] = {
        {1600, "Halvo Community Debug v1.6"}, {1000, "Halvo Community Debug v1.6"}, {150, "Beta v50"},
        {101, "Beta v1"}, {100, "Alpha v90"}, {14, "Alpha v4"}};
    for (const auto& [version, text] : cases)
        EXPECT_EQ(TWMenu::makeBuildText(version), text) << version;
}

TEST_F(TWMenuTest, SwitchesInPaintAndARequestOfTheCurrentScreenChangesNothing)
{
    addScreenNodes();
    lumo::System* system = m_menu.getSystem();
    MessageCapture capture;
    m_menu.requestScreen(MSMainMenu);
    m_menu.paint();
    EXPECT_EQ(m_menu.getCurrentScreen(), MSMainMenu);
    EXPECT_EQ(pathTarget(), system->findObject("TidewarMenu"));
    EXPECT_EQ(m_menu.stateLine(), "screen 0 target TidewarMenu group 1 pointer 0 0");

    m_menu.requestScreen(MSMainMenu);
    m_menu.paint();
    m_menu.paint();
    size_t switches = 0;
    for (const std::string& text : capture.texts(tovi::kov2::DTDebug))
        switches += text.find("Switching from: ") != std::string::npos;
    EXPECT_EQ(switches, 1u);

    m_menu.requestScreen(MSMap);
    m_menu.paint();
    EXPECT_EQ(pathTarget(), system->findObject("Map"));
    EXPECT_EQ(m_menu.stateLine().substr(0, 28), "screen 2 target Map group 2 ");
    // A screen outside the four is never switched to.
    m_menu.requestScreen(7);
    m_menu.paint();
    EXPECT_EQ(m_menu.getCurrentScreen(), MSMap);
}

// In a round the pointer stays away from the view until a screen
// that is clicked opens: the map vote panel and the scoreboard with their
// cursor are two.
TEST_F(TWMenuTest, AnOpenMapVotePanelInGameTakesThePointerAndGivesItBackWhenClosed)
{
    addScreenNodes();
    m_menu.requestScreen(MSInGame);
    m_menu.paint();
    m_menu.paint();
    EXPECT_FALSE(m_menu.hasPointer());
    InGameComponents& panels = *m_menu.inGameComponents();
    panels.showMapVote(1, 1);   // the key held: shown, no cursor
    m_menu.paint();
    EXPECT_FALSE(m_menu.hasPointer());
    panels.showMapVote(1, 2);   // with the cursor, as the key opens it
    m_menu.paint();
    EXPECT_TRUE(m_menu.hasPointer());
    panels.showMapVote(1, 0);   // released
    m_menu.paint();
    EXPECT_FALSE(m_menu.hasPointer());
    // The scoreboard the same: its rows and buttons are clicked.
    panels.showScoreboard(1, 1);
    m_menu.paint();
    EXPECT_FALSE(m_menu.hasPointer());
    panels.showScoreboard(1, 2);
    m_menu.paint();
    EXPECT_TRUE(m_menu.hasPointer());
    panels.showScoreboard(1, 0);
    m_menu.paint();
    EXPECT_FALSE(m_menu.hasPointer());
}

TEST_F(TWMenuTest, ThePointerMovesBy40TimesTheMouseAxesWithinTheScreen)
{
    addScreenNodes();
    m_menu.requestScreen(MSMainMenu);
    // The pointer comes with the first paint that finds the main menu shown.
    m_menu.paint();
    EXPECT_FALSE(m_menu.hasPointer());
    m_menu.paint();
    ASSERT_TRUE(m_menu.hasPointer());
    struct Move {
        float x, y;
        float expectedX, expectedY;
    };
    const Move moves[] = {{1, 0, 40, 0}, {0, -2, 40, -80}, {100, 100, 400, 300}, {-1000, -1000, -400, -300},
                          {0.5f, 0.25f, -380, -290}};
    for (const Move& move : moves) {
        m_menu.handleMouse(mouse(move.x, move.y));
        EXPECT_FLOAT_EQ(m_menu.getPointerX(), move.expectedX) << move.x << " " << move.y;
        EXPECT_FLOAT_EQ(m_menu.getPointerY(), move.expectedY) << move.x << " " << move.y;
        EXPECT_FLOAT_EQ(m_menu.getSystem()->getPointerPosition()[0], move.expectedX);
    }
}

// A menu's own move (a key stepping to a button) is where the mouse goes on
// from; the window's pixel under the pointer stretches the screen over it.
TEST_F(TWMenuTest, TheMouseGoesOnFromAMenusOwnMoveAndThePointerHasItsPixel)
{
    addScreenNodes();
    m_menu.requestScreen(MSMainMenu);
    int32_t x = 0, y = 0;
    EXPECT_FALSE(m_menu.pointerPixel(800, 600, x, y));
    m_menu.paint();
    m_menu.paint();
    ASSERT_TRUE(m_menu.hasPointer());
    m_menu.getSystem()->pointerMove(100.0f, -50.0f);
    m_menu.paint();
    m_menu.handleMouse(mouse(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(m_menu.getPointerX(), 140.0f);
    EXPECT_FLOAT_EQ(m_menu.getPointerY(), -50.0f);
    struct Case {
        float x, y;
        int32_t width, height;
        int32_t pixelX, pixelY;
    };
    const Case cases[] = {{140, -50, 800, 600, 540, 250}, {140, -50, 1024, 768, 691, 320},
                          {-1000, -1000, 800, 600, 0, 0}, {1000, 1000, 640, 480, 639, 479}};
    for (const Case& c : cases) {
        m_menu.getSystem()->pointerMove(c.x, c.y);
        m_menu.paint();
        ASSERT_TRUE(m_menu.pointerPixel(c.width, c.height, x, y));
        EXPECT_EQ(x, c.pixelX) << c.x << " in " << c.width;
        EXPECT_EQ(y, c.pixelY) << c.y << " in " << c.height;
    }
    EXPECT_FALSE(m_menu.pointerPixel(0, 600, x, y));
}

TEST_F(TWMenuTest, WithoutAScreenTheMouseMovesNothing)
{
    m_menu.handleMouse(mouse(3.0f, 0.0f));
    EXPECT_FLOAT_EQ(m_menu.getPointerX(), 0.0f);
}

TEST_F(TWMenuTest, DisconnectRestartsIntoTheScreenOfTheGameKindOrLeavesAJoinedGameInPlace)
{
    struct Case {
        int kind;
        const char* restart; // null: no restart
    };
    const Case cases[] = {{SGSkirmish, "+goToInterface 0|"}, {SGHosted, "+goToInterface 3|"},
                          {SGCampaign, "+goToInterface 1|"}, {SGCampaign2, "+goToInterface 1|"},
                          {SGJoined, nullptr},             {SGNone, nullptr}};
    for (const Case& c : cases) {
        m_app.restarts.clear();
        m_app.disconnects = 0;
        m_menu.setStartingGame(c.kind);
        EXPECT_TRUE(m_menu.disconnect()) << c.kind;
        if (c.restart != nullptr) {
            EXPECT_EQ(m_app.restarts, std::vector<std::string>{c.restart}) << c.kind;
            EXPECT_EQ(m_app.disconnects, 0) << c.kind;
        } else {
            EXPECT_TRUE(m_app.restarts.empty()) << c.kind;
            EXPECT_EQ(m_app.disconnects, 1) << c.kind;
            EXPECT_EQ(m_menu.getStartingGame(), SGNone) << c.kind;
        }
    }
    // The menu files reach it as "Join/Disconnect/Disconnect".
    m_menu.setStartingGame(SGHosted);
    m_app.restarts.clear();
    EXPECT_EQ(m_menu.callAction("Join/Disconnect/Disconnect"), "true");
    EXPECT_EQ(m_app.restarts, std::vector<std::string>{"+goToInterface 3|"});
}

TEST_F(TWMenuTest, GoToInterfaceArmsThePointerDelayAndAnUnknownIdKeepsTheHostValues)
{
    m_menu.goToInterface(6);
    EXPECT_EQ(m_menu.getStartInterface(), 6);
    EXPECT_EQ(m_menu.getPointerState(), 2);
    EXPECT_FLOAT_EQ(m_menu.getPointerDelay(), 2.0f);
    // Frames of a third of a second: released once below 1 s left.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(m_menu.isPointerReleased()) << frame;
        m_menu.updateFrontEnd(1.0f / 30, 10.0f);
    }
    m_menu.updateFrontEnd(1.0f / 30, 10.0f);
    EXPECT_TRUE(m_menu.isPointerReleased());
    EXPECT_FLOAT_EQ(m_menu.getPointerDelay(), 0.0f);

    for (int id : {2, 4, 5, 9, -1}) {
        m_menu.goToInterface(id);
        EXPECT_EQ(m_menu.getStartInterface(), 6) << id;
        EXPECT_FLOAT_EQ(m_menu.getPointerDelay(), 0.0f) << id;
    }
}

// "+goToInterface 0" comes back on the skirmish screen: its level list is
// made and the front end shows it in place of the main menu. Menus
// without that screen keep the main menu.
TEST_F(TWMenuTest, TheSkirmishInterfaceShowsItsScreenInPlaceOfTheMainMenu)
{
    addScreenNodes();
    lumo::System* system = m_menu.getSystem();
    MessageCapture capture;
    m_menu.goToInterface(0);
    m_menu.requestScreen(MSMainMenu);
    m_menu.paint();
    EXPECT_EQ(pathTarget(), system->findObject("TidewarMenu"));
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "goToInterface: the menus have no screen SkirmishMenu"));

    auto* screen = new lumo::NameNode;
    screen->setName("SkirmishMenu");
    ASSERT_NE(system->registerObject(screen, nullptr), nullptr);
    m_menu.goToInterface(0);
    m_menu.paint();
    EXPECT_EQ(pathTarget(), screen);
    const std::vector<std::string> debug = capture.texts(tovi::kov2::DTDebug);
    EXPECT_EQ(std::count(debug.begin(), debug.end(), "initSkirmish"), 2);
    // Shown once: the player's own way on stays.
    m_menu.path("Path", "TidewarMenu");
    m_menu.paint();
    EXPECT_EQ(pathTarget(), system->findObject("TidewarMenu"));

    // "+goToInterface 1" (a campaign's "Done") comes back on the campaign screen, its campaign read.
    auto* campaign = new lumo::NameNode;
    campaign->setName("CampaignMenu");
    ASSERT_NE(system->registerObject(campaign, nullptr), nullptr);
    m_menu.goToInterface(1);
    m_menu.paint();
    EXPECT_EQ(pathTarget(), campaign);
    EXPECT_TRUE(capture.contains(tovi::kov2::DTDebug, "initCampaign"));
}

// A single-player game's result waits for the player's click, so it takes
// the pointer at once; a multiplayer one only once it is shown.
TEST_F(TWMenuTest, ASinglePlayerGamesResultTakesThePointer)
{
    addScreenNodes();
    m_menu.requestScreen(MSInGame);
    m_menu.paint();
    Debriefing& debriefing = m_menu.inGameComponents()->debriefing();
    const struct {
        int kind, state;
        bool pointer;
    } cases[] = {{SGSkirmish, 1, true}, {SGCampaign, 2, true}, {SGSkirmish, 0, false}, {SGJoined, 1, false},
                 {SGHosted, 1, false}};
    for (const auto& c : cases) {
        m_menu.setStartingGame(c.kind);
        debriefing.setState(c.state);
        m_menu.paint();
        EXPECT_EQ(m_menu.hasPointer(), c.pointer) << c.kind << " " << c.state;
    }
}

TEST(TWMenuPointerDelay, AFrameThatStepsPastTheDelayStillReleasesThePointer)
{
    for (float frame : {2.0f, 3.0f, 1.0f}) {
        RecordingApp app;
        TWMenu menu(app);
        menu.goToInterface(7);
        for (int i = 0; i < 4 && !menu.isPointerReleased(); ++i)
            menu.updateFrontEnd(frame / 30, 30.0f);
        EXPECT_TRUE(menu.isPointerReleased()) << frame;
    }
}

TEST_F(TWMenuTest, ActionsAndDataByPath)
{
    EXPECT_EQ(m_menu.callAction("Exit/Exit"), "true");
    EXPECT_EQ(m_app.quits, 1);
    EXPECT_EQ(m_menu.callAction("Error/ExitWhenError"), "true");
    EXPECT_EQ(m_app.quits, 2);
    // An empty chat box sends nothing; an empty chat list still scrolls and
    // a sound without its set still succeeds.
    EXPECT_EQ(m_menu.callAction("Chat/SayAll"), "false");
    EXPECT_EQ(m_menu.callAction("Chat/ScrollUpChatList"), "true");
    EXPECT_EQ(m_menu.callAction("Sound/PlayMenuOk"), "true");
    EXPECT_EQ(m_menu.callAction("Join/StartChat"), "true");
    EXPECT_EQ(m_menu.callAction("Nowhere/Nothing"), "not found");
    EXPECT_EQ(m_menu.callAction("Version"), "not found");

    // Bound data reads and writes the host's own values.
    EXPECT_TRUE(m_menu.setDataText("StartingGame", "3"));
    EXPECT_EQ(m_menu.getStartingGame(), SGHosted);
    std::string text;
    EXPECT_TRUE(m_menu.getDataText("Join/Disconnect/ShowDisconnect", text));
    EXPECT_EQ(text, "0");
    EXPECT_FALSE(m_menu.getDataText("Join/Nothing", text));
    EXPECT_FALSE(m_menu.setDataText("Join", "1"));
    EXPECT_EQ(m_menu.listRows("Chat/Nothing"), "not found");
    // Without a local player the game rows print nothing.
    EXPECT_EQ(m_menu.getIp(), "");
    EXPECT_EQ(m_menu.getLevelName(), "");

    m_menu.showErrorText2("NO_SUCH_KEY");
    ASSERT_TRUE(m_menu.getDataText("InfoErrorMessage/ShowErrorText", text));
    EXPECT_EQ(text, "2");
    ASSERT_TRUE(m_menu.getDataText("InfoErrorMessage/ErrorText", text));
    EXPECT_EQ(text, "NO_SUCH_KEY");
}

TEST_F(TWMenuTest, CustomGamesListTheModsAndRestartIntoOneAfterAConfirmationInAGame)
{
    m_app.games = {{"Other", "OTHER_GAME", "", "0.9", "", "NO_TEXT_FOR_IT"},
                   {"halvo", "HALVO_DEMO", "", "1.0", "", "SOME_INFO_KEY"}};
    EXPECT_EQ(m_menu.callAction("CustomGame/InitCustomGame"), "true");
    // The picture column, name (the key with blanks), version, the unused
    // column and the hidden folder.
    EXPECT_EQ(m_menu.listRows("CustomGame/CustomGameList"), "\tOTHER GAME\t0.9\t\tOther\n\tHALVO DEMO\t1.0\t\thalvo");
    // The running mod's row, found ignoring case, is selected and shown.
    std::string info;
    ASSERT_TRUE(m_menu.getDataText("CustomGame/CustomGameInfo", info));
    EXPECT_EQ(info, "SOME INFO KEY");
    EXPECT_EQ(m_menu.listRows("CustomGame/Nothing"), "not found");

    EXPECT_EQ(m_menu.callAction("CustomGame/ActivateCustomGame"), "true");
    EXPECT_EQ(m_app.restarts, std::vector<std::string>{"+goToInterface 8|halvo"});

    // In a game the first activation asks; a second one with the question
    // still open restarts without waiting for the answer.
    m_app.restarts.clear();
    m_menu.setStartingGame(SGJoined);
    CustomGamesMenu* games = m_menu.menuComponents()->customGames();
    EXPECT_EQ(m_menu.callAction("CustomGame/ActivateCustomGame"), "true");
    EXPECT_EQ(games->getConfirmState(), 1);
    EXPECT_TRUE(m_app.restarts.empty());
    EXPECT_EQ(m_menu.callAction("CustomGame/ActivateCustomGame"), "true");
    EXPECT_EQ(m_app.restarts, std::vector<std::string>{"+goToInterface 8|halvo"});
}

TEST_F(TWMenuTest, VisitingAnEmptyWebAddressOpensNothingAndEndsTheProgram)
{
    m_app.games = {{"Halvo", "HALVO", "", "1.0", "", ""}};
    m_menu.callAction("CustomGame/InitCustomGame");
    EXPECT_EQ(m_menu.callAction("CustomGame/VisitWebPage"), "true");
    EXPECT_TRUE(m_app.pages.empty());
    EXPECT_EQ(m_app.quits, 1);
}

TEST(TWMenuBlendFactors, NamesReadBackInCapitalsAndUnknownNamesAsNone)
{
    const std::pair<const char*, int> names[] = {{"src_alpha", 7},         {"SRC_ALPHA", 7}, {"Zero", 1},
                                                 {"src_alpha_saturate", 11}, {"ONE", 2},      {"alpha", 0},
                                                 {"", 0}};
    for (const auto& [name, code] : names)
        EXPECT_EQ(TWMenu::blendFactorCode(name), code) << name;
    EXPECT_EQ(TWMenu::blendFactorName(7), "SRC_ALPHA");
    EXPECT_EQ(TWMenu::blendFactorName(0), "");
    EXPECT_EQ(TWMenu::blendFactorName(12), "");
}

TEST(MenuComponentRegistration, AFailedMakeIsReportedOnceWithItsNameAndPath)
{
    static std::vector<std::string> boxes;
    boxes.clear();
    setRegisterFailureBox(+[](const std::string& caption, const std::string& text) { boxes.push_back(caption + "|" + text); });
    MessageCapture capture;
    reportRegisterFailure("ServerList", "Join/Lan");
    setRegisterFailureBox(nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"Failed to register: ServerList in Join/Lan|Error RegisterData"});
    EXPECT_TRUE(capture.contains(tovi::kov2::DTError, "Error RegisterData: Failed to register: ServerList in Join/Lan"));
}

TEST_F(TWMenuTest, RegisteringANameTwiceKeepsTheFirstObject)
{
    lumo::System* system = m_menu.getSystem();
    int first = 5;
    int second = 9;
    MessageCapture capture;
    EXPECT_TRUE(registerIntData(system, &first, "Count", "Test"));
    // The System refuses the second and logs it; the registration still answers true.
    EXPECT_TRUE(registerIntData(system, &second, "Count", "Test"));
    std::string text;
    ASSERT_TRUE(m_menu.getDataText("Test/Count", text));
    EXPECT_EQ(text, "5");
}

} // namespace
