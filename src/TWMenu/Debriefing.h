/*
 * Debriefing: the result of a round. When the round ends the application
 * fills it with the winning team: a heading and a text chosen from the
 * result and the player's team (the level's texts through the lexicon),
 * the end music, and in single-player games the player's statistics and
 * the campaign grade; every frame of the round-over state the update fills
 * the best players' rows with their medals and hands over to the
 * end-of-round scoreboard. The menu file shows "ShowDebriefing",
 * "Debriefing/DebriefingHeading", "Debriefing/DebriefingText" and the lists
 * "Debriefing/DebriefingList" and "Debriefing/DebriefingStatisticsList".
 *
 *     Debriefing debriefing(game, spawn, hooks);
 *     debriefing.attach(system, menu); debriefing.registerData(); debriefing.registerActions();
 *     debriefing.fill(2);                  // team 2 won
 *     ... each frame while the round is over: debriefing.update(dt, 1.0f);
 *
 * What belongs to other parts (music, the HUD displays, the scoreboard,
 * the menu context) goes through the hooks; an absent hook does nothing.
 * Main thread only.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "TWMenu/MenuComponent.h"

namespace tovi::lumo {
class TwListBoxData;
}

namespace tovi::tw {

class IMenuGame;
class SpawnInterface;
struct MenuLevelRecord;

struct DebriefingHooks {
    // The host's game kind (StartingGame).
    std::function<int()> startingGame;
    // The current level's record; null without one.
    std::function<const MenuLevelRecord*()> currentLevel;
    // Music kind n of the menu music.
    std::function<void(int)> playMusic;
    // The running voice stops.
    std::function<void()> stopVoice;
    // The skirmish menu's, the campaign menu's and the application's leave flags.
    std::function<bool()> endOrLeave;
    // The campaign's last map is being played: its result is the campaign's end.
    std::function<bool()> isFinalLevel;
    // The campaign menu's grade code.
    std::function<void(int)> setCampaignGrade;
    // The host's menu context: 0 front end, 1 in game, 3.
    std::function<void(int)> setMenuContext;
    // The HUD: the soldier, vehicle and weapon displays hidden, the score
    // display's map flag cleared (both at the fill's end).
    std::function<void()> hideDisplays;
    // Each update: the music volume, the score display, the status message,
    // the timer and the was-alive flag.
    std::function<void()> refreshHud;
    // The end-of-round scoreboard (forced, mode 4).
    std::function<void()> showScoreboard;
    // A team's ticket flag picture (team 1 "AxisTicketFlag", team 2 "AlliedTicketFlag").
    std::function<std::string(int)> teamPicture;
};

class Debriefing : public MenuComponent {
public:
    static constexpr const char* c_path = "Debriefing";
    static constexpr float c_showAfter = 6.0f;
    static constexpr const char* c_emptyMedal = "Debriefing/medals/empty_8x8.tga";

    Debriefing(IMenuGame& game, SpawnInterface& spawn, DebriefingHooks hooks);
    ~Debriefing() override;

    // The campaign menu's side of the result: which map is its last, where its grade goes.
    void setCampaignHooks(std::function<bool()> isFinalLevel, std::function<void(int)> setGrade)
    {
        m_hooks.isFinalLevel = std::move(isFinalLevel);
        m_hooks.setCampaignGrade = std::move(setGrade);
    }

    bool registerData() override;
    bool registerActions() override;

    // The round ended with that winner.
    void fill(int winningTeam);
    // Each frame while the round is over.
    void update(float dt, float timeScale);
    bool toggleDebriefing();

    void setHeading(const std::u16string& text);
    void setText(const std::u16string& text);
    const std::u16string& getHeading() const { return m_heading; }
    const std::u16string& getText() const { return m_text; }
    int getState() const { return m_state; }
    void setState(int state) { m_state = state; }
    // The round waits to start: not shown, no timer, not toggled, state 0.
    void resetRound() { m_shown = false, m_timer = 0.0f, m_toggled = false, m_state = 0; }
    bool isShown() const { return m_shown; }
    // A single-player game's result stays on until the player chooses how
    // to go on (the screen's buttons: done, next or replay).
    bool waitsForChoice() const;
    // Set by the HUD update while the round waits to start; the end music
    // plays once after it.
    void setEndMusic(bool on) { m_endMusic = on; }

    static const char* medalPicture(int place, int team);
    static const char* placePicture(int place);
    // The campaign grade of a score: the code and the text key (team 2 or other).
    static int campaignGrade(int score, int team, std::string& key);
    // The statistics row (0 tanks .. 7 submarines) of a destroyed vehicle's
    // type and category (the vehicle enumerations' values); -1 not counted.
    static int destroyedRow(int vehicleType, int vehicleCategory);

    lumo::TwListBoxData& playerList() { return *m_players; }
    lumo::TwListBoxData& statisticsList() { return *m_statistics; }

private:
    void chooseTexts(int team, int winner, int result, int mode);
    void fillStatistics();
    void fillPlayers();
    bool takeEndMusic();
    int kind() const { return m_hooks.startingGame ? m_hooks.startingGame() : -1; }

    IMenuGame& m_game;
    SpawnInterface& m_spawn;
    DebriefingHooks m_hooks;
    int m_state = 0;
    std::u16string m_heading;
    std::u16string m_text;
    int m_campaignScore = 0;
    int m_maxCampaignScore = 0;
    bool m_shown = false;
    float m_timer = 0.0f;
    bool m_toggled = false;
    bool m_endMusic = false;
    lumo::Data* m_headingData = nullptr;
    lumo::Data* m_textData = nullptr;
    std::unique_ptr<lumo::TwListBoxData> m_ownedPlayers, m_ownedStatistics;
    lumo::TwListBoxData* m_players = nullptr;
    lumo::TwListBoxData* m_statistics = nullptr;
};

} // namespace tovi::tw
