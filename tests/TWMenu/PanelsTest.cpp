// The in-game panels: the switches, the scoreboard, the map vote and the vote feedback.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Engine/Core/StringUtil.h"
#include "TWMenu/BuddyList.h"
#include "TWMenu/BriefingMenu.h"
#include "TWMenu/CameraSelection.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/Radio.h"
#include "TWMenu/MapVote.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/PanelGame.h"
#include "TWMenu/PanelSwitches.h"
#include "TWMenu/Scoreboard.h"
#include "TWMenu/SingleplayerMenu.h"
#include "TWMenu/SpawnInterface.h"
#include "TWMenu/TWMenu.h"
#include "TWMenu/VoteFeedback.h"
#include "Engine/GameMenu/Kov2System.h"
#include "TwLumo/ListBox.h"

using namespace tovi::tw;
using tovi::kov2::widenString;

namespace {

// Game double that the panels run against. Queries answer from the public fields below, which a
// test fills in before or between calls. Commands change nothing in the game: they append to sent,
// messages, radio, voices or soldier, so a test can compare what a panel asked for, and in what
// order.
struct PanelTestGame : NoPanelGame {
    bool hasScores() override { return true; }
    std::vector<PanelPlayer> rankedPlayers() override { return players; }
    // Searches in list order, so the first of two equal ids would win. When the id is unknown, out
    // keeps what the caller put in it and only the false result tells.
    bool findPanelPlayer(int id, PanelPlayer& out) override
    {
        for (const PanelPlayer& p : players)
            if (p.id == id)
                return out = p, true;
        return false;
    }
    // A team the test did not set is added to the map with a value-initialised record, so asking
    // for it does not fail.
    PanelTeamRecord teamRecord(int team) override { return teams[team]; }
    // The comma chain writes both outputs first and then yields the last operand. A negative
    // localId therefore means "no local player", although id and team have been written by then.
    bool localPlayer(int& id, int& team) override { return id = localId, team = localTeam, localId >= 0; }
    bool isSinglePlayerGame() override { return singlePlayer; }
    // The vote commands report success and record one string each, a word and the id or index, for
    // example "kick 3". An empty sent vector proves that a panel held the vote back itself.
    bool voteKick(int id) override { return sent.push_back("kick " + std::to_string(id)), true; }
    bool voteKickTeam(int id) override { return sent.push_back("teamkick " + std::to_string(id)), true; }
    bool voteMap(int index) override { return sent.push_back("map " + std::to_string(index)), true; }
    std::vector<PanelMapEntry> mapList() override { return maps; }
    bool hasMod(const std::string& mod) override { return mod != "missing"; }
    void serverMessage(const std::string& text) override { messages.push_back(text); }
    double gameTime() override { return now; }
    // Only input 81 is called F1 and any other input F2, so a vote text with VOTE_YES(F1) also
    // shows that the yes key was asked for by that input.
    std::u16string keyName(int input) override { return input == 81 ? u"F1" : u"F2"; }
    // A key without an entry in texts comes back as its own text. That is why expected strings
    // hold bare keys such as VOTE_CAST or INFO_MENU_OFF.
    std::u16string lexiconText(const std::string& key) override
    {
        auto text = texts.find(key);
        return widenString(text != texts.end() ? text->second : key);
    }

    bool isLocalPlayerAlive() override { return true; }
    // The prefix keeps the addressee visible: "team 1" went to the whole team, "local 29" only to
    // those nearby.
    bool sendRadio(int id, bool team) override { return radio.push_back((team ? "team " : "local ") + std::to_string(id)), true; }
    std::string gridTextOfPlayer(int id) override { return "C" + std::to_string(id); }
    std::string gridTextOfControlPoint(int index) override { return "P" + std::to_string(index); }
    void playRadioVoice(int voice) override { voices.push_back(voice); }
    // Splits the call in two: the voice goes to the list shared with playRadioVoice, and the rest
    // is joined as player id, hand sign and lip sync string.
    void playSoldierRadio(int id, int voice, int handSign, const std::string& visemes) override
    {
        voices.push_back(voice);
        soldier.push_back(std::to_string(id) + " " + std::to_string(handSign) + " " + visemes);
    }
    std::string teamSkinName(int team) override { return team == 1 ? "German" : "Unknown"; }
    std::vector<PanelControlPoint> controlPoints() override { return points; }
    // With any points at all the nearest is index 1, so a test has to supply at least two of them
    // for that index to be valid.
    int nearestControlPoint() override { return points.empty() ? -1 : 1; }
    int vehicleCategory(int id) override { return id == localId ? localVehicle : -1; }
    std::vector<PanelCamera> cameras() override { return cameraList; }
    bool setCameraTarget(int id) override { return target = id, true; }

    std::vector<PanelPlayer> players;
    std::vector<PanelControlPoint> points;
    std::vector<PanelCamera> cameraList;
    std::vector<std::string> radio, soldier;
    std::vector<int> voices;
    int localVehicle = -1;
    // Starts at a value that is neither a camera id nor the -1 of a cleared view, so a target that
    // was not set stays distinguishable from one that was reset.
    int target = -2;
    std::map<int, PanelTeamRecord> teams;
    std::vector<PanelMapEntry> maps;
    std::vector<std::string> sent, messages;
    // Only these texts have placeholders to fill in. Other lexicon keys fall through to their own
    // name.
    std::map<std::string, std::string> texts = {{"VOTEFEEDBACK_KICK", "Kick #PLAYERNAME# (#PLAYERID)?"},
                                                {"VOTEFEEDBACK_MAP", "Map #MAPNAME#?"},
                                                {"VOTEMSG_MAP_SUCCESS", "Map #MAPNAME# won"}};
    int localId = 1, localTeam = 1;
    bool singlePlayer = false;
    // The clock stands still until a test moves it, which makes the expiry of votes exact.
    double now = 100.0;
};

struct Spawn : ISpawnScreen {
    bool isSpawnScreenOpen() const override { return open; }
    void showSpawnScreen(bool show) override { open = show; }
    bool open = true;
};

// The panels wired together over one game and one vote feedback. The members are initialised in
// the order they are declared, so game and feedback must stay above the panels that take
// references to them, and board, mapVote and states above switches. The lambda captures this, so a
// Panels object must not be copied or moved.
struct Panels {
    PanelTestGame game;
    VoteFeedback feedback{game};
    Scoreboard board{game, feedback, {}};
    MapVoteInterface mapVote{game, feedback};
    unsigned char states[8] = {0, 0, 1, 0, 0, 1, 0, 0};
    Spawn spawn;
    // A callback rather than a value, so that a test can change game.singlePlayer after the
    // switches have been built.
    PanelSwitches switches{states, board, mapVote, [this] { return game.singlePlayer; }};
    Panels() { switches.setSpawnScreen(&spawn); }
};

// Builds a living player. The ping is ten times the id, which makes averages easy to trace:
// players 1 and 5 give (10 + 50) / 2 = 30. Team 1 is listed as axis and team 2 as allied.
PanelPlayer player(int id, const char* name, int team, int score, bool ai = false)
{
    PanelPlayer p;
    p.id = id, p.name = name, p.team = team, p.score = score, p.ai = ai, p.alive = true, p.ping = 10 * id;
    return p;
}

// A menu System of its own: the panels' data objects and lists live there.
struct MenuSystem {
    MenuSystem() { system.init(); }
    ~MenuSystem() { system.shutdown(); }
    tovi::lumo::System* get() { return &system; }
    tovi::kov2::menu::Kov2System system{800, 600};
};

// Keeps only the low part of each UTF-16 unit, so it is right for the ASCII texts used here and
// would garble others.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

} // namespace

