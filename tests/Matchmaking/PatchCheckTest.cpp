// The version check, usage tracking and mirror list against a stand-in web
// server on the in-memory network, and the HTTP client and reply readers
// beneath them on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListingFixture.h"
#include "Matchmaking/HttpClient.h"
#include "Matchmaking/PatchCheck.h"
#include "Engine/Core/DebugMessage.h"
#include "Matchmaking/ListingKit.h"

using namespace tovi::matchmaking;
using namespace listingtest;
using tovi::platform::SocketHandle;

namespace {

// Tests the version check from the bottom up: first the HTTP reply parser, the address parser and
// the two reply readers on plain strings, then whole requests against a web server in the same
// process. That server accepts inside the network's connect hook and can answer on the spot, so a
// blocking request finds its reply waiting without a second thread. Polled requests move on only
// when a test calls think, and their timeouts follow the network's fake clock. Results come back
// through callbacks that copy their arguments into a struct handed over as the user pointer.
constexpr uint16_t c_webPort = 8080;

// The length is taken from the body, so the reader knows where the reply ends while the connection
// stays open.
std::string reply(const std::string& body, const std::string& status = "200 OK")
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The zero length completes the reply at once, so the client need not wait for a hang-up before it
// follows the new address.
std::string redirect(const std::string& location, const std::string& status = "302 Found")
{
    return "HTTP/1.1 " + status + "\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
}

// A web server on 127.0.0.1 that answers the n-th connection with the n-th
// reply as soon as it accepts it (so a blocking request finds it waiting),
// and keeps what each connection sent.
class WebStandIn {
public:
    // One listener per port, so that a test can tell by the port where a request went. The sockets
    // come from the global socket layer, so the test network has to exist before this object and
    // outlive it.
    WebStandIn(halvo::test::TestNetwork& net, std::vector<uint16_t> ports = {c_webPort}) : m_net(net)
    {
        auto* layer = tovi::kov2::socketLayer;
        for (uint16_t port : ports) {
            m_listeners.push_back(layer->createSocket(tovi::platform::SocketType::Stream));
            EXPECT_TRUE(layer->bind(m_listeners.back(), {c_loopback, port}));
            EXPECT_TRUE(layer->listen(m_listeners.back(), 4));
        }
        // Runs while the client is still connecting. The hook holds a pointer to this object,
        // which therefore must not be moved or copied while the hook is set.
        net.setConnectHook([this](const SocketAddress&) { accept(); });
    }
    ~WebStandIn()
    {
        // Cleared before anything is closed, as a later connection would otherwise call into a
        // destroyed object.
        m_net.setConnectHook(nullptr);
        for (SocketHandle s : m_accepted)
            tovi::kov2::socketLayer->closeSocket(s);
        for (SocketHandle s : m_listeners)
            tovi::kov2::socketLayer->closeSocket(s);
    }

    // Taken by order of connection, whatever the port. A connection beyond the end of the list
    // gets no reply by itself and stays silent until answer is called.
    std::vector<std::string> replies;
    // Hang up after sending each reply, as a server that ends bodies so does.
    bool hangUp = false;

