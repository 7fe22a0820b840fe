/*
 * The custom games page of the front end (path "CustomGame"): one row per
 * installed mod (its picture, name, version and, hidden, its folder), the
 * selected one's information text and web address, and the switch into a
 * mod, which restarts the program in it at this page. Leaving a running
 * game asks first: "ShowCustomGameDisconnectConfirm" goes to 1, the menu
 * asks the player and sets 2, and calls the action again.
 *
 *     CustomGamesMenu games;             // a front-end component
 *     games.attach(system, menu); games.registerData(); games.registerActions();
 *     games.initCustomGame();            // "InitCustomGame": the rows
 *
 * Main thread only.
 */
#pragma once

#include <string>
#include <vector>

#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuComponent.h"

namespace tovi::lumo {
class TwListBoxData;
}

namespace tovi::tw {

class CustomGamesMenu : public MenuComponent {
public:
    static constexpr const char* c_path = "CustomGame";

    // False when the list cannot be made.
    bool registerData() override;
    bool registerActions() override;

    bool initCustomGame();
    bool selectCustomGame();
    bool activateCustomGame();
    bool visitWebPage();
    bool scrollUpCustomGameList();
    bool scrollDownCustomGameList();

    int getConfirmState() const { return m_confirmState; }
    const std::string& getWebAddress() const { return m_url; }
    lumo::TwListBoxData* getList() const { return m_list; }

private:
    void showGame(const MenuCustomGame& game);
    const MenuCustomGame* findGame(const std::string& folder) const;
    std::string selectedFolder() const;

    std::vector<MenuCustomGame> m_games;
    std::u16string m_info;
    std::string m_url;
    lumo::Data* m_infoData = nullptr;
    lumo::Data* m_urlData = nullptr;
    lumo::TwListBoxData* m_list = nullptr;
    int m_confirmState = 0;
    bool m_webPagePending = false;
};

} // namespace tovi::tw
