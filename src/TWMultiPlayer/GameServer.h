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
 * The world tick (WorldTick.cpp) advances the world one input period:
 * players, objects, physics, collision, game logic and portals.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IGameAdministration.h"
#include "TWGame/Game.h"
#include "TWMultiPlayer/GhostManager.h"
#include "TWMultiPlayer/RemoteAdminGuard.h"
#include "TWMultiPlayer/RemoteAdministration.h"
#include "TWMultiPlayer/Vote.h"

namespace tovi::kov2::io {
class NetServer;
}
namespace tovi::kov2::rend {
class IRenderView;
class LineRenderer;
}
namespace tovi::kov2::world {
class ISpawnPoint;
class TeamScore;
class IShotQueries;
}

namespace tovi::tw {

class ActionBuffer;
class ClientConnection;
class GameEvent;
enum class GameEventType : uint32_t;
class GEVote;
class GhostManager;
struct ChatMessage;

// One player's statistics map as events of at most ten entries (the count is the last entry's index).
template <class Event>
std::vector<Event> statisticsEvents(uint8_t playerId, const std::map<int32_t, uint16_t>& counts);

// The network id of the object's networkable; 0 without one.
uint16_t networkIdOfObject(kov2::world::IObject* object);

// Counts frame time and fires once it has passed more than the period; the
// remainder is dropped.
class PeriodTimer {
public:
    explicit PeriodTimer(float period) : m_period(period) {}
    // True when the timer fired in this call.
    bool advance(float seconds);
    float getAccumulated() const { return m_accumulated; }

private:
    float m_period;
    float m_accumulated = 0.0f;
};

// The object-tree walks: an object, then depth first its children. The
// update, physics and collision walks never enter a child with flag
// OFRemoved and, unless all is set, no soldier or vehicle below; the mode,
// marker and reset walks, unless all is set, no player control object below.
constexpr int32_t c_playerTreeMode = 10;
// Each object in the update list gets its handle update, and a vehicle's seated soldier too.
void handleUpdateTree(kov2::world::IObject* object, uint32_t updateFlags, float dt, bool all);
// Children first, then the object's own physics node.
void physicsTree(kov2::world::IObject* object, float dt, bool all);
// The collision test of each collidable object with a response.
void collisionTree(kov2::world::IObject* object, float dt, bool all);
// Mode 10: the object manager's pass leaves the tree to the player's tick.
void setObjectTreeMode(kov2::world::IObject* object, bool all);
void clearObjectTreeMode(kov2::world::IObject* object, bool all);
void resetObjectTreePhysics(kov2::world::IObject* object, bool all);
// Every networkable of the tree takes what its reads bring (hit points, rest
// state) instead of keeping its object's own values: the client's ghosts.
void clearObjectTreeMarker(kov2::world::IObject* object, bool all);
bool isObjectTreeModeSet(kov2::world::IObject* object);
// A root or player control object leaves (or rejoins) the walks and the object manager's pass.
void markSeparateObject(kov2::world::IObject* object);
void unmarkSeparateObject(kov2::world::IObject* object);

// The server's round settings: plain values the start of a game and the
// console set; the round rules that read them come later.
struct RoundSettings {
    bool spawnPlayers = true;
    bool spawnWaves = true;
    float spawnDelay = 3.0f;
    float timeToNextWave = 20.0f;
    float spawnWaveTime = 5.0f;
    float spawnWaveCountdown = 5.0f;
    float spawnDelayPenaltyForTK = 1.0f;
    bool debugDamage = false;
    bool forcePlayerToTeam = false;
    float teamRatio[2] = {1.0f, 1.0f};
    float delayBeforeStartingGame = 0.0f;
    float roundDelayBeforeStartingGame = 0.0f;
    float startCountdown = 0.0f;
    int32_t scoreLimit = 0;
    bool autoBalanceTeam = false;
    int32_t minNrOfPlayers = 2;
    bool autoSpawnBots = true;
    float soldierFriendlyFire = 0.3f;
    float vehicleFriendlyFire = 0.8f;
    float soldierFriendlyFireOnSplash = 1.0f;
    float vehicleFriendlyFireOnSplash = 1.0f;
    float kickBack = 0.0f;
    float kickBackOnSplash = 0.0f;
    float timeBeforeRestartMap = 10.0f;
    float restartCountdown = 10.0f;
    float ticketRatio = 1.0f;
    float objectiveTicketRatio = 1.0f;
    int32_t nrOfRounds = 0;
    int32_t roundsLeft = 0;
    bool godMode = false;
    float minorVictory = 0.4f;
    float majorVictory = 0.8f;
    float damageForBeingOutSideWorld = 5.0f;
    uint8_t assultTeam = 0;
    uint8_t materialToGiveDamage = 7;
    float nrOfTKToKick = 5.0f;
    bool tkPunishMode = false;
    bool drawDebug = false;
    bool gameModeTest = false;
    bool minimumReached = false;
    // An explosion lifts a soldier within this share of its radius, by this strength.
    float soldierPushRangeShare = 1.0f;
    float soldierPushStrength = 1.0f;
};

class GameServer : public Game, public kov2::world::IGameServer, public kov2::world::IGameServerAdministration {
public:
    using IGame = kov2::world::IGame;
    using IGameServer = kov2::world::IGameServer;

    static constexpr uint32_t c_classId = kov2::world::c_classIdGameServer;
    static constexpr const char* c_classIdentifier = "tovi.tw.gameServer";
    // A second id the server interface answers.
    static constexpr uint32_t c_iidGameServerAlias = kov2::world::c_iidNetworkGame;
    static constexpr float c_tickRate = 30.0f;
    static constexpr int32_t c_defaultPort = 14567;
    // A larger backlog of ticks is cut to one: a stalled server skips it.
    static constexpr int32_t c_maxTicksPerFrame = 9;
    // What a remote player's action buffer keeps after a frame.
    static constexpr size_t c_keptActions = 4;
    static constexpr float c_voteDisplayPeriod = 0.2f;
    static constexpr int32_t c_roundStatePlaying = 1;
    static constexpr int32_t c_roundStatePreRound = 3;
    static constexpr int32_t c_roundStatePaused = 4;