    // The request line of each connection, and the headers of the last.
    std::vector<std::string> requestLines()
    {
        std::vector<std::string> lines;
        for (SocketHandle s : m_accepted) {
            // Reading empties the socket, so a request can be seen once: a second call would give
            // empty lines for the same connections.
            const std::string request = read(s);
            // A connection with nothing left to read keeps the request remembered before, so
            // calling again does not lose it.
            m_lastRequest = request.empty() ? m_lastRequest : request;
            lines.push_back(request.substr(0, request.find("\r\n")));
        }
        return lines;
    }
    // Filled by requestLines, which has to be called first; before that it is empty.
    const std::string& lastRequest() const { return m_lastRequest; }
    // Answers the connection made last (for requests that poll).
    void answer(const std::string& text)
    {
        // Needs a connection already accepted, since back() of an empty vector is undefined.
        tovi::kov2::socketLayer->send(m_accepted.back(), text.data(), uint32_t(text.size()));
    }
    size_t connections() const { return m_accepted.size(); }

private:
    static std::string read(SocketHandle s)
    {
        std::string text;
        char buffer[4096];
        // Stops at zero or less, which covers a closed connection as well as one with nothing
        // waiting.
        for (int got; (got = tovi::kov2::socketLayer->receive(s, buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(got));
        return text;
    }
    void accept()
    {
        // The hook does not use the address it is given, so each listener is asked in turn; one
        // with nobody waiting gives an invalid socket and is passed over.
        for (SocketHandle listener : m_listeners) {
            SocketAddress peer;
            const SocketHandle s = tovi::kov2::socketLayer->accept(listener, peer);
            if (s == tovi::platform::c_invalidSocket)
                continue;
            m_accepted.push_back(s);
            // The new socket is already counted: the first connection makes the size 1 and takes
            // reply 0.
            if (m_accepted.size() <= replies.size()) {
                answer(replies[m_accepted.size() - 1]);
                if (hangUp)
                    tovi::kov2::socketLayer->closeSocket(s);
            }
        }
    }

    halvo::test::TestNetwork& m_net;
    std::vector<SocketHandle> m_listeners;
    std::vector<SocketHandle> m_accepted;
    std::string m_lastRequest;
};

// The numbers start at -1 so that a reported 0 can be told from a callback that was not called.
struct VersionAnswer {
    int calls = 0;
    int newVersion = -1;
    int mandatory = -1;
    std::string name;
    int fileId = -1;
    std::string address;
};

void recordVersion(int newVersion, int mandatory, const char* name, int fileId, const char* address, void* param)
{
    auto& answer = *static_cast<VersionAnswer*>(param);
    ++answer.calls;
    // The whole struct is assigned anew, so the raised count has to be handed back in as its first
    // value or it would be lost.
    answer = {answer.calls, newVersion, mandatory, name, fileId, address};
}

struct MirrorAnswer {
    int calls = 0;
    int fileId = 0;
    int success = -1;
    std::vector<std::string> texts;
};

// Copies the texts as strings, with "(null)" for a null first or second line so that tests can
// compare it. Each mirror becomes one string, its two parts joined by a bar.
void recordMirrors(int fileId, int success, const char* first, const char* second, int count,
                   const char* const* firstParts, const char* const* secondParts, void* param)
{
    auto& answer = *static_cast<MirrorAnswer*>(param);
    answer.calls++;
    answer.fileId = fileId;
    answer.success = success;
    answer.texts = {first != nullptr ? first : "(null)", second != nullptr ? second : "(null)"};
    for (int i = 0; i < count; ++i)
        answer.texts.push_back(std::string(firstParts[i]) + "|" + secondParts[i]);
}

class PatchCheckTest : public ListingTest {
protected:
    // The base class has already pointed the registry at a temporary directory, so the setting is
    // written there and not among the user's own.
    PatchCheckTest() { setSetting(c_settingVersionService, "http://127.0.0.1:8080/"); }

    // Blocks unless told otherwise: the callback has then run before the call returns. With 0 the
    // caller has to think until it does.
    int check(int blocking = 1)
    {
        return PatchCheck::checkForUpdates(10075, "Halvo Community Debug v1.6", 690, &recordVersion, blocking, &answer);
    }

    // A polled request keeps the address of this struct until it ends, so it lives in the fixture
    // and not in a helper's frame.
    VersionAnswer answer;
};

} // namespace

TEST(HttpReplyParser, RepliesInAnyPieces)
{
    // One byte more than a body may have.
    const std::string big(HttpReplyParser::c_maxBody + 1, 'b');
    // Heads of lines each well below the limit, together above it.
    std::string manyLines, manyInterim;
    // Each interim reply is exactly 1000 characters long (23 + 3 + 970 + 4), so one more than the
    // limit holds in thousands is sure to exceed it. This catches a limit counted per line or per
    // reply instead of over all heads together.
    for (size_t line = 0; line * 1000 <= HttpReplyParser::c_maxHead; ++line) {
        manyLines += "X-" + std::to_string(line) + ": " + std::string(990, 'h') + "\r\n";
        manyInterim += "HTTP/1.1 100 Continue\r\nX: " + std::string(970, 'h') + "\r\n\r\n";
    }
    struct Case {
        std::string name;
        std::string reply;
        bool closes; // the server hangs up after it
        HttpReplyParser::State state;
        // Stays 0 until a status line has been accepted. A failure later on keeps the last status
        // read, which is 100 when interim replies run over the limit.
        int status;
        std::string body;
    };
    // In the chunked case the sizes 4 and 6 carry \new and ver\1\, so a key is split between
    // chunks and must come out whole; the text after the semicolon is ignored. The two chunks over
    // the limit are 32768 and 32769 bytes, each allowed alone but 65537 together.
    const Case cases[] = {
        {"sized", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello and more", false, HttpReplyParser::HPDone, 200,
         "hello"},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n4;x=y\r\n\\new\r\n6\r\nver\\1\\\r\n0\r\nX: t\r\n\r\n",
         false, HttpReplyParser::HPDone, 200, "\\newver\\1\\"},
        {"until close", "HTTP/1.0 200 OK\nServer: x\n\nline one\nline two", true, HttpReplyParser::HPDone, 200,
         "line one\nline two"},
        {"interim reply first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false,
         HttpReplyParser::HPDone, 200, "ok"},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, HttpReplyParser::HPDone, 204, ""},
        {"error status", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!", false, HttpReplyParser::HPDone, 404,
         ""},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nshort", true, HttpReplyParser::HPFailed, 200, ""},
        {"not a status line", "HTTX/1.1 200 OK\r\n\r\n", false, HttpReplyParser::HPFailed, 0, ""},
        {"status without digits", "HTTP/1.1 2x0 OK\r\n\r\n", false, HttpReplyParser::HPFailed, 0, ""},
        {"header without colon", "HTTP/1.1 200 OK\r\nBroken\r\n\r\n", false, HttpReplyParser::HPFailed, 200, ""},
        {"length over the limit", "HTTP/1.1 200 OK\r\nContent-Length: 65537\r\n\r\n", false, HttpReplyParser::HPFailed,
         200, ""},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", false,
         HttpReplyParser::HPFailed, 200, ""},
        {"unknown coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", false, HttpReplyParser::HPFailed, 200,
         ""},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         HttpReplyParser::HPFailed, 200, ""},
        {"huge chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffffff\r\n", false,
         HttpReplyParser::HPFailed, 200, ""},
        {"chunk without its end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n", false,
         HttpReplyParser::HPFailed, 200, ""},
        {"chunks over the limit",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8000\r\n" + big.substr(0, 0x8000) + "\r\n8001\r\n" +
             big.substr(0, 0x8001) + "\r\n0\r\n\r\n",
         false, HttpReplyParser::HPFailed, 200, ""},
        {"body over the limit until close", "HTTP/1.1 200 OK\r\n\r\n" + big, true, HttpReplyParser::HPFailed, 200, ""},
        {"head over the limit", "HTTP/1.1 200 OK\r\nX: " + std::string(HttpReplyParser::c_maxHead, 'h') + "\r\n\r\n",
         false, HttpReplyParser::HPFailed, 200, ""},
        {"head over the limit in many lines", "HTTP/1.1 200 OK\r\n" + manyLines + "\r\n", false,
         HttpReplyParser::HPFailed, 200, ""},
        {"interim replies over the limit", manyInterim + "HTTP/1.1 204 No Content\r\n\r\n", false,
         HttpReplyParser::HPFailed, 100, ""},
    };
    for (const Case& c : cases) {
        // Single bytes split every CRLF and chunk size, sevens split them at shifting places, and
        // the last size delivers the reply whole. The outcome must not depend on it.
        for (size_t piece : {size_t(1), size_t(7), c.reply.size()}) {
            HttpReplyParser parser;
            // Goes on feeding after the parser is done or has failed, so the final state must also
            // withstand further bytes, such as the " and more" after a sized body.
            for (size_t at = 0; at < c.reply.size(); at += piece)
                parser.feed(c.reply.data() + at, std::min(piece, c.reply.size() - at));
            // The end of the connection decides two cases in opposite ways: a body without a
            // length is complete, one shorter than its stated length has failed.
            if (c.closes)
                parser.finish();
            EXPECT_EQ(parser.state(), c.state) << c.name << " in pieces of " << piece;
            EXPECT_EQ(parser.status(), c.status) << c.name;
            // A reply of which just the head counts, or a failed one, has no body worth comparing.
            if (c.state == HttpReplyParser::HPDone && !parser.headOnly()) {
                EXPECT_EQ(parser.body(), c.body) << c.name << " in pieces of " << piece;
            }
        }
    }
}

