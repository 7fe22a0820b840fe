// The remote console server over loopback TCP: login, requests, replies,
// pushed output, the bounds on what a peer controls and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <poll.h>
#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/RemoteConsoleServer.h"
#include "support/RemoteConsoleClient.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::RemoteConsoleClient;

namespace {

const std::string c_user = "admin";
const std::string c_password = "s3cret-Pw";

// Records what the server asks of it; runWithReply answers "re:" + each
// argument, and lines queued with push go to every client once.
class RecordingHandler : public RemoteConsoleHandler {
public:
    explicit RecordingHandler(const char* name) : RemoteConsoleHandler(name) {}

    bool run(const std::vector<std::string>& arguments) override
    {
        calls.push_back("run");
        lastArguments = arguments;
        return true;
    }
    bool runWithReply(const std::vector<std::string>& arguments, std::vector<std::string>& replies) override
    {
        calls.push_back("runWithReply");
        lastArguments = arguments;
        for (const std::string& a : arguments)
            replies.push_back("re:" + a);
        if (!pushDuringRequest.empty())
            pending.push_back(pushDuringRequest);
        return true;
    }
    bool collectOutput(std::vector<std::string>& replies) override
    {
        replies.insert(replies.end(), pending.begin(), pending.end());
        return true;
    }
    bool update() override
    {
        pending.clear();
        return true;
    }
    void setConnectionCount(int count) override
    {
        counts.push_back(count);
        RemoteConsoleHandler::setConnectionCount(count);
    }

    std::vector<std::string> calls;
    std::vector<std::string> lastArguments;
    std::vector<std::string> pending;
    std::vector<int> counts;
    std::string pushDuringRequest;
};

class RemoteConsoleServerTest : public ::testing::Test {
protected:
    void SetUp() override { start(c_password); }

    void start(const std::string& password, RemoteConsoleLimits limits = {})
    {
        server = std::make_unique<RemoteConsoleServer>("127.0.0.1", 0, c_user, password);
        server->setLimits(limits);
        server->registerHandler(&handler);
        ASSERT_TRUE(server->update());
        ASSERT_TRUE(server->isListening());
        ASSERT_GT(server->getListenPort(), 0);
    }

    std::unique_ptr<RemoteConsoleClient> client()
    {
        auto c = std::make_unique<RemoteConsoleClient>([this] { server->update(); });
        EXPECT_TRUE(c->connect(server->getListenPort()));
        return c;
    }

    std::unique_ptr<RemoteConsoleClient> loggedIn()
    {
        auto c = client();
        int result = -1;
        EXPECT_TRUE(c->login(c_user, c_password, result));
        EXPECT_EQ(result, 1);
        return c;
    }

    // Pumps until the server holds the given number of connections.
    bool waitForConnections(size_t count)
    {
        for (int i = 0; i < 2000 && server->getConnectionCount() != count; ++i) {
            server->update();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return server->getConnectionCount() == count;
    }

    // Whether a message of the type holds the text.
    bool mentioned(int type, const std::string& part) const
    {
        for (const std::string& text : messages.texts(type))
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

    halvo::test::MessageCapture messages;
    RecordingHandler handler{"Echo"};
    std::unique_ptr<RemoteConsoleServer> server;
};

TEST_F(RemoteConsoleServerTest, RequestsGetRepliesAndPushedOutput)
{
    auto c = loggedIn();
    std::vector<std::string> block;

    // Flag 0: the handler's replies, then what was pushed meanwhile, in one block.
    handler.pushDuringRequest = "pushed";
    ASSERT_TRUE(c->sendRequest({"Echo 0", "a", "bc"}));
    ASSERT_TRUE(c->readBlock(block));
    EXPECT_EQ(block, (std::vector<std::string>{"re:a", "re:bc", "pushed"}));
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"runWithReply"}));
    handler.pushDuringRequest.clear();

    // Flag 1: run only, no block of its own.
    ASSERT_TRUE(c->sendRequest({"Echo 1", "x"}));
    EXPECT_TRUE(c->quietFor(0.1));
    EXPECT_EQ(handler.calls.back(), "run");
    EXPECT_EQ(handler.lastArguments, (std::vector<std::string>{"x"}));

