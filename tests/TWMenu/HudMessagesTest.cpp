// The HUD's message area: section sizes and their errors, lines moving
// down with the oldest echoed to the console, expiry, the ignore list and
// buddies, and peer text fitted to the line.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TWMenu/HudMessages.h"
#include "TwLumo/Effect.h"
#include "TwLumo/ListBox.h"
#include "support/RecordingLumoSystem.h"

using namespace tovi::tw;

namespace {

// Fixture shared by the tests: a HudMessages wired to a console, a player table and a buddy list
// that a test can read and change directly. The three callbacks capture this, so they stay tied to
// the object they were made in; use a Messages where it was built and don't copy it.
struct Messages {
    HudMessages hud;
    std::vector<std::string> console;
    std::map<int, std::string> players = {{1, "Ann"}, {2, "Bo"}, {3, "Cy"}};
    std::vector<int> buddies;
    Messages()
    {
        hud.setConsole([this](const std::string& line) { console.push_back(line); });
        // An unknown id returns false and leaves name untouched. The ignore tests rely on that: id
        // 9 was never in the table, and id 2 is erased from it later.
        hud.setPlayerName([this](int id, std::string& name) {
            auto it = players.find(id);
            if (it == players.end())
                return false;
            name = it->second;
            return true;
        });
        // The buddy list is searched at each call, so a test may fill buddies after construction.
        hud.setBuddyTest([this](int id) { return std::find(buddies.begin(), buddies.end(), id) != buddies.end(); });
    }
    // Reads line k of a section from text column 1, with k = 0 as the section's top line. The
    // start row is asked for each time because it shifts with the section sizes.
    std::u16string row(int section, int k) { return hud.list().getWideString(1, hud.getStartRow(section) + k); }
};

const std::string c_tooHigh = "Error: Value to high! Total number of lines may not be higher than: 12";

} // namespace

TEST(HudMessages, SizeSettersRefuseWhatBreaksTheLayout)
{
    struct Case {
        const char* what;
        bool oldStyle;
        int chat, gameInfo, kill;
        std::string error;  // "" accepted
    } cases[] = {
        {"sum 13", false, 8, 2, 3, c_tooHigh},
        {"sum 12", false, 7, 2, 3, ""},
        {"below 1", false, 0, 2, 3, "Error: Value must be at least 1!"},
        {"old style", true, 4, 2, 2, "Error: You are using the old chat list style!"},
    };
    // Each case gets a fresh HUD, so sizes accepted in one don't count towards the next one's sum.
    // The game info size is not set here; the table's 2 only serves the start row sums.
    for (const Case& c : cases) {
        Messages m;
        if (c.oldStyle)
            m.hud.setOldChatListStyle(true);
        // Switching the style writes a console line of its own, which would otherwise be the front
        // line checked below.
        m.console.clear();
        // Chat goes first, so 8 has to be refused against the kill and game info sizes already in
        // place; otherwise the chat size would not still be 4 at the end.
        m.hud.setChatMessageSize(c.chat);
        m.hud.setKillMessageSize(c.kill);
        if (c.error.empty()) {
            EXPECT_TRUE(m.console.empty()) << c.what;
            EXPECT_EQ(m.hud.getChatMessageSize(), c.chat) << c.what;
            // The sections stack as kill, game info, chat, with one spare row after each of the
            // first two. For kill 3 and game info 2, section 1 starts at row 4 and section 0 at 3
            // + 2 + 2 = 7.
            EXPECT_EQ(m.hud.getStartRow(1), c.kill + 1) << c.what;
            EXPECT_EQ(m.hud.getStartRow(0), c.kill + c.gameInfo + 2) << c.what;
        } else {
            ASSERT_FALSE(m.console.empty()) << c.what;
            EXPECT_EQ(m.console.front(), c.error) << c.what;
            EXPECT_EQ(m.hud.getChatMessageSize(), 4) << c.what;
        }
    }
    Messages m;
    m.hud.setOldChatListHistory(13);
    EXPECT_EQ(m.console.back(), c_tooHigh);
    // The sum here is small, so the zero in the middle is the only reason to refuse it.
    m.hud.setChatHistory(1, 0, 1);
    EXPECT_EQ(m.console.back(), "Error: Each value must be at least 1!");
    // Times outside 1 to 10 seconds are clamped to the nearer end rather than refused.
    m.hud.setTimeUntilMessageRemoved(0.5f);
    EXPECT_EQ(m.hud.getTimeUntilMessageRemoved(), 1.0f);
    m.hud.setTimeUntilMessageRemoved(30.0f);
    EXPECT_EQ(m.hud.getTimeUntilMessageRemoved(), 10.0f);
}

