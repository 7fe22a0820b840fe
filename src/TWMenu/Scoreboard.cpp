/*
 * Each paint pulls the ranked players from the game, splits them into the two lists with layout(),
 * writes them row by row with writeRow() and then refreshes the totals and button flags that the
 * menu reads. registerData() has to come first, since it creates the list boxes that paint()
 * needs. Every row carries its player's id in column 14; selectFrom() reads it back into
 * m_selectedPlayer, which the vote and buddy actions then use. Kick-vote records take a separate
 * path through handleKickVote(), which leaves its last status for paint() to decide when the old
 * result text may go. Setting redrawAll makes the next completed paint start from empty lists.
 */
#include "TWMenu/Scoreboard.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/BuddyList.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/VoteFeedback.h"
#include "TwLumo/ListBox.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace scoreboardLocal {

constexpr const char* c_scoreboardSource = "TWMenu\\Scoreboard";
// The three limits work together in layout(): no list grows past 102 rows, an Allied player is
// placed in his own list only while it has fewer than 101, and from 99 rows on the local player is
// given the next place if he has none yet.
constexpr size_t c_listRows = 102;
constexpr size_t c_alliedRows = 101;
constexpr size_t c_localPlaceRows = 99;

struct Colour {
    float r, g, b;
};
// Team colours come in a bright form for the living and a darker one for the dead. The local
// player and buddies have a single colour each, so for them only the icon tells whether they are
// alive.
constexpr Colour c_axisAlive{0.859375f, 0.3320f, 0.3320f};
constexpr Colour c_axisDead{0.6016f, 0.1836f, 0.1836f};
constexpr Colour c_alliedAlive{0.3320f, 0.6914f, 0.859375f};
constexpr Colour c_alliedDead{0.1641f, 0.3945f, 0.5078f};
constexpr Colour c_localAxis{1.0f, 0.7f, 0.7f};
constexpr Colour c_localAllied{0.4f, 1.0f, 1.0f};
constexpr Colour c_buddy{0.0f, 1.0f, 0.0f};

// Indexed by the player's kit, 0 to 5. The bot table below must keep the same order and length,
// because classIcon() uses one range check for both.
const char* const c_classIcons[] = {
    "Debriefing/classes/class_scout_16x16.tga",    "Debriefing/classes/class_assault_16x16.tga",
    "Debriefing/classes/class_at_16x16.tga",       "Debriefing/classes/class_medic_16x16.tga",
    "Debriefing/classes/class_engineer_16x16.tga", "Debriefing/classes/class_jetpack_16x16.dds"};
const char* const c_botClassIcons[] = {
    "Debriefing/classes/class_bot_scout_16x16.tga",    "Debriefing/classes/class_bot_assault_16x16.tga",
    "Debriefing/classes/class_bot_at_16x16.tga",       "Debriefing/classes/class_bot_medic_16x16.tga",
    "Debriefing/classes/class_bot_engineer_16x16.tga", "Debriefing/classes/class_bot_jetpack_16x16.dds"};
// Indexed by rank place minus one, so place 1 takes the first entry and place 10 the last.
const char* const c_rankIcons[] = {"ToolTip/1_16x16.tga", "ToolTip/2_16x16.tga", "ToolTip/3_16x16.tga",
                                   "ToolTip/4_16x16.tga", "ToolTip/5_16x16.tga", "ToolTip/6_16x16.tga",
                                   "ToolTip/7_16x16.tga", "ToolTip/8_16x16.tga", "ToolTip/9_16x16.tga",
                                   "ToolTip/10_16x16.tga"};
constexpr const char* c_emptyMedal = "Debriefing/medals/empty_8x8.tga";

// The format attribute lets the compiler check the arguments against the pattern, which a plain
// variadic function would not get.
std::string boardFormat(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string boardFormat(const char* pattern, ...)
{
    // vsnprintf cuts the text to fit, so a result longer than 511 characters loses its end instead
    // of overrunning the buffer.
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// The lexicon texts are UTF-16, so a number put into one of their placeholders has to be widened
// first.
std::u16string boardNumber(int value) { return widenString(std::to_string(value)); }

} // namespace scoreboardLocal
} // namespace

