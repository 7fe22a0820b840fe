/*
 * Runs the client's side of a joined game by tying five owned parts together and driving them once
 * per frame. The parts reach each other through Host, which forwards calls and keeps nothing but a
 * reference to the client. A full frame in update takes in the received packets, runs the due
 * world ticks, lets the session process the game state and then empties the input queues. The
 * constructor registers the event types and makes this object the current game; the destructor
 * disconnects while the parts still exist.
 */
#include "TWMultiPlayer/GameClient.h"

#include <algorithm>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetworkProtocolNew/INetClient.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/GameClock.h"
#include "TWGame/ServerSettings.h"
#include "TWMultiPlayer/ClientHost.h"
#include "TWMultiPlayer/PeriodTimer.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_gameClientSource = "TWMultiPlayer\\GameClient";
constexpr int32_t c_clientReasonLocal = 1;

unsigned g_updateSlot = Profiler::NoTimerId;
unsigned g_receivedSlot = Profiler::NoTimerId;
unsigned g_stateSlot = Profiler::NoTimerId;
PeriodTimer g_fifthSecondTimer{0.2f};

} // namespace

// The parts' way to each other: each operation goes to the part that owns it.
class GameClient::Host final : public ClientHost {
public:
    // Runs before the parts are built, so it only binds the reference; a forwarding call is valid
    // only once its target part has been constructed.
    explicit Host(GameClient& client) : m_client(client) {}

    Game& game() override { return m_client; }
    InputQueues& playerInputs() override { return m_client.m_playerInputs; }

    ClientViews& views() override { return m_client.m_view.views(); }
    InfoBuffer& messages() override { return m_client.m_view.messages(); }
    void keepExitCamera(IObject* vehicle) override { m_client.m_view.keepExitCamera(vehicle); }
    void leaveScope(IObject* vehicle) override { m_client.m_view.leaveScope(vehicle); }
    void applyExitCamera(uint16_t networkId) override { m_client.m_view.applyExitCamera(networkId); }
    void dropExitCamera() override { m_client.m_view.dropExitCamera(); }
    void setViewOptions(bool externalViews, bool allowNoseCam) override
    {
        m_client.m_view.setExternalViews(externalViews);
        m_client.m_view.setAllowNoseCam(allowNoseCam);
    }
    void applyCameraKeys(IPlayer* player, const io::PlayerInput& input) override
    {
        m_client.m_view.applyCameraKeys(player, input);
    }
    void flashHud() override { m_client.m_view.flashHud(); }

    ClientConnection* connection() override { return m_client.m_session.getConnection(); }
    io::INetClient* netClient() override { return m_client.m_session.getNetClient(); }
    IPlayer* localPlayer() override { return m_client.m_session.getLocalPlayer(); }
    IPlayer* findPlayer(int32_t id) override { return m_client.m_session.findPlayer(id); }
    const std::map<uint8_t, IPlayer*>& remotePlayers() override { return m_client.m_session.getRemotePlayers(); }
    bool hasConnectionProblem() override { return m_client.m_session.hasConnectionProblem(); }
    void disconnect(int32_t reason) override { m_client.m_session.disconnect(reason); }
    void queueEvent(const GameEvent& event) override { m_client.m_session.queueEvent(event); }
    // A frame without world ticks: packets and the game state are still processed. Called from
    // within update it re-enters it, and the inner run can clear the input queues and moves
    // m_previousFrameTime on.
    void pumpFrame() override { m_client.update(0, 1.0f / GameClock::c_tickRate); }
    void setSimulationRunning(bool running) override { m_client.m_session.setSimulationRunning(running); }
    bool addMap(const std::string& name) override { return m_client.m_session.addMap(name); }
    void expectServerRestart(const std::string& nextMod) override { m_client.m_session.expectServerRestart(nextMod); }
    void setSessionId(const std::string& id) override { m_client.m_session.setSessionId(id); }
    void setLevel(const std::string& levelPath, const std::string& mod, int32_t gamePlayMode,
                  int32_t timeLimit) override
    {
        m_client.m_session.setLevel(levelPath, mod, gamePlayMode, timeLimit);
    }
    void checkServerMod(const std::string& mod) override { m_client.m_session.checkServerMod(mod); }
    IPlayer* createLocalPlayer(int32_t id, const std::string& name) override
    {
        return m_client.m_session.createLocalPlayer(id, name);
    }
    void adoptLocalPlayer(IPlayer* player) override { m_client.m_session.adoptLocalPlayer(player); }
    void addRemotePlayer(uint8_t id, IPlayer* player) override { m_client.m_session.addRemotePlayer(id, player); }
    bool destroyClientPlayer(int32_t id) override { return m_client.m_session.destroyClientPlayer(id); }

    bool handleGameEvent(GameEvent* event) override { return m_client.m_events.handleGameEvent(event); }