TEST(HudMessages, AFifthChatLineEchoesTheOldestAndMovesTheRestDown)
{
    Messages m;
    for (const char16_t* line : {u"a", u"b", u"c", u"d"})
        m.hud.chatMessage(line, 0, -1);
    // Four lines just fill the default chat size, so nothing has had to leave yet.
    EXPECT_TRUE(m.console.empty());
    m.hud.chatMessage(u"e", 0, -1);
    // The oldest leaves first; each moved line is echoed as it moves.
    ASSERT_FALSE(m.console.empty());
    EXPECT_EQ(m.console.front(), "a");
    EXPECT_EQ(m.hud.getLineCount(0), 4);
    // Row 0 holds the oldest line still shown and the last row the newest, so after "a" leaves the
    // order is b, c, d, e.
    EXPECT_EQ(m.row(0, 0), u"b");
    EXPECT_EQ(m.row(0, 3), u"e");
    EXPECT_EQ(m.hud.dividers()[3], 4 * HudMessages::c_rowHeight);

    // Expiry drops the oldest line once the removal time has passed.
    m.console.clear();
    // All four lines are past their time by now, yet one update removes just one of them, leaving
    // three.
    m.hud.update(5.5f);
    EXPECT_EQ(m.console.front(), "b");
    EXPECT_EQ(m.hud.getLineCount(0), 3);
}

TEST(HudMessages, IgnoredPlayersAreNeitherShownNorEchoedAndBuddiesAreGreen)
{
    Messages m;
    m.hud.addToIgnoreList(2);
    m.hud.addToIgnoreList(2);
    EXPECT_EQ(m.console.back(), "Error: Player is already ignored!");
    m.hud.addToIgnoreList(9);
    EXPECT_EQ(m.console.back(), "Error: Could not locate player: 9");
    m.console.clear();
    // Six lines are more than the four the section holds. Had they been stored, the oldest would
    // have been echoed, so the empty console shows they were dropped before reaching the list.
    for (int k = 0; k < 6; ++k)
        m.hud.chatMessage(u"Bo: spam", 1, 2);
    EXPECT_EQ(m.hud.getLineCount(0), 0);
    EXPECT_TRUE(m.console.empty());

    m.buddies = {3};
    m.hud.chatMessage(u"Cy: hi", 1, 3);
    float r, g, b, a;
    m.hud.list().getCellStyle(1, m.hud.getStartRow(0), &r, &g, &b, &a);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(g, 1.0f);
    EXPECT_EQ(b, 0.0f);

    // Nobody takes id 2 off the ignore list; it stops counting as ignored once its name can no
    // longer be looked up.
    m.players.erase(2);
    EXPECT_EQ(m.hud.ignoreListText(), "");
    EXPECT_FALSE(m.hud.isIgnored(2));
}

TEST(HudMessages, PeerTextIsCutAtTheColumnWithControlCharactersAsBlanks)
{
    Messages m;
    // Eleven characters, three of them control characters. Each becomes one blank instead of being
    // removed, so the first eleven shown are "Ann: a b c " with a blank at the end.
    std::u16string line = u"Ann: a\tb\nc\x1b";
    line += std::u16string(300, u'x');
    m.hud.chatMessage(line, 0, 1);
    const std::u16string shown = m.row(0, 0);
    EXPECT_EQ(shown.size(), HudMessages::c_textColumns);
    EXPECT_EQ(shown.substr(0, 11), u"Ann: a b c ");
    // CR and LF are replaced separately, which gives two blanks between the words.
    m.hud.outputServerMessage(std::string("hi\r\nthere") + std::string(200, 'y'));
    EXPECT_EQ(m.hud.serverMessage().substr(0, 9), "hi  there");
    EXPECT_TRUE(m.hud.isServerMessageShown());
    m.hud.timeOutServerMessage();
    EXPECT_FALSE(m.hud.isServerMessageShown());
    // The echoed server message is cut to the same column count as a chat line.
    EXPECT_EQ(m.console.back().size(), HudMessages::c_textColumns);
}

