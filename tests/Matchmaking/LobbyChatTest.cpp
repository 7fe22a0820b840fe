// The lobby's chat against the stand-in chat server: the connection, the
// channel entry, the user list, what the channel's traffic does to the
// lines and the users, what the player says, how each way of failing is
// told, and what a hostile server's lines may not do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChatFixture.h"
#include "Matchmaking/LobbyChat.h"

using namespace chattest;
using Lines = std::vector<std::string>;
using tovi::matchmaking::LobbyChat;

// Drives the lobby's chat by hand against a chat server in the same process: a test queues server
// lines, calls think so that the chat reads and answers them, and then looks at the lines, users
// and state it shows. Nothing moves between calls to think, which is why many steps are followed
// by one more before the result is checked. Most tests begin with enter, which walks through
// registration, welcome and channel entry and leaves three users in the channel. The chat object
// lives for the whole test, so its lines add up across restarts.
class LobbyChatTest : public ChatTest {
protected:
    void serveLobby(const Lines& lines)
    {
        server.sendLines(lines);
        chat.think();
    }
    // Thinks first so that pending output reaches the server. Reading the server's lines also
    // takes them away, so the next call returns just what was sent since.
    Lines sentByLobby()
    {
        chat.think();
        return server.lines();
    }
    // Ann inside #halvo with Bob and Cy.
    void enter()
    {
        ASSERT_TRUE(chat.start("127.0.0.1", c_chatPort, "Ann", "#halvo"));
        EXPECT_EQ(sentByLobby(), (Lines{"NICK Ann", "USER Ann 127.0.0.1 127.0.0.1 :Ann"}));
        serveLobby({":srv 001 Ann :Welcome"});
        // The channel is asked for after the welcome (001) and not before, and asking is not being
        // in: that takes the server's own JOIN and the end of the names list (366).
        EXPECT_EQ(sentByLobby(), Lines{"JOIN #halvo "});
        EXPECT_FALSE(chat.inChannel());
        serveLobby({":Ann!ann@h JOIN #halvo", ":srv 353 Ann = #halvo :Ann @Bob Cy", ":srv 366 Ann #halvo :End"});
        chat.think();
        ASSERT_TRUE(chat.inChannel());
        // The @ that marks Bob as an operator in the names reply is not part of his nick.
        EXPECT_EQ(chat.users(), (Lines{"Ann", "Bob", "Cy"}));
    }
    // The lobby's own lines (those starting "* ").
    Lines told() const
    {
        Lines lines;
        for (const std::string& line : chat.lines())
            if (line.rfind("* ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    tovi::matchmaking::LobbyChat chat;
};

TEST_F(LobbyChatTest, ConnectEntersTheChannelAndListsItsUsers) { ASSERT_NO_FATAL_FAILURE(enter()); }

TEST_F(LobbyChatTest, FollowsMessagesJoinsPartsAndNickChanges)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    const int before = chat.revision();
    // Eve's message is for another channel and must leave no line. Joins, parts and nick changes
    // alter the users but add no lines, so two lines remain from six messages.
    serveLobby({":Bob!b@h PRIVMSG #halvo :hello all", ":Eve!e@h PRIVMSG #elsewhere :not ours",
                ":Dee!d@h JOIN #halvo", ":Cy!c@h PART #halvo :bye", ":Bob!b@h NICK :Bobby",
                ":Dee!d@h PRIVMSG #halvo :hi"});
    chat.think();
    EXPECT_EQ(chat.lines(), (Lines{"Bob: hello all", "Dee: hi"}));
    EXPECT_EQ(chat.users(), (Lines{"Ann", "Bobby", "Dee"}));
    EXPECT_GT(chat.revision(), before);
}

TEST_F(LobbyChatTest, LosingTheChannelOrTheServerEmptiesTheUsers)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    serveLobby({":Bob!b@h KICK #halvo Ann :out"});
    chat.think();
    EXPECT_FALSE(chat.inChannel());
    EXPECT_TRUE(chat.users().empty());

    // Entering again without a stop shows that a kick leaves nothing behind that would block a new
    // start.
    ASSERT_NO_FATAL_FAILURE(enter());
    server.hangUp();
    chat.think();
    chat.think();
    EXPECT_FALSE(chat.inChannel());
    EXPECT_TRUE(chat.users().empty());
}

TEST_F(LobbyChatTest, KeepsTheNewestLines)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    Lines flood;
    for (size_t i = 0; i < tovi::matchmaking::LobbyChat::c_maxLines + 5; ++i)
        flood.push_back(":Bob!b@h PRIVMSG #halvo :line " + std::to_string(i));
    serveLobby(flood);
    chat.think();
    ASSERT_EQ(chat.lines().size(), tovi::matchmaking::LobbyChat::c_maxLines);
    EXPECT_EQ(chat.lines().front(), "Bob: line 5");
}