using namespace scoreboardLocal;

// The flags and totals are registered by the address of the member, so the code here simply
// assigns them. The texts have no such member; their returned handles are kept and written through
// setDataText() or setWideDataText().
bool Scoreboard::registerData()
{
    registerBoolData(m_system, &scoreBoard, "ScoreBoard", c_path);
    registerIntData(m_system, &axisRoundWon, "AxisRoundWon", c_path);
    registerIntData(m_system, &alliedRoundWon, "AlliedRoundWon", c_path);
    registerIntData(m_system, &axisPlayerTotal, "AxisPlayerTotal", c_path);
    registerIntData(m_system, &alliedPlayerTotal, "AlliedPlayerTotal", c_path);
    registerIntData(m_system, &axisScoreTotal, "AxisScoreTotal", c_path);
    registerIntData(m_system, &alliedScoreTotal, "AlliedScoreTotal", c_path);
    registerIntData(m_system, &axisKillsTotal, "AxisKillsTotal", c_path);
    registerIntData(m_system, &alliedKillsTotal, "AlliedKillsTotal", c_path);
    registerIntData(m_system, &axisDeathsTotal, "AxisDeathsTotal", c_path);
    registerIntData(m_system, &alliedDeathsTotal, "AlliedDeathsTotal", c_path);
    registerIntData(m_system, &axisPingTotal, "AxisPingTotal", c_path);
    registerIntData(m_system, &alliedPingTotal, "AlliedPingTotal", c_path);
    registerBoolData(m_system, &shown, "SpawnScoreBoard", c_path);
    registerBoolData(m_system, &remoteAdmin, "RemoteAdmin", c_path);
    registerBoolData(m_system, &showScrollBarAllied, "ShowScrollBarAllied", c_path);
    registerBoolData(m_system, &showScrollBarAxis, "ShowScrollBarAxis", c_path);
    registerBoolData(m_system, &fromSpawn, "FromSpawnScoreboard", c_path);
    registerBoolData(m_system, &endGame, "GameStatusEndGame", c_path);
    registerBoolData(m_system, &singlePlayer, "GameStatusSinglePlayer", c_path);
    registerBoolData(m_system, &enableVoteKickTeam, "EnableVoteKickTeam", c_path);
    registerBoolData(m_system, &enableVoteKick, "EnableVoteKick", c_path);
    registerBoolData(m_system, &enableAddBuddy, "EnableAddBuddy", c_path);
    registerBoolData(m_system, &enableRemBuddy, "EnableRemBuddy", c_path);
    registerBoolData(m_system, &enableMapVoteButton, "EnableMapVoteButton", c_path);
    m_kickVoteData = registerWideStringData(m_system, u"", "KickVoteActive", c_path);
    m_serverName = registerStringData(m_system, "", "ServerName", c_path);
    m_mapName = registerStringData(m_system, "", "MapName", c_path);
    m_serverIp = registerStringData(m_system, "", "ServerIp", c_path);
    // After the list's own first column at 0.
    const std::initializer_list<int> columns = {25, 150, 175, 210, 245, 280, 310, 355, 370, 385, 400, 415, 450};
    // Until both pointers are set, paint() returns at once and the selection and scroll actions
    // report false.
    m_allied = registerListBox(m_system, "AlliedScoreboardList", c_path, columns, 1);
    m_axis = registerListBox(m_system, "AxisScoreboardList", c_path, columns, 1);
    return true;
}

