/*
 * GameClient: the game object of a joined game (class 121003,
 * "tovi.tw.gameClient"). It is the game (120000) the frame loop drives and
 * the client interface (120002, also 120003) the application, the menus and
 * the console use. It owns the transport client (NetClient) and the one
 * ClientConnection to the server; each frame it reads what the server sent
 * (handing the game events to handleGameEvent), runs the world ticks while
 * the server's simulation runs and sends one packet when its update is due:
 *
 *     IBase* made = kov2::classManager->createInstance(GameClient::c_classId, IGame::c_iid, nullptr);
 *     auto* client = dynamic_cast<GameClient*>(static_cast<IGame*>(made));
 *     client->init();
 *     if (client->connectToServer("127.0.0.1", 14567, "", 30.0f) != 1) ...   // the codes below
 *     client->update(ticks, 1.0f / 30.0f);                                  // once per frame
 *     client->disconnect(0);
 *
 * What the client shows goes to its ClientViews, the stand-ins of the HUD
 * and the loading menu, which record it.
 */
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Math/Mat4.h"
#include "Engine/World/IGame.h"
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/RemoteAdministration.h"
#include "TWMultiPlayer/WaitServer.h"
#include "TWUtils/InfoBuffer.h"
#include "TWMultiPlayer/GameEvents.h"

namespace tovi::kov2::io {
class INetClient;
}
namespace tovi::kov2::rend {
class IRenderView;
}

namespace tovi::tw {

class ClientConnection;
class GameEvent;
class GECreatePlayer;
class GECreateObject;
class GECreateMultipleObjects;
class GESetLevel;
class ActionBuffer;

// The content checksum of what this process loaded (texture archives and
// console scripts run so far), as a client answers the server's content
// check; the two values it combines are given back for the log.
uint32_t computeContentChecksum(uint32_t& textureValue, uint32_t& consoleValue);

// The client interface: what the application, the menus and the console reach.
class IGameClient : public kov2::IBase {
public:
    static constexpr uint32_t c_iid = kov2::world::c_iidGameClient;

    virtual void setConnectionType(int32_t type) = 0;
    virtual int32_t getConnectionType() = 0;
    virtual uint32_t getTransportTime() = 0;
    virtual bool isSimulationRunning() = 0;
    virtual void disconnect(int32_t reason) = 0;
    virtual std::string getStatusText() = 0;
    virtual const InfoBuffer& getMessages() = 0;
    virtual void setCommandRate(float rate) = 0;
    virtual int32_t getCommandRate() = 0;
    // 1 connected; 0 failed; 2 wrong password; 3 wrong reserved-slot
    // password; 4 this client is older than the server; 5 newer; 6 server full.
    virtual int32_t connectToServer(const std::string& address, int32_t port, const std::string& password,
                                    float timeoutSeconds) = 0;
    virtual std::string getSessionId() = 0;
    virtual void stopWaitingForServer() = 0;
    virtual void addChatLine(const std::string& text) = 0;
    virtual std::string getServerAddress() = 0;
    virtual std::string getDisconnectText() = 0;
    // What the last connect that failed ran into, in words: "no answer from
    // 127.0.0.1:14567", "server full", "wrong password"...; empty before one.
    virtual std::string getConnectFailureText() = 0;

protected:
    ~IGameClient() = default;
};

// The HUD and the loading menu as the client sees them; these stand-ins
// record what they get (this build draws no menus).
struct ClientViews {
    // A server decides how many lines it sends: each list keeps its most recent c_linesKept.
    static constexpr size_t c_linesKept = 64;
    template <class T>
    static void keep(std::vector<T>& lines, std::type_identity_t<T> line)
    {
        if (lines.size() >= c_linesKept)
            lines.erase(lines.begin(), lines.end() - (c_linesKept - 1));
        lines.push_back(std::move(line));
    }