// The first argument says who asks, 0 for the game logic and 1 for the key. The second says what
// is asked: 0 closes, 1 opens while held, 3 latches and 4 forces the board open at the end of the
// round.
TEST(PanelSwitches, HeldLatchedForcedAndTheSpawnScreen)
{
    Panels p;
    // Held: press opens and hides the spawn screen, release closes and brings it back.
    p.switches.showScoreboard(1, 1);
    EXPECT_TRUE(p.board.isShown());
    EXPECT_FALSE(p.spawn.open);
    p.switches.showScoreboard(1, 0);
    EXPECT_FALSE(p.board.isShown());
    EXPECT_TRUE(p.spawn.open);

    // Latched, then the map vote key moves the latch; its release keeps the map vote open.
    p.switches.showScoreboard(1, 3);
    EXPECT_TRUE(p.board.isShown());
    EXPECT_TRUE(p.switches.state(PanelSwitches::SScoreboardLatched));
    p.switches.showMapVote(1, 1);
    EXPECT_TRUE(p.mapVote.active);
    EXPECT_TRUE(p.switches.state(PanelSwitches::SMapVoteLatched));
    EXPECT_FALSE(p.switches.state(PanelSwitches::SScoreboardLatched));
    p.switches.showMapVote(1, 0);
    EXPECT_TRUE(p.mapVote.active);
    // The spawn screen was open before the scoreboard was latched, so the map vote has to carry
    // that on in fromSpawn. Without it nothing would tell that the screen is to return when the
    // map vote closes.
    EXPECT_TRUE(p.mapVote.fromSpawn);
    EXPECT_FALSE(p.spawn.open);

    // The scoreboard key while the map vote is shown goes to the map vote; the scoreboard closes.
    p.switches.showScoreboard(1, 1);
    EXPECT_FALSE(p.board.isShown());
    EXPECT_TRUE(p.mapVote.active);

    // Forced by the end of the round: keys are ignored, redraw-all once, closed by game logic only.
    Panels f;
    // Cleared by hand so that the check below proves the forced call set it. It is cleared again
    // before the second forced call, which must leave it alone.
    f.board.redrawAll = false;
    f.switches.showScoreboard(0, 4);
    EXPECT_TRUE(f.board.isShown() && f.board.endGame && f.board.redrawAll && f.board.forced);
    f.board.redrawAll = false;
    f.switches.showScoreboard(0, 4);
    EXPECT_FALSE(f.board.redrawAll);
    f.switches.showScoreboard(1, 0);
    EXPECT_TRUE(f.board.isShown());
    f.switches.showScoreboard(0, 0);
    EXPECT_FALSE(f.board.isShown());
    EXPECT_TRUE(f.board.isActive()); // the forced flag stays for the panel's actions
}

TEST(PanelSwitches, SinglePlayerGamesHaveNoMapVote)
{
    Panels p;
    p.game.singlePlayer = true;
    // Covers each pairing of the four sources with the three opening modes, so that neither a key
    // nor the game logic can open the map vote in a single-player game.
    for (int source : {0, 1, 2, 3})
        for (int mode : {1, 2, 3}) {
            p.switches.showMapVote(source, mode);
            EXPECT_FALSE(p.mapVote.active) << source << " " << mode;
        }
    // A refused request must not have hidden the spawn screen, since no panel would close later to
    // bring it back.
    EXPECT_TRUE(p.spawn.open);
    p.switches.showScoreboard(0, 1);
    EXPECT_TRUE(p.board.singlePlayer);
}

TEST(Scoreboard, LayoutTotalsMedalsAndIcons)
{
    PanelPlayer waiting = player(7, "Late", 1, 0);
    waiting.waiting = true;
    PanelPlayer waitingBot = player(8, "Bot", 2, 0, true);
    waitingBot.waiting = true;
    // The input is in ranking order and both lists keep it. Waiting players are treated by kind:
    // the waiting human, id 7, is left out of the axis list, while the waiting bot, id 8, is still
    // listed as allied.
    const ScoreboardLayout rows =
        Scoreboard::layout({player(3, "A", 2, 30), waiting, player(1, "Me", 1, 20), waitingBot}, 1, 1);
    ASSERT_EQ(rows.allied.size(), 2u);
    EXPECT_EQ(rows.allied[0].id, 3);
    EXPECT_EQ(rows.allied[1].id, 8);
    ASSERT_EQ(rows.axis.size(), 1u);
    EXPECT_EQ(rows.axis[0].id, 1);

    // A full list of the local player's team keeps a place for him.
    std::vector<PanelPlayer> many;
    // 120 players who all outrank the local one: their lowest score is 1000 - 129 = 871 against
    // his 0. By rank alone he would stand at index 120, past the end of a list of 102 rows.
    for (int id = 10; id < 130; ++id)
        many.push_back(player(id, "P", 1, 1000 - id));
    many.push_back(player(1, "Me", 1, 0));
    const ScoreboardLayout full = Scoreboard::layout(many, 1, 1);
    EXPECT_EQ(full.axis.size(), 102u);
    // His kept place is index 99, inside the list and not its last row.
    EXPECT_EQ(full.axis[99].id, 1);

    // A count of zero has to be caught before the division. Otherwise the average is cut to a
    // whole number: 70 / 3 gives 23.
    EXPECT_EQ(Scoreboard::averagePing(0, 0), 0);
    EXPECT_EQ(Scoreboard::averagePing(70, 3), 23);

    // The three numbers are how many medals of each kind a player has, and the slots are filled
    // gold first, then silver, then bronze. With one gold and one silver, slot 3 is empty. With
    // two bronze medals only, slot 2 already shows bronze.
    struct {
        int slot, gold, silver, bronze;
        const char* icon;
    } medals[] = {{1, 1, 0, 0, "allied_gold"},  {2, 1, 1, 0, "allied_silver"}, {3, 1, 1, 1, "allied_bronze"},
                  {3, 1, 1, 0, "empty"},        {1, 0, 0, 0, "empty"},         {2, 0, 0, 2, "allied_bronze"}};
    for (const auto& m : medals)
        EXPECT_NE(std::string(Scoreboard::medalIcon(m.slot, m.gold, m.silver, m.bronze)).find(m.icon),
                  std::string::npos)
            << m.slot << m.gold << m.silver << m.bronze;

    PanelPlayer bot = player(2, "B", 1, 0, true);
    bot.kit = 3;
    EXPECT_STREQ(Scoreboard::classIcon(bot), "Debriefing/classes/class_bot_medic_16x16.tga");
    // Death takes precedence over the kit: the same bot loses the medic icon and gets the one for
    // dead bots.
    bot.alive = false;
    EXPECT_STREQ(Scoreboard::classIcon(bot), "Debriefing/classes/bot_dead_16x16.tga");
    // The kit keeps its default here, and the class shown for that is the scout.
    PanelPlayer noSoldier = player(4, "N", 2, 0);
    EXPECT_STREQ(Scoreboard::classIcon(noSoldier), "Debriefing/classes/class_scout_16x16.tga");
}

