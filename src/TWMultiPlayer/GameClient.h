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
 *
 * The work is done by five owned parts, each with its own state: the
 * session (ClientSession: connection and join), the events (ClientEvents),
 * the prediction and corrections (ClientPrediction), the requests
 * (ClientRequests) and the view (ClientView). GameClient keeps the
 * operations callers use and forwards them; the parts reach each other
 * only through the ClientHost it hands them.
 */
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Math/Mat4.h"
#include "Engine/World/IGame.h"
#include "TWMultiPlayer/CountedGame.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientEvents.h"
#include "TWMultiPlayer/ClientPrediction.h"
#include "TWMultiPlayer/ClientRequests.h"
#include "TWMultiPlayer/ClientSession.h"
#include "TWMultiPlayer/ClientView.h"
#include "TWMultiPlayer/ClientViews.h"
#include "TWMultiPlayer/RemoteAdministration.h"
#include "TWUtils/InfoBuffer.h"

namespace tovi::kov2::io {
class INetClient;
}
namespace tovi::kov2::rend {
class IRenderView;
}

namespace tovi::tw {

class ClientConnection;
class GameEvent;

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

class GameClient : public CountedGame<IGameClient, kov2::world::IContactDamage, kov2::world::IObjectRemoval,
                                       kov2::world::IChatMessages>,
                   public GameStatistics {
public:
    using IGame = kov2::world::IGame;
    using RestartHandler = ClientSession::RestartHandler;

    static constexpr uint32_t c_classId = kov2::world::c_classIdGameClient;
    static constexpr const char* c_classIdentifier = "tovi.tw.gameClient";
    static constexpr uint32_t c_iidGameClientAlias = kov2::world::c_iidNetworkGame;
    static constexpr int32_t c_defaultPort = ClientSession::c_defaultPort;
    static constexpr int32_t c_maxTicksPerFrame = 10;
    static constexpr size_t c_problemActions = ClientSession::c_problemActions;
    static constexpr size_t c_lostActions = ClientSession::c_lostActions;
    static constexpr float c_statisticsPeriod = ClientSession::c_statisticsPeriod;
    static constexpr float c_serverWaitSeconds = ClientSession::c_serverWaitSeconds;
    static constexpr int32_t c_inputModeNormal = ClientPrediction::c_inputModeNormal;
    static constexpr int32_t c_inputModeReplay = ClientPrediction::c_inputModeReplay;

    using Status = ClientSession::Status;
    static const char* statusText(int32_t status) { return ClientSession::statusText(status); }

    GameClient();
    ~GameClient() override;

    IBase* queryInterface(uint32_t iid) override;

    // IGame (CountedGame answers the rest).
    bool init() override;
    // IObjectRemoval: the object leaves the world here only.
    void destroyObjects(IObject* object) override;
    // IContactDamage: the contact's material effect (the server deals the damage).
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

    // Game
    std::string getGameLevelPath() override { return m_session.getLevelName(); }
    // Asks the server to rename the local player; false for its own name or without a transport.
    bool changePlayerName(const std::string& name) override { return m_requests.changePlayerName(name); }
    void printMessage(const std::string& text) override;
    // Only the server makes objects for everybody.
    bool spawnObjectAt(const std::string&, const Vec3&, const Vec3&) override { return false; }
    void update(int32_t ticks, float tickLength) override;
    // IChatMessages: a complete chat message from the server, to the HUD and the history.
    void chatMessage(bool toAll, const std::string& text, int32_t, int32_t senderId, bool fromServer,
                     bool broadcast) override
    {
        m_events.chatMessage(toAll, text, senderId, fromServer, broadcast);
    }

    // IGameClient
    void setConnectionType(int32_t type) override { m_session.setConnectionType(type); }
    int32_t getConnectionType() override { return m_session.getConnectionType(); }
    uint32_t getTransportTime() override { return m_session.getTransportTime(); }
    bool isSimulationRunning() override { return m_session.isSimulationRunning(); }
    void disconnect(int32_t reason) override { m_session.disconnect(reason); }
    std::string getStatusText() override { return m_session.getStatusText(); }
    const InfoBuffer& getMessages() override { return m_view.messages(); }
    void setCommandRate(float rate) override { m_session.setCommandRate(rate); }
    int32_t getCommandRate() override { return m_session.getCommandRate(); }
    int32_t connectToServer(const std::string& address, int32_t port, const std::string& password,
                            float timeoutSeconds) override
    {
        return m_session.connectToServer(address, port, password, timeoutSeconds);
    }
    std::string getSessionId() override { return m_session.getSessionId(); }
    void stopWaitingForServer() override { m_session.setWaitingForServer(false); }
    void addChatLine(const std::string& text) override;
    std::string getServerAddress() override { return m_session.getServerAddress(); }
    std::string getDisconnectText() override { return m_session.getDisconnectText(); }
    std::string getConnectFailureText() override { return m_session.getConnectFailureText(); }
    static std::string connectFailureText(int32_t transportResult, const std::string& host, int32_t port)
    {
        return ClientSession::connectFailureText(transportResult, host, port);
    }

    // ---- the session: connection and join (ClientSession) ----
    bool host() { return m_session.host(); }
    // Frame steps: the transport's reports, then the packet that is due.
    void processReceivedPacket(float /*tickLength*/) { m_session.processReceivedPacket(); }
    void processGameState(int32_t ticks, float dt) { m_session.processGameState(ticks, dt); }
    IPlayer* findPlayer(int32_t id) { return m_session.findPlayer(id); }
    bool destroyClientPlayer(int32_t id) { return m_session.destroyClientPlayer(id); }
    IPlayer* createLocalPlayer(int32_t id, const std::string& name) { return m_session.createLocalPlayer(id, name); }
    // Where the level archives of a join are looked for (the application's mod paths, in order).
    void setModPaths(std::vector<std::string> paths) { m_session.setModPaths(std::move(paths)); }
    // The mods installed here; a level of another mod ends the join (none set: not checked).
    void setRegisteredMods(std::vector<std::string> mods) { m_session.setRegisteredMods(std::move(mods)); }
    bool isRegisteredMod(const std::string& mod) const { return m_session.isRegisteredMod(mod); }
    // The mod this program runs (compared with the server's).
    void setCurrentMod(const std::string& mod) { m_session.setCurrentMod(mod); }
    void checkServerMod(const std::string& mod) { m_session.checkServerMod(mod); }
    std::string findLevelArchive(const std::string& levelName) const { return m_session.findLevelArchive(levelName); }
    static bool isServerLevelPath(const std::string& path) { return ClientSession::isServerLevelPath(path); }
    static bool isFile(const std::string& name) { return ClientSession::isFile(name); }
    void waitForServer(float dt) { m_session.waitForServer(dt); }
    void setWaitingForServer(bool waiting) { m_session.setWaitingForServer(waiting); }
    void setServerAddress(const std::string& address) { m_session.setServerAddress(address); }
    void setNextMod(const std::string& mod) { m_session.setNextMod(mod); }
    static constexpr size_t c_maxMaps = ClientSession::c_maxMaps;
    const std::vector<std::string>& getMapList() const { return m_session.getMapList(); }
    const std::string& getNextMod() const { return m_session.getNextMod(); }
    int32_t addLocalPlayer(const std::string& name, int32_t team) { return m_session.addLocalPlayer(name, team); }
    void removeLocalPlayer(int32_t playerId) { m_session.removeLocalPlayer(playerId); }
    // Restarts the program into an installed mod to join this server again
    // (mod, the restart's arguments, the join password); null: not possible.
    void setRestartHandler(RestartHandler handler) { m_session.setRestartHandler(std::move(handler)); }
    // Run on every pass of a wait; true ends the wait (the program quits).
    void setWaitHook(std::function<bool()> hook) { m_session.setWaitHook(std::move(hook)); }
    // Off: host keeps the level the process has (a server in the same
    // process, as in tests, loaded it and owns its templates).
    void setLevelLoading(bool on) { m_session.setLevelLoading(on); }
    void setConnectWait(std::function<void()> wait) { m_session.setConnectWait(std::move(wait)); }
    ClientConnection* getConnection() const { return m_session.getConnection(); }
    kov2::io::INetClient* getNetClient() const { return m_session.getNetClient(); }
    // The statistics overlays' view (GameClient.cpp).
    GameStatistics* statistics() override { return this; }
    bool isHost() const override { return false; }
    bool hasTransport() const override { return getNetClient() != nullptr; }
    bool connectionStats(int32_t playerId, kov2::io::ConnectionStats& stats) const override;
    int32_t getConnectionStatus() const { return m_session.getConnectionStatus(); }
    bool isWaitingForServer() const { return m_session.isWaitingForServer(); }
    bool hasConnectionProblem() const { return m_session.hasConnectionProblem(); }
    IPlayer* getLocalPlayer() const { return m_session.getLocalPlayer(); }
    void setLocalPlayer(IPlayer* player) { m_session.setLocalPlayer(player); }
    const std::string& getLevelName() const { return m_session.getLevelName(); }
    const std::string& getModName() const { return m_session.getModName(); }
    int32_t getPort() const { return m_session.getPort(); }
    uint32_t getContentChecksum() const { return m_session.getContentChecksum(); }
    void setSimulationRunning(bool running) { m_session.setSimulationRunning(running); }
    // The process-wide chat queue of lines still to show.
    static std::deque<std::string>& chatQueue();
    static void resetStatisticsCountdown() { ClientSession::resetStatisticsCountdown(); }

    // ---- the server's events (ClientEvents) ----
    bool handleGameEvent(GameEvent* event) { return m_events.handleGameEvent(event); }
    bool destroyNetworkObject(uint16_t networkId) { return m_events.destroyNetworkObject(networkId); }
    const std::array<uint8_t, 256>& getVoteBuffer() const { return m_events.getVoteBuffer(); }

    // ---- prediction, corrections and vehicles (ClientPrediction) ----
    void worldTick(float dt) { m_prediction.worldTick(dt); }
    void stepLocalPlayers(float tickLength) { m_prediction.stepLocalPlayers(tickLength); }
    bool correct(uint16_t networkId, int32_t frame, uint32_t serverTick, float tickLength)
    {
        return m_prediction.correct(networkId, frame, serverTick, tickLength);
    }
    bool predictVehicle(float tickLength) { return m_prediction.predictVehicle(tickLength); }
    bool createNetworkObject(uint32_t templateId, const Vec3& rotation, const Vec3& position, uint16_t networkId)
    {
        return m_prediction.createNetworkObject(templateId, rotation, position, networkId);
    }
    void applyGameInputs(IPlayer* player, const kov2::io::PlayerInput& input, int32_t mode)
    {
        m_prediction.applyGameInputs(player, input, mode);
    }
    bool enterVehicleById(int32_t playerId, uint16_t networkId, bool asDefault)
    {
        return m_prediction.enterVehicleById(playerId, networkId, asDefault);
    }
    bool enterVehicleAt(IPlayer* player, IObject* object, bool asDefault, int32_t seat)
    {
        return m_prediction.enterVehicleAt(player, object, asDefault, seat);
    }
    void returnToLastLeftVehicle(IPlayer* player, IObject* object) { m_prediction.returnToLastLeftVehicle(player, object); }
    using Game::exitVehicle;
    bool exitVehicle(IPlayer* player, bool eject, const Vec3* exitPosition)
    {
        return m_prediction.exitVehicle(player, eject, exitPosition);
    }
    int32_t knockBack(const Vec3& centre, float radius, IObject* excluded)
    {
        return m_prediction.knockBack(centre, radius, excluded);
    }
    bool getLocalSimulation() const { return m_prediction.getLocalSimulation(); }
    void setLocalSimulation(bool on) { m_prediction.setLocalSimulation(on); }
    bool getDistanceCulling() const { return m_prediction.getDistanceCulling(); }
    void setDistanceCulling(bool on) { m_prediction.setDistanceCulling(on); }
    float getFarDistance() const { return m_prediction.getFarDistance(); }
    void setFarDistance(float distance) { m_prediction.setFarDistance(distance); }
    int32_t getLastCorrectionFrame() const { return m_prediction.getLastCorrectionFrame(); }
    int32_t getLastActionSequence() const { return m_prediction.getLastActionSequence(); }
    int32_t getCurrentActionSequence() const { return m_prediction.getCurrentActionSequence(); }
    uint32_t getReplayCount() const { return m_prediction.getReplayCount(); }
    const std::vector<int32_t>& getObjectActions() const { return m_prediction.getObjectActions(); }
    uint64_t getWorldTicks() const { return m_prediction.getWorldTicks(); }

    // ---- requests to the server (ClientRequests) ----
    bool requestTeam(IPlayer* player, int32_t team) { return m_requests.requestTeam(player, team); }
    bool requestSpawn(IPlayer* player, int32_t group) { return m_requests.requestSpawn(player, group); }
    bool requestSuicide() { return m_requests.requestSuicide(); }
    bool changeKit(IPlayer* player, int32_t kitIndex) { return m_requests.changeKit(player, kitIndex); }
    void selectKit(int32_t playerId, int32_t kitIndex) override { changeKit(findPlayer(playerId), kitIndex); }
    bool requestPlayerState(int32_t code) { return m_requests.requestPlayerState(code); }
    bool say(const std::string& text) { return m_requests.say(text); }
    bool sayTeam(const std::string& text) { return m_requests.sayTeam(text); }
    bool sendRadioMessage(int32_t message, bool broadcast) { return m_requests.sendRadioMessage(message, broadcast); }
    bool sendVoteRequest(int32_t voteType, int32_t item) { return m_requests.sendVoteRequest(voteType, item); }
    bool voteMap(int32_t mapIndex) { return sendVoteRequest(0, mapIndex); }
    bool voteKickPlayer(int32_t playerId) { return sendVoteRequest(1, playerId); }
    bool voteKickTeamPlayer(int32_t playerId) { return sendVoteRequest(2, playerId); }
    bool voteKickPlayerByName(const std::string& name) { return m_requests.voteByName(1, name); }
    bool voteKickTeamPlayerByName(const std::string& name) { return m_requests.voteByName(2, name); }
    bool execRemoteCommand(const std::string& line) { return m_requests.execRemoteCommand(line); }

    // ---- what the player sees (ClientView) ----
    ClientViews& views() { return m_view.views(); }
    void applyExitCamera(uint16_t networkId) { m_view.applyExitCamera(networkId); }
    void setExitCamera(float time, const kov2::Mat4& transform) { m_view.setExitCamera(time, transform); }
    float getExitCameraTime() const { return m_view.getExitCameraTime(); }
    const kov2::Mat4& getExitCameraTransform() const { return m_view.getExitCameraTransform(); }
    void scope(int32_t objectId) { m_view.scope(objectId); }
    void enableScope(int32_t objectId) override { scope(objectId); }
    int32_t getScopeId() const { return m_view.getScopeId(); }
    void impactEffect(IObject* object, IObject* other, const Vec3* velocity, const Vec3* normal, const Vec3* offset,
                      int32_t materialA, int32_t materialB)
    {
        m_view.impactEffect(object, other, velocity, normal, offset, materialA, materialB);
    }
    std::vector<PredictionMarker> drawPredictionMarkers(kov2::rend::IRenderView& view, const kov2::Mat4& camera,
                                                        float cosineLimit)
    {
        return m_view.drawPredictionMarkers(view, camera, cosineLimit);
    }
    void setExternalViews(bool on) { m_view.setExternalViews(on); }
    void setAllowNoseCam(bool on) { m_view.setAllowNoseCam(on); }

private:
    // What the parts ask of each other (GameClient.cpp).
    class Host;
    void clearLocalInput();

    GameRemoteAdministration m_remoteAdministration{*this};
    double m_previousFrameTime = 0.0;
    std::unique_ptr<Host> m_host;
    ClientView m_view;
    ClientSession m_session;
    ClientEvents m_events;
    ClientPrediction m_prediction;
    ClientRequests m_requests;
};

} // namespace tovi::tw
