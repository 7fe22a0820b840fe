/*
 * Shows the server's maps in a list, sends the player's vote and reports how a map vote goes. Vote
 * records enter through handleMapVote, which keeps the status for later paints, writes the
 * messages and drives the feedback display by a handle. paint asks the game for the map list anew
 * and either rebuilds all rows or, when redrawAll is clear, refreshes only votes and row bands.
 * The choice lives in m_selectedMap, apart from the list's own selection, so it survives a
 * rebuild.
 */
#include "TWMenu/MapVote.h"

#include <cstdio>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/VoteFeedback.h"
#include "TwLumo/ListBox.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace mapVoteLocal {

constexpr const char* c_mapVoteSource = "TWMenu\\MapVote";

// Makes a map name fit the byte-based snprintf lines. Units below 0x100 are kept as one byte and
// others become '?': u"ó" (0xF3) stays, u"ł" (0x142) does not. A surrogate pair gives two question
// marks.
std::string mapVoteNarrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x100 ? char(c) : '?';
    return out;
}

} // namespace mapVoteLocal
} // namespace

using namespace mapVoteLocal;

// Mode 2 has no case of its own: it shares "Conquest" with every unknown mode.
const char* gameModeLongName(int mode)
{
    switch (mode) {
    case 1: return "Capture the Flag";
    case 3: return "Team Deatchmatch";
    case 4: return "Cooperative";
    case 5: return "Objective Mode";
    default: return "Conquest";
    }
}

bool MapVoteInterface::registerData()
{
    registerBoolData(m_system, &active, "MapVoteActive", c_path);
    registerBoolData(m_system, &remoteAdmin, "RemoteAdmin", c_path);
    registerBoolData(m_system, &showScrollbar, "ShowMapScrollbar", c_path);
    registerBoolData(m_system, &fromSpawn, "FromSpawnMapVote", c_path);
    m_statusData = registerWideStringData(m_system, u"", "MapVoteActiveMsg", c_path);
    m_list = registerListBox(m_system, "MapList22", c_path, {10, 50, 174, 190, 290, 410, 460}, 0);
    return true;
}

bool MapVoteInterface::registerActions()
{
    registerAction(m_system, this, &MapVoteInterface::selectMap, "SelectMap", c_path);
    registerAction(m_system, this, &MapVoteInterface::voteMap, "VoteMap", c_path);
    registerAction(m_system, this, &MapVoteInterface::scrollUp, "ScrollUpMapVote", c_path);
    registerAction(m_system, this, &MapVoteInterface::scrollDown, "ScrollDownMapVote", c_path);
    return true;
}

void MapVoteInterface::setActive(bool on)
{
    // Only the change from closed to open forces a rebuild, so repeating setActive(true) costs
    // nothing extra.
    if (on && !active)
        redrawAll = true;
    active = on;
}

// Gives text only while a vote runs, that is after status 0 or 3. With counts {0, 4, 1}, index 1
// gives "4", while index 0 (no votes) and index 3 (past the counts) give an empty cell. The sign
// is tested before the cast, since a negative index would turn into a huge size_t.
std::string MapVoteInterface::votesCell(int index) const
{
    const bool counting = m_voteStatus == 0 || m_voteStatus == 3;
    if (!counting || index < 0 || size_t(index) >= m_counts.size() || m_counts[size_t(index)] <= 0)
        return {};
    return std::to_string(m_counts[size_t(index)]);
}

