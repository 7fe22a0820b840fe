/*
 * BriefingMenu: the info menu shown before a game: the map's name, the
 * game type, the objectives, the server's settings (friendly fire, nose
 * camera, score or ticket limit), up to ten comment lines (the server's
 * welcome lines) and, in the campaign, the briefing, objectives and hints
 * with a picture. Closing it opens the spawn screen:
 *
 *     BriefingMenu briefing;
 *     briefing.setComment(0, "Welcome");             // index 0..9, others ignored
 *     briefing.setGeneralInfo(1.0f, 50, false, false, 2);   // "100%", "INFO_MENU_ON", "50%"
 *     briefing.showLevel(level, 2);                  // heading, game type, objectives
 *     briefing.activate();                           // a level has loaded: the briefing shows
 *
 * It shows while the loading menu's state is 5 (the in-game screen's
 * overlay tests that state). Main thread only.
 */
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "TWMenu/MenuComponent.h"

namespace tovi::tw {

struct MenuLevelRecord;
class IPanelGame;

class BriefingMenu : public MenuComponent {
public:
    static constexpr int c_commentLines = 10;
    // The loading menu's states: the level still loads, the briefing shows, done.
    static constexpr int c_loadStateWaiting = 6;
    static constexpr int c_loadStateShown = 5;
    static constexpr int c_loadStateDone = 3;

    // The game answers the load, the server's settings and the mode; without one there is no game.
    explicit BriefingMenu(IPanelGame* game = nullptr);
    ~BriefingMenu() override;

    bool registerData() override;
    bool registerActions() override;

    void setComment(int index, const std::string& text);
    std::string getComment(int index) const;
    void setCommentCount(int count) { m_commentCount = count < 0 ? 0 : (count > c_commentLines ? c_commentLines : count); }
    int getCommentCount() const { return m_commentCount; }

    // friendlyFire as a factor (1.0 reads "100%"); noseCameraOff shows
    // "INFO_MENU_OFF"; the third line by the game play mode (a skirmish
    // shows the score value as it stands).
    void setGeneralInfo(float friendlyFire, int score, bool noseCameraOff, bool skirmish, int mode);
    // The level's heading, game type and objectives; nothing without a record.
    void showLevel(const MenuLevelRecord* level, int mode);
    void setBriefingText(const std::u16string& text) { setWide(m_briefing, text); }
    void setObjectivesText(const std::u16string& text) { setWide(m_objectivesText, text); }
    void setHintsText(const std::u16string& text) { setWide(m_hints, text); }
    void setBriefingPicture(const std::string& picture);

    // "DeActivateInfoMenu": the host's part (menu and loading states, the
    // pause, the spawn screen) runs through the closer.
    void setCloser(std::function<void()> closer) { m_closer = std::move(closer); }
    // The skirmish's lives the general info shows (the single-player screen's choice); 0 without.
    void setSkirmishLives(std::function<int()> lives) { m_skirmishLives = std::move(lives); }
    bool deActivateInfoMenu();

    // A game of the menus' kind has started (joined, hosted, skirmish): the
    // general info from a server in this process, the current level's texts,
    // and the briefing shown. While the level still loads it waits (the
    // loading menu's state 6) for the host to call again. False when
    // nothing shows.
    bool activate();
    // The host's info-menu flag: the briefing is up.
    bool isShown() const { return m_shown; }
    // Up, or waiting for its level: the spawn screen stays closed.
    bool isPending() const { return m_shown || m_waiting; }

    // The texts as shown (for checks without a System).
    const std::u16string& generalInfo(int line) const { return m_generalInfoText[size_t(line)]; }
    const std::u16string& heading() const { return m_headingText; }
    const std::u16string& gameType() const { return m_gameTypeText; }
    const std::u16string& objectives() const { return m_objectivesShown; }

private:
    void setWide(lumo::Data* data, const std::u16string& text);
    void showGeneralInfo(int kind);

    std::unique_ptr<IPanelGame> m_noGame;
    IPanelGame& m_game;
    bool m_shown = false;
    bool m_waiting = false;

    std::array<std::string, c_commentLines> m_comments;
    int m_commentCount = 0;
    std::array<std::u16string, 3> m_generalInfoText;
    std::u16string m_headingText, m_gameTypeText, m_objectivesShown;
    lumo::Data* m_heading = nullptr;
    lumo::Data* m_gameType = nullptr;
    lumo::Data* m_objectives = nullptr;
    std::array<lumo::Data*, c_commentLines> m_generalInfo{};
    std::array<lumo::Data*, c_commentLines> m_commentData{};
    lumo::Data* m_briefing = nullptr;
    lumo::Data* m_objectivesText = nullptr;
    lumo::Data* m_hints = nullptr;
    lumo::Data* m_picture = nullptr;
    std::function<void()> m_closer;
    std::function<int()> m_skirmishLives;
};

} // namespace tovi::tw
