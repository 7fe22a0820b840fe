// The join, loading and host screens' components on a menu host without
// menu files: what they show in their list boxes, what they ask of the
// application and which errors they show.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "Matchmaking/Matchmaking.h"
#include "Matchmaking/ServerRowWriter.h"
#include "TWMenu/CreateGameMenu.h"
#include "TWMenu/Filter.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"
#include "TwLumo/Effect.h"
#include "TwLumo/ListBox.h"
#include "TwLumo/RuntimeObject.h"
#include "TwLumo/TwEdit.h"
#include "Engine/Io/FakeInput.h"
#include "support/DiskFiles.h"
#include "support/RecordingLumoSystem.h"
#include "support/TestSupport.h"
#include "support/RecordingMenuApplication.h"

using namespace tovi::tw;
using namespace tovi::matchmaking;

namespace {

using halvo::test::RecordingApp;

class JoinMenus : public ::testing::Test {
protected:
    RecordingApp app{"Demo"};
    TWMenu menu{app};
    MenuComponents& components = *menu.menuComponents();

    std::string errorShown()
    {
        std::string text;
        menu.getDataText("InfoErrorMessage/ErrorText", text);
        return text;
    }
    void addLanRow(const std::string& name, const std::string& address, const std::string& port,
                   const std::string& mod)
    {
        RowList::Row cells(16);
        cells[SCName].text = name;
        cells[SCPlayers].text = "1/16";
        cells[SCAddress].text = address;
        cells[SCPort].text = port;
        cells[SCState].text = "Found";
        cells[SCMod].text = mod;
        components.serverInfo()->browser.lanList.appendRow(cells);
    }
};

TEST_F(JoinMenus, LanRowsShowInTheListBoxAndJoinInProcessForTheSameModElseByRestart)
{
    addLanRow("Alpha", "127.0.0.1", "14567", "demo");
    addLanRow("Beta", "127.0.0.1", "14568", "other");
    components.lanMenu()->update(0.1f);
    auto* box = static_cast<tovi::lumo::TwListBoxData*>(menu.getSystem()->findObject("Join/Lan/LanServerList"));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->getRowCount(), 2);
    EXPECT_EQ(box->getString(SCName, 1), "Beta");
    EXPECT_EQ(box->getString(SCPort, 1), "14568");
    EXPECT_FALSE(box->isColumnVisible(SCAddress));

    // The player picks row 0 in the box: the same mod joins in this process.
    box->setSelectedRowQuiet(0);
    EXPECT_TRUE(components.lanMenu()->joinLanGame());
    ASSERT_EQ(app.joins.size(), 1u);
    EXPECT_EQ(app.joins[0], "127.0.0.1:14567|");
    EXPECT_EQ(menu.getRequestedScreen(), MSLoadMenu);
    EXPECT_EQ(components.loadMenu()->loadState, 1);

    // Another mod restarts the program into it, with no password in the arguments.
    box->setSelectedRowQuiet(1);
    components.loadMenu()->messages.resetForGameStart();
    menu.setStartingGame(SGNone);
    EXPECT_TRUE(components.lanMenu()->joinLanGame());
    ASSERT_EQ(app.restarts.size(), 1u);
    EXPECT_EQ(app.restarts[0], "+joinServer 127.0.0.1:14568 +isInternet 0|other");
}

TEST_F(JoinMenus, ARunningGameAsksBeforeTheJoinAndAnEmptyRowJoinsNothing)
{
    menu.setStartingGame(SGJoined);
    LanMenu& lan = *components.lanMenu();
    EXPECT_TRUE(lan.joinLanGame());
    EXPECT_EQ(lan.joinConfirm, 1);
    EXPECT_FALSE(lan.joinLanGame()); // still asking
    lan.joinConfirm = 2;
    EXPECT_TRUE(lan.joinLanGame()); // confirmed, but no row is there
    EXPECT_EQ(lan.joinConfirm, 0);
    EXPECT_TRUE(app.joins.empty());
    EXPECT_TRUE(app.restarts.empty());
}