    GameServer();
    ~GameServer() override;

    // IBase
    int addRef() override;
    int release() override;
    IBase* queryInterface(uint32_t iid) override;

    // IGame: each operation once, for both of the game's bases.
    bool init() override;
    bool stop() override { return Game::stop(); }
    bool shutdown() override { return Game::shutdown(); }
    void addPlayerInput(int32_t playerId, const kov2::io::PlayerInput& input) override
    {
        Game::addPlayerInput(playerId, input);
    }
    bool isAiLevel() override { return Game::isAiLevel(); }
    void setIsAiLevel(bool aiLevel) override { Game::setIsAiLevel(aiLevel); }
    std::string getRandomName(int32_t team) override { return Game::getRandomName(team); }
    // Removes the object at the end of the tick.
    void destroyObjects(IObject* object) override;
    // The damage rules (ServerDamage.cpp).
    void handleProjectileDamage(IObject* projectile, IObject* other, const Vec3* velocity, const Vec3* normal,
                                const Vec3* relativePosition, int32_t ownMaterial, int32_t otherMaterial) override;
    void handleCollisionDamage(IObject* other, IObject* object, const Vec3* velocity, const Vec3* normal,
                               const Vec3* relativePosition, int32_t otherMaterial, int32_t ownMaterial) override;
    void explosion(const Vec3& center, float radius, int32_t material, float damage, int32_t attacker,
                   kov2::world::IArmor* sparedArmor, int32_t attackerTeam, int32_t weapon, float force,
                   IObject* ignoredObject, float verticalScale, bool teamKillFlag, bool noStatistics) override;
    int32_t getGameState() override { return Game::getGameState(); }
    void setGameState(int32_t state) override { Game::setGameState(state); }
    // The server time.
    double getGameTime() override { return getServerTime(); }
    bool getUseActiveCombatArea() override { return Game::getUseActiveCombatArea(); }
    kov2::world::CombatArea getActiveCombatArea() override { return Game::getActiveCombatArea(); }
    using Game::getActiveCombatArea;

    // IGameServer
    bool applyDamage(IObject* object, float damage, int32_t attacker, int32_t attackerTeam, int32_t weapon,
                     const Vec3& position, int32_t value, bool kickBackAllowed, bool teamKillsCount) override;
    bool getDebugDamage() override { return m_round.debugDamage; }
    std::string getServerName() override { return m_serverName; }
    int32_t getServerDeathCameraType() override { return m_deathCameraType; }
    uint8_t getMaterialToGiveDamage() override { return m_round.materialToGiveDamage; }
    // Not sent to clients before they have the databases.
    IObject* createObjectOnAllClients(kov2::world::IObjectTemplate* objectTemplate, const Vec3& position,
                                      const Vec3& rotation) override
    {
        return createObjectOnAllClients(objectTemplate, position, rotation, false, 0);
    }
    void forceObjectInScope(int32_t connectionId, int32_t networkId) override;
    void enableGhosting(int32_t connectionId) override;
    // A new object: each connected connection whose player sees it ghosts it by its relevance.
    void onDescriptorAdded(kov2::io::NetworkableDescriptor* descriptor) override;
    // The object goes: every connection tells its client to drop it.
    void onDescriptorRemoved(kov2::io::NetworkableDescriptor* descriptor) override;
    // Every connected connection replicates it always.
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
    kov2::io::NetServer* getNetServer() const { return m_netServer; }
    uint32_t getStartTime() const { return m_startTime; }
    // The transport's reports of this frame: new connections, payloads,
    // time-outs and disconnects; connections that ended are closed.
    void ProcessReceivedPackets();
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

    // The world tick of one input period (WorldTick.cpp). It moves only the
    // game's own players: their action buffers and ticked flags live on them.
    void worldTick(float dt);
    // One tick on: the frame number and the game time.
    void advanceServerFrame();
    void updatePlayers(float dt);
    // Always true; a player that is not the game's is left alone.
    bool playerTick(IPlayer* player, float dt);
    // Remote players keep at most c_keptActions buffered actions.
    void trimActionBuffers();

    // Round state; setting it tells every connection (sendGameStatus).
    int32_t getRoundState() const { return m_gameState; }
    void setRoundState(int32_t state);
    // GEGameStatus to every connection; a restart (5) carries the reconnect
    // password (4 characters) and the next mod (31).
    void sendGameStatus(int32_t status, const std::string& reconnectPassword = "", const std::string& mod = "");
    int32_t getServerFrame() const { return m_serverFrame; }
    int32_t getCurrentActionNumber() const { return m_currentActionNumber; }
    uint32_t getVoteDisplayCount() const { return m_voteDisplayCount; }
    // The next frames destroy the player once it is no longer alive; a
    // player the manager gave up meanwhile leaves the list unnoticed.
    void addToRemovalList(IPlayer* player);

    // The process-wide server clock: the tick counter and its time in seconds move together.
    static uint32_t getServerTicks();
    static double getServerTime();
    static void setServerTicks(uint32_t ticks);