    // A header alone: empty arguments; a string's text ends at its first zero.
    ASSERT_TRUE(c->sendRequest({std::string("Echo\t0\0junk", 11)}));
    ASSERT_TRUE(c->sendRequest({"Echo 0", std::string("ab\0cd", 5)}));
    ASSERT_TRUE(c->readBlock(block));
    EXPECT_EQ(block, (std::vector<std::string>{"re:ab"}));
    EXPECT_EQ(handler.calls.size(), 4u);
    EXPECT_EQ(handler.lastArguments, (std::vector<std::string>{"ab"}));

    // An unknown handler calls nothing and, with nothing pushed, sends nothing.
    ASSERT_TRUE(c->sendRequest({"Nobody 0", "a"}));
    EXPECT_TRUE(c->quietFor(0.1));
    EXPECT_EQ(handler.calls.size(), 4u);

    // Output pushed with no request at all.
    handler.pending = {"unasked", ""};
    ASSERT_TRUE(c->readBlock(block));
    EXPECT_EQ(block, (std::vector<std::string>{"unasked", ""}));

    // A pushed line reaches the client once, even when a request is served
    // in the same update after it was first collected.
    handler.pending = {"late"};
    ASSERT_TRUE(c->sendRequest({"Echo 0", "q"}));
    std::vector<std::string> all;
    for (int i = 0; i < 3 && std::find(all.begin(), all.end(), "re:q") == all.end(); ++i) {
        ASSERT_TRUE(c->readBlock(block));
        all.insert(all.end(), block.begin(), block.end());
    }
    EXPECT_EQ(std::count(all.begin(), all.end(), "late"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "re:q"), 1);
    EXPECT_TRUE(c->quietFor(0.05));
}