TEST(HttpAddress, OnlyPlainHttpAddressesWithSafeParts)
{
    HttpAddress address;
    ASSERT_TRUE(parseHttpAddress("http://127.0.0.1:8080/motd/vercheck.asp?a=1&b=%20", address));
    EXPECT_EQ(address.host, "127.0.0.1");
    EXPECT_EQ(address.port, 8080);
    EXPECT_EQ(address.path, "/motd/vercheck.asp?a=1&b=%20");
    // Without a port and a path, 80 and / are filled in.
    ASSERT_TRUE(parseHttpAddress("http://versions.example", address));
    EXPECT_EQ(address.port, 80);
    EXPECT_EQ(address.path, "/");
    // Host and path are written into the request's lines, so a blank, tab or line break in them
    // would change the request itself. Ports 0 and 65536 lie just outside the valid range, and 8o
    // must not be read as 8.
    for (const char* refused : {"https://127.0.0.1/", "ftp://x/", "127.0.0.1/x", "http://", "http://:80/",
                                "http://a b/", "http://x\r\nHost: y/", "http://x/a b", "http://x/a\tb", "http://x:0/",
                                "http://x:65536/", "http://x:8o/", "http://user@x/"})
        EXPECT_FALSE(parseHttpAddress(refused, address)) << refused;
    // Letters, digits, dots and the tilde stay. The ampersand and equals sign must be encoded, or
    // the value would break up into further parameters.
    EXPECT_EQ(percentEncode("Halvo Community Debug v1.6&x=\\/~"), "Halvo%20Community%20Debug%20v1.6%26x%3D%5C%2F~");
}