    // Settings of the start of a game.
    void setMapName(const std::string& name) { m_mapName = name; }
    const std::string& getMapName() const { return m_mapName; }
    void setModName(const std::string& name) { m_modName = name; }
    const std::string& getModName() const { return m_modName; }
    void setModeScript(const std::string& script) { m_modeScript = script; }
    const std::string& getModeScript() const { return m_modeScript; }
    void setServerName(const std::string& name) { m_serverName = name; }
    // Both go to the transport while it runs.
    void setPassword(const std::string& password);
    bool hasPassword() const { return !m_password.empty(); }
    void setReservedSlots(const std::string& password, int32_t slots);
    int32_t getReservedSlots() const { return m_reservedSlots; }
    int32_t getPort() const { return m_port; }
    void setDeathCameraType(int32_t type) { m_deathCameraType = type; }
    // Also checks the bandwidth at once.
    void setBandwidthChokeLimit(int32_t bytesPerSecond);
    int32_t getBandwidthChokeLimit() const { return m_bandwidthLimit; }
    // Lowers every connection above the new maximum to it; 6 (no type) is ignored.
    void setMaxAllowedConnectionType(int32_t type);
    int32_t getMaxAllowedConnectionType() const { return m_maxAllowedConnectionType; }
    void setReconnectSlots(int32_t slots) { m_reconnectSlots = slots; }
    int32_t getReconnectSlots() const { return m_reconnectSlots; }
    // The client view rules and the time limit: every connection is told (GERoundStatus).
    void setAllowNoseCam(bool on);
    bool getAllowNoseCam() const { return m_allowNoseCam; }
    void setExternalViews(bool on);
    bool getExternalViews() const { return m_externalViews; }
    void setCrossHairCenterPoint(bool on);
    bool getCrossHairCenterPoint() const { return m_crossHairCenterPoint; }
    int32_t setTimeLimit(int32_t seconds) override;
    void setServerIdText(const std::string& text) { m_serverIdText = text; }
    const std::string& getServerIdText() const { return m_serverIdText; }
    // Caps the game's name-tag distances and applies the application's within them.
    void setMaxNameTagDistance(float distance, float scope);
    // Adds a player played on this machine (CreatePlayer); its id counts down from 255. -1 when refused.
    int32_t addLocalPlayer(const std::string& name, int32_t team);
    void removeLocalPlayer(int32_t playerId);

    // ---- console rows of the running server (ServerConsoleRows.cpp) ----
    // "Id:<id> - <name>" with " is remote " and the address, or " is local.", then " is an AI bot.".
    std::string listPlayers() override;
    // An AI player at 0/0/0, neither given a spawn group nor spawned; -1 while the AI is not active.
    int32_t addUnspawnedAIPlayer(const std::string& name, int32_t team);
    // Made here and on every client; false for an unknown template.
    bool spawnObjectAt(const std::string& templateName, const Vec3& position, const Vec3& rotation) override;
    // The objects spawnObject places at the camera of the first human player.
    bool spawnObjectAtPlayerCamera(const std::string& templateName);
    // The statistics flag of a connection; false without it or a transport.
    bool getStatsGatheringEnabled(int32_t connectionId);
    void setStatsGatheringEnabled(int32_t connectionId, bool enabled);

    // Round settings and the setters with rules.
    RoundSettings& round() { return m_round; }
    void setTimeBeforeRestartMap(float seconds);
    void setDelayBeforeStartingGame(float seconds);
    void setSpawnWaveTime(float seconds);
    void setNrOfRounds(int32_t rounds);
    void setNrOfTKToKick(float count);

    // ---- connections (ServerConnections.cpp) ----
    // Reasons with which the server closes a connection itself.
    static constexpr int32_t c_closeTimeOut = 10;
    static constexpr int32_t c_closeDisconnect = 13;
    static constexpr int32_t c_closeContentCheck = 27;
    static constexpr int32_t c_closePacketFailed = 28;
    static constexpr int32_t c_closeReadFailed = 29;
    static constexpr float c_serverTimeInterval = 10.0f;
    static constexpr float c_relevanceInterval = 0.1f;
    // A flooding peer cannot hold the frame: the rest of its datagrams wait for the next ones.
    static constexpr int32_t c_maxDatagramsPerFrame = 64;
    static constexpr size_t c_maxHeldDatagrams = 1024;

    // Datagrams taken from one connection in a frame (c_maxDatagramsPerFrame; tests lower it).
    void setMaxDatagramsPerFrame(int32_t count) { m_maxDatagramsPerFrame = std::max(count, 1); }
    int32_t getMaxDatagramsPerFrame() const { return m_maxDatagramsPerFrame; }
    ClientConnection* getConnection(int32_t connectionId) const;
    size_t getConnectionCount() const { return m_connections.size(); }
    // The connection's stand-in ghost manager; null for an unknown connection.
    GhostManager* getGhostManager(int32_t connectionId) const;
    // Type 0..5, lowered to the allowed maximum; false for anything else or an unknown connection.
    bool SetConnectionType(int32_t connectionId, int32_t type);
    // Downgrades connections while their sum exceeds the bandwidth limit.
    void checkBandwidth();
    // The level, the map list, the databases, the welcome lines and the server's settings.
    void welcomeClient(int32_t connectionId);
    bool sendDatabaseToClient(int32_t connectionId);
    void sendMapList(int32_t connectionId);
    // The vehicle a player sits in, to one connection or (-1) to every connected one.
    bool sendPlayerVehicle(IPlayer* player, int32_t target);
    void sendSimulation(int32_t target, bool running);
    void closeConnection(int32_t connectionId, int32_t reason, const std::string& text);
    // A copy on every connection, or only the connected ones.
    void sendEventToAll(GameEvent& event, bool onlyConnected);
    bool sendEventTo(int32_t connectionId, GameEvent& event);
    // The timers of each connection, its ping and delivery reports, and every 10 s the server time.
    void updateConnectionTimers(float dt);
    // One packet for each connection whose update is due.
    void ProcessGameState(float dt);
    // The transport's address of the player's connection ("%d.%d.%d.%d:%d"), "bot", "localhost" or "".
    std::string getPlayerAddress(int32_t playerId);
    bool isConnectionReady(int32_t connectionId) const;

    // ---- client game events (ServerEvents.cpp) ----
    // Always true; the event stays the caller's.
    bool handleGameEvent(int32_t connectionId, GameEvent* event);
    // Addresses with remote-command failures remembered (RemoteAdminGuard bounds them).
    size_t getRemoteAdminFailureAddresses() const { return m_remoteAdminGuard.getAddressCount(); }

