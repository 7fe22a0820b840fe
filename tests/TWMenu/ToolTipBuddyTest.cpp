// Tool tips: priority, repeats, once-only, the option, the vehicle types.
// Buddies: the file's order, the filtered loader, adding and removing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TWMenu/BuddyList.h"
#include "TWMenu/ToolTip.h"

using namespace tovi::tw;

// Each request lists id, key, priority, the once-only mark, a second flag, the longest showing
// time and a type. The checks build on each other, since every request is judged against the tip
// shown at that moment.
TEST(ToolTip, PriorityRepeatsOnceOnlyAndTheOption)
{
    ToolTip tips;
    EXPECT_TRUE(tips.request({1, "A", 2, false, false, 10.0f, 0}));
    // Priority 1 loses to the shown tip's 2, and the refusal leaves tip 1 up.
    EXPECT_FALSE(tips.request({2, "B", 1, false, false, 10.0f, 0}));
    EXPECT_EQ(tips.shownIndex(), 1);
    // The tip already on show is neither shown again nor counted again.
    EXPECT_FALSE(tips.request({1, "A", 2, false, false, 10.0f, 0}));
    EXPECT_EQ(tips.shownCount(), 1);
    // Equal priority, 2 against 2, is enough to replace the shown tip.
    EXPECT_TRUE(tips.request({3, "C", 2, true, false, 15.0f, 0}));
    EXPECT_EQ(tips.shownKey(), "C");
    EXPECT_EQ(tips.maxTime(), 15.0f);
    tips.closeCurrent();
    EXPECT_FALSE(tips.isShown());
    // Nothing is shown any more, so priority cannot be the reason here: the once-only mark refuses
    // a tip that has been shown before.
    EXPECT_FALSE(tips.request({3, "C", 2, true, false, 15.0f, 0}));

    ToolTip off;
    off.setEnabled(false);
    EXPECT_FALSE(off.request({5, "E", 2, true, false, 10.0f, 0}));
    off.setEnabled(true);
    // Recorded but still pending: a once-only tip shows when asked again.
    EXPECT_TRUE(off.request({5, "E", 2, true, false, 10.0f, 0}));

    ToolTip queued;
    queued.queue({30, "TOOLTIP_RESPAWN", 2, true, false, 10.0f, 1});
    // The second identical entry is dropped while the first still waits, so one take empties the
    // queue and the next returns false.
    queued.queue({30, "TOOLTIP_RESPAWN", 2, true, false, 10.0f, 1});
    ToolTipRequest next;
    ASSERT_TRUE(queued.takeWaiting(next));
    EXPECT_EQ(next.id, 30);
    EXPECT_FALSE(queued.takeWaiting(next));
}