    // The HUD's game message ("" when cleared) and the lines of its chat area.
    std::string gameMessage;
    std::vector<std::string> chatAreaLines;
    // The loading menu: a cancelled join (reason, text), a join again, the wait shown.
    bool joinCancelled = false;
    int32_t cancelReason = 0;
    std::string cancelText;
    std::vector<std::string> joinsAgain;
    int32_t waitShown = 0;
    // Set by the menu while it waits on its own: the client then shows no messages.
    bool loadingMenuWaiting = false;
    int32_t hudResets = 0;
    // The HUD's message lines and server messages; the menus' server name.
    std::vector<std::string> messageLines;
    std::vector<std::string> serverMessages;
    std::string serverName;
    // The installed mod the program must restart into to join this server.
    std::string restartMod;
    // The briefing screen's welcome lines by index.
    std::map<int32_t, std::string> welcomeLines;
    // The HUD's game-event icons (player, kind), kill lines, personal line,
    // radio lines, hit directions (index, strength) and vote displays; the
    // spawn screen's openings.
    std::vector<std::pair<std::string, int32_t>> gameEventIcons;
    std::vector<std::string> killLines;
    std::string personalLine;
    std::vector<std::string> radioMessages;
    std::vector<std::pair<int32_t, float>> hitDirections;
    struct VoteShown {
        int32_t type;
        int32_t item;
        bool withBuffer;
    };
    std::vector<VoteShown> votes;
    int32_t spawnScreenOpened = 0;
    // The vehicle HUD's control map switches ("vehicle" or "default"), the
    // scope overlay, and the impact effects started (template name).
    std::vector<std::string> controlMaps;
    bool scopeOverlay = false;
    std::vector<std::string> impactEffects;
};

// A prediction marker the client would draw: "-=P=-" at a screen pixel in a colour.
struct PredictionMarker {
    int32_t x;
    int32_t y;
    uint32_t colour;
};

class GameClient : public Game, public IGameClient {
public:
    using IGame = kov2::world::IGame;

    static constexpr uint32_t c_classId = kov2::world::c_classIdGameClient;
    static constexpr const char* c_classIdentifier = "tovi.tw.gameClient";
    static constexpr uint32_t c_iidGameClientAlias = kov2::world::c_iidNetworkGame;
    static constexpr int32_t c_defaultPort = 14567;
    static constexpr int32_t c_maxTicksPerFrame = 10;
    static constexpr size_t c_problemActions = 45;
    static constexpr size_t c_lostActions = 450;
    static constexpr float c_statisticsPeriod = 10.0f;

    // Connection status, an index into the status texts.
    enum Status : int32_t {
        CSConnected = 0,
        CSConnectionProblem = 1,
        CSSendBufferOverflow = 2,
        CSConnecting = 3,
        CSNotConnected = 4,
    };
    static const char* statusText(int32_t status);

    GameClient();
    ~GameClient() override;

    // IBase
    int addRef() override;
    int release() override;
    IBase* queryInterface(uint32_t iid) override;

    // IGame
    bool init() override;
    bool stop() override { return Game::stop(); }
    bool shutdown() override { return Game::shutdown(); }
    void addPlayerInput(int32_t playerId, const kov2::io::PlayerInput& input) override
    {
        Game::addPlayerInput(playerId, input);
    }
    bool isAiLevel() override { return Game::isAiLevel(); }
    void destroyObjects(IObject* object) override;
    // The client's impact: the contact's material effect (the server deals the damage).
    void handleProjectileDamage(IObject* object, IObject* other, const Vec3* velocity, const Vec3* normal,
                                const Vec3* offset, int32_t materialA, int32_t materialB) override
    {
        impactEffect(object, other, velocity, normal, offset, materialA, materialB);
    }
    void handleCollisionDamage(IObject* object, IObject* other, const Vec3* velocity, const Vec3* normal,
                               const Vec3* offset, int32_t materialA, int32_t materialB) override
    {
        handleProjectileDamage(object, other, velocity, normal, offset, materialA, materialB);
    }
    void explosion(const Vec3&, float, int32_t, float, int32_t, kov2::world::IArmor*, int32_t, int32_t, float,
                   IObject*, float, bool, bool) override
    {
    }
    int32_t getGameState() override { return Game::getGameState(); }

    // Game
    std::string getGameLevelPath() override { return m_levelName; }
    // Asks the server to rename the local player; false for its own name or without a transport.
    bool changePlayerName(const std::string& name) override;
    void printMessage(const std::string& text) override;
    void setTeam(IPlayer*, int32_t) override {}
    // Only the server makes objects for everybody.
    bool spawnObjectAt(const std::string&, const Vec3&, const Vec3&) override { return false; }
    void update(int32_t ticks, float tickLength) override;
    // A complete chat message from the server: to the HUD and the history.
    void chatMessage(bool toAll, const std::string& text, int32_t totalLength, int32_t senderId, bool fromServer,
                     bool broadcast) override;