// Binds the menu's action names to this object's methods. The actions take no arguments, so those
// on a player work on the selection made earlier by one of the two PlayerSelect actions.
bool Scoreboard::registerActions()
{
    registerAction(m_system, this, &Scoreboard::playerSelectAllied, "PlayerSelectAllied", c_path);
    registerAction(m_system, this, &Scoreboard::playerSelectAxis, "PlayerSelectAxis", c_path);
    registerAction(m_system, this, &Scoreboard::voteKick, "VoteKick", c_path);
    registerAction(m_system, this, &Scoreboard::voteKickTeam, "VoteKickTeam", c_path);
    registerAction(m_system, this, &Scoreboard::kick, "Kick", c_path);
    registerAction(m_system, this, &Scoreboard::ban, "Ban", c_path);
    registerAction(m_system, this, &Scoreboard::addBuddy, "AddBuddy", c_path);
    registerAction(m_system, this, &Scoreboard::dropBuddy, "DropBuddy", c_path);
    registerAction(m_system, this, &Scoreboard::scrollUpAxis, "ScrollUpAxis", c_path);
    registerAction(m_system, this, &Scoreboard::scrollDownAxis, "ScrollDownAxis", c_path);
    registerAction(m_system, this, &Scoreboard::scrollUpAllied, "ScrollUpAllied", c_path);
    registerAction(m_system, this, &Scoreboard::scrollDownAllied, "ScrollDownAllied", c_path);
    return true;
}

// Walks the ranking once and keeps its order within each list. The local player is looked up
// beforehand because he may have to be placed before the walk reaches him.
ScoreboardLayout Scoreboard::layout(const std::vector<PanelPlayer>& ranked, int localId, int localTeam)
{
    ScoreboardLayout out;
    const PanelPlayer* local = nullptr;
    for (const PanelPlayer& player : ranked)
        if (player.id == localId)
            local = &player;
    bool localListed = false;
    for (const PanelPlayer& current : ranked) {
        if (out.axis.size() >= c_listRows && out.allied.size() >= c_listRows && localListed)
            break;
        // Only humans are left out while waiting; a bot with the flag set is still listed.
        if (!current.ai && current.waiting)
            continue;
        const PanelPlayer* player = &current;
        std::vector<PanelPlayer>& localList = localTeam == 2 ? out.allied : out.axis;
        // Keeps the local player visible in a very large team. If he ranks 150th in his team, the
        // list has 99 rows when the 100th player comes up, and he takes that row in the other's
        // place; the displaced player is not listed.
        if (local != nullptr && !localListed && localList.size() >= c_localPlaceRows && current.team == localTeam)
            player = local;
        if (player->id == localId) {
            // He was already given a place further up, so meeting him again at his true rank must
            // not list him twice.
            if (localListed)
                continue;
            localListed = true;
        }
        std::vector<PanelPlayer>& list =
            player->team == 2 && out.allied.size() < c_alliedRows ? out.allied : out.axis;
        // A player whose list is full is dropped, but the walk goes on, as later players may
        // belong to the other list.
        if (list.size() < c_listRows)
            list.push_back(*player);
    }
    return out;
}

// Fills the three slots from the left with gold, then silver, then bronze. With 1 gold, 1 silver
// and 0 bronze, slot 1 is gold; slot 2 needs 2 - 1 = 1 silver and gets it; slot 3 needs 3 - 1 - 1
// = 1 bronze and stays empty.
const char* Scoreboard::medalIcon(int slot, int gold, int silver, int bronze)
{
    if (gold >= slot)
        return "Debriefing/medals/allied_gold_8x8.tga";
    if (silver >= slot - gold)
        return "Debriefing/medals/allied_silver_8x8.tga";
    if (bronze < slot - gold - silver)
        return c_emptyMedal;
    return "Debriefing/medals/allied_bronze_8x8.tga";
}

const char* Scoreboard::classIcon(const PanelPlayer& player, int rankPlace)
{
    const char* dead = player.ai ? "Debriefing/classes/bot_dead_16x16.tga" : "Debriefing/classes/dead_16x16.tga";
    // A rank place takes precedence over life and kit. Places past 10 have no picture and fall
    // back to the dead icon; 0, which paint() passes, means no rank is shown.
    if (rankPlace > 0)
        return rankPlace <= 10 ? c_rankIcons[rankPlace - 1] : dead;
    if (!player.alive)
        return dead;
    // A negative kit is shown as kit 0, and one above 5 as the blank picture, so the tables are
    // never read out of range.
    const int kit = player.kit < 0 ? 0 : player.kit;
    if (kit > 5)
        return c_emptyMedal;
    return player.ai ? c_botClassIcons[kit] : c_classIcons[kit];
}

