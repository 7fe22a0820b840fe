// The HUD's in-game components on the menu host: the chat box's sending
// and echo, the ignore list, the "chat" console object and the buddy list
// kept in the profile's file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Engine/Io/Console.h"
#include "TWMenu/BuddyList.h"
#include "TWMenu/HudChat.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"
#include "TwLumo/System.h"

namespace {

using namespace tovi::tw;
namespace io = tovi::kov2::io;

// A game of two players: Ann (1, team 2, local) and Bob (2, team 1).
struct GameApp final : NoMenuApplication {
    bool getLocalPlayer(int& id, std::string& name, int& team) override
    {
        id = 1;
        name = "Ann";
        team = 2;
        return true;
    }
    bool getPlayerName(int id, std::string& name) override
    {
        auto it = names.find(id);
        if (it != names.end())
            name = it->second;
        return it != names.end();
    }
    bool findPlayer(const std::string& name, int& id) override
    {
        // The search goes through the ids in rising order, so of two equal names the higher id
        // wins. Without a match id keeps the value passed in, and the return below tells whether
        // that id is a known player.
        for (const auto& [known, text] : names)
            if (text == name)
                id = known;
        std::string found;
        return getPlayerName(id, found);
    }
    bool sendChat(const std::string& text, bool team, bool& echoHere) override
    {
        sent.push_back((team ? "team:" : "all:") + text);
        // This tells the chat box whether to show the line itself: a client does, a server does
        // not.
        echoHere = asClient;
        return true;
    }
    bool readProfileFile(const std::string& name, std::string& text) override
    {
        auto it = files.find(name);
        if (it != files.end())
            text = it->second;
        return it != files.end();
    }
    bool writeProfileFile(const std::string& name, const std::string& text) override
    {
        // The new text replaces the whole file.
        files[name] = text;
        return true;
    }

    std::map<int, std::string> names{{1, "Ann"}, {2, "Bob"}};
    std::map<std::string, std::string> files;
    std::vector<std::string> sent;
    bool asClient = true;
};

std::string run(const std::string& line)
{
    // Whatever the command prints comes back in result, so the tests can compare a getter's output
    // directly.
    std::string result;
    io::mainConsole->execute(line + "\n", result, tovi::kov2::EFNone);
    return result;
}

class HudChatTest : public ::testing::Test {
protected:
    std::string rows() { return m_menu.listRows("Chat/ChatMessages"); }
    HudMessages& messages() { return m_menu.inGameComponents()->hudMessages(); }

