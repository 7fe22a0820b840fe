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
 *     if (client->session().connectToServer("127.0.0.1", 14567, "", 30.0f) != 1) ...   // IGameClient.h
 *     client->update(ticks, 1.0f / 30.0f);                                  // once per frame
 *     client->session().disconnect(0);
 *
 * What the client shows goes to its ClientViews, the stand-ins of the HUD
 * and the loading menu, which record it.
 *
 * The work is done by five owned parts, each with its own state: the
 * session (ClientSession: connection and join), the events (ClientEvents),
 * the prediction and corrections (ClientPrediction), the requests
 * (ClientRequests) and the view (ClientView). Callers reach the part that
 * owns an operation (client->session().getNetClient(),
 * client->requests().say("hi")); the session answers the client interface
 * (IGameClient.h), the view contacts (IContactDamage), the events chat
 * (IChatMessages), GameClient the game's. The parts reach each other only
 * through the ClientHost it hands them.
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
#include "TWMultiPlayer/IGameClient.h"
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

class GameClient : public CountedGame<kov2::world::IObjectRemoval>,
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

    GameClient();
    ~GameClient() override;

    IBase* queryInterface(uint32_t iid) override;

    // IGame (CountedGame answers the rest).
    bool init() override;
    // IObjectRemoval: the object leaves the world here only.
    void destroyObjects(IObject* object) override;
    // Game
    std::string getGameLevelPath() override { return m_session.getLevelName(); }
    // Asks the server to rename the local player; false for its own name or without a transport.
    bool changePlayerName(const std::string& name) override { return m_requests.changePlayerName(name); }
    void printMessage(const std::string& text) override;
    // Only the server makes objects for everybody.
    bool spawnObjectAt(const std::string&, const Vec3&, const Vec3&) override { return false; }
    void update(int32_t ticks, float tickLength) override;

    // ---- the parts: callers reach the one that owns the operation ----
    // The connection and the join.
    ClientSession& session() { return m_session; }
    const ClientSession& session() const { return m_session; }
    // The server's events.
    ClientEvents& events() { return m_events; }
    const ClientEvents& events() const { return m_events; }
    // Prediction, corrections and vehicles.
    ClientPrediction& prediction() { return m_prediction; }
    const ClientPrediction& prediction() const { return m_prediction; }
    // Requests to the server.
    ClientRequests& requests() { return m_requests; }
    // What the player sees.
    ClientView& view() { return m_view; }
    const ClientView& view() const { return m_view; }

    static constexpr size_t c_maxMaps = ClientSession::c_maxMaps;
    // The statistics overlays' view (GameClient.cpp).
    GameStatistics* statistics() override { return this; }
    bool isHost() const override { return false; }
    bool hasTransport() const override { return m_session.getNetClient() != nullptr; }
    bool connectionStats(int32_t playerId, kov2::io::ConnectionStats& stats) const override;
    void selectKit(int32_t playerId, int32_t kitIndex) override
    {
        m_requests.changeKit(m_session.findPlayer(playerId), kitIndex);
    }
    void enableScope(int32_t objectId) override { m_view.scope(objectId); }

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