TEST_F(LobbyChatTest, NothingStartsWithoutANickOrAServer)
{
    // Refused before any connection is tried: the state stays off, not closed, and no failure line
    // is due.
    EXPECT_FALSE(chat.start("127.0.0.1", c_chatPort, "", "#halvo"));
    EXPECT_FALSE(chat.start("", c_chatPort, "Ann", "#halvo"));
    chat.think();
    EXPECT_FALSE(chat.inChannel());
    EXPECT_EQ(chat.state(), LobbyChat::LCSOff);
    EXPECT_FALSE(server.hasClient());
}

// What the player says goes out cleaned and cut to one line a server
// takes, and comes back as the player's own line.
TEST_F(LobbyChatTest, SayingALine)
{
    EXPECT_FALSE(chat.say("too early"));
    ASSERT_NO_FATAL_FAILURE(enter());
    // Throws away what entering sent, so that the count of two below covers the said lines alone.
    server.lines();
    // Dropping the CR and LF keeps QUIT inside the message; left in, they would end the line and
    // make it a command of its own. Of the colour sequence just the escape character goes, [31m is
    // printable.
    EXPECT_TRUE(chat.say("hello \x1b[31mall\r\nQUIT"));
    // Only blanks are left after cleaning, so nothing is sent.
    EXPECT_FALSE(chat.say("\x01\x02  "));
    EXPECT_TRUE(chat.say(std::string(2000, 'x')));
    const Lines sent = sentByLobby();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "PRIVMSG #halvo :hello [31mallQUIT");
    EXPECT_LE(sent[1].size(), LobbyChat::c_maxServerLine);
    EXPECT_EQ(sent[1].rfind("PRIVMSG #halvo :xxx", 0), 0u);
    chat.think();
    ASSERT_EQ(chat.lines().size(), 2u);
    EXPECT_EQ(chat.lines()[0], "Ann: hello [31mallQUIT");
}

// Each way the chat fails ends in the closed state and is told once.
TEST_F(LobbyChatTest, FailuresAreToldOnce)
{
    struct Case {
        const char* name;
        Lines served;  // after the registration
        uint32_t wait; // then this long without an answer
        std::string told;
    };
    const Case cases[] = {
        {"nick in use", {":srv 433 * Ann :Nickname is already in use"}, 0,
         "* The chat server refused the nick Ann: it is in use"},
        {"invalid nick", {":srv 432 * Ann :Erroneous nickname"}, 0,
         "* The chat server refused the nick Ann: it is not a valid nick"},
        {"refused", {"ERROR :Closing link: banned"}, 0, "* The chat server 127.0.0.1:6667 did not let us in"},
        {"never welcomed", {}, tovi::matchmaking::ChatClient::c_requestTimeout + 1,
         "* The chat server 127.0.0.1:6667 did not let us in"},
        {"channel full", {":srv 001 Ann :Welcome", ":srv 471 Ann #halvo :Channel is full"}, 0,
         "* Could not enter #halvo: the channel is full"},
        {"never let into the channel", {":srv 001 Ann :Welcome"}, tovi::matchmaking::ChatClient::c_requestTimeout + 1,
         "* Could not enter #halvo: the server did not answer in 30 s"},
        {"closed", {":srv 001 Ann :Welcome", ":Ann!a@h JOIN #halvo", ":srv 366 Ann #halvo :End",
                    "ERROR :Server shutting down"}, 0,
         "* The chat server closed the connection: Server shutting down"},
        {"hung up", {":srv 001 Ann :Welcome", ":Ann!a@h JOIN #halvo", ":srv 366 Ann #halvo :End", "HANGUP"}, 0,
         "* The chat server closed the connection"},
    };
    for (const Case& c : cases) {
        // Lines of earlier cases are still there; this count marks where the present case's own
        // begin.
        const size_t before = told().size();
        ASSERT_TRUE(chat.start("127.0.0.1", c_chatPort, "Ann", "#halvo")) << c.name;
        EXPECT_EQ(chat.state(), LobbyChat::LCSConnecting) << c.name;
        sentByLobby();
        // HANGUP is a mark for the test, not a line to serve: it is cut off and the connection
        // closed instead.
        const bool hangUp = !c.served.empty() && c.served.back() == "HANGUP";
        serveLobby(hangUp ? Lines(c.served.begin(), c.served.end() - 1) : c.served);
        if (hangUp)
            server.hangUp();
        chat.think();
        net.clock().advance(c.wait);
        // Thinking on after the failure would show a message told twice.
        for (int i = 0; i < 3; ++i)
            chat.think();
        EXPECT_EQ(chat.state(), LobbyChat::LCSClosed) << c.name;
        const Lines all = told();
        EXPECT_EQ(Lines(all.begin() + long(before), all.end()), Lines{c.told}) << c.name;
        EXPECT_TRUE(chat.users().empty()) << c.name;
        chat.stop();
        EXPECT_EQ(chat.state(), LobbyChat::LCSOff) << c.name;
        EXPECT_EQ(told().size(), all.size()) << c.name << ": stopping says nothing";
    }
    // Nobody listens on another port.
    EXPECT_FALSE(chat.start("127.0.0.1", 6668, "Ann", "#halvo"));
    // Here start itself fails, so the closed state and the line are there without a think.
    EXPECT_EQ(chat.state(), LobbyChat::LCSClosed);
    EXPECT_EQ(told().back(), "* The chat server 127.0.0.1:6668 cannot be reached");
}