TEST(VersionReply, KeysFoundAnywhereAndCut)
{
    const std::string longName(300, 'n');
    const std::string longAddress = "http://127.0.0.1/" + std::string(133, 'a'); // 150 characters
    struct Case {
        std::string body;
        VersionReply expected;
    };
    // A newver of 0 or one that is not a number empties the whole answer, even with a name and
    // address beside it. Any other number counts as 1, as 7 does here. Keys may come in any order
    // and after other text. The 300-character name is cut to 255, the address to 100, and a file
    // id too large for an int stops at 2147483647.
    const Case cases[] = {
        {"", {}},
        {"\\newver\\0\\newvername\\2.0\\dlurl\\http://x/\\lockout\\1", {}},
        {"\\newver\\1", {1, 0, "", 0, ""}},
        {"junk\\newver\\1\\lockout\\1\\fpfileid\\42\\newvername\\Halvo 2.0\\dlurl\\http://127.0.0.1/p.zip",
         {1, 1, "Halvo 2.0", 42, "http://127.0.0.1/p.zip"}},
        {"\\newver\\yes\\newvername\\x", {}},
        {"\\lockout\\0\\newver\\7\\newvername\\" + longName, {1, 0, longName.substr(0, 255), 0, ""}},
        {"\\newver\\1\\dlurl\\" + longAddress, {1, 0, "", 0, longAddress.substr(0, 100)}},
        {"\\newver\\1\\fpfileid\\99999999999", {1, 0, "", 2147483647, ""}},
    };
    for (const Case& c : cases) {
        const VersionReply reply = readVersionReply(c.body);
        EXPECT_EQ(reply.newVersion, c.expected.newVersion) << c.body;
        EXPECT_EQ(reply.mandatory, c.expected.mandatory) << c.body;
        EXPECT_EQ(reply.name, c.expected.name) << c.body;
        EXPECT_EQ(reply.fileId, c.expected.fileId) << c.body;
        EXPECT_EQ(reply.downloadAddress, c.expected.downloadAddress) << c.body;
    }
}