TEST(Scoreboard, PaintRowsTotalsAndEndOfRoundPlaces)
{
    Panels p;
    MenuSystem menu;
    // The lists belong to the menu system, so the board is attached and its data registered before
    // list() or paint() is used.
    p.board.attach(menu.get(), nullptr);
    p.board.registerData();
    p.game.players = {player(3, "Allied", 2, 30), player(1, "Me", 1, 20), player(5, "Bot", 1, 10, true)};
    // The first number is the team's player count, which divides the ping total, and the third is
    // its kills.
    p.game.teams[1] = {2, 30, 4, 5};
    p.game.teams[2] = {1, 30, 3, 0};
    p.game.teams[3] = {};
    p.board.setShown(true);
    p.board.paint();
    auto& axis = *p.board.list(1);
    auto& allied = *p.board.list(2);
    ASSERT_EQ(axis.getColumnCount(), 15); // the list's own column, thirteen more, the hidden id
    ASSERT_EQ(axis.getRowCount(), 2);
    EXPECT_EQ(narrow(axis.getWideString(1, 0)), "Me");
    EXPECT_EQ(axis.getString(7, 0), "<1>");
    EXPECT_EQ(axis.getString(7, 1), ""); // no number for a bot
    // The hidden column holds the id even where the number column is empty, so a selected row can
    // still be traced to its bot.
    EXPECT_EQ(axis.getString(14, 1), "5");
    EXPECT_EQ(narrow(allied.getWideString(1, 0)), "Allied");
    EXPECT_EQ(p.board.axisPingTotal, (10 + 50) / 2);
    EXPECT_EQ(p.board.alliedPingTotal, 30);
    EXPECT_EQ(p.board.axisKillsTotal, 4);
    // Painting uses up the request for a full redraw.
    EXPECT_FALSE(p.board.redrawAll);

    // A team of no players averages 0.
    p.game.teams[2] = {0, 0, 0, 0};
    p.board.paint();
    EXPECT_EQ(p.board.alliedPingTotal, 0);

    // End of round: the rows keep their places while the ranking changes.
    p.game.teams[2] = {1, 30, 3, 0};
    p.board.endGame = true;
    // The bot now ranks first with 99 points. With endGame set it stays in row 1 below the local
    // player, yet its score cell is brought up to date: only the order is frozen, not the values.
    p.game.players = {player(5, "Bot", 1, 99, true), player(3, "Allied", 2, 30), player(1, "Me", 1, 20)};
    p.board.paint();
    EXPECT_EQ(narrow(axis.getWideString(1, 0)), "Me");
    EXPECT_EQ(axis.getString(3, 1), "99");
    // Outside it the order follows the ranking.
    p.board.endGame = false;
    p.board.paint();
    EXPECT_EQ(narrow(axis.getWideString(1, 0)), "Bot");
}

TEST(Scoreboard, SelectionVotesAndBuddies)
{
    Panels p;
    MenuSystem menu;
    // Names for the buddy list without a real game: each id is known as "P" and its number, no
    // name can be turned back into an id, and nobody counts as an AI player.
    BuddyList::Players names;
    names.nameOf = [](int id, std::string& name) { return name = "P" + std::to_string(id), true; };
    names.idOf = [](const std::string&, int&) { return false; };
    names.isAi = [](int) { return false; };
    BuddyList buddies(names, nullptr);
    // A board of its own, because the one in Panels has no buddy list. It shares that game and
    // feedback, so its votes still arrive in p.game.sent. The lambda refers to buddies, which
    // therefore has to outlive the board.
    Scoreboard board(p.game, p.feedback, [&buddies] { return &buddies; });
    board.attach(menu.get(), nullptr);
    board.registerData();
    p.game.players = {player(1, "Me", 1, 20), player(2, "Mate", 1, 10), player(3, "Foe", 2, 5),
                      player(4, "Bot", 1, 0, true)};
    p.game.teams[1] = {3, 0, 0, 0};
    p.game.teams[2] = {1, 0, 0, 0};
    board.setShown(true);
    board.mouseActive = true;
    board.paint();
    // Nothing is selected yet, so there is no player for any of the buttons to act on.
    EXPECT_FALSE(board.enableVoteKick || board.enableVoteKickTeam || board.enableAddBuddy || board.enableRemBuddy);

    // "VoteKick" on an AI player answers false and sends nothing.
    board.list(1)->setSelectedRowQuiet(2);
    ASSERT_TRUE(board.playerSelectAxis());
    EXPECT_EQ(board.selectedPlayer(), 4);
    EXPECT_FALSE(board.voteKick());
    EXPECT_FALSE(board.voteKickTeam());
    EXPECT_TRUE(p.game.sent.empty());

    // A team kick on the other team is logged but not sent; on one's own team it is.
    board.list(2)->setSelectedRowQuiet(0);
    ASSERT_TRUE(board.playerSelectAllied());
    // The two lists share one selection: choosing an allied player clears the axis row, so an
    // action cannot have two targets.
    EXPECT_EQ(board.list(1)->getSelectedRow(), -1);
    // The enable flags are checked after a repaint, because painting brings them in line with the
    // new selection.
    board.paint();
    EXPECT_TRUE(board.enableVoteKick);
    EXPECT_FALSE(board.enableVoteKickTeam);
    // True means that the action was handled, not that a vote went out, which is why sent is
    // checked separately.
    EXPECT_TRUE(board.voteKickTeam());
    EXPECT_TRUE(p.game.sent.empty());
    EXPECT_TRUE(board.voteKick());
    board.list(1)->setSelectedRowQuiet(1);
    board.playerSelectAxis();
    EXPECT_TRUE(board.voteKickTeam());
    // Player 3 appears once, for the plain kick. His team kick is missing although the call
    // answered true, while team mate 2 was sent.
    EXPECT_EQ(p.game.sent, (std::vector<std::string>{"kick 3", "teamkick 2"}));

    EXPECT_TRUE(board.addBuddy());
    EXPECT_TRUE(buddies.isBuddy(2));
    EXPECT_TRUE(board.dropBuddy());
    EXPECT_FALSE(buddies.isBuddy(2));

    // Closed and not forced: the actions answer false.
    board.mouseActive = board.forced = false;
    EXPECT_FALSE(board.addBuddy());

    // In a single-player game a selection does not stay.
    p.game.singlePlayer = true;
    board.mouseActive = true;
    board.list(1)->setSelectedRowQuiet(1);
    board.playerSelectAxis();
    EXPECT_EQ(board.list(1)->getSelectedRow(), -1);
    EXPECT_EQ(board.selectedPlayer(), -1);
}

