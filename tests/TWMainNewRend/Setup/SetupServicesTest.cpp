// The remote console services, the end of a running game, named variables
// and the tool manager, with stand-ins for the game object.
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IBase.h"
#include "Engine/FxVisual/NewSky.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/RemoteConsoleServer.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Engine/ToolObjectEditor/ObjectEditor2.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "Engine/World/IGame.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMainNewRend/LogService.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMainNewRend/ToolManager.h"
#include "support/RemoteConsoleClient.h"
#include "support/SetupFixture.h"
#include "Engine/Io/Input.h"

using namespace tovi::kov2;
using tovi::kov2::world::IGame;
using tovi::kov2::world::IGameServer;
using tovi::kov2::world::IObject;
using tovi::kov2::Vec3;

namespace {

// Lives outside the game object, so that the "destroyed" entry can still be read once the object
// is gone. All doubles share it, so a test has to clear it before comparing.
std::vector<std::string> g_gameCalls;

// A game object; as a server it also answers the server interface.
class GameDouble : public RefCounted<IGameServer> {
public:
    // The flag changes nothing but the answer of queryInterface.
    explicit GameDouble(bool server) : m_server(server) {}
    // Reached when the last reference is released, which is how a test sees that the setup let go
    // of the game.
    ~GameDouble() override { g_gameCalls.push_back("destroyed"); }
    IBase* queryInterface(uint32_t iid) override
    {
        // The class derives from the server interface in both roles, so a client has to refuse
        // that id explicitly. Other ids go to the base.
        if (iid == IGameServer::c_iid && !m_server)
            return nullptr;
        return RefCounted<IGameServer>::queryInterface(iid);
    }
    bool init() override { return true; }
    bool stop() override
    {
        g_gameCalls.push_back("stop");
        return true;
    }
    bool shutdown() override
    {
        g_gameCalls.push_back("shutdown");
        return true;
    }
    void addPlayerInput(int32_t, const tovi::kov2::io::PlayerInput&) override {}
    std::string getServerName() override { return "Test Server"; }
    bool isAiLevel() override { return false; }
    bool getDebugDamage() override { return false; }
    int32_t getGameState() override { return 0; }
    int32_t getServerDeathCameraType() override { return 0; }

private:
    bool m_server;
};

using halvo::test::runQuiet;

} // namespace

// The refusals come one condition at a time: no started game, a started flag without a game
// object, then a game that is no server. Each step adds just one thing, so a failing line shows
// which condition was lost.
TEST_F(SetupTest, RemoteConsoleNeedsAStartedServerGame)
{
    AppSetup setup;
    EXPECT_FALSE(setup.serverShell().initServices("admin", "secret", 0)); // no game yet
    setup.session().m_gameStarted = true;
    EXPECT_FALSE(setup.serverShell().initServices("admin", "secret", 0)); // no game object
    setup.setGame(new GameDouble(false));
    EXPECT_FALSE(setup.serverShell().initServices("admin", "secret", 0)); // a pure client
    setup.setGame(new GameDouble(true));
    // With a started server game the console starts at once and does not just record the request.
    ASSERT_TRUE(setup.serverShell().enableRemoteConsole("admin", "secret", 0));
    RemoteConsoleServer* server = setup.serverShell().getRemoteConsole();
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(setup.serverShell().isRemoteConsoleStarted());
    // Asking again succeeds but keeps the running server, as the pointer comparison shows.
    EXPECT_TRUE(setup.serverShell().initServices("admin", "secret", 0));
    EXPECT_EQ(setup.serverShell().getRemoteConsole(), server); // one server only
    for (const char* name : {"ConsoleRun", "ConsoleMessage", "ConsoleInfo", "LogService"})
        EXPECT_NE(server->findHandler(name), nullptr) << name;
    // The getter gives null from here on, so the saved server pointer is not used any more.
    EXPECT_TRUE(setup.serverShell().disableRemoteConsole());
    EXPECT_EQ(setup.serverShell().getRemoteConsole(), nullptr);
    EXPECT_FALSE(setup.serverShell().isRemoteConsoleStarted());
    EXPECT_TRUE(setup.serverShell().initServices("admin", "secret", 0)); // can start again
}