    // IGameClient
    void setConnectionType(int32_t type) override;
    int32_t getConnectionType() override { return m_connectionType; }
    uint32_t getTransportTime() override;
    bool isSimulationRunning() override { return m_simulationRunning; }
    void disconnect(int32_t reason) override;
    std::string getStatusText() override { return m_statusText; }
    const InfoBuffer& getMessages() override { return m_messages; }
    void setCommandRate(float rate) override;
    int32_t getCommandRate() override;
    int32_t connectToServer(const std::string& address, int32_t port, const std::string& password,
                            float timeoutSeconds) override;
    std::string getSessionId() override { return m_sessionId; }
    void stopWaitingForServer() override { m_waitingForServer = false; }
    void addChatLine(const std::string& text) override;
    std::string getServerAddress() override { return m_serverAddress; }
    std::string getDisconnectText() override { return m_disconnectText; }
    std::string getConnectFailureText() override { return m_connectFailureText; }
    // The words for a transport's connect result (a refusal's reason or a
    // failure) at host:port.
    static std::string connectFailureText(int32_t transportResult, const std::string& host, int32_t port);

    // Loads the level the server announced in the mode "join"; false without one.
    bool host();
    // Frame steps: the transport's reports, then the packet that is due.
    void ProcessReceivedPacket(float tickLength);
    void ProcessGameState(int32_t ticks, float dt);
    // One delivered event from the server (ClientEvents.cpp); the event stays the caller's. Always true.
    bool handleGameEvent(GameEvent* event);
    // The local player or an announced remote one; null (logged) for another id.
    IPlayer* findPlayer(int32_t id);
    // Destroys the object the server named; false when it is unknown.
    bool destroyNetworkObject(uint16_t networkId);
    const std::array<uint8_t, 256>& getVoteBuffer() const { return m_voteBuffer; }
    // A player the server announced leaves; false when unknown.
    bool destroyClientPlayer(int32_t id);
    void destroyPlayer(int32_t id) override { destroyClientPlayer(id); }
    // The local player with the server's id and name; null when none can be made.
    IPlayer* createLocalPlayer(int32_t id, const std::string& name);
    // Where the level archives of a join are looked for (the application's mod paths, in order).
    void setModPaths(std::vector<std::string> paths) { m_modPaths = std::move(paths); }
    // The mods installed here; a level of another mod ends the join (none set: not checked).
    void setRegisteredMods(std::vector<std::string> mods) { m_registeredMods = std::move(mods); }
    bool isRegisteredMod(const std::string& mod) const;
    // The mod this program runs (compared with the server's).
    void setCurrentMod(const std::string& mod) { m_currentMod = mod; }
    // The server's mod: not installed ends the join after the packet, another installed one asks for a restart.
    void checkServerMod(const std::string& mod);
    // The path of the level's archive in the first mod path that has it; "" when none does.
    std::string findLevelArchive(const std::string& levelName) const;
    // "Levels/<name>/" with a safe name: the only level path a server may name.
    static bool isServerLevelPath(const std::string& path);
    // A file, named as the engine names files (any letter case, '\\' or '/').
    static bool isFile(const std::string& name);
    // Each frame while disconnected and waiting: the probe, then a rejoin or the end of the join.
    void waitForServer(float dt);
    static constexpr float c_serverWaitSeconds = 180.0f;
    void setWaitingForServer(bool waiting) { m_waitingForServer = waiting; }
    void setServerAddress(const std::string& address) { m_serverAddress = address; }
    void setNextMod(const std::string& mod) { m_nextMod = mod; }
    // The server's map list as it sent it; entries past c_maxMaps are ignored.
    static constexpr size_t c_maxMaps = 256;
    const std::vector<std::string>& getMapList() const { return m_mapList; }
    const std::string& getNextMod() const { return m_nextMod; }
    // One input period of the client's world (its requests come later).
    void worldTick(float dt);

