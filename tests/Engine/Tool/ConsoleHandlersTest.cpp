// The console handlers of the remote console, driven by a loopback client
// through a running server: lines, typed keys, pushed lines, and the output
// reset when a client connects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Io/Console.h"
#include "Engine/Io/RemoteConsoleServer.h"
#include "Engine/Tool/ConsoleHandlers.h"
#include "support/RemoteConsoleClient.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::RemoteConsoleClient;
using Lines = std::vector<std::string>;

namespace {

class ConsoleHandlersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<RemoteConsoleServer>("127.0.0.1", 0, "tool", "pw");
        server->registerHandler(&message);
        server->registerHandler(&run);
        server->registerHandler(&info);
        ASSERT_TRUE(server->update());
    }

    std::unique_ptr<RemoteConsoleClient> connect()
    {
        auto c = std::make_unique<RemoteConsoleClient>([this] { server->update(); });
        EXPECT_TRUE(c->connect(server->getListenPort()));
        int result = -1;
        EXPECT_TRUE(c->login("tool", "pw", result));
        EXPECT_EQ(result, 1);
        return c;
    }

    Lines ask(RemoteConsoleClient& c, const Lines& request)
    {
        Lines block;
        EXPECT_TRUE(c.sendRequest(request));
        EXPECT_TRUE(c.readBlock(block));
        return block;
    }

    Lines typeKey(RemoteConsoleClient& c, const std::string& key) { return ask(c, {"ConsoleRun 0", key}); }

    halvo::test::MessageCapture messages;
    Console console{false};
    ConsoleMessageHandler message{console};
    ConsoleRunHandler run{console};
    ConsoleInfoHandler info{console};
    std::unique_ptr<RemoteConsoleServer> server;
};

TEST_F(ConsoleHandlersTest, ConsoleMessageRunsLinesAndAnswersTheirOutput)
{
    auto c = connect();
    EXPECT_EQ(ask(*c, {"ConsoleMessage 0", "var v_x = 6", "v_x", "echo hello", "nosuch.thing"}),
              (Lines{"", "6", "hello", "Unknown object or method!"}));

    // Without a reply the lines still run.
    ASSERT_TRUE(c->sendRequest({"ConsoleMessage 1", "v_x = 7"}));
    EXPECT_TRUE(c->quietFor(0.05));
    EXPECT_EQ(ask(*c, {"ConsoleMessage 0", "v_x"}), (Lines{"7"}));
    // Remote lines stay out of the typed-line history.
    EXPECT_TRUE(console.getCommandHistory().empty());
}

TEST_F(ConsoleHandlersTest, ConsoleRunTypesKeysAndAnswersEditLineAndNewOutput)
{
    auto c = connect();
    for (char key : std::string("echo h"))
        typeKey(*c, std::string(1, key));
    EXPECT_EQ(typeKey(*c, "i"), (Lines{"echo hi"}));
    EXPECT_EQ(typeKey(*c, "\r"), (Lines{"", "> echo hi", "Echo: hi"}));

    // 0xE0 then 'H' recalls the newest history entry; a request without a
    // key only reports.
    EXPECT_EQ(typeKey(*c, "\xe0"), (Lines{""}));
    EXPECT_EQ(typeKey(*c, "H"), (Lines{"echo hi"}));
    EXPECT_EQ(ask(*c, {"ConsoleRun 0"}), (Lines{"echo hi"}));
    EXPECT_EQ(typeKey(*c, "\x7f"), (Lines{""}));

    // Output of lines run by ConsoleMessage shows up as new lines too.
    ask(*c, {"ConsoleMessage 0", "echo there"});
    EXPECT_EQ(typeKey(*c, std::string(1, '\0')), (Lines{"", "Echo: there"}));

    // Without a reply nothing is typed.
    ASSERT_TRUE(c->sendRequest({"ConsoleRun 1", "x"}));
    EXPECT_TRUE(c->quietFor(0.05));
    EXPECT_STREQ(console.getInputLine(), "");
}

TEST_F(ConsoleHandlersTest, ConsoleInfoPushesPendingLinesToEveryClientOnce)
{
    auto a = connect();
    auto b = connect();
    info.addLine("first");
    info.addLine("second");
    Lines block;
    ASSERT_TRUE(a->readBlock(block));
    EXPECT_EQ(block, (Lines{"first", "second"}));
    ASSERT_TRUE(b->readBlock(block));
    EXPECT_EQ(block, (Lines{"first", "second"}));
    EXPECT_TRUE(info.getPendingLines().empty());
    EXPECT_TRUE(a->quietFor(0.05));

    // Requests to ConsoleInfo do nothing and answer nothing of their own.
    ASSERT_TRUE(a->sendRequest({"ConsoleInfo 0", "x"}));
    EXPECT_TRUE(a->quietFor(0.05));
}

TEST_F(ConsoleHandlersTest, ANewClientEmptiesTheConsoleOutput)
{
    console.print("old line");
    ASSERT_FALSE(console.copyOutputLines().empty());
    auto a = connect();
    EXPECT_TRUE(console.copyOutputLines().empty());
    EXPECT_EQ(console.getMaxHistorySize(), 256);
    EXPECT_EQ(message.getConnectionCount(), 1);

    // Fewer connections keep the output.
    console.print("kept");
    a->disconnect();
    for (int i = 0; i < 200 && server->getConnectionCount() != 0; ++i)
        server->update();
    EXPECT_EQ(run.getConnectionCount(), 0);
    EXPECT_EQ(console.copyOutputLines().size(), 1u);
}

// Only a login counts as a new client: a connection that has not logged in
// leaves the administrator's output and settings alone.
TEST_F(ConsoleHandlersTest, AConnectionBeforeLoginChangesNothing)
{
    auto admin = connect();
    console.setMaxHistorySize(50);
    console.print("admin's line");
    RemoteConsoleClient silent([this] { server->update(); });
    ASSERT_TRUE(silent.connect(server->getListenPort()));
    std::string challenge;
    ASSERT_TRUE(silent.readChallenge(challenge));
    EXPECT_EQ(server->getConnectionCount(), 2u);
    EXPECT_EQ(console.getMaxHistorySize(), 50);
    EXPECT_EQ(console.copyOutputLines().size(), 1u);
    EXPECT_EQ(info.getConnectionCount(), 1);

    int result = -1;
    ASSERT_TRUE(silent.sendCredentials(challenge, "tool", "pw", result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(info.getConnectionCount(), 2);
    EXPECT_TRUE(console.copyOutputLines().empty());
}

} // namespace