TEST_F(RemoteConsoleServerTest, EachConnectionGetsPushedOutputOnce)
{
    auto a = loggedIn();
    auto b = loggedIn();
    ASSERT_EQ(server->getConnectionCount(), 2u);
    EXPECT_EQ(handler.counts, (std::vector<int>{1, 2}));

    handler.pending = {"one", "two"};
    std::vector<std::string> block;
    ASSERT_TRUE(a->readBlock(block));
    EXPECT_EQ(block, (std::vector<std::string>{"one", "two"}));
    ASSERT_TRUE(b->readBlock(block));
    EXPECT_EQ(block, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(a->quietFor(0.05));
    EXPECT_TRUE(b->quietFor(0.05));

    a->disconnect();
    ASSERT_TRUE(waitForConnections(1));
    EXPECT_EQ(handler.counts.back(), 1);
}

TEST_F(RemoteConsoleServerTest, FieldsSplitAcrossReadsAreReassembled)
{
    auto c = client();
    std::string challenge;
    ASSERT_TRUE(c->readChallenge(challenge));
    std::string bytes = RemoteConsoleClient::field(RemoteConsoleClient::scramble(c_user, challenge)) +
                        RemoteConsoleClient::field(RemoteConsoleClient::scramble(c_password, challenge));
    for (char byte : bytes) {
        ASSERT_TRUE(c->send(std::string(1, byte)));
        for (int i = 0; i < 3; ++i)
            server->update();
    }
    std::string verdict;
    ASSERT_TRUE(c->read(1, verdict));
    EXPECT_EQ(verdict[0], 1);

    std::string payload(10000, 'p'); // longer than one receive piece
    std::string request = RemoteConsoleClient::request({"Echo 0", payload, "b"});
    for (size_t at = 0; at < request.size();) {
        size_t step = at < 64 ? 3 : 1000; // lengths in pieces, then the payload in pieces
        ASSERT_TRUE(c->send(request.substr(at, step)));
        server->update();
        at += step;
    }
    std::vector<std::string> block;
    ASSERT_TRUE(c->readBlock(block));
    EXPECT_EQ(block, (std::vector<std::string>{"re:" + payload, "re:b"}));
}

TEST_F(RemoteConsoleServerTest, NameWhoseScrambledFormHoldsAZeroByteLogsIn)
{
    // A zero byte appears where a name byte equals its challenge byte; with
    // 31-byte names that happens on about one connection in five.
    std::string user, password;
    for (int i = 0; i < 31; ++i) {
        user += static_cast<char>('A' + i);
        password += static_cast<char>('a' + (i * 7) % 26);
    }
    RemoteConsoleServer named("127.0.0.1", 0, user, password);
    ASSERT_TRUE(named.update());

    bool tried = false;
    for (int attempt = 0; attempt < 200 && !tried; ++attempt) {
        RemoteConsoleClient c([&] { named.update(); });
        ASSERT_TRUE(c.connect(named.getListenPort()));
        std::string challenge;
        ASSERT_TRUE(c.readChallenge(challenge));
        for (char b : challenge)
            ASSERT_NE(static_cast<uint8_t>(b), 255);
        std::string scrambled = RemoteConsoleClient::scramble(user, challenge) +
                                RemoteConsoleClient::scramble(password, challenge);
        if (scrambled.substr(0, 31).find('\0') == std::string::npos &&
            scrambled.substr(32, 31).find('\0') == std::string::npos)
            continue;
        tried = true;
        int result = -1;
        ASSERT_TRUE(c.sendCredentials(challenge, user, password, result));
        EXPECT_EQ(result, 1);
    }
    EXPECT_TRUE(tried);
}

struct RefusalCase {
    const char* name;
    std::string user;
    std::string password;
    bool expectVerdict; // a 0 byte comes before the close
};

TEST_F(RemoteConsoleServerTest, WrongCredentialsAreRefusedAndThePasswordNeverLogged)
{
    const RefusalCase cases[] = {
        {"wrong password", c_user, "guess", true},
        {"password case", c_user, "S3CRET-PW", true},
        {"user case", "Admin", c_password, true},
        {"password prefix", c_user, "s3cret", true},
        {"empty", "", "", true},
    };
    for (const RefusalCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        start(c_password, RemoteConsoleLimits{.failedLoginDelay = 0.0});
        auto c = client();
        int result = -1;
        ASSERT_TRUE(c->login(rc.user, rc.password, result));
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(c->waitClosed());
        EXPECT_TRUE(handler.calls.empty());
    }
    EXPECT_TRUE(messages.contains(DTWarning, "Remoteconn auth failed"));
    bool loggedOutcome = false;
    for (const auto& m : messages.messages()) {
        EXPECT_EQ(m.text.find(c_password), std::string::npos) << m.text;
        if (m.text.find("login of \"admin\" from 127.0.0.1:") != std::string::npos &&
            m.text.find("refused") != std::string::npos)
            loggedOutcome = true;
    }
    EXPECT_TRUE(loggedOutcome);
}

TEST_F(RemoteConsoleServerTest, EmptyConfiguredPasswordRefusesEveryLogin)
{
    start("");
    auto c = client();
    int result = -1;
    ASSERT_TRUE(c->login(c_user, "", result));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(c->waitClosed());
}

TEST_F(RemoteConsoleServerTest, SuccessfulLoginIsLoggedWithUserAndPeer)
{
    auto c = loggedIn();
    bool found = false;
    for (const auto& m : messages.messages()) {
        EXPECT_EQ(m.text.find(c_password), std::string::npos) << m.text;
        if (m.text.find("login of \"admin\" from 127.0.0.1:") != std::string::npos &&
            m.text.find("accepted") != std::string::npos)
            found = true;
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(mentioned(DTWarning, "remote conn user \"admin\""));
}

struct OversizeCase {
    const char* name;
    std::vector<std::string> request; // sent after a successful login
    std::string raw;                  // or raw bytes instead of the login
};

TEST_F(RemoteConsoleServerTest, OversizeFieldsCloseTheConnection)
{
    RemoteConsoleLimits limits;
    limits.maxStringLength = 100;
    limits.maxStrings = 4;
    limits.maxRequestBytes = 250;
    const OversizeCase cases[] = {
        {"user length above 32", {}, RemoteConsoleClient::u32(40) + std::string(40, 'u')},
        {"user length huge", {}, RemoteConsoleClient::u32(0xffffffffu)},
        {"string too long", {"Echo 0", std::string(101, 's')}, ""},
        {"too many strings", {"Echo 0", "a", "b", "c", "d"}, ""},
        {"request too large", {"Echo 0", std::string(100, 'a'), std::string(100, 'b'), std::string(100, 'c')}, ""},
    };
    for (const OversizeCase& oc : cases) {
        SCOPED_TRACE(oc.name);
        start(c_password, limits);
        std::unique_ptr<RemoteConsoleClient> c;
        if (!oc.raw.empty()) {
            c = client();
            std::string challenge;
            ASSERT_TRUE(c->readChallenge(challenge));
            ASSERT_TRUE(c->send(oc.raw));
        } else {
            c = loggedIn();
            ASSERT_TRUE(c->sendRequest(oc.request));
        }
        EXPECT_TRUE(c->waitClosed());
        EXPECT_TRUE(handler.calls.empty());
    }

    // Within the bounds everything passes.
    start(c_password, limits);
    auto c = loggedIn();
    ASSERT_TRUE(c->sendRequest({"Echo 0", std::string(100, 'a'), std::string(50, 'b')}));
    std::vector<std::string> block;
    ASSERT_TRUE(c->readBlock(block));
    EXPECT_EQ(block.size(), 2u);
}

TEST_F(RemoteConsoleServerTest, SilentClientTimesOutWithoutDelayingOthers)
{
    start(c_password, RemoteConsoleLimits{.loginTimeout = 0.3});
    auto silent = client();
    auto begin = std::chrono::steady_clock::now();
    auto c = loggedIn(); // served while the silent one waits
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300));
    EXPECT_TRUE(silent->waitClosed());
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(250));

    // A logged-in client is not subject to the login time.
    EXPECT_TRUE(c->quietFor(0.4));
    ASSERT_TRUE(c->sendRequest({"Echo 0", "still"}));
    std::vector<std::string> block;
    ASSERT_TRUE(c->readBlock(block));
}