    bool correct(uint16_t networkId, int32_t frame, uint32_t serverTick, float tickLength) override
    {
        return m_client.m_prediction.correct(networkId, frame, serverTick, tickLength);
    }
    void forgetCorrections() override { m_client.m_prediction.forgetCorrections(); }
    void setLastActionSequence(int32_t sequence) override { m_client.m_prediction.setLastActionSequence(sequence); }
    bool createNetworkObject(uint32_t templateId, const Vec3& rotation, const Vec3& position,
                             uint16_t networkId) override
    {
        return m_client.m_prediction.createNetworkObject(templateId, rotation, position, networkId);
    }
    bool enterVehicleById(int32_t playerId, uint16_t networkId, bool asDefault) override
    {
        return m_client.m_prediction.enterVehicleById(playerId, networkId, asDefault);
    }
    bool exitVehicle(IPlayer* player, bool eject, const Vec3* exitPosition) override
    {
        return m_client.m_prediction.exitVehicle(player, eject, exitPosition);
    }

private:
    GameClient& m_client;
};

// Every part takes *m_host, so the header must declare m_host ahead of them: members are built in
// declaration order and destroyed in reverse, which also keeps the host alive until the last part
// is gone.
GameClient::GameClient()
    : m_host(std::make_unique<Host>(*this)),
      m_view(*m_host),
      m_session(*m_host),
      m_events(*m_host),
      m_prediction(*m_host),
      m_requests(*m_host)
{
    // Has to precede the first event, since GameEvent's operator new answers null while there is
    // no pool.
    registerGameEventTypes();
    world::setCurrentGame(static_cast<Game*>(this));
}

GameClient::~GameClient()
{
    // Left to the members' own destruction, the session would go after the requests, the
    // prediction and the events, and could no longer reach them through the host.
    m_session.disconnect(c_clientReasonLocal);
    if (world::getCurrentGame() == static_cast<IGame*>(static_cast<Game*>(this)))
        world::setCurrentGame(nullptr);
}

// The parts are members, not bases, so a pointer handed out here can lead into a part and is valid
// only while this client lives.
IBase* GameClient::queryInterface(uint32_t iid)
{
    // The session answers the client interface, under both its ids.
    if (iid == c_iidGameClientAlias || iid == IGameClient::c_iid)
        return static_cast<IGameClient*>(&m_session);
    if (iid == world::IContactDamage::c_iid)
        return static_cast<world::IContactDamage*>(&m_view);
    if (iid == world::IChatMessages::c_iid)
        return static_cast<world::IChatMessages*>(&m_events);
    if (iid == world::IGameRemoteAdministration::c_iid)
        return &m_remoteAdministration;
    return CountedGame::queryInterface(iid);
}

bool GameClient::init()
{
    Game::init();
    setMaxNrOfPlayers(256);
    clock().setTicks(0);
    return true;
}

void GameClient::destroyObjects(IObject* object)
{
    if (object != nullptr)
        object->removeFromWorld();
}

void GameClient::printMessage(const std::string& text) { DebugMessage(DTInfo, c_gameClientSource, __LINE__) << text; }

// ---- the frame ----

void GameClient::clearLocalInput()
{
    for (auto& [id, queue] : m_playerInputs)
        queue.clear();
}

void GameClient::update(int32_t ticks, float tickLength)
{
    ProfileScope section("Update", &g_updateSlot);
    const double now = io::getTime();
    // Subtracted as doubles and then narrowed: near 86400 seconds a float moves in steps of 1/128
    // s, too coarse for a frame time.
    const float dt = float(now - m_previousFrameTime);
    m_previousFrameTime = now;
    if (getGameState() == 1)
        m_view.runHudTimer(dt);
    // Without a transport the frame ends here; the queued input is dropped so that it does not
    // pile up until a server answers.
    if (m_session.getNetClient() == nullptr) {
        if (m_session.isWaitingForServer())
            m_session.waitForServer(dt);
        clearLocalInput();
        return;
    }
    m_view.showChatQueue(ClientSession::chatQueue());
    g_fifthSecondTimer.advance(tickLength);
    {
        ProfileScope received("ProcessReceivedPacket", &g_receivedSlot);
        m_session.processReceivedPacket();
    }
    // Handling the packets may have ended the connection, so the transport is asked for again.
    if (m_session.isSimulationRunning() && m_session.getNetClient() != nullptr) {
        // A long backlog is dropped, not caught up: 10 due ticks all run, 11 become 1, and their
        // input goes too. The reduced count is also what processGameState gets below.
        if (ticks > c_maxTicksPerFrame) {
            DebugMessage(DTWarning, c_gameClientSource, __LINE__) << "Big tick " << ticks;
            ticks = 1;
            clearLocalInput();
        }
        // False ends the frame before any tick; the game state and the status text are skipped
        // too.
        if (!m_session.checkActionBuffer())
            return;
        for (int32_t i = 0; i < ticks; ++i)
            m_prediction.worldTick(tickLength);
    }
    {
        ProfileScope state("ProcessGameState", &g_stateSlot);
        m_session.processGameState(ticks, dt);
    }
    m_session.refreshStatusText();
    m_session.writeStatisticsWhenDue(dt);
    clearLocalInput();
    // A nested update through pumpFrame may have moved this on. Set back to this frame's start,
    // the next dt covers the whole frame: started at 10.0 with a nested run at 10.5, a frame at
    // 11.0 gets 1.0, not 0.5.
    m_previousFrameTime = now;
}

// The statistics overlays' view of the client's transport.
bool GameClient::connectionStats(int32_t, kov2::io::ConnectionStats& stats) const
{
    // The player id is ignored, as a client has one transport. Without it the answer is false and
    // stats is left untouched.
    kov2::io::INetClient* transport = session().getNetClient();
    return transport != nullptr && transport->getStats(stats);
}

} // namespace tovi::tw
