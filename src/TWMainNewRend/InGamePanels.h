/*
 * InGamePanels: the in-game panels of a windowed client (scoreboard, map
 * vote, vote feedback, radio, briefing and debriefing): what they ask of
 * the running game, their keys and their part of the frame. The panels'
 * view of the game is made on the menus' first ask:
 *
 *     IPanelGame* game = app.panels().panelGame();
 *     app.panels().update(frameTime);   // once a frame, with the menus
 */
#pragma once

#include <memory>

namespace tovi::kov2::io {
class GameInput;
class PlayerInput;
} // namespace tovi::kov2::io

namespace tovi::tw {

class IPanelGame;
class PanelGameView;
class Setup;

class InGamePanels {
public:
    explicit InGamePanels(Setup& app);
    ~InGamePanels();
    InGamePanels(const InGamePanels&) = delete;
    InGamePanels& operator=(const InGamePanels&) = delete;

    IPanelGame* panelGame();
    void update(float frameTime);
    void handleKeys(const kov2::io::GameInput& input);
    // The camera keys take the item keys out of the input they handle.
    void handlePlayerKeys(kov2::io::PlayerInput& input);
    // A game has started under the menus: the briefing of its level shows.
    void activateBriefing();
    // A round over: the debriefing shows once with the score manager's
    // winner, over any panel the player latched open.
    void showRoundEndDebriefing();

private:
    Setup& m_app;
    std::unique_ptr<PanelGameView> m_view;
};

} // namespace tovi::tw
