// The lobby's chat against the stand-in chat server: the connection, the
// channel entry, the user list and what the channel's traffic does to the
// lines and the users.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChatFixture.h"
#include "Matchmaking/LobbyChat.h"

using namespace chattest;
using Lines = std::vector<std::string>;

class LobbyChatTest : public ChatTest {
protected:
    void serveLobby(const Lines& lines)
    {
        server.sendLines(lines);
        chat.think();
    }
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
        EXPECT_EQ(sentByLobby(), Lines{"JOIN #halvo "});
        EXPECT_FALSE(chat.inChannel());
        serveLobby({":Ann!ann@h JOIN #halvo", ":srv 353 Ann = #halvo :Ann @Bob Cy", ":srv 366 Ann #halvo :End"});
        chat.think();
        ASSERT_TRUE(chat.inChannel());
        EXPECT_EQ(chat.users(), (Lines{"Ann", "Bob", "Cy"}));
    }

    tovi::matchmaking::LobbyChat chat;
};

TEST_F(LobbyChatTest, ConnectEntersTheChannelAndListsItsUsers) { ASSERT_NO_FATAL_FAILURE(enter()); }

TEST_F(LobbyChatTest, FollowsMessagesJoinsPartsAndNickChanges)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    const int before = chat.revision();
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
    EXPECT_FALSE(chat.start("127.0.0.1", c_chatPort, "", "#halvo"));
    EXPECT_FALSE(chat.start("", c_chatPort, "Ann", "#halvo"));
    chat.think();
    EXPECT_FALSE(chat.inChannel());
}
