/*
 * GameServer: the game object of a hosted game (class 121002,
 * "tovi.tw.gameServer"). It is the game (120000) the frame loop drives and
 * the server interface (120001, also 120003) the world and the console use.
 * StartServer loads the level and binds the transport server (NetServer) on
 * the server's address and port; update runs a server frame. Each peer the
 * transport reports gets a ClientConnection, is welcomed with the level, the
 * map list and the databases, and has its game events handled (a remote
 * player with its free camera, renames, teams, chat, radio, votes, remote
 * commands); each frame every connection whose update period is due gets
 * one packet, and connections that time out, leave or send what cannot be
 * read are closed with their players:
 *
 *     IBase* made = kov2::classManager->createInstance(GameServer::c_classId, IGame::c_iid, nullptr);
 *     auto* server = dynamic_cast<GameServer*>(static_cast<IGame*>(made));
 *     server->init();                                  // round state 3, tick counter 0
 *     server->setMapName("Levels/Demo/");
 *     server->StartServer("", 14567, "", 0);           // hosts the level
 *     server->update(ticks, 1.0f / 30.0f);             // once per frame
 *
 * The world tick (ServerWorldTick.cpp) advances the world one input period:
 * players, objects, physics, collision, game logic and portals.
 *
 * The server owns parts with their own state: connections and joins
 * (ServerConnections), rounds and spawning (ServerRounds), the damage rules,
 * kills and hit indications (ServerDamage), ghosting (ServerGhosts), votes
 * and kicks (ServerVotes), chat and radio (ServerChat), score and statistics
 * (ServerScore), and objects made and destroyed on every client
 * (ServerObjects), players (ServerPlayers) and the administration
 * (ServerAdministration, which also answers the administration interface).
 * The world reaches a part through the interface it answers, which the
 * server hands out (queryInterfaceAs<IServerDamage>(world::getGameServer()));
 * callers use a part itself (server.votes().kickPlayer(id)); the parts reach
 * each other through ServerHost (ServerHost.h), which holds them. The round
 * settings (server.round()) set plain values; a host setting whose change
 * reaches the transport or the connections goes through server.connections().
 */
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IGameAdministration.h"
#include "TWMultiPlayer/CountedGame.h"
#include "TWMultiPlayer/HostSettings.h"
#include "TWMultiPlayer/RemoteAdministration.h"
#include "TWMultiPlayer/RoundSettings.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/Vote.h"

namespace tovi::kov2::io {
class NetServer;
}
namespace tovi::kov2::rend {
class IRenderView;
}
namespace tovi::kov2::world {
class IShotQueries;
}

