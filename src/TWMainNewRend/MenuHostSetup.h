/*
 * MenuHostSetup: the menu host of a windowed client and the joins it
 * runs. The host is made in init, started with the settings and dropped at
 * shutdown; a join of the menus runs in the next frame:
 *
 *     app.menuHostSetup().createMenuHost();
 *     app.menuHostSetup().requestMenuJoin("127.0.0.1:14567", "");
 */
#pragma once

#include <string>

namespace tovi::tw {

class Setup;

class MenuHostSetup {
public:
    explicit MenuHostSetup(Setup& app) : m_app(app) {}

    // Nothing for a dedicated server or a client without a display.
    void createMenuHost();
    void startMenuHost();
    void destroyMenuHost();
    // A join of the menus, run in the next frame; a failure goes back to the menus.
    void requestMenuJoin(const std::string& address, const std::string& password);
    // The command line's join (a restart after the server changed its map,
    // or into another mod) as the LAN menu joins: the loading screen shows
    // the server and the progress. False without menus.
    bool joinThroughMenus(const std::string& address, const std::string& password);
    // The loading screen's answers and the client's reports each frame: a
    // typed password joins the same server again; a disconnect or cancelled
    // join shows its message there.
    void forwardJoinReports();

private:
    Setup& m_app;
};

} // namespace tovi::tw