    // ---- players (ServerPlayers.cpp) ----
    static constexpr size_t c_maxPlayerNameChars = 23;
    // The common creation: name (cut, made unique), team, network id and free camera. Null when refused.
    IPlayer* addPlayer(const std::string& name, int32_t team, int32_t id, const Vec3& position, const Vec3& rotation,
                       bool ai);
    // A client's request: one player per connection.
    void createRemotePlayer(int32_t connectionId, const std::string& name, int32_t team);
    bool destroyPlayer(IPlayer* player);
    bool changePlayerName(int32_t playerId, const std::string& name);
    int32_t getHumanPlayers() const { return m_humanPlayers; }
    int32_t getAllPlayers() const { return m_allPlayers; }
    // Control characters, '"' and '\\' dropped, blanks around it trimmed, at most 23 bytes
    // cut at a character boundary; an empty result is the default name.
    static std::string cleanPlayerName(const std::string& name);
    // The name's first c_maxPlayerNameChars bytes, fewer where that would split a UTF-8
    // character; a longer name is cut with a Warning.
    static std::string cutPlayerName(const std::string& name);
    static std::string trimBlanks(const std::string& name);
    // The localised "DEFAULT_PLAYER_NAME".
    static std::string defaultPlayerName();

    // ---- chat, radio, content and objects (ServerChat.cpp) ----
    static constexpr float c_radioRange = 70.0f;
    static constexpr int32_t c_chatPerSecond = 2;
    // A client's renames and radio messages reach every other client: each is held to a few a second.
    static constexpr int32_t c_renamesPerSecond = 1;
    static constexpr int32_t c_radioPerSecond = 2;
    bool say(int32_t senderId, const std::string& text, bool teamOnly, bool broadcast);
    void serverMessage(const std::string& text) { say(-1, text, false, true); }
    void sendMessageToPlayer(int32_t playerId, const std::string& text);
    // The sender is the player of the connection (-1: the local player).
    void relayRadioMessage(int32_t senderConnectionId, uint16_t messageId, bool broadcast);
    static bool isWithinDistance(IPlayer* player, const Vec3& position, float distance);
    // No control character: what a peer's chat line or remote command must be.
    static bool isPrintableText(const std::string& text);
    // The client's content checksum reply; the result is stored in its connection.
    void checkContent(int32_t connectionId, uint32_t clientChecksum);
    void setContentChecksum(uint32_t checksum) { m_contentChecksum = checksum; }
    uint32_t getContentChecksum() const { return m_contentChecksum; }
    // Registered under networkId (0: a new one) when it has a network component, and announced.
    IObject* createObjectOnAllClients(kov2::world::IObjectTemplate* objectTemplate, const Vec3& position,
                                      const Vec3& rotation, bool onlyConnected, uint16_t networkId);
    std::list<IObject*>& createMultiSpawnedObject(kov2::world::IObjectTemplate* objectTemplate, int32_t count);
    bool destroyObject(IObject* object);
    // 1 or 2; anything else stores 0.
    void setAssultTeam(uint8_t team) { m_round.assultTeam = team == 1 || team == 2 ? team : 0; }

    // ---- vehicles: entering, leaving, using and changing seats ----
    // The player takes the position the object belongs to; false without one
    // or without a networkable to announce.
    bool putPlayerInVehicle(IPlayer* player, IObject* object, bool isDefault, bool isFake);
    // The player leaves his vehicle for his soldier; false without a vehicle.
    bool takePlayerOutOfVehicle(IPlayer* player, bool isFake);
    // Out of his vehicle and into the object (a weapon's vehicle projectile); false when he could not enter.
    bool movePlayerIntoObject(IPlayer* player, IObject* object) override;
    // Enters the nearest vehicle on foot, leaves the current one inside; once a second at most.
    void useVehicle(IPlayer* player, bool bot);
    // Moves the player to the vehicle's position with that id when it is free.
    bool changeSeat(IPlayer* player, int32_t positionId);
    // The use key, and in a vehicle the menu keys 1 to 9 as seat changes.
    void handleVehicleKeys(IPlayer* player, const kov2::io::PlayerInput& input);

    // ---- damage rules (ServerDamage.cpp) ----
    // Friendly fire, god mode: what is left of damage x to the object from the attacker's team.
    float friendlyFireDamage(IObject* object, float damage, int32_t attackerTeam, bool splash);
    // The damage step: credits the attacker, takes the damage on the object's
    // armor and kills the occupants of what it destroys.
    void damageObject(IObject* object, float damage, int32_t attacker, int32_t attackerTeam, int32_t weapon,
                      const Vec3& position, int32_t value, bool splash, bool kickBackAllowed, bool teamKillsCount);
    // Explosion damage waits a tick: the game logic applies the entries of the
    // tick before (object gone: skipped), then the two buffers swap.
    void applyPendingDestructions();
    size_t getPendingDestructionCount() const;
    // What the last hit indication would show (it is sent with the hit events).
    struct HitIndication {
        int32_t playerId = -1;
        int32_t sector = -1;
        int32_t intensity = 0;
    };
    const HitIndication& getLastHitIndication() const { return m_lastHitIndication; }

    // ---- hit indications and death cameras (ServerHits.cpp) ----
    // The direction of a hit to an occupant: the local player's HUD shows
    // sector + 1 with the intensity; a remote occupant gets GEHitFromPos with
    // the sector and the intensity times 255.
    void indicateHitDirection(IPlayer* occupant, int32_t sector, float intensity);
    // Kind 1: the local player's HUD flash or his connection's hit flag.
    // Kind 0 (an attacker's hit): the local soldier's own indication, or
    // GEPlayerStateCode 0 to a ready connection.
    void hitIndicator(int32_t kind, IPlayer* player);
    // A killed occupant's death camera follows the vehicle the attacker is in.
    void followAttackerWithDeathCamera(IPlayer* occupant, IPlayer* attacker);
    // What the local player's HUD was handed (it only records): sector + 1 and intensity.
    const std::vector<std::pair<int32_t, float>>& getLocalHitDirections() const { return m_localHitDirections; }
    // With drawDebug, every projectile hit leaves a line from its launch to the
    // hit: green when it did damage, red when not. Drawn by drawDebugLines.
    void drawDebugLines();
    // Empties the lines and checks the object manager's supply depots.
    void clearDebugLines();
    size_t getDebugLineCount() const { return m_debugLineColours.size(); }