// Writes all the cells paint() needs for one player except column 2. Rows are reused from paint to
// paint, so cells and bands without content are written too, or they would keep what the row's
// former player left there.
void Scoreboard::writeRow(lumo::TwListBoxData& list, int row, const PanelPlayer& player, int localId, int rankPlace)
{
    const bool allied = player.team == 2;
    Colour colour = allied ? (player.alive ? c_alliedAlive : c_alliedDead) : (player.alive ? c_axisAlive : c_axisDead);
    // Being the local player outranks being a buddy, and both outrank the team colours.
    if (player.id == localId)
        colour = player.team == 2 ? c_localAllied : c_localAxis;
    else if (buddies() != nullptr && buddies()->isBuddy(player.id))
        colour = c_buddy;
    auto picture = [&](const char* name) { return m_system != nullptr ? m_system->getPicture(name) : nullptr; };
    list.setPicture(0, row, picture(classIcon(player, rankPlace)), 16, 16, 0, 11);
    list.setWideString(1, row, widenString(player.name), colour.r, colour.g, colour.b, 1.0f);
    const int values[] = {player.score, player.kills, player.deaths, player.ping};
    for (int i = 0; i < 4; ++i)
        list.setString(3 + i, row, std::to_string(values[i]), colour.r, colour.g, colour.b, 1.0f);
    // The visible number, such as <12>, is left blank for bots and in single player. The id in
    // column 14 is written regardless, because selection depends on it.
    const bool numbered = !player.ai && !singlePlayer;
    list.setString(7, row, numbered ? std::string("<").append(std::to_string(player.id)).append(">") : std::string(), colour.r, colour.g, colour.b, 1.0f);
    for (int column : {8, 9, 10})
        list.setString(column, row, "", 1, 1, 1, 1);
    const float medalX[] = {340, 350, 360};
    for (int slot = 1; slot <= 3; ++slot)
        list.setPicture(10 + slot, row, picture(medalIcon(slot, player.gold, player.silver, player.bronze)), 8, 8,
                        medalX[slot - 1], 6);
    list.setString(c_idColumn, row, std::to_string(player.id), 1, 1, 1, 1);
    if (player.id == localId)
        list.setRowBand(row, 0, 0, 0, 0.5f, 10, -11, 16, -20);
    else if (player.tagged)
        list.setRowBand(row, 0.0391f, 0.2461f, 0.3438f, 0.5f, 10, -11, 16, -20);
    else
        list.setRowBand(row, 0, 0, 0, 0, 10, -11, 16, -20);
    // Comes after the other bands so that the selection shows even on the local player's or a
    // tagged row. The team is compared as well as the id, so the highlight goes out if the player
    // changes sides.
    if (shown && player.id == m_selectedPlayer && player.team == m_selectedTeam)
        list.setRowBand(row, 0, 0.1875f, 0.539f, 0.8f, 10, -11, 16, -20);
}