// The ids do not follow the order of the types (14 gives 21, but 15 gives 56), so both lookups
// need checking per type. A type outside the table, such as 47 or -1, gives id -1 and an empty
// key.
TEST(ToolTip, VehicleTypesMapToIdsAndKeys)
{
    struct {
        int type, id;
        const char* key;
    } cases[] = {{0, 7, "TOOLTIP_HEAVY_TANK"}, {14, 21, "TOOLTIP_LCVP"},       {15, 56, "TOOLTIP_DEFGUN"},
                 {16, 31, "TOOLTIP_BF110"},     {27, 44, "TOOLTIP_T34CALLIOPE"}, {28, 54, "TOOLTIP_GOBLIN"},
                 {37, 53, "TOOLTIP_ROCKETPACK"}, {46, 65, "TOOLTIP_SASWILLY"},  {47, -1, ""},
                 {-1, -1, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(toolTipIdOfType(c.type), c.id) << c.type;
        EXPECT_EQ(toolTipKeyOfType(c.type), c.key) << c.type;
    }
}

namespace {

// Stands in for the game around a buddy list: a map of present players, and vectors that keep each
// console line and each saved text. The callbacks capture this, so an object must stay where it
// was built; a copy's list would still write into the first one.
struct Buddies {
    std::map<int, std::string> players = {{1, "Ann"}, {2, "Bo"}, {9, "Bot"}};
    std::vector<std::string> console;
    std::vector<std::string> saves;
    BuddyList list;
    // The list gets three lookups, id to name, name to id and whether an id is an AI player, then
    // the console writer. The name search walks the map by rising id, so of two players with one
    // name the lower id is found.
    Buddies()
        : list({[this](int id, std::string& name) {
                    auto it = players.find(id);
                    if (it == players.end())
                        return false;
                    name = it->second;
                    return true;
                },
                [this](const std::string& name, int& id) {
                    for (auto& [k, v] : players)
                        if (v == name) {
                            id = k;
                            return true;
                        }
                    return false;
                },
                [](int id) { return id == 9; }},
               [this](const std::string& line) { console.push_back(line); })
    {
        list.setSaver([this](const std::string& text) { saves.push_back(text); });
    }
};

} // namespace

// The list puts the newest name first and writes its file in that order, so loading and saving
// once turns the file's order round.
TEST(BuddyList, LoadingAThenBAndSavingWritesBThenA)
{
    Buddies b;
    // With nobody present the names are still remembered, but no id can be found for them.
    b.players.clear();
    // The result counts refused lines, so 0 means both were taken. Loading must not save either,
    // which the empty saves below check.
    EXPECT_EQ(b.list.load("game.addPlayerToBuddyListByName \"A\"\ngame.addPlayerToBuddyListByName \"B\"\n"), 0);
    EXPECT_TRUE(b.saves.empty());
    EXPECT_TRUE(b.list.ids().empty());
    EXPECT_EQ(b.list.fileText(), "game.addPlayerToBuddyListByName \"B\"\ngame.addPlayerToBuddyListByName \"A\"\n");
}

TEST(BuddyList, TheLoaderRunsOnlyAddLines)
{
    // The command matches in any case, leading blanks and a trailing carriage return are ignored,
    // and the quotes may be left out around a single word. Anything after the name refuses the
    // whole line, so a second command cannot ride along.
    struct {
        const char* line;
        bool taken;
        const char* name;
    } lines[] = {
        {"game.addPlayerToBuddyListByName \"Ann Lee\"", true, "Ann Lee"},
        {"  GAME.addplayertobuddylistbyname Bo\r", true, "Bo"},
        {"game.addPlayerToBuddyListByName \"Ann\"; admin.kick 1", false, ""},
        {"game.addPlayerToBuddyListByName Ann extra", false, ""},
        {"game.addPlayerToBuddyListByName \"unclosed", false, ""},
        {"game.addPlayerToBuddyListByName", false, ""},
        {"admin.serverMessage hi", false, ""},
        {"game.addPlayerToBuddyListByNameX \"A\"", false, ""},
        {"game.addPlayerToBuddyListByName !Dee\"", false, ""},   // could not be written back
    };
    for (const auto& l : lines) {
        std::string name;
        EXPECT_EQ(BuddyList::parseAddLine(l.line, name), l.taken) << l.line;
        if (l.taken) {
            EXPECT_EQ(name, l.name) << l.line;
        }
    }
    Buddies b;
    // Four lines, 2 refused: the kick and the run. The blank line is passed over without being
    // counted, and Ann is still added after a refused line.
    EXPECT_EQ(b.list.load("admin.kick 1\n\ngame.addPlayerToBuddyListByName \"Ann\"\nrun evil.con\n"), 2);
    EXPECT_EQ(b.list.names(), (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(b.list.ids(), (std::vector<int>{1}));
}

TEST(BuddyList, AddRemoveAndList)
{
    Buddies b;
    EXPECT_TRUE(b.list.addPlayerToBuddyList(1));
    EXPECT_EQ(b.console.back(), "Adding <Ann> (1) to buddylist");
    EXPECT_EQ(b.saves.size(), 1u);
    // A name already on the list fails with a shorter message than a name that no present player
    // has.
    EXPECT_FALSE(b.list.addPlayerToBuddyListByName("Ann"));
    EXPECT_EQ(b.console.back(), "Error: failed  to add player <Ann> to buddylist");
    EXPECT_FALSE(b.list.addPlayerToBuddyListByName("Zed"));
    EXPECT_EQ(b.console.back(), "Error: failed  to add player <Zed> to buddylist. Couldn't locate player.");
    EXPECT_FALSE(b.list.addPlayerToBuddyList(9));  // an AI player
    EXPECT_TRUE(b.list.addPlayerToBuddyList(2));
    // The newest buddy comes first, as in the saved file.
    EXPECT_EQ(b.list.listBuddies(), "id: 2 name: Bo\nid: 1 name: Ann\n");
    // A buddy who left keeps his name; the list forgets his id.
    b.players.erase(2);
    // Listing drops the id of a player who is gone, but the remembered names do not change, so it
    // must not save.
    const size_t saves = b.saves.size();
    EXPECT_EQ(b.list.listBuddies(), "id: 1 name: Ann\n");
    EXPECT_EQ(b.saves.size(), saves);
    EXPECT_TRUE(b.list.hasBuddyName("Bo"));
    b.list.removePlayerFromBuddyList(1);
    EXPECT_FALSE(b.list.isBuddy(1));
    // Removing does save, and Bo is still written although he is no longer present.
    EXPECT_EQ(b.saves.back(), "game.addPlayerToBuddyListByName \"Bo\"\n");
}

TEST(BuddyList, ALeavingBuddyKeepsHisNameAndANameWithAQuoteIsNotRemembered)
{
    Buddies b;
    ASSERT_TRUE(b.list.addPlayerToBuddyList(2));
    b.list.playerLeft(2);   // still known to the player manager as he leaves
    // The id goes at once even though the lookup would still find player 2, so the list relies on
    // the call and not on the lookup.
    EXPECT_FALSE(b.list.isBuddy(2));
    EXPECT_TRUE(b.list.hasBuddyName("Bo"));
    b.players[3] = "Q\"x";
    // The file puts names in quotes, so a name holding one could not be read back. The add
    // succeeds by id, but the file text leaves the name out.
    EXPECT_TRUE(b.list.addPlayerToBuddyList(3));   // a buddy for this game only
    EXPECT_EQ(b.list.fileText(), "game.addPlayerToBuddyListByName \"Bo\"\n");
}