TEST_F(RemoteConsoleServerTest, FailedLoginSlowsDownTheAddress)
{
    start(c_password, RemoteConsoleLimits{.failedLoginDelay = 0.4});
    auto bad = client();
    int result = -1;
    ASSERT_TRUE(bad->login(c_user, "wrong", result));
    EXPECT_EQ(result, 0);

    auto good = client();
    auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(good->login(c_user, c_password, result));
    EXPECT_EQ(result, 1);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300));

    // A success clears the record: the next login is answered at once.
    auto again = client();
    begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(again->login(c_user, c_password, result));
    EXPECT_EQ(result, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300));
}

// A local guesser rotating its source address through 127/8 meets one
// failure count; other addresses keep counts of their own.
TEST_F(RemoteConsoleServerTest, LoopbackSourcesShareOneFailureCount)
{
    start(c_password, RemoteConsoleLimits{.failedLoginDelay = 0.4});
    using clock = std::chrono::steady_clock;
    auto guess = [&](const char* source) {
        RemoteConsoleClient c([this] { server->update(); });
        EXPECT_TRUE(c.connectFrom(server->getListenPort(), source)) << source;
        int result = -1;
        auto begin = clock::now();
        EXPECT_TRUE(c.login(c_user, "guess", result)) << source;
        EXPECT_EQ(result, 0);
        return clock::now() - begin;
    };
    EXPECT_LT(guess("127.0.0.2"), std::chrono::milliseconds(300));
    EXPECT_GE(guess("127.0.0.3"), std::chrono::milliseconds(300)); // waits for the first failure
    EXPECT_GE(guess("127.0.0.4"), std::chrono::milliseconds(700)); // and twice as long after two

    // One Warning for the burst, the rest at debug level.
    size_t refusals = 0;
    for (const std::string& text : messages.texts(DTWarning))
        refusals += text.find(" refused") != std::string::npos;
    EXPECT_EQ(refusals, 1u);
    EXPECT_TRUE(mentioned(DTDebug, " refused (3 in a row)"));

    // Addresses beyond loopback count apart: 10.0.0.3 is not slowed by 10.0.0.2.
    start(c_password, RemoteConsoleLimits{.failedLoginDelay = 0.4});
    for (uint32_t address : {0x0200000au, 0x0300000au}) {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        ASSERT_TRUE(server->adoptConnection(pair[0], address, 4000));
        RemoteConsoleClient c([this] { server->update(); });
        c.adopt(pair[1]);
        int result = -1;
        auto begin = clock::now();
        ASSERT_TRUE(c.login(c_user, "guess", result));
        EXPECT_EQ(result, 0);
        EXPECT_LT(clock::now() - begin, std::chrono::milliseconds(300)) << address;
    }
}

// A flood of connects neither fills the listener's queue nor waits for one
// accept per update: each update takes all that wait, up to its cap.
TEST_F(RemoteConsoleServerTest, WaitingConnectionsAreAcceptedTogether)
{
    RemoteConsoleLimits limits{.maxConnections = 64, .maxUnauthenticatedPerAddress = 64};
    limits.maxAcceptsPerUpdate = 30;
    start(c_password, limits);
    std::vector<int> sockets;
    for (int i = 0; i < 40; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(static_cast<uint16_t>(server->getListenPort()));
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&in), sizeof in);
        sockets.push_back(fd);
    }
    // Each connect completes once the listener's queue holds it.
    for (int fd : sockets) {
        pollfd p{fd, POLLOUT, 0};
        EXPECT_EQ(::poll(&p, 1, 200), 1);
    }
    server->update();
    EXPECT_EQ(server->getConnectionCount(), 30u);
    server->update();
    EXPECT_EQ(server->getConnectionCount(), 40u);
    for (int fd : sockets)
        ::close(fd);
}