// Does not test shown itself; whether to paint is up to the caller. When it returns early,
// redrawAll stays set and the full redraw happens on the next paint that gets through.
void Scoreboard::paint()
{
    int localId = -1, localTeam = 0;
    if (!m_game.hasScores() || !m_game.localPlayer(localId, localTeam) || m_axis == nullptr || m_allied == nullptr)
        return;
    // A player chosen through selectPlayer() without a selected list row is therefore forgotten at
    // the next paint.
    if (m_axis->getSelectedRow() < 0 && m_allied->getSelectedRow() < 0)
        m_selectedPlayer = -1;
    if (redrawAll) {
        DebugMessage(DTDebug, c_scoreboardSource, __LINE__) << "Redrawing all";
        m_axis->clear();
        m_allied->clear();
        // Resets the text only if no vote is running: status -1 means none has been seen, 1 and 2
        // are finished votes. During 0 and 3 the progress text has to survive a redraw.
        if (m_kickVoteStatus == 1 || m_kickVoteStatus == 2 || m_kickVoteStatus == -1)
            setKickVoteText(m_game.lexiconText("VOTEMSG_KICK_INACTIVE"));
    }
    // Index 0 is team 1 (Axis) and index 1 is team 2 (Allied), the same order as pingSums.
    const PanelTeamRecord teams[2] = {m_game.teamRecord(1), m_game.teamRecord(2)};
    for (int team = 1; team <= 2; ++team) {
        lumo::TwListBoxData& list = *this->list(team);
        // Adds blank rows up to the team's recorded player count. This must precede the writing
        // below, which compares remembered rows with the row count.
        for (int row = list.getRowCount(); row < teams[team - 1].players; ++row)
            for (int column = 0; column <= c_idColumn; ++column)
                list.setString(column, row, "", 1, 1, 1, 1);
    }
    const ScoreboardLayout rows = layout(m_game.rankedPlayers(), localId, localTeam);
    int pingSums[2] = {0, 0};
    for (int team = 1; team <= 2; ++team) {
        const std::vector<PanelPlayer>& players = team == 2 ? rows.allied : rows.axis;
        lumo::TwListBoxData& list = *this->list(team);
        for (size_t i = 0; i < players.size(); ++i) {
            const PanelPlayer& player = players[i];
            // The table has 256 entries, so the mask keeps any id within it; id 300 would use slot
            // 44.
            const size_t slot = size_t(player.id) & 0xff;
            int row = int(i);
            // Once the game has ended, players keep the row of the last paint even if the ranking
            // still shifts. A full redraw empties the lists, so the rows are then assigned afresh
            // from the ranking.
            if (endGame && !redrawAll && m_rowOfPlayer[slot] < list.getRowCount())
                row = m_rowOfPlayer[slot];
            m_rowOfPlayer[slot] = row;
            writeRow(list, row, player, localId, 0);
            pingSums[team == 2 ? 1 : 0] += player.ping;
        }
        // Drops rows beyond the listed players, for instance the blank one added for a waiting
        // human. After the end of the game nothing is trimmed, so the rows of players who leave
        // stay on the final board.
        if (!endGame && !redrawAll)
            while (list.getRowCount() > int(players.size()))
                list.removeRow(list.getRowCount() - 1);
    }
    showScrollBarAllied = m_allied->getRowCount() > m_allied->getVisibleRowCount();
    showScrollBarAxis = m_axis->getRowCount() > m_axis->getVisibleRowCount();
    alliedPlayerTotal = teams[1].players, axisPlayerTotal = teams[0].players;
    alliedScoreTotal = teams[1].score, axisScoreTotal = teams[0].score;
    alliedKillsTotal = teams[1].kills, axisKillsTotal = teams[0].kills;
    alliedDeathsTotal = teams[1].deaths, axisDeathsTotal = teams[0].deaths;
    // The sum covers the listed rows, while the divisor is the count from the team record. The
    // division drops the fraction: 190 over 4 players gives 47.
    alliedPingTotal = averagePing(pingSums[1], teams[1].players);
    axisPingTotal = averagePing(pingSums[0], teams[0].players);
    const std::string map = m_game.currentMapName();
    // Without a map name the server texts keep their former values.
    if (!map.empty() && m_system != nullptr) {
        setDataText(m_system, m_serverName, m_game.serverName());
        setDataText(m_system, m_serverIp, m_game.serverAddress());
        setDataText(m_system, m_mapName, map);
    }
    updateSelectionFlags(localTeam);
    // Cleared last, because the row placement and the trimming above still depend on it.
    redrawAll = false;
}