// A hostile server: floods of joins and names, controls, reordering marks
// and broken UTF-8 in names and lines. The lists stay bounded and show
// only what may be shown.
TEST_F(LobbyChatTest, AHostileServersTextIsCleanedAndBounded)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    // The escape and the two direction marks (U+202E and U+2066) vanish, while each invalid byte
    // becomes U+FFFD. The literal is split before evil because its e would otherwise count as a
    // hex digit of \xae.
    serveLobby({":Ev\x01il!e@h JOIN #halvo",
                ":Ev\x01il!e@h PRIVMSG #halvo :a\x1b[2Jb \xe2\x80\xae" "evil\xff\xfe end \xe2\x81\xa6x"});
    chat.think();
    ASSERT_EQ(chat.lines().size(), 1u);
    EXPECT_EQ(chat.lines()[0], "Evil: a[2Jb evil\xef\xbf\xbd\xef\xbf\xbd end x");
    EXPECT_EQ(chat.users(), (Lines{"Ann", "Bob", "Cy", "Evil"}));

    // Names lists and joins beyond what the list shows.
    ASSERT_TRUE(chat.start("127.0.0.1", c_chatPort, "Ann", "#halvo"));
    Lines served{":srv 001 Ann :Welcome", ":Ann!a@h JOIN #halvo"};
    // Five lines of 400 names, n0 to n1999, each name new, so that the user limit and not a
    // duplicate check bounds the list.
    for (int line = 0, n = 0; line < 5; ++line) {
        std::string names;
        for (int i = 0; i < 400; ++i)
            names += " n" + std::to_string(n++);
        served.push_back(":srv 353 Ann = #halvo :" + names.substr(1));
    }
    served.push_back(":srv 366 Ann #halvo :End");
    sentByLobby();
    serveLobby(served);
    for (int i = 0; i < 3; ++i)
        chat.think();
    ASSERT_TRUE(chat.inChannel());
    EXPECT_EQ(chat.users().size(), LobbyChat::c_maxUsers);
    // A thousand more joins under new names meet a full list and must not make it grow.
    for (int batch = 0; batch < 10; ++batch) {
        Lines joins;
        for (int i = 0; i < 100; ++i)
            joins.push_back(":j" + std::to_string(batch * 100 + i) + "!u@h JOIN #halvo");
        serveLobby(joins);
        chat.think();
    }
    EXPECT_EQ(chat.users().size(), LobbyChat::c_maxUsers);

    // Endless lines: the chat keeps its newest lines only.
    for (int batch = 0; batch < 20; ++batch) {
        Lines flood(100, ":Bob!b@h PRIVMSG #halvo :" + std::string(300, 'z'));
        serveLobby(flood);
        chat.think();
    }
    EXPECT_EQ(chat.lines().size(), LobbyChat::c_maxLines);
    EXPECT_TRUE(chat.inChannel());
}