TEST_F(RemoteConsoleServerTest, ShortPasswordIsWarnedAbout)
{
    EXPECT_FALSE(mentioned(DTWarning, "password shorter"));
    start("1234567");
    EXPECT_TRUE(mentioned(DTWarning, "RemoteConsole password shorter than 8 characters"));
}

// Only the configured user name is logged: a line feed in another cannot
// forge a log line, and a password typed into the user field stays out.
TEST_F(RemoteConsoleServerTest, ReceivedUserNamesAreNotLogged)
{
    const std::string forged = "x\nFORGED login of \"root\" ok";
    for (const std::string& user : {forged, c_password}) {
        start(c_password, RemoteConsoleLimits{.failedLoginDelay = 0.0});
        auto c = client();
        int result = -1;
        ASSERT_TRUE(c->login(user, "guess", result));
        EXPECT_EQ(result, 0);
    }
    EXPECT_TRUE(mentioned(DTWarning, "RemoteConsole login of an unknown user from 127.0.0.1:"));
    EXPECT_TRUE(mentioned(DTWarning, "remote conn user an unknown user"));
    for (const auto& m : messages.messages()) {
        EXPECT_EQ(m.text.find('\n'), std::string::npos) << m.text;
        EXPECT_EQ(m.text.find("FORGED"), std::string::npos) << m.text;
        EXPECT_EQ(m.text.find(c_password), std::string::npos) << m.text;
    }
}

// Silent peers cannot lock the administrator out: each address holds at most
// two connections before login, a full server closes the oldest connection
// that has not logged in, and handlers count logged-in connections only.
TEST_F(RemoteConsoleServerTest, ConnectionsBeforeLoginGiveWayToNewOnes)
{
    start(c_password, RemoteConsoleLimits{.maxConnections = 4});
    auto admin = loggedIn();
    ASSERT_EQ(handler.counts, (std::vector<int>{1}));

    // Silent peers at other addresses, on socket pairs the server adopts.
    std::vector<std::unique_ptr<RemoteConsoleClient>> peers;
    auto arrive = [&](uint32_t address) {
        int pair[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        EXPECT_TRUE(server->adoptConnection(pair[0], address, 4000));
        peers.push_back(std::make_unique<RemoteConsoleClient>([this] { server->update(); }));
        peers.back()->adopt(pair[1]);
    };
    const uint32_t b = 0x0200000a, c = 0x0300000a; // 10.0.0.2, 10.0.0.3
    arrive(b);
    arrive(b);
    arrive(b); // the address's oldest gives way
    EXPECT_TRUE(peers[0]->waitClosed(0.1));
    EXPECT_FALSE(peers[1]->waitClosed(0.05));
    arrive(c); // the admin, two of b and this one fill the server
    EXPECT_FALSE(peers[1]->waitClosed(0.05));
    arrive(c); // full: the oldest connection before login gives way
    EXPECT_TRUE(peers[1]->waitClosed(0.1));
    for (size_t i = 2; i < peers.size(); ++i)
        EXPECT_FALSE(peers[i]->waitClosed(0.05)) << i;
    EXPECT_TRUE(messages.contains(DTWarning, "RemoteConsole 10.0.0.2:4000: closed before login to make room"));

    ASSERT_TRUE(admin->sendRequest({"Echo 0", "still"}));
    std::vector<std::string> block;
    ASSERT_TRUE(admin->readBlock(block));
    EXPECT_EQ(block, (std::vector<std::string>{"re:still"}));
    EXPECT_EQ(handler.counts, (std::vector<int>{1}));
}

TEST_F(RemoteConsoleServerTest, LoggedInConnectionsAreNeverClosedForRoom)
{
    start(c_password, RemoteConsoleLimits{.maxConnections = 2});
    auto a = loggedIn();
    auto b = loggedIn();
    auto c = client();
    EXPECT_TRUE(c->waitClosed());
    EXPECT_TRUE(mentioned(DTWarning, ": too many connections"));
    ASSERT_TRUE(waitForConnections(2));
    for (auto* kept : {a.get(), b.get()}) {
        ASSERT_TRUE(kept->sendRequest({"Echo 0", "x"}));
        std::vector<std::string> block;
        EXPECT_TRUE(kept->readBlock(block));
    }
    EXPECT_EQ(server->getAuthenticatedCount(), 2);
}

TEST_F(RemoteConsoleServerTest, AdoptedSocketIsServedWithoutListening)
{
    RemoteConsoleLimits limits;
    limits.maxConnections = 1;
    RemoteConsoleServer local("127.0.0.1", 0, c_user, c_password);
    local.setLimits(limits);
    local.registerHandler(&handler);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_TRUE(local.adoptConnection(pair[0], 0x0100007f, 5000));
    EXPECT_FALSE(local.isListening());

    RemoteConsoleClient c([&] { local.serveConnections(); });
    c.adopt(pair[1]);
    int result = -1;
    ASSERT_TRUE(c.login(c_user, c_password, result));
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(c.sendRequest({"Echo 0", "a"}));
    std::vector<std::string> block;
    ASSERT_TRUE(c.readBlock(block));
    EXPECT_EQ(block, (std::vector<std::string>{"re:a"}));

    // The limit holds for adopted sockets too: the second is closed at once.
    int second[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, second), 0);
    EXPECT_FALSE(local.adoptConnection(second[0], 0x0100007f, 5001));
    char byte;
    EXPECT_EQ(::recv(second[1], &byte, 1, 0), 0);
    ::close(second[1]);
    EXPECT_EQ(local.getConnectionCount(), 1u);
}