TEST_F(SetupTest, RemoteConsoleServesTheLogAndTheToolConsole)
{
    AppSetup setup;
    setup.session().m_gameStarted = true;
    setup.setGame(new GameDouble(true));
    ASSERT_TRUE(setup.serverShell().initServices("admin", "pw", 0));
    RemoteConsoleServer* server = setup.serverShell().getRemoteConsole();
    // The client is given a callback that advances the server, so the test needs no thread for the
    // other end.
    halvo::test::RemoteConsoleClient client([server] { server->update(); });
    // The server was started with port 0, so the port it listens on has to be asked for.
    ASSERT_TRUE(client.connect(server->getListenPort()));
    int verdict = 0;
    // The return value and the verdict are checked separately; a verdict of 1 is the accepted
    // login.
    ASSERT_TRUE(client.login("admin", "pw", verdict));
    ASSERT_EQ(verdict, 1);

    std::vector<std::string> lines;
    // The first line names the handler, the others are console commands. The reply has one line
    // for each command: empty for the set, "yes" for the get.
    ASSERT_TRUE(client.sendRequest({"ConsoleMessage 0", "Vars.set remote yes", "Vars.get remote"}));
    ASSERT_TRUE(client.readBlock(lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"", "yes"}));

    // Takes out what the log service has gathered so far, so that the later reply holds just the
    // one message logged below.
    tovi::tw::logService().runWithReply({}, lines);
    {
        HandlerScope handlers;
        DebugMessage(DTLog, "Engine\\Io\\File", 1) << "for the server manager";
    }
    ASSERT_TRUE(client.sendRequest({"LogService 0"}));
    // Clears the strings of the earlier reply, so they cannot mix into the comparison.
    lines.clear();
    ASSERT_TRUE(client.readBlock(lines));
    EXPECT_EQ(lines, std::vector<std::string>{"for the server manager"});
}

TEST_F(SetupTest, DeleteAllRegisteredObjectsEndsARunningGame)
{
    AppSetup setup;
    // Without a game there is nothing to end, and the call returns false.
    EXPECT_FALSE(setup.session().deleteAllRegisteredObjects());
    // Doubles of earlier tests also write into this list, for instance when they are destroyed.
    g_gameCalls.clear();
    setup.setGame(new GameDouble(true));
    EXPECT_FALSE(setup.session().deleteAllRegisteredObjects()); // not running: nothing touched
    EXPECT_TRUE(g_gameCalls.empty());
    // This flag, and not the mere presence of a game object, decides whether the game is ended.
    setup.session().m_gameRunning = true;
    // The sky is opened first, so that closing it can be observed.
    fx::sky()->initSky();
    halvo::test::MessageCapture capture;
    EXPECT_TRUE(setup.session().deleteAllRegisteredObjects());
    EXPECT_FALSE(fx::sky()->isInitialised()) << "clearing the world closes the sky";
    // The order matters: the game is stopped, then shut down, and its last reference is released
    // after that.
    EXPECT_EQ(g_gameCalls, (std::vector<std::string>{"stop", "shutdown", "destroyed"}));
    EXPECT_EQ(setup.getGame(), nullptr);
    EXPECT_EQ(capture.texts(DTDebug),
              (std::vector<std::string>{"deleteAllRegisteredObjects start", "deleteAllRegisteredObjects end"}));
    // The first call dropped the game, so a second one finds nothing to end.
    EXPECT_FALSE(setup.session().deleteAllRegisteredObjects());
}

TEST_F(SetupTest, NetworkingMakesAFreshNetworkManagerAndTheSocketLayer)
{
    ASSERT_TRUE(tovi::tw::initNetworking());
    ASSERT_NE(io::networkManager, nullptr);
    EXPECT_NE(socketLayer, nullptr);
    // A new manager starts at 513, so one step back gives 512. The changed value then shows
    // whether the next initNetworking really makes another manager.
    io::networkManager->regressCurrentId();
    EXPECT_EQ(io::networkManager->getCurrentId(), 512);
    ASSERT_TRUE(tovi::tw::initNetworking());
    EXPECT_EQ(io::networkManager->getCurrentId(), 513);
    tovi::tw::deleteNetworkManager();
    EXPECT_EQ(io::networkManager, nullptr);
    // Deleting again when there is no manager must do no harm.
    tovi::tw::deleteNetworkManager();
}

TEST_F(SetupTest, NamedVariables)
{
    EXPECT_EQ(runQuiet("Vars.set B 1"), "");
    runQuiet("Vars.set A 2");
    // Reading an unknown name also creates it with an empty value, which is why X appears in the
    // list below.
    EXPECT_EQ(runQuiet("Vars.get X"), "");
    EXPECT_EQ(runQuiet("Vars.get Y"), "");
    runQuiet("Vars.set Y later");
    runQuiet("Vars.set abc lower");
    runQuiet("Vars.set ABC upper");
    std::string list = runQuiet("Vars.list");
    // The list is sorted by character code, capitals before small letters, and "ABC" and "abc" are
    // two variables.
    EXPECT_NE(list.find("A 2\nABC upper\nB 1\n"), std::string::npos) << list;
    // Searched as two separate runs, since variables from other tests may sort between B and X.
    EXPECT_NE(list.find("X \nY later\nabc lower\n"), std::string::npos) << list;
}

