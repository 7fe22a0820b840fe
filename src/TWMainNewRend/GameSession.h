/*
 * GameSession: the application's record of the game it plays: single
 * player, client or hosted server, the play mode, the last join (for
 * reconnect) and why it failed, the campaign values, and the console's
 * engine speed. The application object owns one; the game start
 * (SetupGameStart.cpp) fills it:
 *
 *     GameSession& session = theSetup->session();
 *     if (session.m_gameKind == 1) ...     // joined a server
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/Vector.h"
#include "TWGame/GameEnums.h"

namespace tovi::tw {

// What a hosted game starts with, taken from the server settings.
struct GameStartArguments {
    std::string serverName;
    int32_t maxPlayers = 0;
    int32_t scoreLimit = 0;
    int32_t gameTimeMinutes = 0;
    float gameStartDelay = 0.0f;
    float roundStartDelay = 0.0f;
    // Percent / 100.
    float soldierFriendlyFire = 0.0f;
    float vehicleFriendlyFire = 0.0f;
    float ticketRatio = 0.0f;
    float objectiveAttackerTicketsModifier = 0.0f;
    int32_t numberOfRounds = 0;
    float spawnTime = 0.0f;
    std::string password;
    bool freeCamera = false;
    // A skirmish or a campaign's map: the server takes any free port and
    // then closes its transport, so it accepts no connections and is never listed.
    bool singlePlayer = false;
};

struct GameSession {
    TWGameMode m_gameMode = GMSingle;
    int m_gamePlayMode = GPM_CTF;
    // 0 single player, 1 client, 2 hosted server.
    int m_gameKind = 0;
    int m_defaultTeam = 1;
    // The team a join or a reconnect asks for. No menu chooses one: 0 lets
    // the server place the player by its team ratios.
    int m_joinTeam = 0;
    int m_currentLocalPlayer = -1;
    // The last join, for reconnect.
    std::string m_reconnectAddress;
    std::string m_reconnectName;
    // How long a connect waits for the server (tests shorten it).
    float m_connectTimeoutSeconds = 10.0f;
    // Why the last join or connect failed, in words (empty after a success).
    std::string m_joinFailureText;
    int m_joinMenuStatus = 0;
    int m_joinMenuError = 0;
    // The campaign's settings of the console; a single-player game start hands
    // the score and the mission to its server.
    int32_t m_campaignScore = 0;
    float m_campaignDifficulty = 0.0f;
    uint32_t m_missionNr = 0;
    // The lives the single-player game was started with (the skirmish's
    // choice); kept for the game's rules, which do not count them yet.
    int m_singlePlayerLives = 0;
    float m_timeScale = 1.0f;
    float m_engineSpeed = 1.0f;
    // Game.enableConFileCache: kept and printed only.
    bool m_conFileCache = true;
    bool m_gameStarted = false;
    bool m_gameRunning = false;
    // Where each team's camera looks from before its players spawn.
    kov2::Vec3 m_beforeSpawnCamera[2] = {kov2::Vec3(150.0f, 10.0f, 150.0f), kov2::Vec3(150.0f, 10.0f, 150.0f)};
    // A pause toggle waiting for the end of the frame.
    bool m_togglePause = false;
    bool m_pauseOutputMessage = false;
};

} // namespace tovi::tw