TEST(VoteTexts, PeerNamesAreCutAndPutInOnce)
{
    // Only the first mark is replaced, and the text put in is not searched again. Here it contains
    // the mark itself, so a replacement that started over would find it again and again.
    EXPECT_EQ(narrow(replacePlaceholders(u"a #MAPNAME# b #MAPNAME#", {{u"#MAPNAME#", u"#MAPNAME#x"}})),
              "a #MAPNAME#x b #MAPNAME#");
    // The name carries an id mark of its own. The 7 must go to the mark of the template and leave
    // the one inside the name as plain text.
    EXPECT_EQ(narrow(replacePlaceholders(u"#PLAYERID #PLAYERNAME#", {{u"#PLAYERNAME#", u"\"#PLAYERID\""},
                                                                    {u"#PLAYERID", u"7"}})),
              "7 \"#PLAYERID\"");
    EXPECT_EQ(narrow(replacePlaceholders(u"no marks", {{u"#MAPNAME#", u"x"}})), "no marks");

    Panels p;
    // Names are cut to 13 characters: the first ends at M, the second becomes "#PLAYERID#MAP". The
    // second also checks that marks in a player's name are not filled in.
    p.game.players = {player(9, "ABCDEFGHIJKLMNOPQRST", 2, 0), player(8, "#PLAYERID#MAPNAME#", 2, 0)};
    // The arguments are the kind of vote (0 map, 1 kick, 2 team kick), the map index or player id,
    // the votes cast, the votes needed and the seconds left.
    p.feedback.issue(1, 9, 1, 3, 30);
    const std::string first = narrow(p.feedback.text());
    EXPECT_EQ(first.substr(0, 29), "Kick \"ABCDEFGHIJKLM\" (9)?\n[1 ") << first;
    EXPECT_NE(first.find("[1 VOTE_CAST / 3 VOTE_NEEDED]"), std::string::npos) << first;
    EXPECT_NE(first.find("VOTE_YES(F1)  VOTE_NO(F2)  VOTE_TIME_LEFT (30)"), std::string::npos) << first;
    // Vote ids count up from 1 in the order of issue, so 1 is the first kick, and the 2 further
    // down is the second one, in front of the map vote.
    p.feedback.stop(1);
    p.feedback.issue(1, 8, 1, 3, 30);
    EXPECT_EQ(narrow(p.feedback.text()).substr(0, 33), "Kick \"#PLAYERID#MAP\" (8)?\n[1 VOTE") << p.feedback.text().size();
    // Underscores in a map name turn into spaces. The name is made of two marks, and both must
    // still be there once it has been put in.
    p.game.maps = {{"#MAPNAME#_#MAPNAME#", "halvo", 2}};
    p.feedback.issue(0, 0, 1, 3, 30);
    p.feedback.stop(2);
    EXPECT_EQ(narrow(p.feedback.text()).substr(0, 26), "Map #MAPNAME# #MAPNAME#?\n(");
}

TEST(VoteFeedback, TheFirstVoteShowsUntilItStopsAndTheKeysAnswerIt)
{
    Panels p;
    p.game.maps = {{"el_alamein_night", "halvo", 2}, {"ridge", "halvo", 1}};
    // The returned ids are kept, because update and stop address a vote by id and not by its place
    // in the queue.
    const int map = p.feedback.issue(0, 1, 1, 4, 60);
    p.game.players = {player(2, "Kicked", 1, 0)};
    const int kick = p.feedback.issue(1, 2, 1, 4, 10);
    EXPECT_TRUE(p.feedback.isShown());
    EXPECT_EQ(narrow(p.feedback.text()).substr(0, 11), "Map Ridge?\n");
    EXPECT_NE(narrow(p.feedback.text()).find("(CTF, Halvo) "), std::string::npos);
    // An update to the waiting kick must not push it in front of the map vote, which was issued
    // first.
    p.feedback.update(kick, 2, 4);
    EXPECT_EQ(narrow(p.feedback.text()).substr(0, 4), "Map ");
    p.feedback.stop(map);
    EXPECT_EQ(narrow(p.feedback.text()).substr(0, 20), "Kick \"Kicked\" (2)?\n[");
    p.feedback.update(map, 9, 9); // stopped: only logged
    // The time runs out: the refresh removes it.
    p.game.now += 10.9;
    p.feedback.refresh();
    EXPECT_TRUE(p.feedback.anyVoteOpen());
    EXPECT_NE(narrow(p.feedback.text()).find("(0)"), std::string::npos);
    p.game.now += 1.0;
    p.feedback.refresh();
    EXPECT_FALSE(p.feedback.anyVoteOpen());
    EXPECT_FALSE(p.feedback.isShown());

    // Yes sends the oldest vote, no only drops it.
    p.feedback.issue(2, 2, 0, 2, 30);
    p.feedback.issue(0, 1, 0, 2, 30);
    p.feedback.answer(false);
    p.feedback.answer(true);
    EXPECT_EQ(p.game.sent, (std::vector<std::string>{"teamkick 2"}));
    EXPECT_FALSE(p.feedback.anyVoteOpen());
    p.feedback.answer(false); // nothing open: nothing sent
    EXPECT_EQ(p.game.sent.size(), 1u);
}

