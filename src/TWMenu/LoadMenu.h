/*
 * LoadMenu: the loading screen's component. It shows the level name, the
 * load picture and the progress of every game start, asks for the password
 * of a protected server, reports a failed join and tells the player why a
 * server connection ended. Join and host flows fill its texts; the render
 * set-up hands it the progress while a level loads:
 *
 *     LoadMenu* load = menu->loadMenu();             // the host's, through MenuHost
 *     load->startLoading();                          // load state 1, transition 2
 *     load->onLevelLoading(0.4f, dt);                // 40 percent
 *     load->showDisconnectMessage(4, "");            // "ERROR_KICKED_FROM_SERVER"
 *
 * The decisions (which message, how passwords count, where Escape goes) are
 * JoinMessages'. The typed password is never logged or shown. Main thread only.
 */
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "Matchmaking/JoinMessages.h"
#include "TWMenu/MenuComponent.h"

namespace tovi::tw {

class LoadMenu : public MenuComponent {
public:
    static constexpr int c_transitionFromMenus = 2;
    static constexpr int c_transitionCancel = 4;

    // Whether the join screen the player came from is the internet's (escape goes back there); no by default.
    void setInternetJoin(std::function<bool()> internet) { m_internetJoin = std::move(internet); }

    bool registerData() override;
    bool registerActions() override;

    // A join or host start from the menus begins: load state 1, transition 2.
    void startLoading();
    // A hosted game's start: the escape hint, "<loading> <level>", the level's
    // load picture (it becomes the level manager's current level) and the
    // loading screen.
    void startHostLoading(const std::string& levelFolder);
    void setLevelName(const std::u16string& text);
    void setEscapeHint(const std::u16string& text);
    void setLoadPicture(const std::string& file);
    void setShowDefaultPicture(bool on) { showDefaultPicture = on; }
    void setShowLoadingText(bool on) { showLoadingText = on; }
    // The render set-up's hook while a level loads (value 0 to 1). Escape
    // held cancels: the program starts again in the menus, on the screen
    // the game kind returns to ("+goToInterface <n>"), asked once a load.
    void onLevelLoading(float loadValue, float dt);
    float getLoadPercent() const;

    // The client's reports.
    void cancelMultiplayer(int reason, const std::string& text);
    void showDisconnectMessage(int reason, const std::string& text);
    // The server asks for a password: the box opens.
    void askPassword() { passwordRequest = 1; }
    // A join that ended without a connection shows the failure box.
    void showFailedToJoin() { failedToJoin = 1; }
    // The password typed for this join; empty when none was typed.
    std::string getPassword() const { return m_password; }
    // The password the command line gave the join (never shown).
    void setPassword(const std::string& password) { m_password = password; }
    // True once after "JoinPassword" asked the host to join again.
    bool takeJoinPending();

    bool joinPassword();
    bool cancelPassword() { return cancelLoading(); }
    bool cancelLoading();
    bool failedToJoinAction();
    bool continueLoading();
    // A server of a newer version refused the join: the application's update.
    bool updateVersion();

    matchmaking::JoinMessages messages;
    int passwordRequest = 0;
    int failedToJoin = 0;
    int loadState = 0;
    int transitionEffect = 0;
    bool showDefaultPicture = false;
    bool showLoadingText = false;
    bool keepLoadingScreen = false;

private:
    std::function<bool()> m_internetJoin;
    void backToFrontEnd();
    // Samples the keyboard (the load blocks the frame loop that would).
    static bool escapeHeld(float dt);
    void cancelByRestart();
    void show(const matchmaking::JoinMessage& message);

    std::string m_password;
    bool m_escapeRestartAsked = false;
    lumo::Data* m_passwordText = nullptr;
    lumo::Data* m_loadPercent = nullptr;
    lumo::Data* m_levelName = nullptr;
    lumo::Data* m_escapeHint = nullptr;
    lumo::Data* m_loadPicture = nullptr;
};

} // namespace tovi::tw