    // ---- votes and kicks (ServerVotes.cpp) ----
    static constexpr int32_t c_closeKicked = 21;
    static constexpr double c_minSecondsBetweenVotes = 180.0;
    // A vote request (every request is a yes, option 0): a client's GEVote
    // for its own player (team 0: the caster's team) or the local player's.
    // Refusals go to the caster as server messages. True when the vote took the option.
    bool castVote(int32_t type, int32_t casterId, int32_t subject, int32_t option, int32_t team);
    // Once a server frame: the map vote, the kick vote, the kick votes of teams 1 and 2.
    void updateVotes();
    void voteUpdate(Vote& vote);
    // A destroyed player's kick votes end.
    void cancelVotesOf(int32_t playerId);
    // The map vote, the kick vote, the kick vote of team 1 or 2; null for anything else.
    Vote* findVote(int32_t type, int32_t team);
    float getVotingTime() override { return m_votingTime; }
    void setVotingTime(float seconds) override;
    const std::array<uint8_t, 256>& getMapVoteTally() const { return m_mapVoteTally; }
    // What the listen server's vote display was given (it only records).
    struct ShownVote {
        int32_t status = -1;
        int32_t yes = 0;
        int32_t needed = 0;
    };
    int32_t getVotesShown() const { return m_votesShown; }
    const ShownVote& getLastShownVote() const { return m_lastShownVote; }
    // Queues the player's connection to close at the next game-logic tick.
    void kickPlayer(int32_t playerId);
    // Bans the connection's address for the duration ("Round", seconds, ...), then kicks.
    void banPlayer(int32_t playerId, const std::string& duration);
    // Closes the queued connections with reason 21 and the player's kick reason.
    void processKicks();
    // The map list's entry becomes the next level and runs; an index outside the list changes nothing.
    void changeMap(int32_t mapIndex);
    // The player's team, -1 for none.
    static int32_t teamOfPlayer(IPlayer* player);

    // ---- the Game console's vote and team-kill requests (ServerConsoleRequests.cpp) ----
    // The local player's vote (false without one, or when it does not count).
    bool voteMap(int32_t mapIndex);
    bool voteKickPlayer(int32_t playerId);
    bool voteKickTeamPlayer(int32_t playerId);
    // The local player's team-kill responses; nothing without one.
    void tkForgive();
    void tkPunish();
    // A leaving player whose team kills reached the kick limit, with
    // banPlayerOnTKKick on: his address is banned for good.
    void banTeamKillerOnLeave(IPlayer* player);

    // ---- administration (ServerAdmin.cpp) ----
    // IGameServerAdministration: the votes' settings (team counts only for the
    // team kick vote, teams 1 and 2), the level change and the ban list.
    bool isVoteEnabled(kov2::world::VoteType type, int32_t team) override;
    void setVoteEnabled(kov2::world::VoteType type, int32_t team, bool enabled) override;
    float getVoteMajority(kov2::world::VoteType type, int32_t team) override;
    void setVoteMajority(kov2::world::VoteType type, int32_t team, float majority) override;
    // Ends the round at once with a level change forced (endRoundNow).
    void runNextLevel() override;
    bool hasBanList() override { return m_netServer != nullptr; }
    // Checks the address and duration, has the transport add the ban, logs the
    // outcome and has the application rewrite its ban list file.
    bool addAddressToBanList(const std::string& address, const std::string& duration) override;
    bool getBanList(std::vector<std::string>& entries) override;
    bool removeAddressFromBanList(const std::string& address);
    void clearBanList();
    // One "IP: ..." line per ban, each ended by a line feed; "" without a transport.
    std::string listBannedAddresses();
    // Clears the old tagged player's flag, sets the new one's (-1: none) and keeps the id.
    void tagPlayer(int32_t playerId);
    int32_t getTaggedPlayer() const { return m_taggedPlayer; }
    // The reason becomes the disconnect text of the kick.
    void kickPlayer(int32_t playerId, const std::string& reason);
    // Names in any letter case; an unknown name does nothing.
    void kickPlayerByName(const std::string& name);
    void banPlayerByName(const std::string& name, const std::string& duration);
    // The transport's password; "" without a transport.
    std::string getServerPassword();
    bool getBanPlayerOnTKKick() const { return m_banPlayerOnTKKick; }
    void setBanPlayerOnTKKick(bool on) { m_banPlayerOnTKKick = on; }
    // A remote administrator's console line, run at end-user access.
    void runRemoteCommand(const std::string& command);

    // ---- score events (ServerScore.cpp) ----
    // Logs the event, counts it in the score manager; a player as his own
    // victim ends there, else GEScoreMsg goes to the ready clients and the
    // score limit may end the round.
    void scoreEvent(IPlayer* player, int32_t type, IPlayer* other, int32_t weapon, int32_t value) override;
    // GEFlagHolder to the ready clients.
    void flagHolderChanged(IPlayer* player, bool pickedUp) override;
    // Each player's kills, shots and hits per weapon to the ready clients, ten entries an event.
    void sendStatistics();
    bool isStatisticsPending() const { return m_statisticsPending; }
    // The round reset sets it again.
    void setStatisticsPending(bool pending) { m_statisticsPending = pending; }
    // The campaign's own settings, written to its file.
    struct CampaignSettings {
        int32_t campaignNumber = 0;
        int32_t aiSkill = 0;
        int32_t botRatio = 0;
        int32_t nrOfLives = 0;
        int32_t difficulty = 0;
        int32_t percentageOfBots = 0;
        int32_t percentageOfCpu = 0;
    };
    CampaignSettings& campaignSettings() { return m_campaign; }
    // The local player's statistics file and "save/<profile>/<campaign>/campaign.con";
    // only with a local HUD and player, never on a dedicated server. False when nothing was written.
    bool saveCampaign(const std::string& profileName);