TEST(MirrorList, LinesAndTheirLimits)
{
    // The second line is 70 characters long, of which 63 are kept.
    std::string forty = "Halvo patch\r\n" + std::string(70, 's') + "\r\n";
    for (int i = 0; i < 40; ++i)
        forty += "mirror" + std::to_string(i) + "\thttp://127.0.0.1/" + std::to_string(i) + "\r\n";
    MirrorList list = readMirrorList(forty);
    ASSERT_TRUE(list.success);
    EXPECT_EQ(list.firstLine, "Halvo patch");
    EXPECT_EQ(list.secondLine, std::string(63, 's'));
    // Of 40 mirrors the first 32 stay, so the last one kept is mirror31; the surplus is dropped
    // and the list still succeeds.
    ASSERT_EQ(list.firstParts.size(), 32u);
    EXPECT_EQ(list.firstParts[31] + "|" + list.secondParts[31], "mirror31|http://127.0.0.1/31");

    // Lines without a tab are passed over and do not count.
    std::string mixed = "\n  first\nsecond\n";
    // Half of the 40 lines have a tab, which gives 20 mirrors. If the others counted towards the
    // limit of 32, there would be 16.
    for (int i = 0; i < 40; ++i)
        mixed += (i % 2 ? "a\tb\n" : "no tab here\n");
    list = readMirrorList(mixed);
    EXPECT_EQ(list.firstLine, "first");
    EXPECT_EQ(list.firstParts.size(), 20u);
    // A line over 255 characters ends the list.
    list = readMirrorList("one\ntwo\na\tb\n" + std::string(256, 'x') + "\nc\td\n");
    // The mirrors read before the long line stay, c and d after it are not reached.
    EXPECT_EQ(list.firstParts.size(), 1u);
    // A list needs two lines that are not blank before it counts as one.
    for (const char* failed : {"", "   \r\n", "only one line", "one\n\n\n"})
        EXPECT_FALSE(readMirrorList(failed).success) << failed;
    // When the overlong line comes first, those two lines are missing and the list fails.
    EXPECT_FALSE(readMirrorList(std::string(256, 'x') + "\ntwo").success);
}

TEST_F(PatchCheckTest, BlockingVersionCheckAsksTheServiceAndReportsItsAnswer)
{
    WebStandIn web(net);
    web.replies = {reply("\\newver\\1\\newvername\\Halvo 2.0\\fpfileid\\7\\dlurl\\http://127.0.0.1/p.zip")};
    // The reply is sent during the connect, so the blocking call can finish without the test
    // stepping in.
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.newVersion, 1);
    EXPECT_EQ(answer.name, "Halvo 2.0");
    EXPECT_EQ(answer.fileId, 7);
    EXPECT_EQ(answer.address, "http://127.0.0.1/p.zip");
    EXPECT_EQ(web.requestLines(), std::vector<std::string>{"GET /motd/vercheck.asp?productid=10075&versionuniqueid="
                                                           "Halvo%20Community%20Debug%20v1.6&distid=690 HTTP/1.1"});
    // requestLines above has just read the request; without that call there would be no headers to
    // look at here.
    EXPECT_NE(web.lastRequest().find("\r\nHost: 127.0.0.1:8080\r\n"), std::string::npos);
    EXPECT_NE(web.lastRequest().find("\r\nUser-Agent: HalvoHTTP/1.0\r\n"), std::string::npos);
    expectOnlyLoopback();
}

TEST_F(PatchCheckTest, FailuresAnswerNoNewVersionAndAreLogged)
{
    const std::string big(HttpReplyParser::c_maxBody + 1, 'b');
    const std::string malformed = "a malformed or oversized reply from 127.0.0.1:8080";
    const std::string notFollowed = "a redirection from 127.0.0.1:8080 not followed";
    struct Case {
        std::string name;
        std::vector<std::string> replies;
        bool hangUp;
        size_t connections;
        std::string warning;
    };
    // The garbage has no line end, so the hang-up is what lets the client judge it. Of the six
    // redirections five are followed, and the sixth reply uses up the allowance. A location
    // starting with a slash is accepted, while the bare motd.asp is not.
    const Case cases[] = {
        {"server error", {reply("\\newver\\1", "500 Internal Server Error")}, false, 1, "127.0.0.1:8080 answered 500"},
        {"body over 64 KiB", {reply(big)}, false, 1, malformed},
        {"garbage", {"\x16\x03\x01 hello"}, true, 1, malformed},
        {"six redirections", std::vector<std::string>(6, redirect("/again")), false, 6, notFollowed},
        {"redirected to https", {redirect("https://127.0.0.1/motd")}, false, 1, notFollowed},
        {"redirected to a relative path", {redirect("motd.asp")}, false, 1, notFollowed},
        {"redirected nowhere", {"HTTP/1.1 302 Found\r\n\r\n"}, false, 1, notFollowed},
        {"redirected to a host with a header in it", {redirect("http://x%0d%0aEvil:1/")}, false, 1, notFollowed},
        {"nobody listening", {}, false, 0, "no connection to 127.0.0.1:9"},
    };
    for (const Case& c : cases) {
        // Zero expected connections stands for the unreachable server. The setting stays changed
        // afterwards, so this case has to come last.
        if (c.connections == 0)
            setSetting(c_settingVersionService, "http://127.0.0.1:9/");
        // A new server for each case starts counting connections at 0; the one before has released
        // the port by the end of its round.
        WebStandIn web(net);
        web.replies = c.replies;
        web.hangUp = c.hangUp;
        answer = {};
        halvo::test::MessageCapture capture;
        // The result is 1 although the check fails: it says that the request was started. The
        // failure shows as newVersion 0 and in the warning.
        EXPECT_EQ(check(), 1) << c.name;
        EXPECT_EQ(answer.calls, 1) << c.name;
        EXPECT_EQ(answer.newVersion, 0) << c.name;
        EXPECT_EQ(answer.address, "") << c.name;
        EXPECT_EQ(web.connections(), c.connections) << c.name;
        EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "Version check: " + c.warning)) << c.name;
    }
    expectOnlyLoopback();
}