// A port held by someone else: the failure is logged once, the set-up is
// retried quietly every few seconds and succeeds once the port is free.
TEST_F(RemoteConsoleServerTest, FailedBindIsLoggedOnceAndRetriedLater)
{
    int port = server->getListenPort();
    RemoteConsoleServer second("127.0.0.1", port, c_user, c_password);
    second.setLimits(RemoteConsoleLimits{.setUpRetryDelay = 0.2});
    EXPECT_FALSE(second.update());
    EXPECT_FALSE(second.isListening());
    size_t logged = messages.messages().size();
    EXPECT_EQ(messages.texts(DTError), std::vector<std::string>{"Failed to bind socket"});
    EXPECT_TRUE(messages.contains(DTWarning, "RemoteConsole set-up failed; retrying every 0.2 s"));

    auto begin = std::chrono::steady_clock::now();
    int updates = 0;
    while (std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(500)) {
        EXPECT_FALSE(second.update());
        ++updates;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(updates, 20);
    EXPECT_EQ(messages.messages().size(), logged); // retried twice, quietly

    server.reset(); // frees the port
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_TRUE(second.update());
    EXPECT_EQ(second.getListenPort(), port);

    RemoteConsoleServer badPort("127.0.0.1", 70000, c_user, c_password);
    EXPECT_FALSE(badPort.update());
    EXPECT_FALSE(badPort.isListening());
    EXPECT_TRUE(messages.contains(DTError, "RemoteConsole cannot listen on \"127.0.0.1\" port 70000"));
}

TEST_F(RemoteConsoleServerTest, OnlyLoopbackListensWithoutAWarning)
{
    EXPECT_FALSE(mentioned(DTWarning, "tunnel"));
    struct Case {
        const char* address;
        bool loopback;
    } cases[] = {{"127.0.0.1", true}, {"127.255.0.9", true}, {"0.0.0.0", false}, {"10.0.0.1", false},
                 {"128.0.0.1", false}, {"1.0.0.127", false}};
    for (const Case& c : cases) {
        uint32_t address = 0;
        ASSERT_TRUE(tovi::platform::tcpResolveIPv4(c.address, address)) << c.address;
        EXPECT_EQ(tovi::platform::isLoopbackIPv4(address), c.loopback) << c.address;
    }
}

TEST_F(RemoteConsoleServerTest, RegisterAndFindHandlers)
{
    RecordingHandler other("Echo");
    EXPECT_FALSE(server->registerHandler(&other)); // same name replaces
    EXPECT_EQ(server->findHandler("Echo"), &other);
    EXPECT_EQ(server->findHandler("echo"), nullptr);
    RecordingHandler third("Third");
    EXPECT_TRUE(server->registerHandler(&third));
    EXPECT_EQ(server->findHandler("Third"), &third);
}

TEST_F(RemoteConsoleServerTest, DestructionClosesEverything)
{
    auto c = loggedIn();
    server.reset();
    EXPECT_TRUE(c->waitClosed());
    EXPECT_TRUE(messages.contains(DTWarning, "ServerConnection"));
    EXPECT_TRUE(messages.contains(DTWarning, "endServer"));
}

} // namespace
