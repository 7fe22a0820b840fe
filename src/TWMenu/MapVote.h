/*
 * MapVoteInterface: the in-game panel of the server's map list (its first
 * 256 maps as the client keeps them) with number, map, mod (red when not
 * installed), game play mode and the votes cast. A player picks a row (a
 * click selects it and lights it) and votes for it; the game's map-vote
 * messages become the panel's status text, a server message and a vote
 * feedback line. The holder's switches open and close it; the menu host
 * paints it while it is shown:
 *
 *     MapVoteInterface vote(game, feedback);
 *     vote.handleMapVote(record, counts);
 *     vote.paint();
 *
 * Main thread only.
 */
#pragma once

#include <string>
#include <vector>

#include "TWMenu/MenuComponent.h"
#include "TWMenu/PanelGame.h"

namespace tovi::lumo {
class TwListBoxData;
}

namespace tovi::tw {

class VoteFeedback;

// "Capture the Flag", "Team Deatchmatch", "Cooperative", "Objective Mode"; "Conquest" for any other mode.
const char* gameModeLongName(int mode);

class MapVoteInterface : public MenuComponent {
public:
    static constexpr const char* c_path = "ScoreboardMapVote";
    static constexpr int c_votesColumn = 6;

    MapVoteInterface(IPanelGame& game, VoteFeedback& feedback) : m_game(game), m_feedback(feedback) {}

    bool registerData() override;
    bool registerActions() override;

    void paint();
    // The holder's switch: opening asks for the whole list again.
    void setActive(bool on);
    bool isActive() const { return mouseActive || forced; }
    void handleMapVote(const PanelVoteRecord& vote, const std::vector<int>& counts);

    bool selectMap();
    bool voteMap();
    bool scrollUp();
    bool scrollDown();

    // The cell text of the votes column for a map (empty for none).
    std::string votesCell(int index) const;
    int selectedMap() const { return m_selectedMap; }
    const std::u16string& statusText() const { return m_statusText; }
    lumo::TwListBoxData* list() const { return m_list; }

    bool active = false;
    bool remoteAdmin = false;
    bool showScrollbar = false;
    bool fromSpawn = false;
    bool forced = false;
    bool mouseActive = false;
    bool redrawAll = true;

private:
    void setStatusText(const std::u16string& text);
    // The selected map index takes the list's selected row when it is one of the rows.
    int followListSelection(int rows);

    IPanelGame& m_game;
    VoteFeedback& m_feedback;
    lumo::TwListBoxData* m_list = nullptr;
    lumo::Data* m_statusData = nullptr;
    std::u16string m_statusText;
    int m_selectedMap = 0;
    int m_voteStatus = -1;
    std::vector<int> m_counts;
    int m_feedbackHandle = -1;
};

} // namespace tovi::tw
