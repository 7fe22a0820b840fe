/*
 * VoteFeedback: the HUD line of the votes under way. The scoreboard and
 * the map vote panel issue, update and stop votes as the game reports
 * them; the first open vote is the one shown, with what is voted on, the
 * votes cast and needed, the yes and no keys and the seconds left. The
 * yes key answers the oldest vote through the game's vote commands:
 *
 *     VoteFeedback feedback(game);
 *     int id = feedback.issue(1, playerId, 1, 3, 60);   // a kick vote, 60 s
 *     feedback.answer(false);                            // yes: sent, then stopped
 *     feedback.refresh();                                // the game's 0.2 s timer
 *
 * Names and map names come from peers: each is cut and put into the
 * lexicon's text in one pass, so a name holding a placeholder is shown as
 * typed. Main thread only.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TWMenu/MenuComponent.h"

namespace tovi::tw {

class IPanelGame;

// The text with the first occurrence of each placeholder in the template
// replaced by its value; the values themselves are never searched.
std::u16string replacePlaceholders(const std::u16string& text,
                                   const std::vector<std::pair<std::u16string, std::u16string>>& values);
// First letter upper case, every "_" a blank.
std::u16string prettyMapName(const std::string& name);
// "CTF", "CQ", "TDM", "COOP", "OBJ"; "" for any other mode.
std::u16string gameModeShortName(int mode);

class VoteFeedback : public MenuComponent {
public:
    static constexpr const char* c_path = "Scoreboard";
    static constexpr int c_voteYesInput = 81;
    static constexpr int c_voteNoInput = 82;

    struct Record {
        int id = 0;
        int type = 0;
        int cast = 0;
        int needed = 0;
        int target = 0;
        double endTime = 0.0;
        std::u16string mapName, modeName, modName;
    };

    explicit VoteFeedback(IPanelGame& game) : m_game(game) {}

    bool registerData() override;
    bool registerActions() override { return true; }

    // A new vote shown after those open; answers its id.
    int issue(int type, int target, int cast, int needed, int duration);
    void update(int id, int cast, int needed);
    void stop(int id);
    // The oldest vote: yes (no false) sends it; either way it is stopped.
    void answer(bool no);
    void refresh();
    bool anyVoteOpen() const { return !m_records.empty(); }

    bool isShown() const { return m_shown; }
    const std::u16string& text() const { return m_text; }
    const std::vector<Record>& records() const { return m_records; }

private:
    int find(int id) const;
    void compose();
    void setText(const std::u16string& text);

    IPanelGame& m_game;
    std::vector<Record> m_records;
    int m_lastId = 0;
    bool m_shown = false;
    std::u16string m_text;
    lumo::Data* m_textData = nullptr;
};

} // namespace tovi::tw