void MapVoteInterface::paint()
{
    if (m_list == nullptr)
        return;
    const std::vector<PanelMapEntry> maps = m_game.mapList();
    // The server's map list can arrive, or change, while the panel is open.
    if (m_list->getRowCount() != int(maps.size()))
        redrawAll = true;
    if (redrawAll) {
        m_list->clear();
        // A rebuild outside a running vote replaces the last result's text with the inactive
        // message; during status 0 or 3 the progress text stays.
        if (m_voteStatus == 1 || m_voteStatus == 2 || m_voteStatus == -1)
            setStatusText(m_game.lexiconText("VOTEMSG_MAP_INACTIVE"));
    }
    // Counted against the map list: a redraw has just emptied the list.
    const int chosen = followListSelection(int(maps.size()));
    for (int index = 0; index < int(maps.size()); ++index) {
        const PanelMapEntry& entry = maps[size_t(index)];
        float r = 1, g = 1, b = 1, a = 1;
        if (redrawAll) {
            const bool hasMod = m_game.hasMod(entry.mod);
            // Bluish for maps whose mod the player has, reddish for the others.
            r = hasMod ? 0.3320f : 0.859375f, g = hasMod ? 0.6914f : 0.3320f, b = hasMod ? 0.859375f : 0.3320f;
            m_list->setString(0, index, "", r, g, b, a);
            m_list->setWideString(2, index, prettyMapName(entry.map), r, g, b, a);
            m_list->setPicture(3, index, nullptr, 16, 16, -4, 14);
            m_list->setString(1, index, std::to_string(index), r, g, b, a);
            m_list->setString(5, index, gameModeLongName(entry.mode), r, g, b, a);
            // A missing mod's name is drawn in pure red, so it stands out from the rest of its
            // row.
            if (hasMod)
                m_list->setWideString(4, index, prettyMapName(entry.mod), r, g, b, a);
            else
                m_list->setWideString(4, index, prettyMapName(entry.mod), 1, 0, 0, 1);
        } else {
            // Reads back the colour the last rebuild gave column 2, so the votes cell matches its
            // row without asking hasMod again.
            m_list->getCellStyle(2, index, &r, &g, &b, &a);
        }
        m_list->setString(c_votesColumn, index, votesCell(index), r, g, b, a);
        // The chosen row is tested before row 0, so choosing the first map still shows the
        // highlight. The last branch is needed too: it resets the band of a row that was chosen in
        // an earlier paint. If the choice lies past the list, no row is highlighted.
        if (index == chosen)
            m_list->setRowBand(index, 0, 0.1875f, 0.539f, 0.8f, 10, -11, 16, -20);
        else if (index == 0)
            m_list->setRowBand(index, 0, 0, 0, 0.5f, 10, -11, 16, -20);
        else
            m_list->setRowBand(index, 0, 0, 0, 0, 10, -11, 16, -20);
    }
    // Measured after the loop, when the rows are in the list.
    showScrollbar = m_list->getVisibleRowCount() < m_list->getRowCount();
    // Cleared only here, because the loop reads it for each row.
    redrawAll = false;
}

// The text is kept in m_statusText even when the data is not registered yet.
void MapVoteInterface::setStatusText(const std::u16string& text)
{
    m_statusText = text;
    if (m_system != nullptr && m_statusData != nullptr)
        setWideDataText(m_system, m_statusData, text);
}

