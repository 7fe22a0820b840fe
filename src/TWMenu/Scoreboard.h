/*
 * Scoreboard: the in-game panel listing both teams (team 1 Axis, team 2
 * Allied) in the player manager's ranking order, with kit or state icon,
 * name, score, kills, deaths, ping, player number and medals, the team
 * totals and the server's name and map. A selected row can be kick-voted,
 * team-kick-voted and added to or removed from the buddy list. The game's
 * kick-vote messages become its status text, a server message and a vote
 * feedback line. The holder's panel switches open and close it; the menu
 * host paints it every frame while it is shown:
 *
 *     Scoreboard board(game, feedback, buddies);
 *     board.setShown(true);
 *     board.paint();
 *     board.handleKickVote(record);
 *
 * Players are held by id only. Main thread only.
 */
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TWMenu/MenuComponent.h"
#include "TWMenu/PanelGame.h"

namespace tovi::lumo {
class TwListBoxData;
}

namespace tovi::tw {

class BuddyList;
class VoteFeedback;

// The players of each list, in the order painted.
struct ScoreboardLayout {
    std::vector<PanelPlayer> axis;
    std::vector<PanelPlayer> allied;
};

class Scoreboard : public MenuComponent {
public:
    static constexpr const char* c_path = "Scoreboard";
    static constexpr int c_idColumn = 14;

    // The buddy list is asked for at use (it is loaded from the profile on first use); null for none.
    using Buddies = std::function<BuddyList*()>;
    Scoreboard(IPanelGame& game, VoteFeedback& feedback, Buddies buddies)
        : m_game(game), m_feedback(feedback), m_buddies(std::move(buddies))
    {
    }

    bool registerData() override;
    bool registerActions() override;

    // The walk over the ranked players: the row limits, the local player's
    // place, waiting humans left out.
    static ScoreboardLayout layout(const std::vector<PanelPlayer>& ranked, int localId, int localTeam);
    // Sum of the listed pings over the team's players; 0 without players.
    static int averagePing(int pingSum, int players) { return players > 0 ? pingSum / players : 0; }
    // The picture of medal slot 1..3.
    static const char* medalIcon(int slot, int gold, int silver, int bronze);
    // The kit or state icon of column 0 (rank places 1..10 while the debriefing shows its statistics).
    static const char* classIcon(const PanelPlayer& player, int rankPlace = 0);

    void paint();
    void setShown(bool shown);
    bool isShown() const { return shown; }
    bool isActive() const { return mouseActive || forced; }
    void handleKickVote(const PanelVoteRecord& vote);

    bool playerSelectAllied() { return selectFrom(2); }
    bool playerSelectAxis() { return selectFrom(1); }
    // Select a player directly (a row's column 14 as the list gives it).
    void selectPlayer(int id, int team) { m_selectedPlayer = id, m_selectedTeam = team; }
    bool voteKick();
    bool voteKickTeam();
    bool kick();
    bool ban();
    bool addBuddy();
    bool dropBuddy();
    bool scrollUpAxis() { return scroll(1, true); }
    bool scrollDownAxis() { return scroll(1, false); }
    bool scrollUpAllied() { return scroll(2, true); }
    bool scrollDownAllied() { return scroll(2, false); }

    int selectedPlayer() const { return m_selectedPlayer; }
    const std::u16string& kickVoteText() const { return m_kickVoteText; }
    lumo::TwListBoxData* list(int team) const { return team == 2 ? m_allied : m_axis; }

    // Data objects; the holder's switches write the panel values.
    bool scoreBoard = false;
    int axisRoundWon = 0, alliedRoundWon = 0;
    int axisPlayerTotal = 0, alliedPlayerTotal = 0;
    int axisScoreTotal = 0, alliedScoreTotal = 0;
    int axisKillsTotal = 0, alliedKillsTotal = 0;
    int axisDeathsTotal = 0, alliedDeathsTotal = 0;
    int axisPingTotal = 0, alliedPingTotal = 0;
    bool shown = false;
    bool remoteAdmin = false;
    bool showScrollBarAllied = false, showScrollBarAxis = false;
    bool fromSpawn = false;
    bool endGame = false;
    bool singlePlayer = false;
    bool enableVoteKickTeam = false, enableVoteKick = false;
    bool enableAddBuddy = false, enableRemBuddy = false;
    bool enableMapVoteButton = false;
    bool redrawAll = true;
    bool forced = true;
    bool mouseActive = false;

private:
    bool selectFrom(int team);
    bool scroll(int team, bool up);
    bool voteOn(bool team);
    void writeRow(lumo::TwListBoxData& list, int row, const PanelPlayer& player, int localId, int rankPlace);
    void setKickVoteText(const std::u16string& text);
    void updateSelectionFlags(int localTeam);

    IPanelGame& m_game;
    VoteFeedback& m_feedback;
    Buddies m_buddies;
    BuddyList* buddies() const { return m_buddies ? m_buddies() : nullptr; }
    lumo::TwListBoxData* m_axis = nullptr;
    lumo::TwListBoxData* m_allied = nullptr;
    lumo::Data* m_kickVoteData = nullptr;
    lumo::Data* m_serverName = nullptr;
    lumo::Data* m_mapName = nullptr;
    lumo::Data* m_serverIp = nullptr;
    std::u16string m_kickVoteText;
    int m_selectedPlayer = -1;
    int m_selectedTeam = 1;
    int m_kickVoteStatus = -1;
    std::array<int, 2> m_feedbackHandles = {-1, -1};
    std::array<int, 256> m_rowOfPlayer{};
};

} // namespace tovi::tw