TEST_F(JoinMenus, TheLoadMenuShowsTheFirstDisconnectOnlyAndCountsPasswords)
{
    LoadMenu& load = *components.loadMenu();
    load.startLoading();
    load.showDisconnectMessage(4, "");
    EXPECT_EQ(errorShown(), "ERROR_KICKED_FROM_SERVER");
    load.showDisconnectMessage(5, "");
    EXPECT_EQ(errorShown(), "ERROR_KICKED_FROM_SERVER");
    EXPECT_EQ(load.loadState, -1);
    EXPECT_EQ(menu.getRequestedScreen(), MSMainMenu);

    // Two typed passwords join again; the third cancels the load.
    load.startLoading();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        load.askPassword();
        menu.setDataText("Password/NewPassword", "secret");
        EXPECT_TRUE(load.joinPassword());
        EXPECT_EQ(load.takeJoinPending(), attempt < 3) << attempt;
        std::string field;
        menu.getDataText("Password/NewPassword", field);
        EXPECT_EQ(field, "") << "the typed password stays in no field";
    }
    EXPECT_EQ(load.loadState, -1);
    EXPECT_EQ(load.getPassword(), "") << "a cancelled load forgets the password";

    // A typed control character is refused and the box asks again.
    load.startLoading();
    load.askPassword();
    menu.setDataText("Password/NewPassword", "sec\nret");
    EXPECT_FALSE(load.joinPassword());
    EXPECT_EQ(errorShown(), "ERROR_PASSWORD");
    EXPECT_FALSE(load.takeJoinPending());
    EXPECT_EQ(load.getPassword(), "");
    EXPECT_NE(load.passwordRequest, 0) << "the box is still up";
}