TEST(MapVote, ListVotesAndMessages)
{
    Panels p;
    MenuSystem menu;
    p.mapVote.attach(menu.get(), nullptr);
    p.mapVote.registerData();
    p.game.maps = {{"demo", "halvo", 2}, {"ridge_top", "missing", 1}};
    // Beyond the list and negative: the first map.
    for (int index : {2, 300, -1}) {
        p.game.messages.clear();
        // The record holds, in order, the initiator, the map index or player id, the votes cast, a
        // time, the status, the kind of vote and the votes needed. The second argument holds the
        // votes per map, here 0 for the first and 2 for the second.
        p.mapVote.handleMapVote({4, index, 1, 30, 0, 0, 3}, {0, 2});
        ASSERT_EQ(p.game.messages.size(), 1u);
        EXPECT_EQ(p.game.messages[0], "New Map Vote Issued. Vote Cast On map 0, Demo. (1 cast of 3 needed)") << index;
    }
    p.mapVote.setActive(true);
    p.mapVote.paint();
    auto& list = *p.mapVote.list();
    ASSERT_EQ(list.getRowCount(), 2);
    EXPECT_EQ(narrow(list.getWideString(2, 1)), "Ridge top");
    EXPECT_EQ(list.getString(5, 1), "Capture the Flag");
    EXPECT_EQ(list.getString(6, 0), ""); // 0 votes: empty
    EXPECT_EQ(list.getString(6, 1), "2");
    // The second map needs a mod that hasMod denies, so its cell in column 4 is pure red, while
    // its name in column 2 keeps the normal colour.
    float r, g, b, a;
    list.getCellStyle(4, 1, &r, &g, &b, &a);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g, 0.0f);
    list.getCellStyle(2, 1, &r, &g, &b, &a);
    EXPECT_FLOAT_EQ(r, 0.859375f);

    // Passed: the status text, the feedback closed, the counts no longer shown.
    p.mapVote.handleMapVote({4, 1, 3, 30, 2, 0, 3}, {});
    EXPECT_EQ(p.game.messages.back(), "Map Vote Result 3 Players voted for map #1, Ridge top.");
    // The panel's text gets the map's number in the place of #MAPNAME#, unlike the server message
    // above, which has both number and name.
    EXPECT_EQ(narrow(p.mapVote.statusText()), "Map 1 won");
    EXPECT_EQ(p.mapVote.votesCell(1), "");
    EXPECT_FALSE(p.feedback.anyVoteOpen() && p.feedback.records().size() > 2);

    // The vote button sends the selected map only while the panel is active.
    EXPECT_FALSE(p.mapVote.voteMap());
    p.mapVote.mouseActive = true;
    list.setSelectedRowQuiet(1);
    EXPECT_TRUE(p.mapVote.selectMap());
    EXPECT_TRUE(p.mapVote.voteMap());
    EXPECT_EQ(p.game.sent, (std::vector<std::string>{"map 1"}));
}

// A click selects a row without the double click's "SelectMap": that row
// is the one "Vote" sends and the only one with the selected band. Rows
// follow a map list that arrives while the panel is open.
TEST(MapVote, TheSelectedRowIsVotedForAndAloneLitAndTheRowsFollowTheMapList)
{
    Panels p;
    MenuSystem menu;
    p.mapVote.attach(menu.get(), nullptr);
    p.mapVote.registerData();
    p.mapVote.setActive(true);
    p.mapVote.mouseActive = true;
    auto& list = *p.mapVote.list();
    // The server's map list comes after the panel opened.
    p.mapVote.paint();
    p.game.maps = {{"demo", "halvo", 2}, {"ridge", "halvo", 2}, {"coast", "halvo", 2}};
    p.mapVote.paint();
    ASSERT_EQ(list.getRowCount(), 3);
    EXPECT_EQ(narrow(list.getWideString(2, 2)), "Coast");
    // Collects the rows whose background band is mostly blue, which is how the selected row is
    // told from the others. A vector is returned so that a second lit row would show up as a
    // failure.
    auto selectedBands = [&] {
        std::vector<int> rows;
        for (int row = 0; row < list.getRowCount(); ++row) {
            float r, g, b, a, x, y, height;
            list.getRowBand(row, &r, &g, &b, &a, &x, &y, &height);
            if (b > 0.5f)
                rows.push_back(row);
        }
        return rows;
    };
    p.mapVote.paint();
    // Before anyone has clicked, the choice is the first map.
    EXPECT_EQ(selectedBands(), std::vector<int>{0});

    list.setSelectedRow(1);
    p.mapVote.paint();
    EXPECT_EQ(selectedBands(), std::vector<int>{1});
    EXPECT_TRUE(p.mapVote.voteMap());
    // Clicked and voted in one frame, before a paint.
    list.setSelectedRow(2);
    // Without a paint in between, the vote has to read the row from the list itself. A choice
    // taken over only while painting would send map 1 once more.
    EXPECT_TRUE(p.mapVote.voteMap());
    // No row selected, or one past the list: the last choice stands.
    for (int row : {-1, 3}) {
        list.setSelectedRowQuiet(row);
        p.mapVote.paint();
        EXPECT_TRUE(p.mapVote.voteMap());
    }
    EXPECT_EQ(p.game.sent, (std::vector<std::string>{"map 1", "map 2", "map 2", "map 2"}));
    EXPECT_EQ(selectedBands(), std::vector<int>{2});
    // Opening the panel again rebuilds the rows and keeps the choice lit.
    p.mapVote.setActive(false);
    p.mapVote.setActive(true);
    p.mapVote.paint();
    EXPECT_EQ(selectedBands(), std::vector<int>{2});
}

// Walks the status field of the record through its values: 0 a new vote, 3 a vote cast, 2 passed
// and 1 failed. The field after it tells a kick (1) from a team kick (2).
TEST(Scoreboard, KickVoteMessages)
{
    Panels p;
    p.game.players = {player(6, "Target", 2, 0)};
    p.board.handleKickVote({2, 6, 1, 30, 0, 1, 4});
    EXPECT_EQ(p.game.messages.back(), "New Kick Vote issued. Vote Cast On Player 6. (1 cast of 4 needed)");
    EXPECT_EQ(narrow(p.board.kickVoteText()), "VOTEMSG_KICK_PROGRESS");
    EXPECT_TRUE(p.feedback.anyVoteOpen());
    p.board.handleKickVote({2, 6, 2, 30, 3, 1, 4});
    EXPECT_EQ(p.game.messages.back(), "Vote Cast On Player 6. (2 cast of 4 needed)");
    p.board.handleKickVote({2, 6, 4, 30, 2, 1, 4});
    EXPECT_EQ(p.game.messages.back(), "Kick Vote Result 4 Players voted to kick player #6");
    EXPECT_FALSE(p.feedback.anyVoteOpen());
    p.board.handleKickVote({2, 6, 0, 30, 0, 2, 4});
    p.game.localId = 2; // the initiator's own cast closes his feedback
    p.board.handleKickVote({2, 6, 1, 30, 3, 2, 4});
    EXPECT_FALSE(p.feedback.anyVoteOpen());
    // The message gives the record's last field as it stands: 3 more votes, not 3 less the 1
    // already cast.
    p.board.handleKickVote({2, 6, 1, 30, 1, 2, 3});
    EXPECT_EQ(p.game.messages.back(), "Kick Vote (Team) was non-conclusive. 3 more vote(s) needed.");
}

