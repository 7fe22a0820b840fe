/*
 * CameraSelection: which of the team's placed cameras a player looks
 * through. A player whose controlled object allows camera view steps
 * through the cameras of his own team; the shown camera's owner and time
 * left go into the HUD, and the game is told which camera to view from.
 * The selection is a camera id (0 none) looked up in the game's list at
 * every use, so a camera that expires or leaves the list is simply gone:
 *
 *     CameraSelection cameras(game, timerText);
 *     if (cameras.isCameraViewAvailable()) cameras.nextCamera();
 *     cameras.selectCamera(true);    // the toggle: deselects a shown camera
 *
 * Main thread only.
 */
#pragma once

#include <functional>
#include <string>

#include "TWMenu/PanelGame.h"

namespace tovi::tw {

class CameraSelection {
public:
    // The HUD's camera timer text and seconds ("SCOUT <owner>: ", time left).
    using TimerText = std::function<void(const std::u16string& text, int seconds)>;

    CameraSelection(IPanelGame& game, TimerText timerText) : m_game(game), m_timerText(std::move(timerText)) {}

    bool selectCamera(bool toggle);
    bool nextCamera();
    bool previousCamera();
    // The selected camera while it is in the list.
    bool getSelectedCamera(PanelCamera& out);
    bool isCameraViewAvailable();
    // A scope was switched on: the next toggle shows the camera again.
    void clearCameraSelected() { m_selected = false; }

    int selectedCameraId() const { return m_selectedId; }
    bool isCameraSelected() const { return m_selected; }

private:
    bool step(bool forward);
    void deselect();

    IPanelGame& m_game;
    TimerText m_timerText;
    int m_selectedId = 0;
    bool m_selected = false;
};

} // namespace tovi::tw