    // ---- the join's application side (ClientJoin.cpp) ----
    // The create request: asks the server for a local player and waits for
    // it, pumping the frame; the id, -1 when refused, the wait's hook asked
    // to quit, or the transport's time-out passed without an answer.
    int32_t addLocalPlayer(const std::string& name, int32_t team);
    void removeLocalPlayer(int32_t playerId);
    // Restarts the program into an installed mod to join this server again
    // (mod, the restart's arguments, the join password); null: not possible.
    using RestartHandler = std::function<void(const std::string&, const std::string&, const std::string&)>;
    void setRestartHandler(RestartHandler handler) { m_restartHandler = std::move(handler); }
    // Run on every pass of a wait; true ends the wait (the program quits).
    void setWaitHook(std::function<bool()> hook) { m_waitHook = std::move(hook); }
    // Prediction of the local players' objects, and the sleeping physics
    // beyond a distance from the local player's vehicle (console rows).
    bool getLocalSimulation() const { return m_localSimulation; }
    bool getDistanceCulling() const { return m_distanceCulling; }
    void setDistanceCulling(bool on) { m_distanceCulling = on; }
    float getFarDistance() const { return m_farDistance; }
    void setFarDistance(float distance) { m_farDistance = distance; }
    // Off: host keeps the level the process has (a server in the same
    // process, as in tests, loaded it and owns its templates).
    void setLevelLoading(bool on) { m_levelLoading = on; }
    // ---- prediction, corrections and the client's game logic (ClientPrediction.cpp) ----
    static constexpr int32_t c_inputModeNormal = 0;
    static constexpr int32_t c_inputModeReplay = 4;
    // Every local player's oldest sample becomes the action the server will
    // apply: simulated here at once (with localSimulation) and sent.
    void stepLocalPlayers(float tickLength);
    // The server's state of the control object arrived (the ghost part applied
    // it): acknowledged actions go, the rest are simulated again. Always true.
    bool correct(uint16_t networkId, int32_t frame, uint32_t serverTick, float tickLength);
    // Every other networked object moves to the estimated server time. True.
    bool predictVehicle(float tickLength);
    // An object the server announced, made from its template under the server's network id.
    bool createNetworkObject(uint32_t templateId, const Vec3& rotation, const Vec3& position, uint16_t networkId);
    // Fire, reload and the menu keys as object actions (mode 0); a replay (mode 4) repeats only what may act twice.
    void applyGameInputs(IPlayer* player, const kov2::io::PlayerInput& input, int32_t mode);
    // Requests; false when nothing was sent.
    bool requestTeam(IPlayer* player, int32_t team);
    bool requestSpawn(IPlayer* player, int32_t group);
    bool requestSuicide();
    // The server put the player into the object; network id 0 is a fault (logged). Always true.
    bool enterVehicleById(int32_t playerId, uint16_t networkId, bool asDefault);
    bool enterVehicleAt(IPlayer* player, IObject* object, bool asDefault, int32_t seat);
    // Entering a seat of the vehicle the player last left: that seat acts (action 6) and the
    // vehicle becomes the one he came from; the last-left id is spent.
    void returnToLastLeftVehicle(IPlayer* player, IObject* object);
    // Soldiers with armor strictly inside the radius are thrown away from the centre; how many were.
    int32_t knockBack(const Vec3& centre, float radius, IObject* excluded);
    void setLocalSimulation(bool on) { m_localSimulation = on; }
    int32_t getLastCorrectionFrame() const { return m_lastCorrectionFrame; }
    int32_t getLastActionSequence() const { return m_lastActionSequence; }
    int32_t getCurrentActionSequence() const { return m_currentActionSequence; }
    // Corrections that replayed actions, and the object actions the inputs asked for (tests read them).
    uint32_t getReplayCount() const { return m_replays; }
    const std::vector<int32_t>& getObjectActions() const { return m_objectActions; }

