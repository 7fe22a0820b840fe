/*
 * InputSetup: the input devices, the input samples of each frame and the
 * application's keys. It works on the application's InputState (the
 * threaded input, the local players, the sample count):
 *
 *     app.input().tryInitInput();   // start-up
 *     app.input().pollInput();      // once a frame
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::kov2::io {
class GameInput;
class PlayerInput;
} // namespace tovi::kov2::io

namespace tovi::tw {

class Setup;

class InputSetup {
public:
    explicit InputSetup(Setup& app) : m_app(app) {}

    // Creates the input devices (keyboard only on a dedicated server) and the
    // threaded input; false when no device or no threaded input can be had.
    bool tryInitInput();
    void releaseInput();
    // Handles every sample queued since the last call; true.
    bool pollInput();
    // pollInput while the terrain editor runs: each sample drives the editor.
    void pollTerrainEditorInput();
    void handleGameKeys(kov2::io::GameInput& input);
    // The application keys that need the local player (menu hidden, no editor tool active).
    void handleLocalPlayerKeys(const kov2::io::GameInput& input);
    // The first local player id names a player of the player manager.
    bool hasLocalPlayer() const;
    // The active editor tools' turn at a sample of the first local player.
    void handleToolInput(kov2::io::PlayerInput& playerInput, kov2::io::GameInput& gameInput, int playerId);
    void filterPlayerInput(kov2::io::PlayerInput& input, int playerId);
    void setPlayerControlMap(const std::string& name, int playerId);
    // Keeps the system's task-switch keys from a full-screen game; nothing
    // without a display.
    void setSystemKeysBlocked(bool restore);

private:
    // Asks the device manager for the wanted devices, retrying while none
    // comes; the devices made, 0 for none.
    int initInputDevices(int wanted);
    // The console key works when the menus allow it or on a dedicated server with a game.
    bool isConsoleToggleAllowed() const;

    Setup& m_app;
    // The say key opened the HUD's chat line on this input sample: its own
    // character is not typed into it.
    bool m_chatOpenedThisSample = false;
};

} // namespace tovi::tw