// Any selected row enables the buddy buttons, bots included. Kick votes need a human, and the team
// vote also needs him to be on the local player's side.
void Scoreboard::updateSelectionFlags(int localTeam)
{
    const bool selected = m_axis->getSelectedRow() >= 0 || m_allied->getSelectedRow() >= 0;
    PanelPlayer player;
    if (!selected)
        m_selectedPlayer = -1;
    enableAddBuddy = enableRemBuddy = selected;
    // The order matters: player is filled in by findPanelPlayer(), so its ai flag may be read only
    // after that call has succeeded.
    const bool human = selected && m_game.findPanelPlayer(m_selectedPlayer, player) && !player.ai;
    enableVoteKick = human;
    enableVoteKickTeam = human && player.team == localTeam;
}

void Scoreboard::setShown(bool flag)
{
    // Only a real change clears the selection, so calling this repeatedly with the same value does
    // not disturb what the user has picked.
    if (flag != shown) {
        for (lumo::TwListBoxData* list : {m_axis, m_allied})
            if (list != nullptr)
                list->setSelectedRowQuiet(-1);
        m_selectedPlayer = -1;
    }
    shown = flag;
}

// Turns the selected row of one list into a player id. The result tells whether the action was
// handled, so an empty selection still returns true after clearing m_selectedPlayer.
bool Scoreboard::selectFrom(int team)
{
    if (!isActive())
        return false;
    // The this-> is required, as the local variable hides the method of the same name from its own
    // initialiser on.
    lumo::TwListBoxData* list = this->list(team);
    lumo::TwListBoxData* other = this->list(team == 2 ? 1 : 2);
    if (list == nullptr)
        return false;
    const int row = list->getSelectedRow();
    if (row < 0 || row >= list->getRowCount()) {
        m_selectedPlayer = -1;
        return true;
    }
    // The id comes from the row itself and not from the ranking, which may have changed order
    // since the row was painted.
    m_selectedPlayer = std::atoi(list->getString(c_idColumn, row).c_str());
    m_selectedTeam = team;
    // Only one player can be selected across both lists, so a choice in one takes away the
    // other's.
    if (other != nullptr)
        other->setSelectedRowQuiet(-1);
    // Single player allows no selection: the row is released again at once.
    if (m_game.isSinglePlayerGame()) {
        list->setSelectedRowQuiet(-1);
        m_selectedPlayer = -1;
    } else {
        DebugMessage(DTDebug, c_scoreboardSource, __LINE__) << "Select player " << row << " team: " << team;
    }
    return true;
}

bool Scoreboard::voteOn(bool team)
{
    if (!isActive())
        return false;
    if (m_selectedPlayer == -1) {
        if (team)
            DebugMessage(DTDebug, c_scoreboardSource, __LINE__) << "Votekick fail: " << -1;
        return false;
    }
    PanelPlayer target;
    // The player is looked up afresh, since he may have left after being selected. Bots cannot be
    // voted on.
    if (!m_game.findPanelPlayer(m_selectedPlayer, target) || target.ai)
        return false;
    int localId = -1, localTeam = 0;
    if (!team)
        m_game.voteKick(target.id);
    else if (m_game.localPlayer(localId, localTeam) && target.team == localTeam)
        m_game.voteKickTeam(target.id);
    DebugMessage(DTDebug, c_scoreboardSource, __LINE__) << "Votekick player: " << target.id;
    return true;
}

bool Scoreboard::voteKick() { return voteOn(false); }
bool Scoreboard::voteKickTeam() { return voteOn(true); }

bool Scoreboard::kick()
{
    if (!isActive())
        return false;
    DebugMessage(DTDebug, c_scoreboardSource, __LINE__) << "Kick player: " << m_selectedPlayer;
    return true;
}

bool Scoreboard::ban()
{
    if (!isActive())
        return false;
    DebugMessage(DTDebug, c_scoreboardSource, __LINE__) << "Ban player: " << m_selectedPlayer;
    return true;
}