    // ---- the client's vehicles, views and requests (ClientRequests.cpp) ----
    // The player leaves its current object (ejected, or let out); false when it is in no vehicle.
    using Game::exitVehicle;
    bool exitVehicle(IPlayer* player, bool eject, const Vec3* exitPosition);
    // The camera left behind on leaving a vehicle, shown on the object with the id; then none.
    void applyExitCamera(uint16_t networkId);
    // Stores for how long (0 or less: none) and from where the camera keeps
    // looking; GESetTempCamera shows it, GESetDefaultVehicle drops it.
    void setExitCamera(float time, const kov2::Mat4& transform)
    {
        m_exitCameraTime = time;
        m_exitCameraTransform = transform;
    }
    float getExitCameraTime() const { return m_exitCameraTime; }
    const kov2::Mat4& getExitCameraTransform() const { return m_exitCameraTransform; }
    // The active player looks through the object with the id; an unknown id ends a scope in use.
    void scope(int32_t objectId);
    void enableScope(int32_t objectId) override { scope(objectId); }
    int32_t getScopeId() const { return m_scopeId; }
    // Requests to the server; each false when nothing was queued.
    bool changeKit(IPlayer* player, int32_t kitIndex);
    void selectKit(int32_t playerId, int32_t kitIndex) override;
    bool requestPlayerState(int32_t code);
    bool say(const std::string& text);
    bool sayTeam(const std::string& text);
    bool sendRadioMessage(int32_t message, bool broadcast);
    // Vote requests: type 0 a map-list index, 1 and 2 a player id to kick (all, team).
    bool sendVoteRequest(int32_t voteType, int32_t item);
    bool voteMap(int32_t mapIndex) { return sendVoteRequest(0, mapIndex); }
    bool voteKickPlayer(int32_t playerId) { return sendVoteRequest(1, playerId); }
    bool voteKickTeamPlayer(int32_t playerId) { return sendVoteRequest(2, playerId); }
    // The kick votes by the player's name; false for an unknown name.
    bool voteKickPlayerByName(const std::string& name);
    bool voteKickTeamPlayerByName(const std::string& name);
    // The material effect of a contact at the object (or the other one): started at its position plus the offset.
    void impactEffect(IObject* object, IObject* other, const Vec3* velocity, const Vec3* normal, const Vec3* offset,
                      int32_t materialA, int32_t materialB);
    // The networked roots in front of the camera within 600 m, with the colour of their prediction mode.
    std::vector<PredictionMarker> drawPredictionMarkers(kov2::rend::IRenderView& view, const kov2::Mat4& camera,
                                                        float cosineLimit);
    void setExternalViews(bool on) { m_externalViews = on; }
    void setAllowNoseCam(bool on) { m_allowNoseCam = on; }

    // Called between the attempts of a connect instead of blocking in the
    // transport (tests run the in-process server in it); null: block.
    void setConnectWait(std::function<void()> wait) { m_connectWait = std::move(wait); }

    ClientConnection* getConnection() const { return m_connection.get(); }
    // Sends the console line (at most 63 characters) with the password's
    // first 8 characters for the server to run; false, sending nothing, when
    // remote administration is off here or there is no connection.
    bool execRemoteCommand(const std::string& line);
    kov2::io::INetClient* getNetClient() const { return m_netClient; }
    ClientViews& views() { return m_views; }
    int32_t getConnectionStatus() const { return m_connectionStatus; }
    bool isWaitingForServer() const { return m_waitingForServer; }
    bool hasConnectionProblem() const { return m_connectionProblem; }
    IPlayer* getLocalPlayer() const { return m_localPlayer; }
    void setLocalPlayer(IPlayer* player) { m_localPlayer = player; }
    const std::string& getLevelName() const { return m_levelName; }
    const std::string& getModName() const { return m_modName; }
    int32_t getPort() const { return m_port; }
    uint32_t getContentChecksum() const { return m_contentChecksum; }
    // World ticks run so far (tests count them).
    uint64_t getWorldTicks() const { return m_worldTicks; }
    void setSimulationRunning(bool running) { m_simulationRunning = running; }
    // The process-wide chat queue of lines still to show.
    static std::deque<std::string>& chatQueue();
    // The statistics countdown is process-wide; tests start it again.
    static void resetStatisticsCountdown();

private:
    void refreshStatusText();
    void clearLocalInput();
    void takeReceivedPacket();
    void showChatQueue();
    // The local player's action-buffer check; false when the frame must end.
    bool checkActionBuffer();
    void writeStatistics();
    // The network graphs are fed while the application shows them.
    static bool isNetworkStatisticsOn();
    void addReceivedPacketToGraphs();
    // Cancels the join on the loading menu.
    void cancelJoin(int32_t reason, const std::string& text);
    void queueEvent(const GameEvent& event);
    void handleCreatePlayer(const GECreatePlayer& event);
    template <class Event>
    void addStatistics(const Event& event, void (TWPlayer::*add)(int32_t, uint16_t));
    void showGameEventIcon(IPlayer* player, int32_t kind);
    void handleSetVehicle(const GEPlayerVehicleEvent<GameEventType::GESetVehicle>& event);
    void handleExitVehicle(const GEExitVehicle& event);
    void handlePickup(const GEHandlePickup& event);
    void giveRemoteKit(TWPlayer& player, uint16_t kitId);
    void handleVote(const GEVote& vote);
    void handleScoreMessage(const GEScoreMsg& score);
    static uint16_t networkIdOf(IObject* object);
    std::array<uint8_t, 256> m_voteBuffer{};
    void handleSetLevel(const GESetLevel& event);
    int32_t connectTransport(const std::string& address, int32_t port, const std::string& password,
                             uint32_t timeoutMs);