// Each case presses two keys, one for the category and one for the message in it. An empty
// expectation means that the pair has nothing to send in that game mode, yet the menu must still
// close.
TEST(Radio, MenuKeysSendTheTablesMessages)
{
    PanelTestGame game;
    game.players = {player(1, "Me", 1, 0)};
    // The nearest point is index 1, CP_B, which belongs to the other team.
    game.points = {{"CP_A", 1}, {"CP_B", 2}};
    Radio radio(game, nullptr);
    radio.numberOfControlPoints = 2;
    struct {
        int mode, category, key;
        const char* sent; // "" none
    } cases[] = {
        {1, 1, 1, "team 1"},  {1, 1, 3, ""},        {1, 2, 1, "team 8"},   {1, 3, 7, "team 21"},
        {1, 4, 1, "team 22"}, {1, 4, 3, ""},        {1, 4, 4, "team 23"},  {2, 4, 1, ""},
        {2, 4, 5, "team 56"}, {1, 5, 1, ""},        {1, 5, 3, "local 29"}, {1, 6, 1, "local 36"},
        {1, 7, 5, "local 47"},
    };
    for (const auto& c : cases) {
        game.radio.clear();
        // The same keys can mean different things by mode: category 4 with key 1 sends message 22
        // in mode 1 and nothing in mode 2.
        radio.radioGameMode = c.mode;
        radio.radioCategory = 0;
        radio.handleRadioKey(c.category);
        EXPECT_EQ(radio.radioCategory, c.category);
        radio.handleRadioKey(c.key);
        EXPECT_EQ(game.radio, std::string(c.sent).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent})
            << c.mode << " " << c.category << " " << c.key;
        EXPECT_EQ(radio.radioCategory, 0); // opened from the closed menu: closes after the message
        // Lets enough time pass between the cases that the rate limit does not swallow the later
        // ones.
        radio.updateRateLimit(5.0f);
    }
    // From the top menu the menu returns there; key 8 closes.
    radio.handleRadioKey(8);
    EXPECT_EQ(radio.radioCategory, 8);
    radio.handleRadioKey(2);
    radio.handleRadioKey(2);
    EXPECT_EQ(radio.radioCategory, 8);
    radio.handleRadioKey(8);
    EXPECT_EQ(radio.radioCategory, 0);
    // Stick together from a vehicle goes as get in.
    game.radio.clear();
    // Any vehicle category but -1 means that the player sits in one. Category 7 with key 5 gave
    // message 47 on foot and must now give 51.
    game.localVehicle = 0;
    radio.handleRadioKey(7);
    radio.handleRadioKey(5);
    EXPECT_EQ(game.radio, (std::vector<std::string>{"local 51"}));
}

TEST(Radio, RateLimitAndWhatIsShown)
{
    PanelTestGame game;
    game.players = {player(1, "Me", 1, 0), player(2, "Mate", 1, 0)};
    game.points = {{"CP_A", 1}, {"CP_B", 2}};
    HudMessages messages;
    Radio radio(game, &messages);
    // The messages go out half a second apart, the seventh at 3.0 s and the eighth at 3.5 s.
    for (int i = 0; i < 8; ++i) {
        radio.sendRadioMessage(1);
        radio.updateRateLimit(0.5f);
    }
    EXPECT_EQ(game.radio.size(), 7u); // the eighth, less than 4 s after the seventh, is dropped
    radio.updateRateLimit(4.5f);
    radio.sendRadioMessage(1);
    EXPECT_EQ(game.radio.size(), 8u);

    // Before the control point list is built nothing is shown.
    EXPECT_TRUE(game.voices.empty());
    radio.buildControlPointList();
    EXPECT_EQ(radio.numberOfControlPoints, 2);
    // The sender is on team 1 and the point at the nearest index is held by team 2. Message 23
    // therefore plays voice 21 rather than a fixed one of its own.
    radio.showRadioMessage(2, 23);
    ASSERT_FALSE(game.voices.empty());
    EXPECT_EQ(game.voices.back(), 21); // the point is the other team's: attack
    radio.showRadioMessage(2, 999);    // unknown id from a peer: nothing
    radio.showRadioMessage(77, 1);     // unknown sender: nothing
    // The count is unchanged, so neither the unknown message nor the unknown sender played
    // anything.
    EXPECT_EQ(game.voices.size(), 1u);

    radio.showLocalRadioMessage(2, 40);
    ASSERT_EQ(game.soldier.size(), 1u);
    EXPECT_EQ(game.soldier[0], "2 2 Eim_;i_om_iioie_"); // team 1 speaks German, medic hand sign 2

    EXPECT_EQ(radioLipSyncString("Klingon", 31), "eoie");
    EXPECT_EQ(radioLipSyncString("Japanese", 54), "EMI-");
    EXPECT_EQ(radioLipSyncString("English", 33), "");
}