    // ---- players' requests (ServerRequests.cpp) ----
    // The victim's answer to his last team killer, who must still be in the
    // game: forgiving (only without punish mode) takes back his team kill,
    // punishing (only in punish mode) adds one and may kick him. Either way
    // the victim forgets him.
    void tkForgive(IPlayer* victim);
    void tkPunish(IPlayer* victim);
    // Only while playing: a living player (-1 the local one) scores a team kill and dies.
    bool suicide(int32_t playerId);
    // The player's camera views from the object with that network id (mode
    // 17), which must be part of the vehicle he is in; no such object brings
    // his earlier view back.
    void externalCamera(int32_t cameraObjectId, int32_t playerId);
    bool hasSavedCameraMode(int32_t playerId) const { return m_savedCameraModes.count(playerId) != 0; }
    // Every connection hears the object (a soldier spawned, a free camera after
    // death) is now the player's default vehicle; nothing without a network id.
    void announceDefaultVehicle(IPlayer* player, IObject* object);
    // Every ready client and, with a local player, this machine trigger the spawner at that index.
    void triggerObjectSpawner(int32_t index);
    bool getGameModeTest() const { return m_round.gameModeTest; }
    void setGameModeTest(bool on) { m_round.gameModeTest = on; }

    // ---- rounds (ServerRounds.cpp) ----
    static constexpr int32_t c_roundStateOver = 2;
    static constexpr int32_t c_roundStateOverRestart = 5;
    static constexpr float c_maxSpawnTimer = 127.0f;
    // The game-logic tick of one server tick: the round state's rules, then the kicks.
    void gameLogicTick(float dt);
    // The start of a round: its event-log record and, in wave test mode, the first spawns.
    void roundInit();
    // Once per round in the countdown: the event log's round and the start tickets of both teams.
    void beginRound();
    // trunc(ratio x player limit x 0.0625 x base tickets), saturated.
    int32_t startTickets(int32_t team);
    // The same before truncation: what the shares of tickets left are measured against.
    double startTicketBase(int32_t team);
    // The death of a living player: score, camera, kit, free camera, armor, spawn timer, tickets.
    void killPlayer(IPlayer* player, bool noMessage);
    void killPlayer(IPlayer* player) override { killPlayer(player, false); }
    // The console's kill: false (and logged) for an unknown id.
    bool killPlayerById(int32_t playerId) override;
    // Ticket settings: base tickets, loss per minute (value x limit / 16), current tickets.
    void setNumberOfTickets(int32_t team, uint32_t tickets);
    uint32_t getNumberOfTickets(int32_t team) const;
    void setNumberOfTicketPerPlayer(int32_t team, uint32_t perPlayer);
    void setTicketLostPerMin(int32_t team, float value);
    float getTicketLossPerMin(int32_t team) const;
    void setCurrentNumberOfTickets(int32_t team, int32_t tickets);
    int32_t getTickets(int32_t team);
    // The team's figures in the score manager; null without one or for another team.
    static kov2::world::TeamScore* teamScoreOf(int32_t team);
    float getPreRoundCountdown() const { return m_round.startCountdown; }
    float getWaveTimer() const { return m_waveTimer; }

    // ---- round end (ServerRoundEnd.cpp) ----
    // A single-player campaign's result (missions 1 to 16; 0 outside a campaign).
    struct CampaignState {
        int32_t score = 0;
        int32_t scoreBeforeRound = 0;
        int32_t mission = 0;
        bool failed = false;
        float progress = 0.0f;
    };
    // The minimum player count, checked each tick: true when reaching it restarted the map.
    bool checkMinimumPlayers();
    // A new round on the same map: clean-up, goals, scores, start tickets, round reset, ghosts.
    void restartMap();
    // Clocks and flags of a new round, state 3; the clients get the round status.
    void roundReset();
    // A draw now, and the next round end behaves like the last round.
    void endRoundNow();
    // Time limit, score limit, a third value kept for others, player limit; the clients are told.
    void setRoundLimits(uint32_t timeLimit, int32_t scoreLimit, int32_t third, int32_t maxPlayers);
    // Rounds left 1 or fewer (never for the endless -1), or a forced map change.
    bool isLastRound() const;
    void setForceMapChange(bool on) { m_roundEnd.forceMapChange = on; }
    bool getForceMapChange() const { return m_roundEnd.forceMapChange; }
    float getBleedTimer(int32_t team) const { return team == 1 || team == 2 ? m_bleedTimer[team - 1] : 0.0f; }
    float getRestartCountdown() const { return m_round.restartCountdown; }
    bool isRestartRequested() const { return m_roundEnd.restartRequested; }
    CampaignState& campaign() { return m_roundEnd.campaign; }
    int32_t getCampaignScores() override { return m_roundEnd.campaign.score; }
    int32_t getMissionNr() override { return m_roundEnd.campaign.mission; }
    int32_t getObjectivePool(int32_t team) const
    {
        return team == 1 || team == 2 ? m_roundEnd.objectivePool[team - 1] : 0;
    }

    // ---- shot queries (ServerShotQueries.cpp) ----
    // While the server lives, projectiles skip their firer's soldier and test others where he saw them.
    void installShotQueries();
    void removeShotQueries();

