/*
 * LaunchOptions: what the command line (and a restart's hand-over) sets for
 * the run: whether this is a restart, a dedicated server, the start
 * requests, the player name and the reconnect data, and the one-shot tool
 * requests. The application object owns one; the command line's actions
 * (CommandLineActions) fill it and start reads it:
 *
 *     LaunchOptions& launch = theSetup->launchOptions();
 *     if (launch.m_dedicated) ...
 */
#pragma once

#include <string>

#include "TWGame/GameEnums.h"
#include "TWMainNewRend/StartRequests.h"

namespace tovi::tw {

struct LaunchOptions {
    bool m_restart = false;
    // The process's dedicated flag: content sets it only at start-up.
    bool m_dedicated = false;
    // A restart ends the process with 0 instead of starting a new one.
    bool m_exitAtRestart = false;
    // What the command line asks the start to do.
    StartRequests m_start;
    std::string m_playerName;
    std::string m_reconnectPassword;
    int m_reconnectSlots = 0;
    bool m_contentCrcRequest = false;
    bool m_mapListForCrcRequest = false;
    int m_commandLineGamePlayMode = GPM_CTF;
    std::string m_levelName;
    // The join the command line asked for, carried out before the first frame.
    bool m_joinPending = false;
    // The pending join came from the join screens.
    bool m_menuJoin = false;
    // A host start waits for the next frame, outside the menus' update.
    bool m_hostPending = false;
    // What run returns after the frame loop: 1 once the command line's join failed.
    int m_exitCode = 0;
    // A game's restart request, run at the end of the frame.
    bool m_restartRequested = false;
    std::string m_restartArguments;
    std::string m_restartMod;
};

} // namespace tovi::tw