TEST_F(PatchCheckTest, RedirectionsAreFollowedToOtherHttpAddresses)
{
    WebStandIn web(net, {c_webPort, 8081});
    // The first hop stays on the same server with a path and query, the second names another port.
    // The last reply is chunked: \newver\1 has 9 characters.
    web.replies = {redirect("/moved?x=1", "301 Moved Permanently"), redirect("http://127.0.0.1:8081/final"),
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n\\newver\\1\r\n0\r\n\r\n"};
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(answer.newVersion, 1);
    const std::vector<std::string> lines = web.requestLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "GET /moved?x=1 HTTP/1.1");
    EXPECT_EQ(lines[2], "GET /final HTTP/1.1");
    EXPECT_EQ(net.connections().back().port, 8081);
    expectOnlyLoopback();
}

TEST_F(PatchCheckTest, PolledRequestsAnswerFromThink)
{
    WebStandIn web(net);
    // The server has no replies prepared, so the connection is made but stays unanswered.
    EXPECT_EQ(check(0), 1);
    EXPECT_EQ(PatchCheck::pendingRequests(), 1);
    PatchCheck::think();
    EXPECT_EQ(answer.calls, 0);
    // The reply in two pieces, a think after each.
    const std::string text = reply("\\newver\\0");
    // The first 20 characters end after "Con" of Content-Length, so the parser must keep half a
    // header name from one think to the next.
    web.answer(text.substr(0, 20));
    PatchCheck::think();
    EXPECT_EQ(answer.calls, 0);
    web.answer(text.substr(20));
    PatchCheck::think();
    EXPECT_EQ(answer.calls, 1);
    // The 0 comes from the reply; had the callback not run, -1 would still be there.
    EXPECT_EQ(answer.newVersion, 0);
    EXPECT_EQ(PatchCheck::pendingRequests(), 0);

    // A server that accepts and says nothing: failed after 30 s.
    EXPECT_EQ(check(0), 1);
    PatchCheck::think();
    // One millisecond short of the timeout nothing may happen yet; the 2 added below go one past
    // it.
    net.clock().advance(HttpRequest::c_timeout - 1);
    PatchCheck::think();
    EXPECT_EQ(answer.calls, 1);
    net.clock().advance(2);
    PatchCheck::think();
    EXPECT_EQ(answer.calls, 2);
    EXPECT_EQ(answer.newVersion, 0);
    // The callback ran once for the failure, and the request is no longer kept.
    EXPECT_EQ(PatchCheck::pendingRequests(), 0);
}

// A server that sends its head a byte a second always makes progress: the
// whole check still ends after 30 s, as it does for a silent server.
TEST_F(PatchCheckTest, ADrippingServerMeetsTheDeadline)
{
    WebStandIn web(net);
    halvo::test::MessageCapture capture;
    EXPECT_EQ(check(0), 1);
    PatchCheck::think();
    // The header line is left open, so each later byte extends its value and the head is never
    // complete.
    web.answer("HTTP/1.1 200 OK\r\nX-Drip: ");
    // A byte each second keeps the silence timeout from being reached, so the overall deadline
    // alone can end the check. The loop runs up to that deadline exactly; it stops early if an
    // answer comes, which the next check would then report.
    for (uint32_t second = 0; second < HttpRequest::c_deadline / 1000 && answer.calls == 0; ++second) {
        net.clock().advance(1000);
        web.answer("d");
        PatchCheck::think();
    }
    EXPECT_EQ(answer.calls, 0) << "within the deadline";
    // One second past the deadline, and a fresh byte does not save the request.
    net.clock().advance(1000);
    web.answer("d");
    PatchCheck::think();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.newVersion, 0);
    EXPECT_EQ(PatchCheck::pendingRequests(), 0);
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "Version check: no answer from 127.0.0.1:8080 in 30 s"));
}