    // ---- spawning (ServerSpawning.cpp) ----
    // A soldier of the team's skin at a spawn point of the chosen group, with the team's kit.
    bool spawnPlayer(IPlayer* player) override;
    // The console's spawn: the player of that connection.
    bool spawnPlayerById(int32_t playerId) override;
    // Moves a living player to a spawn point of his chosen group.
    bool respawn(IPlayer* player);
    void changeKit(IPlayer* player, int32_t kit);
    // A kit (its events and records) then the item's own pick-up.
    int32_t pickUp(IObject* item, IPlayer* player, IObject* soldier) override;
    // One input sample of a player as the server applies it on foot.
    void playerActions(IPlayer* player, const kov2::io::PlayerInput& input);
    // A player the server makes itself (the local player, a bot): ids from 255 down; -1 when refused.
    int32_t CreatePlayer(const std::string& name, int32_t team, kov2::rend::IRenderView* view, const Vec3& rotation,
                         bool ai);

private:
    // The game time of each player's last use of a vehicle, by player id.
    std::map<int32_t, double> m_lastVehicleUse;
    struct PendingDestruction {
        uint32_t objectId;
        float damage;
        int32_t attacker;
        int32_t attackerTeam;
        int32_t weapon;
        Vec3 position;
    };
    void landCollision(IObject* object, const Vec3& velocity, const Vec3& normal, const Vec3& offset,
                       int32_t attackMaterial, int32_t defenceMaterial);
    void objectCollision(IObject* attacker, IObject* object, const Vec3& velocity, const Vec3& normal,
                         int32_t attackMaterial, int32_t defenceMaterial);
    struct ExplosionRecord;
    void explodeOn(IObject* object, const ExplosionRecord& blast);
    // The occupants of a destroyed object die; every occupant is shown where the hit came from.
    void damageOccupants(IObject* object, IPlayer* attacker, int32_t attackerTeam, int32_t weapon,
                         const Vec3& position, int32_t value, bool destroyed, float intensity, bool teamKillsCount,
                         bool& friendly);
    void teamKill(IPlayer* attacker, IPlayer* victim, int32_t weapon, int32_t value, bool teamKillsCount);
    // Kill player of the round rules; the damage rules kill through here.
    void killFromDamage(IPlayer* player, bool noMessage);
    // Drops damage that is no number, with one Warning per server.
    bool isUsableDamage(float damage);
    void logDestroyVehicle(IObject* object, IPlayer* attacker);

    std::vector<PendingDestruction> m_pendingDestructions[2];
    int32_t m_pendingFill = 0;
    bool m_reportedBadDamage = false;
    HitIndication m_lastHitIndication;
    std::vector<std::pair<int32_t, float>> m_localHitDirections;
    void addDebugLine(const Vec3& from, const Vec3& to, bool damaged);
    // Three parallel lists: line starts, line ends, colours.
    std::vector<Vec3> m_debugLineStarts;
    std::vector<Vec3> m_debugLineEnds;
    std::vector<uint32_t> m_debugLineColours;
    std::unique_ptr<kov2::rend::LineRenderer> m_debugLineRenderer;

public:
    // ---- ghosts (ServerGhosts.cpp) ----
    // Where a player looks from, how far it sees and how wide.
    struct GhostViewer {
        IPlayer* player = nullptr;
        Vec3 position;
        Vec3 direction;
        float limit = 0.0f;
        float threshold = 0.0f;
    };
    // The changed state of every networked object, once per frame, ORed into every connection's ghosts.
    void UpdateStateMasks();
    // Scope starts empty but for permanent ghosts; what the player sees (and its living team mates) is added again.
    void relevancePass(int32_t connectionId);
    // The connection's correction target, scope and send queue, before its packet is written.
    void updateGhosts(int32_t connectionId, ClientConnection& connection);
    // The player's view with the application's view distance plus the margin; false without one.
    static bool viewOf(IPlayer* player, float margin, GhostViewer& viewer);
    // 0 for the viewer's own objects and those beyond its limit; else grows with nearness, view, speed.
    static float relevanceOf(IObject* object, float basePriority, const GhostViewer& viewer);
    const std::vector<kov2::io::NetworkableDescriptor*>& getRelevanceCandidates() const { return m_relevanceCandidates; }

private:
    void addTeamMates(GhostManager& ghosts, IPlayer* player);
    std::vector<std::pair<kov2::io::NetworkableDescriptor*, StateMaskSet>> m_changedDescriptors;
    std::vector<kov2::io::NetworkableDescriptor*> m_relevanceCandidates;

    // The game player's own buffer; null for a player of another class.
    static ActionBuffer* actionBufferOf(IPlayer* player);
    static bool isAlive(IPlayer* player);
    // Turns up to n queued local samples per player into actions stamped with the server frame.
    void feedLocalInput(int32_t n);
    void registerNetworkedManagers();
    void registerNetworkedObjects();
    // A transport configured from the game's settings; null when refused.
    kov2::io::NetServer* createTransport(const std::string& password);

    struct HeldDatagram {
        int32_t connectionId;
        std::vector<uint8_t> bytes;
    };
    // The times of a sender's events of one kind within the last second, and when a drop was last reported.
    struct EventRate {
        std::deque<double> times;
        double dropReported = -1.0e9;
    };
    struct EventRates {
        EventRate chat;
        EventRate rename;
        EventRate radio;
    };
    // A received datagram for a known connection: its parts are read and its events handled.
    void takeDatagram(int32_t connectionId, const uint8_t* bytes, uint32_t length);
    void takeHeldDatagrams(std::map<int32_t, int32_t>& taken);
    void newConnection(int32_t connectionId);
    void closeDisconnected();
    void tearDownPlayer(IPlayer* player);
    void transmit(uint8_t connectionId, ClientConnection& connection);
    void handleRemoteCommand(int32_t connectionId, const GameEvent& event);
    void refuseRemoteCommand(const std::string& address, double now, bool wrongPassword);
    void handleCreatePlayer(int32_t connectionId, const GameEvent& event);
    void handleSetPlayerName(int32_t connectionId, const GameEvent& event);
    void handleDatabaseCompleteAck(int32_t connectionId);
    void handleChatFragment(int32_t connectionId, const GameEvent& event);
    void announcePlayer(IPlayer* player, int32_t ownConnection);
    void sendRoundStatus();
    void deliverChat(const ChatMessage& message);
    bool chatAllowed(int32_t senderId);
    // Whether one more event fits the sender's second; a drop is reported at most once a second.
    static bool rateAllowed(EventRate& rate, int32_t perSecond, const char* kind, int32_t senderId);
    // False for a rename or radio message beyond its sender's rate; other events always pass.
    bool floodEventAllowed(int32_t connectionId, GameEventType type);
    // The player of the connection, null when either is missing.
    IPlayer* playerOf(int32_t connectionId) const;
    IPlayer* firstLocalPlayer() const;
    void logEvent(const char* name, IPlayer* player, std::initializer_list<std::pair<const char*, std::string>> values);