namespace tovi::tw {

class ActionBuffer;
class ClientConnection;
class GameEvent;
class GhostManager;
class ServerStatistics;
struct CampaignState;
struct CampaignSettings;

class GameServer : public CountedGame<kov2::world::IGameServer>,
                   public HostSettings,
                   public ServerHost {
public:
    using IGame = kov2::world::IGame;
    using IGameServer = kov2::world::IGameServer;

    static constexpr uint32_t c_classId = kov2::world::c_classIdGameServer;
    static constexpr const char* c_classIdentifier = "tovi.tw.gameServer";
    // A second id the server interface answers.
    static constexpr uint32_t c_iidGameServerAlias = kov2::world::c_iidNetworkGame;
    static constexpr float c_tickRate = GameClock::c_tickRate;
    // A larger backlog of ticks is cut to one: a stalled server skips it.
    static constexpr int32_t c_maxTicksPerFrame = 9;
    // Seconds outside the combat area before it hurts (the desertion warning's).
    static constexpr uint8_t c_desertionLimit = 10;
    // What a remote player's action buffer keeps after a frame.
    static constexpr size_t c_keptActions = 4;

    GameServer();
    ~GameServer() override;

    // The administration, ghosting, connection-scope, damage, object,
    // player-move, score and chat interfaces are answered by the parts that own them.
    IBase* queryInterface(uint32_t iid) override;

    // IGame (CountedGame answers the rest).
    bool init() override;
    // The server time.
    double getGameTime() override { return clock().seconds(); }

    // IGameServer
    bool getDebugDamage() override { return m_round.debugDamage; }
    std::string getServerName() override { return m_serverName; }
    int32_t getServerDeathCameraType() override { return m_deathCameraType; }
    uint8_t getMaterialToGiveDamage() override { return m_round.materialToGiveDamage; }
    int32_t getCampaignScores() override;
    int32_t getMissionNr() override;

    // Game: what the world, the console and the game base ask of the game itself.
    std::string getGameLevelPath() override { return m_mapName; }
    // The local player's rename (the console's, the menus').
    bool changePlayerName(const std::string& name) override;
    void printMessage(const std::string& text) override;
    void update(int32_t ticks, float tickLength) override;
    int32_t setMaxNrOfPlayers(int32_t count) override;
    // Also tells every connection (GERoundStatus).
    int32_t setTimeLimit(int32_t seconds) override;
    // The statistics overlays' view of the host.
    GameStatistics* statistics() override;

    // Starting and stopping. The password goes to the transport and is never
    // logged. False when the transport cannot be made or bound.
    bool StartServer(const std::string& address, int32_t port, const std::string& password, int32_t scriptMode);
    void stopServer();
    bool isStarted() const { return m_netServer != nullptr; }
    uint32_t getStartTime() const { return m_startTime; }
    // Loads the level in the mode "host", computes the content checksum of a
    // listen server (checked or asked for) and registers the networked
    // managers; false without a map.
    // The level loads once: a later call (a start after a failed bind) keeps
    // the world, whose objects use the templates a new load would free.
    bool host();
    // A listen server with the content check on (or on a checksum run)
    // computes its content checksum as its clients do, logs it and, on a
    // checksum run, hands it to the application; a dedicated server keeps 0.
    void computeHostChecksum();
    // Caps the game's name-tag distances and applies the application's within them.
    void setMaxNameTagDistance(float distance, float scope);

    // The world tick of one input period (ServerWorldTick.cpp). It moves only the
    // game's own players: their action buffers and ticked flags live on them.
    void worldTick(float dt);
    // The number of the action the world tick last gave a player.
    int32_t getCurrentActionNumber() const { return m_currentActionNumber; }

    // ServerHost: time, state and the transport.
    int32_t getServerFrame() const override { return m_serverFrame; }
    // Round state; setting it tells every connection.
    int32_t getRoundState() const override { return m_gameState; }
    void setRoundState(int32_t state) override;
    // The transport while the server runs, else null.
    kov2::io::NetServer* getNetServer() const override { return m_netServer; }
    // The next frames destroy the player once it is no longer alive; a
    // player the manager gave up meanwhile leaves the list unnoticed.
    void addToRemovalList(IPlayer* player) override;
    // The players waiting in the removal list.
    size_t getRemovalCount() const override { return m_removalList.size(); }
    // A client's game event (ServerEvents.cpp). Always true; the event stays the caller's.
    bool handleGameEvent(int32_t connectionId, GameEvent* event) override;

    using ConnectionMap = std::map<uint8_t, std::unique_ptr<ClientConnection>>;
    using CampaignState = tw::CampaignState;

private:
    // The game's own answers are a client's or a stand-in's: on the server the
    // parts answer (rounds().spawnPlayer(player), players(), administration()).
    using Game::changePlayerName;
    using Game::killPlayerById;
    using Game::listPlayers;
    using Game::pickUp;
    using Game::spawnObjectAt;
    using Game::spawnPlayer;
    using Game::spawnPlayerById;

    // The game player's own buffer; null for a player of another class.
    static ActionBuffer* actionBufferOf(IPlayer* player);
    // Turns up to n queued local samples per player into actions stamped with the server frame.
    void feedLocalInput(int32_t n);
    void registerNetworkedManagers();
    void registerNetworkedObjects();
    // A transport configured from the game's settings; null when refused.
    kov2::io::NetServer* createTransport(const std::string& password);

    // ---- the world tick's steps (WorldTick.cpp) ----
    // One tick on: the frame number and the game time.
    void advanceServerFrame();
    void updatePlayers(float dt);
    // Always true; a player that is not the game's is left alone.
    bool playerTick(IPlayer* player, float dt);
    // Remote players keep at most c_keptActions buffered actions.
    void trimActionBuffers();

    // ---- shot queries (ServerShotQueries.cpp) ----
    // While the server lives, projectiles skip their firer's soldier and test others where he saw them.
    void installShotQueries();
    void removeShotQueries();
    // ---- the AI's questions about soldiers and fire arms (ServerAIQueries.cpp) ----
    // Counted over servers: the answers stay while any server lives.
    void installAIQueries();
    void removeAIQueries();

    void handleCreatePlayer(int32_t connectionId, const GameEvent& event);
    void handleSetPlayerName(int32_t connectionId, const GameEvent& event);
    void handleDatabaseCompleteAck(int32_t connectionId);
    void handleChatFragment(int32_t connectionId, const GameEvent& event);

    // Declared first, destroyed last: the parts outlive what may still reach them.
    ServerParts m_parts;
    std::unique_ptr<ServerStatistics> m_statistics;
    double m_previousFrameTime = 0.0;
    bool m_hadFrame = false;

    kov2::io::NetServer* m_netServer = nullptr;
    uint32_t m_startTime = 0;
    int32_t m_serverFrame = 0;
    int32_t m_currentActionNumber = 0;
    bool m_levelHosted = false;
    RoundSettings m_round;
    GameRemoteAdministration m_remoteAdministration{*this};
    // Counted: a listed player may leave the manager before his turn.
    std::vector<kov2::RefPtr<IPlayer>> m_removalList;
    std::shared_ptr<kov2::world::IShotQueries> m_shotQueries;
    bool m_aiQueriesInstalled = false;
};

} // namespace tovi::tw
