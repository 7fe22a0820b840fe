/*
 * HostStart: hosting a game the create-game screen or "+hostServer 1" asked
 * for. The screen's request writes the map list and the server settings;
 * the host starts in the next frame behind the loading screen, or in a new
 * process while a game object holds the level's world:
 *
 *     app.hostStart().hostFromMenus(request);   // the create-game screen
 *     app.hostStart().runPending();             // the frame
 */
#pragma once

namespace tovi::tw {

class Setup;
struct HostGameRequest;

class HostStart {
public:
    explicit HostStart(Setup& app) : m_app(app) {}

    // The map list and the server settings written, then hosting in the
    // next frame, or a restart with "+hostServer 1" while a game object
    // exists; false (the screen shows why) when refused.
    bool hostFromMenus(const HostGameRequest& request);
    // The create-game screen's fields from the saved server settings (no password).
    void fillHostRequest(HostGameRequest& out);
    // The host start asked for, if any.
    void runPending();
    // Reads the server settings and the map list again (the file then names
    // the level after this one) and hosts the current level behind the
    // loading screen.
    bool restartStartHost();
    // Hosts with the loaded server settings; the "lan" listing starts with
    // it, but for a single-player game (which has no network).
    bool continueStartHost(bool singlePlayer = false);

private:
    Setup& m_app;
};

} // namespace tovi::tw