TEST(Cameras, StepToggleAndExpiry)
{
    PanelTestGame game;
    game.players = {player(1, "Me", 1, 0), player(2, "Scout", 1, 0), player(3, "Foe", 2, 0)};
    std::vector<std::string> timer;
    // The callback gets the label and the seconds separately, and joining them gives one string to
    // compare, such as "SCOUT Scout: 30".
    CameraSelection cameras(game, [&](const std::u16string& text, int s) { timer.push_back(narrow(text) + std::to_string(s)); });
    EXPECT_FALSE(cameras.nextCamera()); // no cameras
    // Each entry holds the camera's id, its team, the id of its owner and the seconds left.
    // Cameras 11 and 13 are the Scout's, and 12 is the enemy's.
    game.cameraList = {{11, 1, 2, 30.0f}, {12, 2, 3, 30.0f}, {13, 1, 2, 30.0f}};
    EXPECT_TRUE(cameras.nextCamera());
    EXPECT_EQ(cameras.selectedCameraId(), 11);
    EXPECT_EQ(timer.back(), "SCOUT Scout: 30");
    EXPECT_EQ(game.target, 11);
    EXPECT_FALSE(cameras.nextCamera()); // B: the enemy's, not shown, but selected
    EXPECT_EQ(cameras.selectedCameraId(), 12);
    // The selection stays on 12 instead of moving on to 13, so stepping forward cannot get past an
    // enemy camera.
    EXPECT_FALSE(cameras.nextCamera()); // no own camera with B's id
    EXPECT_EQ(cameras.selectedCameraId(), 12);
    EXPECT_FALSE(cameras.selectCamera(true)); // the flag from A: deselects
    EXPECT_EQ(cameras.selectedCameraId(), 0);
    EXPECT_EQ(game.target, -1);

    // Zero seconds left still counts as running. Only a negative time, as in the -0.5 below, ends
    // the camera and drops the selection.
    game.cameraList = {{11, 1, 2, 0.0f}};
    EXPECT_TRUE(cameras.nextCamera());
    EXPECT_EQ(timer.back(), "SCOUT Scout: 0");
    EXPECT_FALSE(cameras.nextCamera()); // one camera: nothing changes
    game.cameraList = {{11, 1, 2, -0.5f}};
    EXPECT_FALSE(cameras.selectCamera(false));
    EXPECT_EQ(cameras.selectedCameraId(), 0);

    game.cameraList = {{11, 1, 2, 9.0f}, {12, 2, 3, 9.0f}};
    // With nothing selected, stepping back starts at the last camera. Unlike nextCamera, it does
    // not keep an enemy's camera as the selection.
    EXPECT_FALSE(cameras.previousCamera()); // the last is the enemy's: nothing
    EXPECT_EQ(cameras.selectedCameraId(), 0);
    EXPECT_FALSE(cameras.isCameraViewAvailable()); // a soldier has no camera view
}

// InGameComponents gets its game through the application's panelGame(), so one App with a
// PanelTestGame inside is enough to run all the panels.
TEST(InGamePanels, VoteRecordsReachBothPanelsAndTheSwitchesRun)
{
    struct App : NoMenuApplication {
        IPanelGame* panelGame() override { return &game; }
        PanelTestGame game;
    } app;
    app.game.players = {player(6, "Target", 1, 0)};
    app.game.maps = {{"demo", "halvo", 2}};
    InGameComponents panels(&app);
    Spawn spawn;
    panels.setSpawnScreen(&spawn);
    panels.showMapVote(0, 1); // forced open by a vote
    EXPECT_TRUE(panels.isMapVoteShown());
    EXPECT_FALSE(panels.isMapVoteShownByKey());
    panels.handleVote({2, 6, 1, 30, 0, 1, 4}, {});
    EXPECT_EQ(app.game.messages.back(), "New Kick Vote issued. Vote Cast On Player 6. (1 cast of 4 needed)");
    // The kind field is 0 here and was 1 above. It decides whether the record goes to the map vote
    // or to the scoreboard, and the second argument matters only for maps.
    panels.handleVote({2, 0, 1, 30, 0, 0, 4}, {1});
    EXPECT_EQ(app.game.messages.back(), "New Map Vote Issued. Vote Cast On map 0, Demo. (1 cast of 4 needed)");
    // Both panels report to one feedback, so the kick and the map vote are queued together.
    EXPECT_EQ(panels.voteFeedback().records().size(), 2u);
    panels.showScoreboard(1, 1);
    EXPECT_FALSE(panels.isScoreboardShown()); // the forced map vote takes the key
    // The map vote was opened by the game logic, so it is closed from there too. Only then does
    // the scoreboard key reach the scoreboard.
    panels.showMapVote(0, 0);
    panels.showScoreboard(1, 1);
    EXPECT_TRUE(panels.isScoreboardShownByKey());
    EXPECT_FALSE(spawn.open);
    panels.showScoreboard(1, 0);
    EXPECT_TRUE(spawn.open);
}

// The held panels over the screen itself (which refuses to show under a
// panel held open by its key): each comes back once its panel has closed.
TEST(InGamePanels, TheSpawnScreenComesBackWhenAHeldPanelCloses)
{
    struct App : NoMenuApplication {
        IPanelGame* panelGame() override { return &game; }
        PanelTestGame game;
    } app;
    app.game.maps = {{"demo", "halvo", 2}};
    InGameComponents panels(&app);
    SpawnInterface& spawn = panels.spawnInterface();
    spawn.show(true);
    // The scoreboard goes first, then the map vote. The second round also proves that the first
    // left the spawn screen open.
    for (bool scoreboard : {true, false}) {
        // Sends the mode to the panel of this round as if it came from that panel's key.
        const auto key = [&](int mode) {
            scoreboard ? panels.showScoreboard(1, mode) : panels.showMapVote(1, mode);
        };
        key(1);
        // A further call while the key is down must not bring the spawn screen back early.
        key(2);
        EXPECT_FALSE(spawn.isShown()) << scoreboard;
        key(0);
        EXPECT_FALSE(panels.isScoreboardShown() || panels.isMapVoteShown());
        EXPECT_TRUE(spawn.isShown()) << scoreboard;
    }
}

TEST(InGamePanels, HostUtilitiesAndTheBriefingsClose)
{
    struct App : NoMenuApplication {
        IPanelGame* panelGame() override { return &game; }
        PanelTestGame game;
    } app;
    TWMenu menu(app);
    // Kinds 0, 1 and 4 count as single-player games, and the other kinds in the list do not.
    for (int kind : {SGNone, SGSkirmish, SGCampaign, SGJoined, SGHosted, SGCampaign2}) {
        menu.setStartingGame(kind);
        EXPECT_EQ(menu.isSinglePlayerGame(), kind == 0 || kind == 1 || kind == 4) << kind;
    }
    menu.showInfoText("A");
    menu.showErrorText("B");
    menu.showBigError("C", "d");
    // Only the info text is closed, so the error text must still read "1" afterwards.
    // closeMessageTexts then clears all three.
    menu.closeInfoText();
    std::string value;
    ASSERT_TRUE(menu.getDataText("InfoErrorMessage/ShowInfoText", value));
    EXPECT_EQ(value, "0");
    menu.getDataText("InfoErrorMessage/ShowErrorText", value);
    EXPECT_EQ(value, "1");
    menu.closeMessageTexts();
    for (const char* name : {"ShowInfoText", "ShowErrorText", "ShowBigErrorText"}) {
        menu.getDataText(std::string("InfoErrorMessage/") + name, value);
        EXPECT_EQ(value, "0") << name;
    }
    EXPECT_EQ(menu.getCurrentMapId(), "");
    menu.releaseEditFocus(); // no edit fields registered: nothing to do

    Spawn spawn;
    spawn.open = false;
    menu.inGameComponents()->setSpawnScreen(&spawn);
    // Closing the briefing opens the spawn screen and asks for menu state 1, even though the
    // briefing was not shown before.
    menu.inGameComponents()->briefing().deActivateInfoMenu();
    EXPECT_TRUE(spawn.open);
    EXPECT_EQ(menu.getRequestedMenuState(), 1);
}