// Status 0 opens a vote, 3 reports a cast, 1 ends it without a result and 2 with one; another
// value is only stored. The index fixed below is used for the messages and the feedback alike.
void MapVoteInterface::handleMapVote(const PanelVoteRecord& vote, const std::vector<int>& counts)
{
    m_voteStatus = vote.status;
    const std::vector<PanelMapEntry> maps = m_game.mapList();
    int index = vote.target;
    // A negative index is as far off the list as one past its end.
    if (index < 0 || size_t(index) >= maps.size()) {
        DebugMessage(DTWarning, c_mapVoteSource, __LINE__) << "clamping map index " << index << " to zero.";
        index = 0;
    }
    const std::string name = maps.empty() ? std::string() : mapVoteNarrow(prettyMapName(maps[size_t(index)].map));
    // snprintf gets the buffer's size, so a long map name is cut to fit and the line still ends in
    // a null.
    char line[512];
    switch (vote.status) {
    case 0:
        m_counts = counts;
        std::snprintf(line, sizeof line, "New Map Vote Issued. Vote Cast On map %d, %s. (%d cast of %d needed)", index,
                      name.c_str(), vote.cast, vote.needed);
        m_game.serverMessage(line);
        setStatusText(m_game.lexiconText("VOTEMSG_MAP_PROGRESS"));
        // The handle has to be kept: later records update or stop this same feedback through it.
        m_feedbackHandle = m_feedback.issue(vote.type, index, vote.cast, vote.needed, vote.duration);
        break;
    case 3: {
        std::snprintf(line, sizeof line, "Vote Cast On Map %d, %s. (%d cast of %d needed)", index, name.c_str(),
                      vote.cast, vote.needed);
        m_game.serverMessage(line);
        m_feedback.update(m_feedbackHandle, vote.cast, vote.needed);
        int localId = -1, localTeam = 0;
        // When the record's initiator is the local player, the feedback ends right after its
        // update; for other players it stays up with the new numbers. The call's result is tested
        // first, so the -1 default is not compared when there is no local player.
        if (m_game.localPlayer(localId, localTeam) && localId == vote.initiator)
            m_feedback.stop(m_feedbackHandle);
        break;
    }
    case 1:
        std::snprintf(line, sizeof line, "Map Vote was non-conclusive. %d more vote(s) needed.", vote.needed);
        m_game.serverMessage(line);
        setStatusText(m_game.lexiconText("VOTEMSG_MAP_NONCONCLUSIVE"));
        // Both final statuses stop the feedback, which would otherwise outlast the vote unless the
        // local player's own cast had already ended it.
        m_feedback.stop(m_feedbackHandle);
        break;
    case 2:
        std::snprintf(line, sizeof line, "Map Vote Result %d Players voted for map #%d, %s.", vote.cast, index,
                      name.c_str());
        m_game.serverMessage(line);
        setStatusText(replacePlaceholders(m_game.lexiconText("VOTEMSG_MAP_SUCCESS"),
                                          {{u"#MAPNAME#", widenString(std::to_string(index))}}));
        m_feedback.stop(m_feedbackHandle);
        break;
    default: break;
    }
}

bool MapVoteInterface::selectMap()
{
    if (!isActive() || m_list == nullptr)
        return false;
    m_selectedMap = m_list->getSelectedRow();
    DebugMessage(DTDebug, c_mapVoteSource, __LINE__) << "Select map: " << m_selectedMap;
    return true;
}

// A click on a row selects it; the double click's "SelectMap" may never
// come (too slow, moved, the list without focus), so the highlighted row is
// the map chosen.
int MapVoteInterface::followListSelection(int rows)
{
    // A missing list counts as no selection. A row outside 0 to rows - 1 leaves the earlier choice
    // standing: with 5 rows, row 7 is ignored and the last valid choice is returned.
    const int row = m_list != nullptr ? m_list->getSelectedRow() : -1;
    if (row >= 0 && row < rows)
        m_selectedMap = row;
    return m_selectedMap;
}

bool MapVoteInterface::voteMap()
{
    if (!isActive())
        return false;
    // Read again just before sending, so a click made since the last paint counts. Without a list
    // the limit is 0, no row passes, and the stored choice is sent.
    followListSelection(m_list != nullptr ? m_list->getRowCount() : 0);
    m_game.voteMap(m_selectedMap);
    DebugMessage(DTDebug, c_mapVoteSource, __LINE__) << "Vote for map: " << m_selectedMap;
    return true;
}

// Scrolling moves only the view; the chosen map stays the same, here and in scrollDown. A closed
// panel or a missing list refuses the action with false.
bool MapVoteInterface::scrollUp()
{
    if (!isActive() || m_list == nullptr)
        return false;
    m_list->scrollUp();
    DebugMessage(DTDebug, c_mapVoteSource, __LINE__) << "Scrollup mapvote: " << m_selectedMap;
    return true;
}

bool MapVoteInterface::scrollDown()
{
    if (!isActive() || m_list == nullptr)
        return false;
    m_list->scrollDown();
    DebugMessage(DTDebug, c_mapVoteSource, __LINE__) << "Scrolldown mapvote: " << m_selectedMap;
    return true;
}

} // namespace tovi::tw