TEST_F(PatchCheckTest, RequestsThatCannotStart)
{
    for (const char* service : {"", "ftp://127.0.0.1/", "http://bad host/"}) {
        setSetting(c_settingVersionService, service);
        answer = {};
        // Polled, the 0 returned is the whole answer and the callback must stay silent, or a
        // caller would handle the same failure twice.
        EXPECT_EQ(check(0), 0) << service;
        EXPECT_EQ(answer.calls, 0) << service;
        // Blocking, the caller still hears back, and the result says it failed.
        EXPECT_EQ(check(1), 0) << service;
        EXPECT_EQ(answer.calls, 1) << service;
        EXPECT_EQ(answer.newVersion, 0) << service;
    }
    EXPECT_EQ(PatchCheck::checkForUpdates(10075, nullptr, 690, &recordVersion, 1, &answer), 0);
    // With no callback there is nobody to report to, so nothing is started, not even a blocking
    // request.
    EXPECT_EQ(PatchCheck::checkForUpdates(10075, "v", 690, nullptr, 1, nullptr), 0);
    EXPECT_EQ(PatchCheck::getFileMirrors(3, nullptr, 1, nullptr), 0);
    // All of these are turned down before a socket connects.
    EXPECT_TRUE(net.connections().empty());
}

TEST_F(PatchCheckTest, UsageAndMirrorRequests)
{
    // No slash at the end here, unlike the version service's address; both must give a path with a
    // single slash.
    setSetting(c_settingDownloadSite, "http://127.0.0.1:8081");
    WebStandIn web(net, {c_webPort, 8081});
    // Replies go by order of connection, so they follow the order of the calls below: usage,
    // mirrors, version check.
    web.replies = {reply("ignored"), reply("Halvo 2.0\nThe whole patch\nNorth\thttp://127.0.0.1/n\n"),
                   reply("\\newver\\1")};
    EXPECT_EQ(PatchCheck::trackUsage(5, 10075, "Halvo 1.6", 690, 1), 1);
    MirrorAnswer mirrors;
    EXPECT_EQ(PatchCheck::getFileMirrors(42, &recordMirrors, 1, &mirrors), 1);
    // The form with a user id as its first argument also sends that id and the installation id,
    // which the shorter form leaves out.
    EXPECT_EQ(PatchCheck::checkForUpdates(5, 10075, "Halvo 1.6", 690, &recordVersion, 1, &answer), 1);
    EXPECT_EQ(mirrors.calls, 1);
    EXPECT_EQ(mirrors.fileId, 42);
    EXPECT_EQ(mirrors.texts, (std::vector<std::string>{"Halvo 2.0", "The whole patch", "North|http://127.0.0.1/n"}));
    EXPECT_EQ(answer.newVersion, 1);
    // Read after the requests, it must be the id they carried: the first use stores one in the
    // test's registry, later uses return it.
    const std::string id = uniqueInstallId();
    ASSERT_EQ(id.size(), 16u);
    EXPECT_EQ(web.requestLines(),
              (std::vector<std::string>{
                  "GET /motd/motd.asp?userid=5&productid=10075&versionuniqueid=Halvo%201.6&distid=690&uniqueid=" + id +
                      " HTTP/1.1",
                  "GET /dlfileraw.asp?file=42 HTTP/1.1",
                  "GET /motd/vercheck.asp?userid=5&productid=10075&versionuniqueid=Halvo%201.6&distid=690&uniqueid=" +
                      id + " HTTP/1.1"}));
    // The second connection is the mirror list, which goes to the download site and not to the
    // version service.
    EXPECT_EQ(net.connections()[1].port, 8081);
    // A failed list.
    web.replies.push_back(reply("only one line"));
    // The fourth connection takes the reply just added. The request itself went through, hence 1;
    // that the list is unusable is told through success 0 and null texts.
    EXPECT_EQ(PatchCheck::getFileMirrors(43, &recordMirrors, 1, &mirrors), 1);
    EXPECT_EQ(mirrors.success, 0);
    EXPECT_EQ(mirrors.texts, (std::vector<std::string>{"(null)", "(null)"}));
}