TEST(HudMessages, OldStyleWritesEveryKindIntoOneSection)
{
    Messages m;
    m.hud.setOldChatListStyle(true);
    EXPECT_EQ(m.console.back(), "Switching to old chatlist style!");
    m.hud.chatMessage(u"chat", 0, -1);
    m.hud.gameInfoMessage(u"info", 0);
    m.hud.killMessage(u"kill", 0, -1);
    EXPECT_EQ(m.hud.getLineCount(2), 3);
    EXPECT_EQ(m.hud.list().getRowCount(), 8);
    // A message type the HUD does not know adds no line, so the count stays at 3.
    m.hud.gameInfoMessage(u"bad type", 7);
    EXPECT_EQ(m.hud.getLineCount(2), 3);
}

// The HUD and the spawn screen each draw the list, in boxes of their own
// widths: a line longer than a box is cut at that box's edge, the HUD's
// wide box showing more of it, before and after the message area is reset.
TEST(HudMessagesDrawn, EachBoxCutsTheLineAtItsOwnEdge)
{
    halvo::test::RecordingLumoSystem system{"."};
    system.init();
    system.glyphMetrics = {0, 5, 1, 7, 7};
    Messages m;
    const std::u16string line = u"Ann: " + std::u16string(100, u'x');
    tovi::lumo::Object* hudObject = nullptr;
    tovi::lumo::Object* spawnObject = nullptr;
    tovi::lumo::createObject(&system, &hudObject, tovi::lumo::TwNewListBoxNode::classDescriptor());
    tovi::lumo::createObject(&system, &spawnObject, tovi::lumo::TwNewListBoxNode::classDescriptor());
    auto* hudNode = static_cast<tovi::lumo::TwNewListBoxNode*>(hudObject);
    auto* spawnNode = static_cast<tovi::lumo::TwNewListBoxNode*>(spawnObject);
    // The spawn screen's node binds the list last: it is the list's owner.
    hudNode->setData(&m.hud.list());
    spawnNode->setData(&m.hud.list());
    // The glyphs drawn into a box of that width, each checked against its right edge.
    auto glyphsDrawn = [&](tovi::lumo::TwNewListBoxNode* node, float width) {
        node->font = system.getFont("Small.dif");
        node->rowHeight = HudMessages::c_rowHeight;
        tovi::lumo::Rect area(10, 340, width, 224);
        tovi::lumo::EffectLink root;
        node->onPreShow(&system, &area, system.getRootState());
        // Cleared after onPreShow, so only what draw itself records is counted.
        system.draws.clear();
        node->draw(&system, system.getRootState(), &area, nullptr, &root);
        int glyphs = 0;
        for (const auto& draw : system.draws) {
            if (draw.kind != halvo::test::RecordingLumoSystem::Draw::Glyph)
                continue;
            ++glyphs;
            // The last 20 units are kept for the scroll bar: with x = 10 and width 600, no glyph
            // may reach past 590.
            EXPECT_LE(draw.rect.x + draw.rect.w, area.x + area.w - 20) << "left of the scroll bar in " << width;
        }
        return glyphs;
    };
    m.hud.chatMessage(line, 0, 1);
    const int wide = glyphsDrawn(hudNode, 600);
    const int narrow = glyphsDrawn(spawnNode, 264);
    EXPECT_GT(wide, 80);
    EXPECT_LT(narrow, 40);
    // The same line is sent again after the reset, so equal counts show that neither box lost its
    // own width.
    m.hud.reset();
    m.hud.chatMessage(line, 0, 1);
    EXPECT_EQ(glyphsDrawn(hudNode, 600), wide);
    EXPECT_EQ(glyphsDrawn(spawnNode, 264), narrow);
    // The nodes let go of the list while m still owns it, and are released before the system shuts
    // down.
    for (tovi::lumo::TwNewListBoxNode* node : {hudNode, spawnNode}) {
        node->setData(nullptr);
        tovi::lumo::release(&system, &node);
    }
    system.shutdown();
}