// The filter fields: what "ApplyFilter" refuses, what "Filter.con" keeps
// and that loading it takes the filter lines and nothing else.
TEST_F(JoinMenus, TheFilterRefusesBadNumbersAndKeepsItsFieldsInTheProfile)
{
    Filter& filter = *components.filter();
    filter.loadFilter();
    ASSERT_EQ(filter.customGames()->getRowCount(), 1);
    EXPECT_EQ(filter.customGames()->getString(3, 0), "FILTER_ALL");

    menu.setDataText("Filter/PlayersFilter", "x");
    EXPECT_TRUE(filter.applyFilter());
    EXPECT_EQ(errorShown(), "ERROR_INVALID_FILTER");

    menu.setDataText("InfoErrorMessage/ErrorText", "");
    menu.setDataText("Filter/PlayersFilter", "5");
    filter.setServerFilter("two words");
    filter.setOption(tovi::matchmaking::ServerFilter::ODedicatedOnly, true);
    EXPECT_TRUE(filter.applyFilter());
    EXPECT_EQ(errorShown(), "");
    EXPECT_TRUE(filter.filter().matches("Two Words here", 5, "ctf", 40, "Demo"));
    EXPECT_FALSE(filter.filter().matches("Two Words here", 4, "ctf", 40, "Demo"));
    filter.saveFilter();
    const std::string saved = app.profileFiles["Filter.con"];
    EXPECT_NE(saved.find("game.setServerFilter \"two words\"\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("game.setDedicatedOnlyFilter 1\n"), std::string::npos) << saved;

    filter.clearFilter();
    EXPECT_EQ(filter.filter().playersFilter, "");
    std::string field;
    menu.getDataText("Filter/PlayersFilter", field);
    EXPECT_EQ(field, "");
    EXPECT_EQ(filter.loadText(saved + "game.quit\nconsole.run other.con\n"), 12);
    EXPECT_EQ(filter.filter().serverFilter, "two words");
    EXPECT_EQ(filter.filter().playersFilter, "5");
    EXPECT_TRUE(filter.filter().options[tovi::matchmaking::ServerFilter::ODedicatedOnly]);
    menu.getDataText("Filter/PlayersFilter", field);
    EXPECT_EQ(field, "5");
    EXPECT_EQ(app.quits, 0);
}

TEST_F(JoinMenus, AfterThePlayerLeftTheClientsReportShowsNoMessage)
{
    LoadMenu& load = *components.loadMenu();
    load.startLoading();
    menu.setStartingGame(SGJoined);
    menu.disconnect();
    load.cancelMultiplayer(1, "");
    EXPECT_EQ(errorShown(), "");
    // The next game start listens again.
    load.startLoading();
    load.cancelMultiplayer(8, "");
    EXPECT_EQ(errorShown(), "ERROR_MESSAGE_CORRUPT_DATA");
}

// Escape held while a level loads starts the program again on the screen
// the game kind returns to, once a load.
TEST_F(JoinMenus, EscapeDuringALoadRestartsIntoTheMenusOnce)
{
    halvo::test::FakeDevices devices;
    LoadMenu& load = *components.loadMenu();
    const std::pair<int, const char*> cases[] = {{SGJoined, "+goToInterface 7|"}, {SGHosted, "+goToInterface 3|"},
                                                 {SGSkirmish, "+goToInterface 0|"}};
    for (const auto& [kind, restart] : cases) {
        app.restarts.clear();
        load.startLoading();
        menu.setStartingGame(kind);
        devices.keyboard.holdKey(tovi::kov2::io::IDKey_Escape, false);
        load.onLevelLoading(0.25f, 0.03f);
        EXPECT_FLOAT_EQ(load.getLoadPercent(), 0.25f);
        devices.keyboard.holdKey(tovi::kov2::io::IDKey_Escape);
        load.onLevelLoading(0.5f, 0.03f);
        load.onLevelLoading(0.6f, 0.03f);
        EXPECT_EQ(app.restarts, std::vector<std::string>{restart}) << kind;
        EXPECT_FLOAT_EQ(load.getLoadPercent(), 0.25f) << "a cancelled load shows no more progress";
    }
}

TEST_F(JoinMenus, HostingRefusesBadFieldsInOrderAndHandsTheRotationOver)
{
    CreateGameMenu& create = *components.createGameMenu();
    struct Case {
        const char* password;
        int maxPlayers;
        const char* error;
    };
    // The rotation is empty, so a start past the first two checks is refused too.
    const Case cases[] = {
        {"a b", 32, "ERROR_PASSWORD"},    {"a b", 0, "ERROR_PASSWORD"}, {"ab ", 32, "ERROR_PASSWORD"},
        {"a\tb", 32, "ERROR_PASSWORD"},   {"ab\x7f", 32, "ERROR_PASSWORD"},
        {" ab", 0, "ERROR_MAX_PLAYERS"}, {"ab", 32, "ERROR_SERVER_LIST"},
    };
    for (const Case& c : cases) {
        menu.setDataText("Host/Create/Password", c.password);
        create.maxPlayers = c.maxPlayers;
        menu.setDataText("InfoErrorMessage/ErrorText", "");
        EXPECT_FALSE(create.hostLanGame()) << c.password << " " << c.maxPlayers;
        EXPECT_EQ(errorShown(), c.error) << c.password << " " << c.maxPlayers;
    }
    EXPECT_TRUE(app.hosted.empty());
}

// Hosting again without retyping the password keeps the saved one; the
// saved text never comes into the box, which hides what it holds.
TEST_F(JoinMenus, TheSavedPasswordStaysUntilTheBoxIsEdited)
{
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder folder{dir.path()};
    halvo::test::DiskFileManager files;
    dir.writeFile("Levels/Coast/GameTypes/Conquest.con", "rem\n");
    menu.start();
    app.passwordSaved = true;
    CreateGameMenu& create = *components.createGameMenu();
    create.initCreateGame();
    auto* edit = dynamic_cast<tovi::lumo::TwEditData*>(menu.getSystem()->findObject("Host/Create/PasswordEditData"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->hideText);
    EXPECT_TRUE(create.passwordKept);

    struct Case {
        const char* typed; // null: the box is left as it is
        bool keepsSaved;
        const char* password;
        bool keptAfter;
    };
    const Case cases[] = {
        {nullptr, true, "", true}, {"", false, "", false}, {"fresh", false, "fresh", true}, {nullptr, true, "", true},
    };
    for (const Case& c : cases) {
        const std::string what = c.typed != nullptr ? c.typed : "(unedited)";
        if (c.typed != nullptr)
            menu.setDataText("Host/Create/Password", c.typed);
        if (create.selectedLevels()->getRowCount() == 0)
            create.addLevel();
        menu.setStartingGame(SGNone);
        app.hosted.clear();
        ASSERT_TRUE(create.hostLanGame()) << what;
        ASSERT_EQ(app.hosted.size(), 1u) << what;
        EXPECT_EQ(app.hosted[0].passwordSaved, c.keepsSaved) << what;
        EXPECT_EQ(app.hosted[0].password, c.password) << what;
        EXPECT_EQ(create.passwordKept, c.keptAfter) << what;
        std::string box;
        menu.getDataText("Host/Create/Password", box);
        EXPECT_EQ(box.find("fresh"), std::string::npos) << "a typed password stays in no field";
    }
}

TEST_F(JoinMenus, MovingRotationRowsPastTheirEndsChangesNothing)
{
    CreateGameMenu& create = *components.createGameMenu();
    tovi::lumo::TwListBoxData& rotation = *create.selectedLevels();
    for (const char* key : {"FIRST", "SECOND"}) {
        rotation.addString(0, "", 1, 1, 1, 1);
        rotation.addWideString(1, u"level", 1, 1, 1, 1);
        rotation.addString(2, "", 1, 1, 1, 1);
        rotation.addString(3, key, 1, 1, 1, 1);
    }
    rotation.setSelectedRowQuiet(0);
    create.moveUpLevel();
    EXPECT_EQ(rotation.getString(3, 0), "FIRST");
    EXPECT_EQ(rotation.getSelectedRow(), 0);
    rotation.setSelectedRowQuiet(1);
    create.moveDownLevel();
    EXPECT_EQ(rotation.getString(3, 1), "SECOND");
    create.moveUpLevel();
    EXPECT_EQ(rotation.getString(3, 0), "SECOND");
    EXPECT_EQ(rotation.getString(3, 1), "FIRST");
    EXPECT_EQ(rotation.getSelectedRow(), 0);
    create.moveDownLevel(); // the second-to-last row goes to the end
    EXPECT_EQ(rotation.getString(3, 1), "SECOND");
    EXPECT_EQ(rotation.getRowCount(), 2);
}

// This program refuses internet games: joining a listed or a typed internet
// server shows the error and restarts nothing.
TEST_F(JoinMenus, InternetJoinsAreRefusedInTheMenu)
{
    RowList::Row cells(16);
    cells[SCName].text = "> Seven";
    cells[SCAddress].text = "10.0.0.7";
    cells[SCPort].text = "14567";
    components.serverInfo()->browser.internetList.appendRow(cells);
    components.serverInfo()->show();
    InternetMenu& internet = *components.internetMenu();
    EXPECT_TRUE(internet.joinInternetGame());
    EXPECT_EQ(errorShown(), "ERROR_INTERNET_GAMES");
    menu.setDataText("InfoErrorMessage/ErrorText", "");
    menu.setDataText("Join/AddServer/IP1", "10.0.0.8");
    EXPECT_TRUE(internet.joinAddServer());
    EXPECT_EQ(errorShown(), "ERROR_INTERNET_GAMES");
    EXPECT_TRUE(app.restarts.empty());
    EXPECT_TRUE(app.joins.empty());
}

// Enter on the internet screen: nothing while a confirmation or the large
// error box is open; with a filter field focused the filter is applied and
// no join starts; else the selected server is joined (and refused).
TEST_F(JoinMenus, EnterWaitsForOpenBoxesThenAppliesAFocusedFilterElseJoins)
{
    RowList::Row cells(16);
    cells[SCAddress].text = "10.0.0.7";
    cells[SCPort].text = "14567";
    components.serverInfo()->browser.internetList.appendRow(cells);
    components.serverInfo()->show();
    InternetMenu& internet = *components.internetMenu();
    bool focused = true;
    int applied = 0;
    internet.setFilterEnterHooks([&focused] { return focused; }, [&applied] { ++applied; });

    internet.rentConfirm = 1;
    EXPECT_EQ(menu.callAction("Join/Internet/EnterAction"), "false");
    internet.rentConfirm = 0;
    menu.showBigError("ERROR_TITLE", "text");
    EXPECT_EQ(menu.callAction("Join/Internet/EnterAction"), "false");
    menu.closeMessageTexts();
    EXPECT_EQ(applied, 0);

    EXPECT_EQ(menu.callAction("Join/Internet/EnterAction"), "true");
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(errorShown(), "");

    focused = false;
    EXPECT_EQ(menu.callAction("Join/Internet/EnterAction"), "true");
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(errorShown(), "ERROR_INTERNET_GAMES");
}

// The rental page asks first; confirmed, it opens the page and ends the
// program, and the next press asks again.
TEST_F(JoinMenus, RentingAServerAsksThenOpensThePageAndQuits)
{
    app.rentAddress = "https://rent.example/";
    InternetMenu& internet = *components.internetMenu();
    EXPECT_EQ(menu.callAction("Join/RentServer"), "true");
    std::string confirm;
    ASSERT_TRUE(menu.getDataText("Join/Internet/ShowRentServerExitConfirm", confirm));
    EXPECT_EQ(confirm, "1");
    EXPECT_TRUE(app.pages.empty());
    EXPECT_EQ(app.quits, 0);

    internet.rentConfirm = 2; // the menu file's confirmation
    EXPECT_EQ(menu.callAction("Join/RentServer"), "true");
    EXPECT_EQ(app.pages, std::vector<std::string>{"https://rent.example/"});
    EXPECT_EQ(app.quits, 1);
    EXPECT_EQ(internet.rentConfirm, 0);
}

// The scroll buttons of the details panel's four lists, the host
// screen's two level lists and the lobby chat's two each move their own list only; the version
// update of the failed-join box reaches the application.
TEST_F(JoinMenus, TheScrollButtonsMoveTheirOwnListOnly)
{
    struct Case {
        const char* list;
        const char* up;
        const char* down;
    };
    const Case cases[] = {
        {"ServerInfo/PlayerInfoList", "ServerInfo/ScrollUpPlayerInfoList", "ServerInfo/ScrollDownPlayerInfoList"},
        {"ServerInfo/RulesList", "ServerInfo/ScrollUpRulesList", "ServerInfo/ScrollDownRulesList"},
        {"ServerInfo/LanPlayerInfoList", "ServerInfo/ScrollUpLanPlayerInfoList", "ServerInfo/ScrollDownLanPlayerInfoList"},
        {"ServerInfo/LanRulesList", "ServerInfo/ScrollUpLanRulesList", "ServerInfo/ScrollDownLanRulesList"},
        {"Host/Create/LevelsList", "Host/Create/ScrollUpLevelsList", "Host/Create/ScrollDownLevelsList"},
        {"Host/Create/SelectedLevelsList", "Host/Create/ScrollUpSelectedLevelsList",
         "Host/Create/ScrollDownSelectedLevelsList"},
        {"Chat/ServerChatList", "Chat/ScrollUpChatList", "Chat/ScrollDownChatList"},
        {"Chat/UserOnlineList", "Chat/ScrollUpUserList", "Chat/ScrollDownUserList"},
    };
    using tovi::lumo::TwListBoxData;
    using tovi::lumo::TwNewListBoxNode;
    tovi::lumo::System* system = menu.getSystem();
    // Each list shown by a node of its own, whose queue shows what it was asked.
    std::vector<TwNewListBoxNode*> nodes;
    for (const Case& c : cases) {
        auto* list = tovi::lumo::lumoCast<TwListBoxData>(system->findObject(c.list));
        ASSERT_NE(list, nullptr) << c.list;
        tovi::lumo::Object* object = nullptr;
        ASSERT_TRUE(tovi::lumo::createObject(system, &object, TwNewListBoxNode::classDescriptor()));
        nodes.push_back(static_cast<TwNewListBoxNode*>(object));
        nodes.back()->setData(list);
    }
    for (size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(menu.callAction(cases[k].down), "true") << cases[k].down;
        EXPECT_EQ(menu.callAction(cases[k].up), "true") << cases[k].up;
        for (size_t other = 0; other < nodes.size(); ++other) {
            const std::vector<int> asked =
                other == k ? std::vector<int>{TwListBoxData::NScrollDown, TwListBoxData::NScrollUp} : std::vector<int>{};
            EXPECT_EQ(nodes[other]->notifications, asked) << cases[k].down << " on " << cases[other].list;
        }
        nodes[k]->notifications.clear();
    }
    for (TwNewListBoxNode* node : nodes) {
        node->setData(nullptr);
        tovi::lumo::release(system, &node);
    }

    EXPECT_EQ(menu.callAction("Join/UpdateVersion"), "true");
    EXPECT_EQ(app.versionUpdates, 1);
}

// The lobby chat's lines and users reach their lists when the chat
// changed, and only then.
TEST_F(JoinMenus, TheLobbyChatFillsItsListsWhenItChanged)
{
    auto* chat = tovi::lumo::lumoCast<tovi::lumo::TwListBoxData>(menu.getSystem()->findObject("Chat/ServerChatList"));
    auto* users = tovi::lumo::lumoCast<tovi::lumo::TwListBoxData>(menu.getSystem()->findObject("Chat/UserOnlineList"));
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(users, nullptr);
    EXPECT_NE(menu.getSystem()->findObject("Chat/ServerChatEdit"), nullptr);
    const auto rows = [](const tovi::lumo::TwListBoxData* list) {
        std::vector<std::string> texts;
        for (int row = 0; row < list->getRowCount(); ++row)
            texts.push_back(list->getString(0, row));
        return texts;
    };
    app.chatRevision = 1;
    app.chatLines = {"Bob: hello", "Cy: hi"};
    app.chatUsers = {"Ann", "Bob", "Cy"};
    menu.update();
    EXPECT_EQ(rows(chat), app.chatLines);
    EXPECT_EQ(rows(users), app.chatUsers);

    app.chatUsers = {"Ann"};
    menu.update();
    EXPECT_EQ(rows(users).size(), 3u) << "refilled without a change";
    app.chatRevision = 2;
    app.chatLines.clear();
    menu.update();
    EXPECT_TRUE(rows(chat).empty());
    EXPECT_EQ(rows(users), app.chatUsers);
}

// Refilled, the chat list goes on showing its newest line while its last
// row was in view, and stays where the player scrolled it otherwise; the
// user list always stays where it was.
TEST_F(JoinMenus, TheChatListFollowsItsNewestLineUnlessScrolledBack)
{
    using tovi::lumo::TwListBoxData;
    using tovi::lumo::TwNewListBoxNode;
    tovi::lumo::System* system = menu.getSystem();
    TwNewListBoxNode* nodes[2] = {};
    TwListBoxData* lists[2] = {};
    const char* paths[2] = {"Chat/ServerChatList", "Chat/UserOnlineList"};
    for (int i = 0; i < 2; ++i) {
        lists[i] = tovi::lumo::lumoCast<TwListBoxData>(system->findObject(paths[i]));
        ASSERT_NE(lists[i], nullptr);
        tovi::lumo::Object* object = nullptr;
        ASSERT_TRUE(tovi::lumo::createObject(system, &object, TwNewListBoxNode::classDescriptor()));
        nodes[i] = static_cast<TwNewListBoxNode*>(object);
        nodes[i]->setData(lists[i]);
    }
    struct Case {
        int top;        // what the node showed: rows top to top + 9
        int chatAsked;  // the top rows asked for after the refill
        int usersAsked;
    };
    // 30 rows before the refill, 31 after.
    const Case cases[] = {{20, 31, 20}, {5, 5, 5}, {0, 0, 0}};
    for (const Case& c : cases) {
        app.chatLines.assign(30, "Bob: hi");
        app.chatUsers.assign(30, "Bob");
        ++app.chatRevision;
        menu.update();
        for (TwNewListBoxNode* node : nodes) {
            node->topRow = c.top;
            node->visibleRows = 10;
        }
        app.chatLines.push_back("Cy: hello");
        app.chatUsers.push_back("Cy");
        ++app.chatRevision;
        menu.update();
        EXPECT_EQ(lists[0]->requestedTopRow, c.chatAsked) << c.top;
        EXPECT_EQ(lists[1]->requestedTopRow, c.usersAsked) << c.top;
    }
    for (TwNewListBoxNode* node : nodes) {
        node->setData(nullptr);
        tovi::lumo::release(system, &node);
    }
}

// The send action says the typed line once and empties the field; with
// nothing typed it says nothing, and a line the chat could not say (not in
// the channel) stays. Always it answers true, so the actions after it in a
// button's list still run.
TEST_F(JoinMenus, SendChatSaysTheTypedLineAndEmptiesTheField)
{
    EXPECT_EQ(menu.callAction("Chat/SendChat"), "true");
    EXPECT_TRUE(app.chatSaid.empty());
    std::string left;
    menu.setDataText("Chat/ServerChat", "hello all");
    app.chatInChannel = false;
    EXPECT_EQ(menu.callAction("Chat/SendChat"), "true");
    ASSERT_TRUE(menu.getDataText("Chat/ServerChat", left));
    EXPECT_EQ(left, "hello all");
    app.chatInChannel = true;
    EXPECT_EQ(menu.callAction("Chat/SendChat"), "true");
    EXPECT_EQ(app.chatSaid, std::vector<std::string>{"hello all"});
    ASSERT_TRUE(menu.getDataText("Chat/ServerChat", left));
    EXPECT_EQ(left, "");
    EXPECT_EQ(menu.callAction("Chat/SendChat"), "true");
    EXPECT_EQ(app.chatSaid.size(), 1u);
    // The lines take the list's whole width.
    auto* chat = tovi::lumo::lumoCast<tovi::lumo::TwListBoxData>(menu.getSystem()->findObject("Chat/ServerChatList"));
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(chat->getColumnCount(), 2);
    EXPECT_FALSE(chat->getColumn(1)->visible);
}

// Marking a listed internet server as a favourite turns its row light
// yellow at once, and unmarking it (all servers shown) turns it back.
TEST_F(JoinMenus, AFavouritesRowChangesItsColourAtOnce)
{
    ServerBrowser& browser = components.serverInfo()->browser;
    ServerRowWriter rows; // the application's lobby, which writes the rows
    rows.setBrowser(&browser);
    browser.recolourRow = [&rows](ServerRow& row) { rows.recolourRow(row); };
    browser.internetMode = true;
    ServerRecord record(nullptr, "internet", 1, "10.0.0.7", 23000, nullptr);
    record.setValue(ServerRecord::TInfo, "hostname", "Seven");
    record.setValue(ServerRecord::TInfo, "hostport", "14567");
    rows.onServerUpdate(&record, 50, true);
    RowList& list = browser.internetList;
    ASSERT_EQ(list.getRowCount(), 1);
    const RowColour plain = list.cellAt(SCName, 0)->colour;
    components.serverInfo()->show();

    EXPECT_TRUE(components.internetMenu()->addFavorite());
    const RowColour favourite = {1.0f, 1.0f, 0.8f, 1.0f};
    EXPECT_EQ(list.cellAt(SCName, 0)->colour, favourite);
    EXPECT_EQ(list.cellAt(SCMap, 0)->colour, favourite);
    EXPECT_EQ(list.cellAt(SCAddress, 0)->colour, c_white);
    EXPECT_TRUE(components.internetMenu()->remFavorite());
    EXPECT_EQ(list.cellAt(SCName, 0)->colour, plain);
    EXPECT_EQ(list.getString(SCName, 0), "> Seven");
}

// Two LAN answers become rows of the LAN list box as the join screen shows
// them; drawn with glyphs that stand on their line (the demo's list font,
// Menu.dif), each row's text and icons sit in the row's band, the selection
// bar's place, not in the next row's.
TEST(ServerRowsDrawn, TextAndIconsOfEachRowSitInTheRowsBand)
{
    halvo::test::RecordingLumoSystem system{"."};
    system.init();
    system.glyphMetrics = {1, 10, 1, 14, 14};
    ServerBrowser browser;
    ServerRowWriter rows;
    rows.setBrowser(&browser);
    for (int n = 0; n < 2; ++n) {
        ServerRecord record(nullptr, "lan", n + 1, "127.0.0.1", 22000 + n, nullptr);
        record.setValue(ServerRecord::TInfo, "hostname", n == 0 ? "Alpha" : "Bravo");
        record.setValue(ServerRecord::TInfo, "hostport", std::to_string(14567 + n));
        record.setValue(ServerRecord::TInfo, "password", "1");
        rows.onServerUpdate(&record, 100, false);
    }
    ASSERT_EQ(browser.lanList.getRowCount(), 2);
    browser.lanList.setSelectedRow(1);
    auto* box = registerServerListBox(&system, "LanServerList", "Join/Lan");
    BoundList bound;
    bound.bind(&browser.lanList, box);
    bound.show(&system);
    tovi::lumo::Object* object = nullptr;
    tovi::lumo::createObject(&system, &object, tovi::lumo::TwNewListBoxNode::classDescriptor());
    auto* node = static_cast<tovi::lumo::TwNewListBoxNode*>(object);
    node->font = system.getFont("Menu.dif");
    node->rowHeight = 20;
    node->setData(box);
    tovi::lumo::Rect area(20, 60, 440, 300);
    tovi::lumo::EffectLink root;
    node->draw(&system, system.getRootState(), &area, nullptr, &root);

    // Row n's band: from its baseline one row up, as the selection bar.
    auto rowOf = [&](const tovi::lumo::Rect& r) {
        const float middle = r.y + r.h / 2;
        return int(std::floor((middle - area.y - 2) / node->rowHeight)) - 1;
    };
    int glyphs[2] = {}, icons[2] = {};
    for (const auto& draw : system.draws) {
        const bool icon = draw.kind == halvo::test::RecordingLumoSystem::Draw::Picture &&
                          draw.picture.find("menu_icon_password") != std::string::npos;
        if (draw.kind != halvo::test::RecordingLumoSystem::Draw::Glyph && !icon)
            continue;
        // The names' capitals tell the rows apart.
        const int row = rowOf(draw.rect);
        EXPECT_TRUE(row == 0 || row == 1) << "a cell outside the rows' bands at y " << draw.rect.y;
        if (row == 0 || row == 1)
            (icon ? icons : glyphs)[row] += 1;
        if (draw.kind == halvo::test::RecordingLumoSystem::Draw::Glyph && (draw.glyph == 'A' || draw.glyph == 'B')) {
            EXPECT_EQ(row, draw.glyph == 'A' ? 0 : 1) << "a row's name in another row's band";
        }
    }
    EXPECT_EQ(icons[0], 1);
    EXPECT_EQ(icons[1], 1);
    EXPECT_GT(glyphs[0], 0);
    EXPECT_EQ(glyphs[0], glyphs[1]);
    tovi::lumo::release(&system, &node);
    system.shutdown();
}

TEST(GameTypeKeys, MapByNameIgnoringCaseAndFallBackToConquest)
{
    const std::pair<const char*, int> cases[] = {{"ctf", 1}, {"Conquest", 2}, {"TDM", 3}, {"coop", 4},
                                                 {"ObjectiveMode", 5}, {"nonsense", 2}, {"", 2}};
    for (const auto& [key, mode] : cases)
        EXPECT_EQ(CreateGameMenu::gameTypeOf(key), mode) << key;
    EXPECT_STREQ(CreateGameMenu::gamePlayModeName(9), "GPM_CQ");
}

} // namespace