    std::map<uint8_t, std::unique_ptr<ClientConnection>> m_connections;
    std::deque<HeldDatagram> m_heldDatagrams;
    RemoteAdminGuard m_remoteAdminGuard;
    std::map<int32_t, EventRates> m_eventRates;
    std::map<int32_t, int32_t> m_debugNumbers;
    float m_serverTimeCountdown = 0.0f;
    int32_t m_maxDatagramsPerFrame = c_maxDatagramsPerFrame;
    double m_previousFrameTime = 0.0;
    bool m_hadFrame = false;
    int32_t m_humanPlayers = 0;
    int32_t m_allPlayers = 0;
    uint32_t m_contentChecksum = 0;

    int m_refCount = 1;
    kov2::io::NetServer* m_netServer = nullptr;
    std::vector<uint8_t> m_receiveBuffer;
    uint32_t m_startTime = 0;
    // Connections to close at the end of ProcessReceivedPackets, with their reasons.
    std::vector<std::pair<uint8_t, int32_t>> m_disconnectList;
    int32_t m_port = c_defaultPort;
    int32_t m_serverFrame = 0;
    int32_t m_currentActionNumber = 0;
    std::string m_mapName;
    std::string m_modName;
    std::string m_modeScript;
    bool m_levelHosted = false;
    std::string m_serverName;
    std::string m_serverIdText;
    std::string m_password;
    std::string m_reservedPassword;
    int32_t m_reservedSlots = 0;
    int32_t m_bandwidthLimit = 0;
    int32_t m_maxAllowedConnectionType = 5;
    int32_t m_reconnectSlots = 0;
    int32_t m_deathCameraType = 1;
    bool m_externalViews = true;
    bool m_allowNoseCam = true;
    bool m_crossHairCenterPoint = true;
    uint8_t m_templateChecksum = 0;
    RoundSettings m_round;
    PeriodTimer m_voteDisplayTimer{c_voteDisplayPeriod};
    uint32_t m_voteDisplayCount = 0;
    Vote m_mapVote{kov2::world::VTMap};
    Vote m_kickVote{kov2::world::VTKick};
    // Teams 1 and 2.
    Vote m_teamKickVotes[2] = {Vote{kov2::world::VTKickTeam}, Vote{kov2::world::VTKickTeam}};
    float m_votingTime = 60.0f;
    std::array<uint8_t, 256> m_mapVoteTally{};
    std::vector<int32_t> m_kickList;
    int32_t m_votesShown = 0;
    ShownVote m_lastShownVote;
    int32_t m_taggedPlayer = -1;
    bool m_banPlayerOnTKKick = false;
    GameRemoteAdministration m_remoteAdministration{*this};
    void refuseVote(int32_t casterId, const std::string& text);
    int32_t eligibleVoters(int32_t type, int32_t team) const;
    void endVoteTargetGone(Vote& vote);
    void showVote(const GEVote& event);
    // Counted: a listed player may leave the manager before his turn.
    std::vector<kov2::RefPtr<IPlayer>> m_removalList;

    // ---- rounds ----
    void preRoundTick(float dt);
    void playingTick(float dt);
    void spawnPass();
    void spawnWaveTick(float dt);
    void killDestroyedPlayers();
    void outsideAreaTick(float dt);
    void deathCamera(IPlayer* player);
    float deathSpawnTimer(IPlayer* player);
    void loseDeathTickets(IPlayer* player);
    // A free camera for a dead player: seated in it as his default vehicle.
    void seatInDefaultVehicle(IPlayer* player, IObject* object);
    void sendEventToReady(GameEvent& event);
    // ---- spawning ----
    kov2::world::ISpawnPoint* chooseSpawnPoint(IPlayer* player);
    IObject* giveKit(IPlayer* player, IObject* soldier, int32_t kit, const Vec3& position, const Vec3& rotation);
    void placeSpawnedSoldier(IObject* soldier, kov2::world::ISpawnPoint* point, bool bot,
                             const Vec3& carrierVelocity = Vec3());
    // A spawn point that says so makes the spawned player use (enter the nearest vehicle).
    void enterOnSpawn(IPlayer* player, kov2::world::ISpawnPoint* point, bool bot);

    // ---- round end ----
    void roundOverTick(float dt);
    void objectivePoolTick();
    void waveTestTick();
    void bleedTick(float dt);
    void objectiveCompletionTick();
    void roundEndDecision();
    void campaignResult(int32_t winner, int32_t victoryType);
    void endOfRoundCleanUp();
    void announceRestart();
    void restartProgram();
    void countPlaces();
    void resetGhostsForRestart();
    void loseObjectiveTickets(int32_t team);
    void balanceTeams(IPlayer* player);
    struct RoundEndState {
        bool forceMapChange = false;
        bool endOfRoundPending = true;
        bool lastRound = false;
        bool restartRequested = false;
        int32_t objectivePool[2] = {0, 0};
        int32_t ticketsLostPerDeath = 1;
        // Per minute, while a team has neither spawn points nor living soldiers.
        float ticketLossNoSpawn = 1000.0f;
        int32_t limitsThird = 0;
        std::string nextMod;
        CampaignState campaign;
    };
    RoundEndState m_roundEnd;
    // ---- score events ----
    // Ends a played round when a team reached the score limit (capture the flag, team deathmatch).
    void checkScoreLimit();
    bool m_statisticsPending = true;
    // The camera mode the external camera replaced, by player id; dropped when the player goes.
    std::map<int32_t, int32_t> m_savedCameraModes;
    CampaignSettings m_campaign;

    uint32_t m_ticketsPerTeam[2] = {0, 0};
    float m_ticketLossValue[2] = {0.0f, 0.0f};
    float m_ticketLossRate[2] = {0.0f, 0.0f};
    float m_bleedTimer[2] = {0.0f, 0.0f};
    float m_waveTimer = 0.0f;
    bool m_roundInitPending = true;
    bool m_objectiveInitPending = true;
    uint32_t m_logicTicks = 0;
    int32_t m_createdPlayers = 0;
    std::shared_ptr<kov2::world::IShotQueries> m_shotQueries;
};

} // namespace tovi::tw