    // Each member is built on the one before it, so the order has to stay.
    GameApp m_app;
    TWMenu m_menu{m_app};
    MenuBinding m_binding{m_menu};
};

TEST_F(HudChatTest, TheBoxSendsToAllOrTheTeamAndAClientEchoesItsOwnLine)
{
    EXPECT_EQ(m_menu.callAction("Chat/SayAll"), "false");   // an empty box sends nothing
    ASSERT_TRUE(m_menu.setDataText("Chat/ChatBox", "hello"));
    EXPECT_EQ(m_menu.callAction("Chat/SayAll"), "true");
    EXPECT_NE(rows().find("Ann: hello"), std::string::npos);
    // The box is not filled again: sending with SayAll left "hello" in it, and SayTeam sends the
    // same text. The tag comes from Ann's team, 2.
    EXPECT_EQ(m_menu.callAction("Chat/SayTeam"), "true");
    EXPECT_NE(rows().find("Ann [TEAM_CHAT_ALLIES]: hello"), std::string::npos);
    EXPECT_EQ(m_app.sent, (std::vector<std::string>{"all:hello", "team:hello"}));

    // A server shows the line itself; an ignored local player sees no echo.
    m_app.asClient = false;
    EXPECT_TRUE(m_menu.inGameComponents()->hudChat().setTextAndSend("second", false));
    // Back to a client, so that the ignore list is the only reason left for the third line not to
    // show.
    m_app.asClient = true;
    messages().addToIgnoreList(1);
    EXPECT_TRUE(m_menu.inGameComponents()->hudChat().setTextAndSend("third", false));
    EXPECT_EQ(rows().find("second"), std::string::npos);
    EXPECT_EQ(rows().find("third"), std::string::npos);
    // Both hidden lines were still sent: two from the box and two from setTextAndSend().
    EXPECT_EQ(m_app.sent.size(), 4u);
}

// The chat line the say keys open takes typed characters (control
// characters left out, backspace deleting) and Enter sends it and closes it.
TEST_F(HudChatTest, TheChatLineTakesTypedCharactersAndEnterSendsAndClosesIt)
{
    // Even with an Enter in the text the answer is false, because no line is open to be sent.
    EXPECT_FALSE(m_menu.typeChat("x\r"));   // closed: nothing typed, nothing sent
    m_menu.openChatBox(false);
    ASSERT_TRUE(m_menu.isChatBoxOpen());
    // The backspace removes the x, and escape and tab are dropped, so "hel" and "lo" remain as
    // "hello". The answer is false because there is no Enter.
    EXPECT_FALSE(m_menu.typeChat("helx\bl\x1b\to"));
    std::string box;
    ASSERT_TRUE(m_menu.getDataText("Chat/ChatBox", box));
    EXPECT_EQ(box, "hello");
    EXPECT_TRUE(m_menu.typeChat("\r"));
    EXPECT_FALSE(m_menu.isChatBoxOpen());
    m_menu.openChatBox(true);
    // The Enter closes the line at once, so the characters after it are lost. Only "gg" is sent,
    // which also shows that the line opened empty after the earlier "hello".
    EXPECT_TRUE(m_menu.typeChat("gg\rnot typed"));
    EXPECT_EQ(m_app.sent, (std::vector<std::string>{"all:hello", "team:gg"}));
    EXPECT_NE(rows().find("Ann: hello"), std::string::npos);
}

TEST_F(HudChatTest, TheBoxesEditDataExistAndClosingEmptiesTheBox)
{
    for (const char* path : {"Chat/SayAllData", "Chat/SayTeamData"})
        EXPECT_NE(m_menu.getSystem()->findObject(path), nullptr) << path;
    ASSERT_TRUE(m_menu.setDataText("Chat/ChatBox", "typed"));
    // The line was never opened in this test; closing empties the box all the same.
    m_menu.closeChatBox();
    std::string text;
    ASSERT_TRUE(m_menu.getDataText("Chat/ChatBox", text));
    EXPECT_EQ(text, "");
}

TEST_F(HudChatTest, TheChatConsoleObjectSetsTheAreaAndTheIgnoreList)
{
    run("chat.chatMessageSize 8");   // 2 + 3 + 8 = 13: refused
    // A refused size leaves the old one, 4, in place.
    EXPECT_EQ(run("chat.chatMessageSize"), "4");
    // All three sizes are set at once: 5 + 3 + 4 = 12, which is accepted where 13 was not.
    run("chat.setChatHistory 5 3 4");
    EXPECT_EQ(messages().getChatMessageSize(), 5);
    EXPECT_EQ(messages().getKillMessageSize(), 4);
    run("chat.addToIgnoreList 2");
    run("chat.addToIgnoreList 9");   // nobody: not added
    EXPECT_EQ(run("chat.ignoreList"), "id: 2 name: Bob\n");
    // One command switches both the text and the audio, as the two printed lines show.
    run("chat.setIgnoreRadioAudioAndText 1");
    EXPECT_EQ(run("chat.getIgnoreRadioAudioAndText"), "ignore radio text: 1\nignore radio audio: 1\n");
    // 30 is over the limit and is cut to 10, not refused.
    run("chat.timeUntilMessageRemoved 30");
    EXPECT_FLOAT_EQ(messages().getTimeUntilMessageRemoved(), 10.0f);
}

TEST(HudBuddyList, LoadsOnlyAddLinesFromTheProfileAndSavesEachChangeThere)
{
    GameApp app;
    // The file must be there before the menu is built, as no load is asked for later. It mixes a
    // quoted and an unquoted name, which both count, with a foreign command that must not run.
    app.files[BuddyList::c_fileName] = "game.addPlayerToBuddyListByName \"Ann\"\nconsole.quit\n"
                                       "game.addPlayerToBuddyListByName Bob\n";
    TWMenu menu(app);
    MenuBinding binding(menu);
    // The newest entry comes first: Bob was added after Ann and is listed before her.
    EXPECT_EQ(run("game.buddyList"), "id: 2 name: Bob\nid: 1 name: Ann\n");
    // Cy has to be a player in the game before the command can find an id for the name.
    app.names[3] = "Cy";
    run("game.addPlayerToBuddyListByName Cy");
    // The file is written anew from the list: newest first, each name in quotes, and without the
    // foreign line that was in it.
    EXPECT_EQ(app.files[BuddyList::c_fileName], "game.addPlayerToBuddyListByName \"Cy\"\n"
                                                "game.addPlayerToBuddyListByName \"Bob\"\n"
                                                "game.addPlayerToBuddyListByName \"Ann\"\n");
}

} // namespace
