/*
 * GameSession: the game this program plays and how it comes to play it:
 * single player, client or hosted server, the play mode, the last join (for
 * reconnect) and why it failed, the campaign values and the console's engine
 * speed; the starts themselves (a hosted server, a single-player server
 * without network, a join and its local player), the end of a running game,
 * the pause, and the multiplayer lobby with its listing services. The
 * application object owns one and holds the game object it makes:
 *
 *     GameSession& session = theSetup->session();
 *     if (session.startJoinGame("127.0.0.1:14567", "Bob", 0, ""))
 *         ...                               // joined: session.m_gameKind == 1
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Engine/Math/Vector.h"
#include "TWGame/GameEnums.h"

namespace tovi::kov2::world {
class IGame;
}
namespace tovi::matchmaking {
class JoinMatchmaking;
struct ServerBrowser;
} // namespace tovi::matchmaking

namespace tovi::tw {

class GameClient;
class Setup;
class TWMultiplayerLobby;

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
    using IGame = kov2::world::IGame;
    // The control map a local player's input goes through.
    static constexpr const char* c_playerControlMap = "defaultPlayerInputControlMap";

    explicit GameSession(Setup& app);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Releases the current game and makes a new one of the class for the
    // game interface; null on failure.
    IGame* createGame(uint32_t classId);
    // Ends a running game, marks a game as running and runs "Common/Init.con".
    void prepareLevel(const std::string& unused);
    // The same for a joined game: the settings' dedicated flag, which that
    // script turns into the process's, is off while it runs.
    void prepareClientLevel();
    // Ends the running game: its listing, the world, its sky and weather.
    bool deleteAllRegisteredObjects();
    // Starts a hosted game (nothing while a game runs). An internet game or
    // a server that cannot start ends the process with exit code 1.
    void startGame(const GameStartArguments& arguments);
    // startGame's part between the loading state and the lighting refresh.
    void hostGame(const GameStartArguments& arguments);
    // kind 1 skirmish, 2 campaign: a server without network; false when refused.
    bool startSinglePlayer(int team, int kind, int teamRatio1, int teamRatio2, int count, float botSkill);
    bool startJoinGame(const std::string& address, const std::string& playerName, int team,
                       const std::string& password);
    // Connects the game client to "host[:port]" (port 14567 by default); the
    // transport's result, 1 when connected. Without a game client a general failure.
    int connectToServer(const std::string& address, const std::string& playerName, int team,
                        const std::string& password);
    // Joins the last server again; false without one or when it refuses.
    bool reconnect(const std::string& password);
    // The join the command line or the menus asked for, before the first
    // frame or in the next one; a failure goes back to the menus, or ends a
    // run that has none with exit code 1.
    void runPendingJoin();
    // A client joins a restarted server again when its game client asks
    // (what the loading menu does in a menu build).
    void joinAgainWhenAsked();
    // A player of this machine with its control map; false when the game or the input refuses it.
    bool createLocalPlayer(const std::string& name, int team, const std::string& controlMap);
    // The local player's name for a game this program starts or joins: the
    // command line's "+playerName", else the profile's (the general options').
    std::string playerNameForGame();
    // What a game client takes from the application: the mod paths, the
    // installed mods, the restart into another mod and the wait's quit test.
    void configureClient(GameClient& client);
    // The join menu's status and error after a failed join (1 to 3; 1, 2 or 4).
    void showJoinFailure(int result, bool reconnecting);
    // A request marks the toggle; the end of the frame carries it out.
    bool toggleGamePause(bool outputMessage);
    // Team below 1 counts as 1, above 2 as 2.
    void setBeforeSpawnCameraPosition(int team, const kov2::Vec3& position);
    const kov2::Vec3& getBeforeSpawnCameraPosition(int32_t team) const;

    // The multiplayer lobby; a dedicated server, which has no menus, makes
    // it when it first hosts and starts the host services the menus would.
    TWMultiplayerLobby* getLobby() const { return m_lobby.get(); }
    // The lobby of a client's join screens: made on first need, with the browser the screens show.
    matchmaking::JoinMatchmaking* makeJoinLobby(matchmaking::ServerBrowser* browser);
    // The lobby says goodbye to the listing services while the sockets and the game still exist.
    void dropLobby();
    void startListingServices(int gamePort);
    // "Halvo port: ", "Internet query port: ", "Second listing query port: " on the console.
    void printPorts();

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

private:
    TWMultiplayerLobby& lobby();

    Setup& m_app;
    std::unique_ptr<TWMultiplayerLobby> m_lobby;
};

} // namespace tovi::tw