// A started game shows the briefing once its level has loaded: the server's
// settings (hosted by mode, a skirmish its lives), the loading menu's state
// 5 while it shows, 3 once it closed into the spawn screen.
TEST(InGamePanels, TheBriefingShowsOnceTheLevelHasLoaded)
{
    struct Game : PanelTestGame {
        bool isLoading() override { return loading; }
        // The settings are written in either case, and only the result says whether they are
        // valid. A briefing that ignored the result would show them for a game that is not hosted.
        bool serverSettings(PanelServerSettings& out) override { return out = server, hosted; }
        int gamePlayMode() override { return mode; }
        bool loading = true, hosted = true;
        // These come out as "50%" for 0.5, "40", "150%" for 1.5 and INFO_MENU_OFF for false.
        PanelServerSettings server{0.5f, 40, 1.5f, false};
        int mode = 2;
    };
    struct App : NoMenuApplication {
        IPanelGame* panelGame() override { return &game; }
        Game game;
    } app;
    TWMenu menu(app);
    BriefingMenu& briefing = menu.inGameComponents()->briefing();
    LoadMenu& load = *menu.loadMenu();
    Spawn spawn;
    spawn.open = false;
    menu.inGameComponents()->setSpawnScreen(&spawn);

    EXPECT_FALSE(briefing.activate()); // no game kind: nothing
    EXPECT_EQ(load.loadState, 0);
    menu.setStartingGame(SGHosted);
    // Set to 1 beforehand so that the 3 expected below can only come from activate().
    menu.setRequestedMenuState(1);
    EXPECT_FALSE(briefing.activate()); // still loading: it waits
    EXPECT_EQ(load.loadState, BriefingMenu::c_loadStateWaiting);
    EXPECT_EQ(menu.getRequestedMenuState(), 3);
    EXPECT_FALSE(briefing.isShown());
    EXPECT_TRUE(briefing.isPending()); // the spawn screen waits for it

    app.game.loading = false;
    // The third line depends on the game: the 1.5 factor in mode 2, the 40 in mode 1 and the
    // number of lives in a skirmish. Joined games and missing settings leave all three lines
    // empty.
    struct {
        int kind, mode;
        bool hosted;
        const char* third;
    } cases[] = {{SGHosted, 2, true, "150%"}, {SGHosted, 1, true, "40"}, {SGSkirmish, 2, true, "2"},
                 {SGJoined, 2, true, ""}, {SGHosted, 2, false, ""}};
    for (const auto& c : cases) {
        // A new briefing for each case, so that lines filled in by one case cannot pass for the
        // result of the next. It is attached to the same menu and so drives the same loading
        // state.
        BriefingMenu fresh(&app.game);
        fresh.attach(menu.getSystem(), &menu);
        fresh.setSkirmishLives([&menu] { return menu.menuComponents()->singlePlayer()->choices().skirmish.lives; });
        menu.setStartingGame(c.kind);
        app.game.mode = c.mode, app.game.hosted = c.hosted;
        EXPECT_TRUE(fresh.activate()) << c.kind;
        EXPECT_TRUE(fresh.isShown());
        EXPECT_EQ(load.loadState, BriefingMenu::c_loadStateShown);
        EXPECT_EQ(narrow(fresh.generalInfo(0)), c.third[0] != 0 ? "50%" : "") << c.kind << c.mode;
        EXPECT_EQ(narrow(fresh.generalInfo(1)), c.third[0] != 0 ? "INFO_MENU_OFF" : "");
        EXPECT_EQ(narrow(fresh.generalInfo(2)), c.third);
    }

    // Back to the menu's own briefing, which is still pending from the attempt made during
    // loading.
    menu.setStartingGame(SGJoined);
    EXPECT_TRUE(briefing.activate());
    EXPECT_FALSE(spawn.open);
    std::string state;
    ASSERT_TRUE(menu.getDataText("Load/LoadState", state));
    EXPECT_EQ(state, "5"); // the in-game overlay's test
    EXPECT_TRUE(menu.callAction("InfoMenu/DeActivateInfoMenu") == "true");
    EXPECT_FALSE(briefing.isPending());
    EXPECT_TRUE(spawn.open);
    EXPECT_EQ(load.loadState, BriefingMenu::c_loadStateDone);
    EXPECT_EQ(menu.getRequestedMenuState(), 1);
}

// The host's camera operations reach the in-game selection: the fade and
// the HUD's timer text; a placed camera of the local player calls for artillery.
TEST(InGamePanels, TheHostStepsThroughTheTeamsCameras)
{
    // Makes the availability of the camera view switchable, since the plain test game leaves it to
    // its base class.
    struct Game : PanelTestGame {
        bool hasCameraView() override { return view; }
        bool view = true;
    };
    struct App : NoMenuApplication {
        IPanelGame* panelGame() override { return &game; }
        Game game;
    } app;
    app.game.players = {player(1, "Me", 1, 0), player(2, "Scout", 1, 0)};
    app.game.cameraList = {{11, 1, 2, 12.0f}};
    TWMenu menu(app);
    EXPECT_TRUE(menu.isCameraViewAvailable());
    EXPECT_TRUE(menu.nextCamera());
    std::string value;
    ASSERT_TRUE(menu.getDataText("Camera/CameraFade", value));
    EXPECT_EQ(value, "1");
    ASSERT_TRUE(menu.getDataText("Camera/CameraTimerText", value));
    // The text ends after the colon, because the seconds are not part of this value.
    EXPECT_EQ(value, "SCOUT Scout: ");
    EXPECT_EQ(app.game.target, 11);
    EXPECT_FALSE(menu.toggleCamera()); // shown: the toggle hides it
    EXPECT_EQ(app.game.target, -1);
    // Clears the selection first, so the toggle starts from nothing and has to find the team's
    // first camera itself.
    menu.clearCameraSelected();
    EXPECT_TRUE(menu.toggleCamera()); // the first of the team again
    app.game.view = false;
    EXPECT_FALSE(menu.isCameraViewAvailable());

    menu.playerCalledForArtillery();
    EXPECT_EQ(app.game.radio, std::vector<std::string>{"team 59"});
}