TEST_F(SetupTest, ToolManager)
{
    tovi::tw::ToolManager tools;
    EXPECT_TRUE(tools.addTool("ObjectEditor"));
    EXPECT_TRUE(tools.addTool("Benchmark"));
    EXPECT_TRUE(tools.addTool("ObjectAssembler"));
    // A name the manager does not know is refused and not counted.
    EXPECT_FALSE(tools.addTool("TerrainPainter"));
    EXPECT_EQ(tools.getToolCount(), 3u);
    EXPECT_FALSE(tools.isAnyToolActive());

    EXPECT_TRUE(tools.setToolActive("ObjectEditor", true));
    // One tool is active at a time, so switching Benchmark on takes the flag away from
    // ObjectEditor.
    EXPECT_TRUE(tools.setToolActive("Benchmark", true));
    EXPECT_FALSE(tools.isToolActive("ObjectEditor"));
    EXPECT_TRUE(tools.isToolActive("Benchmark"));
    ASSERT_NE(tools.getObjectEditor(), nullptr);
    EXPECT_EQ(tools.getObjectEditor()->getClassId(), c_classIdObjectEditor);
    // The name ObjectAssembler was accepted as a tool, yet there is no object behind it.
    EXPECT_EQ(tools.getObjectAssembler(), nullptr);
    // ObjectEditor was not the active tool, but switching it off still leaves no tool active:
    // Benchmark loses its flag too.
    EXPECT_TRUE(tools.setToolActive("ObjectEditor", false));
    EXPECT_FALSE(tools.isAnyToolActive());
    EXPECT_FALSE(tools.setToolActive("TerrainPainter", true));
    EXPECT_EQ(tools.getObjectEditor(), getObjectEditorTool());
    tools.setToolActive("ObjectAssembler", true);
    tools.unactivateAllTools();
    EXPECT_FALSE(tools.isAnyToolActive());
}

// The object editor is told of its switches (not of another tool's), the
// console keeps reaching it once switched off, and only a flagged tool gets
// the input samples: the editor places its view at the camera it is handed.
TEST_F(SetupTest, ToolManagerDrivesTheObjectEditor)
{
    tovi::tw::ToolManager tools;
    ASSERT_TRUE(tools.addTool("ObjectEditor"));
    ASSERT_TRUE(tools.addTool("Benchmark"));
    ASSERT_TRUE(tools.setToolActive("ObjectEditor", true));
    auto* editor = dynamic_cast<ObjectEditor2*>(tools.getObjectEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isActive());
    EXPECT_EQ(runQuiet("ObjectEditor.enableRandTilt"), "0");
    // This clears the editor's flag in the manager without telling the editor, so the two answers
    // differ until the editor itself is switched off.
    tools.setToolActive("Benchmark", true);
    EXPECT_TRUE(editor->isActive());
    EXPECT_FALSE(tools.isToolActive("ObjectEditor"));

    world::IPlayer* player = world::playerManager->createPlayer(tovi::tw::TWPlayer::c_classId, "Editor", 9);
    ASSERT_NE(player, nullptr);
    IObject* camera = world::objectManager != nullptr ? world::objectManager->getCamera() : nullptr;
    ASSERT_NE(camera, nullptr);
    io::PlayerInput playerInput;
    io::GameInput gameInput;
    // The editor is not flagged now, so the input does not reach it and it gets no view.
    tools.handleInput(0.02f, playerInput, gameInput, player, camera);
    EXPECT_EQ(editor->getView(), nullptr);
    tools.setToolActive("ObjectEditor", true);
    // Even a flagged editor gets no view without a player.
    tools.handleInput(0.02f, playerInput, gameInput, nullptr, camera);
    EXPECT_EQ(editor->getView(), nullptr);
    tools.handleInput(0.02f, playerInput, gameInput, player, camera);
    EXPECT_NE(editor->getView(), nullptr);

    // Switching the editor off by its own name is what reaches it and ends isActive.
    ASSERT_TRUE(tools.setToolActive("ObjectEditor", false));
    EXPECT_FALSE(editor->isActive());
    EXPECT_FALSE(tools.isAnyToolActive());
    runQuiet("ObjectEditor.enableRandTilt 1");
    EXPECT_TRUE(editor->settings().randTilt);
    // Clearing the manager removes the editor's console object, so its commands become unknown.
    tools.clear();
    EXPECT_EQ(runQuiet("ObjectEditor.enableRandTilt"), "Unknown object or method!");
    // The manager lets go of the player before the test releases its own reference.
    world::playerManager->removePlayer(player);
    player->release();
}

TEST_F(SetupTest, ToolHandlerCommands)
{
    // Works on the shared tool manager, so the test clears it at the end. The console answers 1
    // for a tool that could be switched and 0 for an unknown name.
    ASSERT_TRUE(tovi::tw::createEditorTools());
    EXPECT_EQ(runQuiet("ToolHandler.setToolActive Benchmark 1"), "1");
    EXPECT_TRUE(tovi::tw::toolManager().isToolActive("Benchmark"));
    EXPECT_EQ(runQuiet("ToolHandler.setToolActive Nothing 1"), "0");
    runQuiet("ToolHandler.unactivateAllTools");
    EXPECT_FALSE(tovi::tw::toolManager().isAnyToolActive());
    tovi::tw::toolManager().clear();
}
