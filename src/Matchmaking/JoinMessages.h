/*
 * JoinMessages: what the loading screen decides while a join runs, as plain
 * logic the load menu binds: which message a disconnection shows (only the
 * first of a game start), how typed passwords count, which interface Escape
 * returns to, and the arguments of a restart that joins again. The load
 * menu holds one and shows what it answers:
 *
 *     JoinMessages messages;
 *     JoinMessage shown = messages.showDisconnectMessage(4, "");   // ErrorText "ERROR_KICKED_FROM_SERVER"
 *     messages.showDisconnectMessage(5, "");                        // None: one message a game start
 *     messages.resetForGameStart();
 *
 * Texts from the server (a kick reason, a server message) are cut and their
 * control characters shown as blanks. Passwords never appear in restart
 * arguments: the restart hands them to the new process in its environment.
 */
#pragma once

#include <string>

namespace tovi::matchmaking {

struct JoinMessage {
    enum Kind : int {
        JMNone = 0,      // nothing is shown
        JMBigError = 1,  // the large box: title key and text
        JMErrorText = 2,
        JMErrorText2 = 3,
        JMInfoText3 = 4,
    };
    Kind kind = JMNone;
    std::string key;
    std::string text;
};

class JoinMessages {
public:
    static constexpr int c_maxPasswordAttempts = 3;
    static constexpr size_t c_maxServerText = 255;
    // Load states of the load menu.
    static constexpr int c_loadCancelled = -1;
    static constexpr int c_loadFromMenus = 1;

    enum PasswordResult : int {
        PRJoinAgain = 0, // the host joins again with the typed password
        PRCancel = 1,    // the third password: the load is cancelled
    };

    // The client's cancel report: no message while stopped.
    JoinMessage cancelMultiplayer(int reason, const std::string& text, const std::string& serverMessage = "");
    // The first report of a game start picks its message; later ones show nothing.
    JoinMessage showDisconnectMessage(int reason, const std::string& text, const std::string& serverMessage = "");
    PasswordResult joinPassword();
    // The interface Escape returns to: the game kind, or for a joined game
    // (kind 2) 6 for an internet join and 7 for a LAN join.
    static int escapeInterface(int gameKind, bool internetJoin);
    // "+joinServer <address> +isInternet <0|1>"; "" for an address that is
    // not host and port.
    static std::string rejoinArguments(const std::string& address, bool internetJoin);
    // The next game start clears the flags.
    void resetForGameStart();

    bool stopFlag = false;
    int lastCancelReason = 0;
    bool messageShown = false;
    int disconnectReason = 0;
    bool joinPending = false;
    int passwordAttempts = 0;
    int loadState = 0;
};

} // namespace tovi::matchmaking