bool Scoreboard::addBuddy()
{
    // The list is fetched through the holder's callback on use and may be null, in which case the
    // action reports false.
    if (!isActive() || buddies() == nullptr)
        return false;
    buddies()->addPlayerToBuddyList(m_selectedPlayer);
    DebugMessage(DTDebug, c_scoreboardSource, __LINE__) << "Addbuddy player: " << m_selectedPlayer;
    return true;
}

bool Scoreboard::dropBuddy()
{
    if (!isActive() || buddies() == nullptr)
        return false;
    buddies()->removePlayerFromBuddyList(m_selectedPlayer);
    DebugMessage(DTDebug, c_scoreboardSource, __LINE__) << "Dropbuddy player: " << m_selectedPlayer;
    return true;
}

bool Scoreboard::scroll(int team, bool up)
{
    if (!isActive())
        return false;
    lumo::TwListBoxData* list = this->list(team);
    if (list == nullptr)
        return false;
    up ? list->scrollUp() : list->scrollDown();
    if (team == 2)
        list->setTopRow(list->getTopRow() + (up ? -1 : 1));
    DebugMessage(DTDebug, c_scoreboardSource, __LINE__)
        << (up ? "Scrollup player: " : "Scrolldown player: ") << m_selectedPlayer;
    return true;
}

// The copy in m_kickVoteText is kept even without a menu system, so kickVoteText() works either
// way.
void Scoreboard::setKickVoteText(const std::u16string& text)
{
    m_kickVoteText = text;
    if (m_system != nullptr && m_kickVoteData != nullptr)
        setWideDataText(m_system, m_kickVoteData, text);
}

void Scoreboard::handleKickVote(const PanelVoteRecord& vote)
{
    const char* name = vote.type == 1 ? "Kick Vote" : "Kick Vote (Team)";
    // Each kind of vote has its own handle, so a general and a team kick vote can have feedback
    // lines at the same time. Status 0 stores the handle that the later records of that kind
    // update or stop.
    int& handle = m_feedbackHandles[vote.type == 1 ? 0 : 1];
    // Kept for paint(), which reads it on a full redraw to see whether the text may return to the
    // inactive one.
    m_kickVoteStatus = vote.status;
    switch (vote.status) {
    case 0:
        m_game.serverMessage(boardFormat("New %s issued. Vote Cast On Player %d. (%d cast of %d needed)", name, vote.target,
                                    vote.cast, vote.needed));
        setKickVoteText(m_game.lexiconText("VOTEMSG_KICK_PROGRESS"));
        handle = m_feedback.issue(vote.type, vote.target, vote.cast, vote.needed, vote.duration);
        break;
    case 3: {
        m_game.serverMessage(
            boardFormat("Vote Cast On Player %d. (%d cast of %d needed)", vote.target, vote.cast, vote.needed));
        m_feedback.update(handle, vote.cast, vote.needed);
        int localId = -1, localTeam = 0;
        // The player who started the vote has his feedback line ended as soon as a cast is
        // reported; for everyone else it goes on with the new counts.
        if (m_game.localPlayer(localId, localTeam) && localId == vote.initiator)
            m_feedback.stop(handle);
        break;
    }
    case 1:
        m_game.serverMessage(boardFormat("%s was non-conclusive. %d more vote(s) needed.", name, vote.needed));
        setKickVoteText(m_game.lexiconText("VOTEMSG_KICK_NONCONCLUSIVE"));
        m_feedback.stop(handle);
        break;
    case 2:
        m_game.serverMessage(
            boardFormat("%s Result %d Players voted to kick player #%d", name, vote.cast, vote.target));
        // The placeholder is filled with the player's number, not his name: target 12 puts "12"
        // where #PLAYERNAME# stood.
        setKickVoteText(
            replacePlaceholders(m_game.lexiconText("VOTEMSG_KICK_SUCCESS"), {{u"#PLAYERNAME#", boardNumber(vote.target)}}));
        m_feedback.stop(handle);
        break;
    default: break;
    }
}

} // namespace tovi::tw