    int m_refCount = 1;
    GameRemoteAdministration m_remoteAdministration{*this};
    int32_t m_connectionStatus = CSNotConnected;
    int32_t m_shownStatus = CSNotConnected;
    int32_t m_connectionType = 0;
    std::unique_ptr<ClientConnection> m_connection;
    IPlayer* m_localPlayer = nullptr;
    kov2::io::INetClient* m_netClient = nullptr;
    int32_t m_port = c_defaultPort;
    std::map<uint8_t, IPlayer*> m_remotePlayers;
    InfoBuffer m_messages{5};
    std::string m_statusText;
    int32_t m_lastCorrectionFrame = -1;
    int32_t m_lastActionSequence = -1;
    bool m_simulationRunning = false;
    bool m_localSimulation = true;
    std::string m_levelName;
    std::string m_modName;
    std::string m_sessionId;
    bool m_distanceCulling = false;
    float m_farDistance = 50.0f;
    std::string m_serverAddress;
    bool m_waitingForServer = false;
    bool m_disconnectPending = false;
    bool m_externalViews = false;
    bool m_allowNoseCam = false;
    bool m_connectionProblem = false;
    int32_t m_pendingDisconnectReason = 0;
    std::string m_disconnectText;
    std::string m_connectFailureText;
    std::string m_password;
    uint32_t m_contentChecksum = 0;

    double m_previousFrameTime = 0.0;
    float m_hudTimer = 0.0f;
    uint64_t m_worldTicks = 0;
    ClientViews m_views;
    std::function<void()> m_connectWait;
    int32_t m_lastDebugNumber = 0;
    // Per packet sent and not yet reported by the transport: whether it was empty.
    std::deque<bool> m_sentEmpty;
    bool m_hasPlayer = false;
    std::string m_nextMod;
    std::vector<std::string> m_mapList;
    std::vector<std::string> m_modPaths;
    std::vector<std::string> m_registeredMods;
    WaitServer m_serverProbe;
    std::string m_currentMod;
    RestartHandler m_restartHandler;
    int32_t m_localPlayerCount = 0;
    bool m_levelLoading = true;
    bool m_levelLoaded = false;
    // The reason a join ends with when the server never answers the create request.
    static constexpr int32_t c_reasonCreateTimeout = 1;
    std::function<bool()> m_waitHook;

    // ---- prediction ----
    // The connection to the server: its ghost manager hands each correction to correct.
    std::unique_ptr<ClientConnection> makeConnection();
    IObject* currentObjectOf(int32_t playerId) const;
    void replayActions(IObject* object, const ActionBuffer& buffer, float tickLength);
    // The object performs the numbered action for the player.
    void performObjectAction(IObject* object, IPlayer* player, int32_t action);
    void handleCreateObject(const GECreateObject& event);
    void handleCreateMultipleObjects(const GECreateMultipleObjects& event);
    kov2::io::PlayerInput m_stepInput;
    int32_t m_currentActionSequence = 0;
    bool m_predictedSoldier = false;
    uint32_t m_replays = 0;
    std::vector<int32_t> m_objectActions;

    // ---- vehicles, views and requests ----
    // The camera keys of the local player's game inputs (mode 0, external views only).
    void applyCameraKeys(IPlayer* player, const kov2::io::PlayerInput& input);
    // Remote players' fire flags act on their objects each tick.
    void actRemotePlayers();
    bool voteByName(int32_t voteType, const std::string& name);
    float m_exitCameraTime = -1.0f;
    kov2::Mat4 m_exitCameraTransform = kov2::Mat4::identity();
    int32_t m_scopeId = -1;
    int32_t m_scopeSavedMode = 0;
    float m_scopeSavedFov = 0.0f;
};

} // namespace tovi::tw
