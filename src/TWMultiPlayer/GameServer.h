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
 * (ServerObjects). Callers use a part itself (server.votes().kickPlayer(id));
 * the parts that take a ServerHost (ServerHost.h) reach the others through
 * it, the rest still through this server.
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
#include "TWMultiPlayer/PeriodTimer.h"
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
class ServerGhosts;
class ServerObjects;
class ServerScore;
class ServerVotes;
class ServerChat;
class ServerDamage;
class ServerRounds;
class ServerConnections;
class ServerAdministration;
class ServerPlayers;
struct CampaignState;
struct CampaignSettings;

class GameServer : public CountedGame<kov2::world::IGameServer, kov2::world::IGameServerAdministration>,
                   public HostSettings,
                   public ServerHost,
                   public GameStatistics {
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
    // What a remote player's action buffer keeps after a frame.
    static constexpr size_t c_keptActions = 4;
    static constexpr float c_voteDisplayPeriod = 0.2f;

    GameServer();
    ~GameServer() override;

    IBase* queryInterface(uint32_t iid) override;

    // IGame (CountedGame answers the rest).
    bool init() override;
    // Removes the object at the end of the tick.
    void destroyObjects(IObject* object) override;
    // The damage rules (ServerDamage).
    void handleProjectileDamage(IObject* projectile, IObject* other, const Vec3* velocity, const Vec3* normal,
                                const Vec3* relativePosition, int32_t ownMaterial, int32_t otherMaterial) override;
    void handleCollisionDamage(IObject* other, IObject* object, const Vec3* velocity, const Vec3* normal,
                               const Vec3* relativePosition, int32_t otherMaterial, int32_t ownMaterial) override;
    void explosion(const Vec3& center, float radius, int32_t material, float damage, int32_t attacker,
                   kov2::world::IArmor* sparedArmor, int32_t attackerTeam, int32_t weapon, float force,
                   IObject* ignoredObject, float verticalScale, bool teamKillFlag, bool noStatistics) override;
    // The server time.
    double getGameTime() override { return clock().seconds(); }

    // IGameServer
    bool applyDamage(IObject* object, float damage, int32_t attacker, int32_t attackerTeam, int32_t weapon,
                     const Vec3& position, int32_t value, bool kickBackAllowed, bool teamKillsCount) override;
    bool getDebugDamage() override { return m_round.debugDamage; }
    std::string getServerName() override { return m_serverName; }
    int32_t getServerDeathCameraType() override { return m_deathCameraType; }
    uint8_t getMaterialToGiveDamage() override { return m_round.materialToGiveDamage; }
    // Not sent to clients before they have the databases.
    IObject* createObjectOnAllClients(kov2::world::IObjectTemplate* objectTemplate, const Vec3& position,
                                      const Vec3& rotation) override;
    void forceObjectInScope(int32_t connectionId, int32_t networkId) override;
    void enableGhosting(int32_t connectionId) override;
    // The network manager's reports go to the ghosting part.
    void onDescriptorAdded(kov2::io::NetworkableDescriptor* descriptor) override;
    void onDescriptorRemoved(kov2::io::NetworkableDescriptor* descriptor) override;
    void onGlobalDescriptorAdded(kov2::io::NetworkableDescriptor* descriptor) override;

    // Game
    std::string getGameLevelPath() override { return m_mapName; }
    // The console's rename of the local player.
    bool changePlayerName(const std::string& name) override;
    void printMessage(const std::string& text) override;
    void setTeam(IPlayer* player, int32_t team) override;
    void destroyPlayer(int32_t playerId) override { destroyPlayer(getPlayer(playerId)); }
    // A chat message a client sent (its fragments joined): relayed as the sender's say.
    void chatMessage(bool toAll, const std::string& text, int32_t totalLength, int32_t senderId, bool fromServer,
                     bool broadcast) override;
    void update(int32_t ticks, float tickLength) override;
    int32_t setMaxNrOfPlayers(int32_t count) override;

    // Starting and stopping. The password goes to the transport and is never
    // logged. False when the transport cannot be made or bound.
    bool StartServer(const std::string& address, int32_t port, const std::string& password, int32_t scriptMode);
    void stopServer();
    bool isStarted() const { return m_netServer != nullptr; }
    // The transport while the server runs, else null.
    kov2::io::NetServer* getNetServer() const override { return m_netServer; }
    // The statistics overlays' view (SideStatistics.cpp).
    GameStatistics* statistics() override { return this; }
    bool isHost() const override { return true; }
    bool hasTransport() const override { return m_netServer != nullptr; }
    bool connectionStats(int32_t playerId, kov2::io::ConnectionStats& stats) const override;
    void drawDebugLines() override;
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

    // The world tick of one input period (ServerWorldTick.cpp). It moves only the
    // game's own players: their action buffers and ticked flags live on them.
    void worldTick(float dt);
    // One tick on: the frame number and the game time.
    void advanceServerFrame();
    void updatePlayers(float dt);
    // Always true; a player that is not the game's is left alone.
    bool playerTick(IPlayer* player, float dt);
    // Remote players keep at most c_keptActions buffered actions.
    void trimActionBuffers();

    // Round state; setting it tells every connection.
    int32_t getRoundState() const override { return m_gameState; }
    void setRoundState(int32_t state) override;
    int32_t getServerFrame() const override { return m_serverFrame; }
    int32_t getCurrentActionNumber() const { return m_currentActionNumber; }
    uint32_t getVoteDisplayCount() const { return m_voteDisplayCount; }
    // The next frames destroy the player once it is no longer alive; a
    // player the manager gave up meanwhile leaves the list unnoticed.
    void addToRemovalList(IPlayer* player) override;

    // The settings of a start whose change reaches a running server (the rest: HostSettings).
    // Both go to the transport while it runs.
    void setPassword(const std::string& password);
    void setReservedSlots(const std::string& password, int32_t slots);
    // Also checks the bandwidth at once.
    void setBandwidthChokeLimit(int32_t bytesPerSecond);
    // Lowers every connection above the new maximum to it; 6 (no type) is ignored.
    void setMaxAllowedConnectionType(int32_t type);
    // The client view rules and the time limit: every connection is told (GERoundStatus).
    void setAllowNoseCam(bool on);
    void setExternalViews(bool on);
    void setCrossHairCenterPoint(bool on);
    int32_t setTimeLimit(int32_t seconds) override;
    // Caps the game's name-tag distances and applies the application's within them.
    void setMaxNameTagDistance(float distance, float scope);

    // Round settings and the setters with rules.
    RoundSettings& round() override { return m_round; }
    HostSettings& settings() override { return *this; }
    Game& game() override { return *this; }
    void setTimeBeforeRestartMap(float seconds);
    void setDelayBeforeStartingGame(float seconds);
    void setSpawnWaveTime(float seconds);
    void setNrOfRounds(int32_t rounds);
    void setNrOfTKToKick(float count);

    // ---- connections (ServerConnections.cpp) ----
    using ConnectionMap = std::map<uint8_t, std::unique_ptr<ClientConnection>>;
    ServerConnections& connections() override { return *m_connectionsPart; }

    // ---- client game events (ServerEvents.cpp) ----
    // Always true; the event stays the caller's.
    bool handleGameEvent(int32_t connectionId, GameEvent* event) override;

    // ---- objects made and destroyed on every client (ServerObjects) ----

    // ---- chat and radio (ServerChat) ----

    // 1 or 2; anything else stores 0.
    void setAssultTeam(uint8_t team) { m_round.assultTeam = team == 1 || team == 2 ? team : 0; }

    // ---- damage rules, kills and hit indications (ServerDamage) ----
    ServerDamage& damage() override { return *m_damage; }

    // ---- votes and kicks (ServerVotes) ----
    ServerVotes& votes() override { return *m_votes; }
    float getVotingTime() override;
    void setVotingTime(float seconds) override;

    // ---- administration, remote commands and the console's requests and rows (ServerAdministration) ----
    ServerAdministration& administration() override { return *m_administration; }
    bool isVoteEnabled(kov2::world::VoteType type, int32_t team) override;
    void setVoteEnabled(kov2::world::VoteType type, int32_t team, bool enabled) override;
    float getVoteMajority(kov2::world::VoteType type, int32_t team) override;
    void setVoteMajority(kov2::world::VoteType type, int32_t team, float majority) override;
    void runNextLevel() override;
    bool hasBanList() override { return m_netServer != nullptr; }
    bool addAddressToBanList(const std::string& address, const std::string& duration) override;
    bool getBanList(std::vector<std::string>& entries) override;
    std::string listPlayers() override;
    bool spawnObjectAt(const std::string& templateName, const Vec3& position, const Vec3& rotation) override;

    // ---- score and statistics (ServerScore) ----
    ServerScore& score() override { return *m_score; }
    void scoreEvent(IPlayer* player, int32_t type, IPlayer* other, int32_t weapon, int32_t value) override;
    void flagHolderChanged(IPlayer* player, bool pickedUp) override;

    bool getGameModeTest() const { return m_round.gameModeTest; }
    void setGameModeTest(bool on) { m_round.gameModeTest = on; }

    // ---- players, their requests and their vehicles (ServerPlayers) ----
    ServerPlayers& players() override { return *m_players; }
    IPlayer* addPlayer(const std::string& name, int32_t team, int32_t id, const Vec3& position, const Vec3& rotation,
                       bool ai);
    int32_t addLocalPlayer(const std::string& name, int32_t team);
    void removeLocalPlayer(int32_t playerId);
    bool destroyPlayer(IPlayer* player);
    bool changePlayerName(int32_t playerId, const std::string& name);
    bool movePlayerIntoObject(IPlayer* player, IObject* object) override;

    // ---- rounds and spawning (ServerRounds) ----
    using CampaignState = tw::CampaignState;
    ServerRounds& rounds() override { return *m_rounds; }
    void killPlayer(IPlayer* player) override;
    bool killPlayerById(int32_t playerId) override;
    float getPreRoundCountdown() const { return m_round.startCountdown; }
    float getRestartCountdown() const { return m_round.restartCountdown; }
    int32_t getCampaignScores() override;
    int32_t getMissionNr() override;
    bool spawnPlayer(IPlayer* player) override;
    bool spawnPlayerById(int32_t playerId) override;
    int32_t pickUp(IObject* item, IPlayer* player, IObject* soldier) override;
    // The players waiting in the removal list.
    size_t getRemovalCount() const override { return m_removalList.size(); }

    // ---- shot queries (ServerShotQueries.cpp) ----
    // While the server lives, projectiles skip their firer's soldier and test others where he saw them.
    void installShotQueries();
    void removeShotQueries();
    // ---- the AI's questions about soldiers and fire arms (ServerAIQueries.cpp) ----
    // Counted over servers: the answers stay while any server lives.
    void installAIQueries();
    void removeAIQueries();

    // ---- ghosting (ServerGhosts) ----
    ServerGhosts& ghosting() override { return *m_ghosts; }
    ServerChat& chat() override { return *m_chat; }
    ServerObjects& objects() override { return *m_objects; }

private:
    // The game player's own buffer; null for a player of another class.
    static ActionBuffer* actionBufferOf(IPlayer* player);
    // Turns up to n queued local samples per player into actions stamped with the server frame.
    void feedLocalInput(int32_t n);
    void registerNetworkedManagers();
    void registerNetworkedObjects();
    // A transport configured from the game's settings; null when refused.
    kov2::io::NetServer* createTransport(const std::string& password);

    void handleCreatePlayer(int32_t connectionId, const GameEvent& event);
    void handleSetPlayerName(int32_t connectionId, const GameEvent& event);
    void handleDatabaseCompleteAck(int32_t connectionId);
    void handleChatFragment(int32_t connectionId, const GameEvent& event);

    std::unique_ptr<ServerGhosts> m_ghosts;
    std::unique_ptr<ServerObjects> m_objects;
    std::unique_ptr<ServerScore> m_score;
    std::unique_ptr<ServerVotes> m_votes;
    std::unique_ptr<ServerChat> m_chat;
    std::unique_ptr<ServerDamage> m_damage;
    std::unique_ptr<ServerRounds> m_rounds;
    std::unique_ptr<ServerConnections> m_connectionsPart;
    std::unique_ptr<ServerAdministration> m_administration;
    std::unique_ptr<ServerPlayers> m_players;
    double m_previousFrameTime = 0.0;
    bool m_hadFrame = false;

    kov2::io::NetServer* m_netServer = nullptr;
    uint32_t m_startTime = 0;
    int32_t m_serverFrame = 0;
    int32_t m_currentActionNumber = 0;
    bool m_levelHosted = false;
    RoundSettings m_round;
    PeriodTimer m_voteDisplayTimer{c_voteDisplayPeriod};
    uint32_t m_voteDisplayCount = 0;
    GameRemoteAdministration m_remoteAdministration{*this};
    // Counted: a listed player may leave the manager before his turn.
    std::vector<kov2::RefPtr<IPlayer>> m_removalList;
    std::shared_ptr<kov2::world::IShotQueries> m_shotQueries;
    bool m_aiQueriesInstalled = false;
};

} // namespace tovi::tw
