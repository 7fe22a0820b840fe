/*
 * ClientSession: the game client's connection to its server and its join.
 * It owns the transport client (NetClient) and the one ClientConnection to
 * the server; each frame it reads what the server sent, handing the game
 * events to the events part, and sends one packet when its update is due.
 * The join: the server's level and mod are checked and loaded, the local
 * player is asked for and the players the server announces are kept; while
 * a restarting server is away the session waits for it and joins again.
 * A part of GameClient; it reaches the other parts through its ClientHost:
 *
 *     ClientSession session(host);
 *     if (session.connectToServer("127.0.0.1", 14567, "", 30.0f) != 1) ...
 *     session.processReceivedPacket();           // each frame
 *     session.processGameState(ticks, dt);       // after the world ticks
 *     session.disconnect(0);
 *
 * Connect results: 1 connected; 0 failed; 2 wrong password; 3 wrong
 * reserved-slot password; 4 this client is older than the server; 5 newer;
 * 6 server full.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TWMultiPlayer/ClientPart.h"
#include "TWMultiPlayer/IGameClient.h"
#include "TWMultiPlayer/WaitServer.h"

namespace tovi::kov2::io {
class INetClient;
}
namespace tovi::kov2::world {
class IPlayer;
}

namespace tovi::tw {

class ClientConnection;
class ClientHost;
class GameEvent;

// The content checksum of what this process loaded (texture archives and
// console scripts run so far), as a client answers the server's content
// check; the two values it combines are given back for the log.
uint32_t computeContentChecksum(uint32_t& textureValue, uint32_t& consoleValue);

class ClientSession final : public ClientPart<IGameClient> {
public:
    using IPlayer = kov2::world::IPlayer;
    using RestartHandler = std::function<void(const std::string&, const std::string&, const std::string&)>;

    static constexpr int32_t c_defaultPort = 14567;
    static constexpr size_t c_problemActions = 45;
    static constexpr size_t c_lostActions = 450;
    static constexpr float c_statisticsPeriod = 10.0f;
    static constexpr float c_serverWaitSeconds = 180.0f;

    // Connection status, an index into the status texts.
    enum Status : int32_t {
        CSConnected = 0,
        CSConnectionProblem = 1,
        CSSendBufferOverflow = 2,
        CSConnecting = 3,
        CSNotConnected = 4,
    };
    static const char* statusText(int32_t status);

    explicit ClientSession(ClientHost& host);
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    // ---- the connection (ClientSession.cpp) ----
    int32_t connectToServer(const std::string& address, int32_t port, const std::string& password,
                            float timeoutSeconds) override;
    // The words for a transport's connect result (a refusal's reason or a
    // failure) at host:port.
    static std::string connectFailureText(int32_t transportResult, const std::string& host, int32_t port);
    std::string getConnectFailureText() const override { return m_connectFailureText; }
    // Called between the attempts of a connect instead of blocking in the
    // transport (tests run the in-process server in it); null: block.
    void setConnectWait(std::function<void()> wait) { m_connectWait = std::move(wait); }
    void disconnect(int32_t reason) override;
    std::string getDisconnectText() const override { return m_disconnectText; }
    void setConnectionType(int32_t type) override;
    int32_t getConnectionType() const override { return m_connectionType; }
    void setCommandRate(float rate) override;
    int32_t getCommandRate() const override;
    uint32_t getTransportTime() const override;
    int32_t getConnectionStatus() const { return m_connectionStatus; }
    std::string getStatusText() const override { return m_statusText; }
    void refreshStatusText();
    ClientConnection* getConnection() const { return m_connection.get(); }
    kov2::io::INetClient* getNetClient() const { return m_netClient; }
    int32_t getPort() const { return m_port; }
    std::string getServerAddress() const override { return m_serverAddress; }
    void setServerAddress(const std::string& address) { m_serverAddress = address; }
    bool isSimulationRunning() const override { return m_simulationRunning; }
    void setSimulationRunning(bool running) { m_simulationRunning = running; }
    // The HUD's message list.
    const InfoBuffer& getMessages() override;
    void stopWaitingForServer() override { setWaitingForServer(false); }
    // Queued for the HUD's chat, shown by the next frame.
    void addChatLine(const std::string& text) override { chatQueue().push_back(text); }
    // The process-wide chat queue of lines still to show.
    static std::deque<std::string>& chatQueue();

    // Frame steps: the transport's reports, then the packet that is due.
    void processReceivedPacket();
    void processGameState(int32_t ticks, float dt);
    // The local player's action-buffer check; false when the frame must end.
    bool checkActionBuffer();
    bool hasConnectionProblem() const { return m_connectionProblem; }
    // The statistics line every ten seconds while connected.
    void writeStatisticsWhenDue(float dt);
    // The statistics countdown is process-wide; tests start it again.
    static void resetStatisticsCountdown();
    // To the server on the game event stream; nothing without a connection.
    void queueEvent(const GameEvent& event);

    // ---- the join (ClientJoin.cpp) ----
    // Loads the level the server announced in the mode "join"; false without one.
    bool host();
    // The server's level and mod: a refused name or a level not found ends the join.
    void setLevel(const std::string& levelPath, const std::string& mod, int32_t gamePlayMode, int32_t timeLimit);
    // The server's mod: not installed ends the join after the packet, another installed one asks for a restart.
    void checkServerMod(const std::string& mod);
    bool isRegisteredMod(const std::string& mod) const;
    // The path of the level's archive in the first mod path that has it; "" when none does.
    std::string findLevelArchive(const std::string& levelName) const;
    // "Levels/<name>/" with a safe name: the only level path a server may name.
    static bool isServerLevelPath(const std::string& path);
    // A file, named as the engine names files (any letter case, '\\' or '/').
    static bool isFile(const std::string& name);
    // The create request: asks the server for a local player and waits for
    // it, pumping the frame; the id, -1 when refused, the wait's hook asked
    // to quit, or the transport's time-out passed without an answer.
    int32_t addLocalPlayer(const std::string& name, int32_t team);
    void removeLocalPlayer(int32_t playerId);
    // Each frame while disconnected and waiting: the probe, then a rejoin or the end of the join.
    void waitForServer(float dt);
    bool isWaitingForServer() const { return m_waitingForServer; }
    void setWaitingForServer(bool waiting) { m_waitingForServer = waiting; }
    void expectServerRestart(const std::string& nextMod);
    void setNextMod(const std::string& mod) { m_nextMod = mod; }
    const std::string& getNextMod() const { return m_nextMod; }
    // The server's map list as it sent it; entries past c_maxMaps are ignored (false).
    static constexpr size_t c_maxMaps = 256;
    bool addMap(const std::string& name)
    {
        if (m_mapList.size() >= c_maxMaps)
            return false;
        m_mapList.push_back(name);
        return true;
    }
    const std::vector<std::string>& getMapList() const { return m_mapList; }
    std::string getSessionId() const override { return m_sessionId; }
    void setSessionId(const std::string& id) { m_sessionId = id; }
    void setModPaths(std::vector<std::string> paths) { m_modPaths = std::move(paths); }
    void setRegisteredMods(std::vector<std::string> mods) { m_registeredMods = std::move(mods); }
    void setCurrentMod(const std::string& mod) { m_currentMod = mod; }
    void setRestartHandler(RestartHandler handler) { m_restartHandler = std::move(handler); }
    void setWaitHook(std::function<bool()> hook) { m_waitHook = std::move(hook); }
    void setLevelLoading(bool on) { m_levelLoading = on; }
    const std::string& getLevelName() const { return m_levelName; }
    const std::string& getModName() const { return m_modName; }
    uint32_t getContentChecksum() const { return m_contentChecksum; }

    // ---- the players (ClientJoin.cpp) ----
    IPlayer* getLocalPlayer() const { return m_localPlayer; }
    void setLocalPlayer(IPlayer* player) { m_localPlayer = player; }
    // The server's answer to the create request: the connection's player too.
    void adoptLocalPlayer(IPlayer* player);
    // The local player or an announced remote one; null (logged) for another id.
    IPlayer* findPlayer(int32_t id);
    void addRemotePlayer(uint8_t id, IPlayer* player) { m_remotePlayers[id] = player; }
    const std::map<uint8_t, IPlayer*>& getRemotePlayers() const { return m_remotePlayers; }
    // The local player with the server's id and name; null when none can be made.
    IPlayer* createLocalPlayer(int32_t id, const std::string& name);
    // A player the server announced leaves; false when unknown.
    bool destroyClientPlayer(int32_t id);

private:
    int32_t connectTransport(const std::string& address, int32_t port, const std::string& password,
                             uint32_t timeoutMs);
    // The connection to the server: its ghost manager hands each correction to the prediction.
    std::unique_ptr<ClientConnection> makeConnection();
    // Cancels the join on the loading menu.
    void cancelJoin(int32_t reason, const std::string& text);
    void takeReceivedPacket();
    void writeStatistics();
    // The network graphs are fed while the application shows them.
    static bool isNetworkStatisticsOn();
    void addReceivedPacketToGraphs();

    ClientHost& m_host;
    // The connection.
    int32_t m_connectionStatus = CSNotConnected;
    int32_t m_shownStatus = CSNotConnected;
    int32_t m_connectionType = 0;
    std::unique_ptr<ClientConnection> m_connection;
    kov2::io::INetClient* m_netClient = nullptr;
    int32_t m_port = c_defaultPort;
    std::string m_statusText;
    bool m_simulationRunning = false;
    std::string m_serverAddress;
    bool m_disconnectPending = false;
    bool m_connectionProblem = false;
    int32_t m_pendingDisconnectReason = 0;
    std::string m_disconnectText;
    std::string m_connectFailureText;
    std::string m_password;
    std::function<void()> m_connectWait;
    // Per packet sent and not yet reported by the transport: whether it was empty.
    std::deque<bool> m_sentEmpty;
    // The join.
    std::string m_levelName;
    std::string m_modName;
    std::string m_sessionId;
    uint32_t m_contentChecksum = 0;
    bool m_waitingForServer = false;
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
    std::function<bool()> m_waitHook;
    // The players, kept raw: they are not world objects, so no console line
    // deletes one. On a client a player leaves the player manager only
    // through destroyClientPlayer, which clears or erases him here first;
    // the manager releases the rest only when it is destroyed, after the game.
    IPlayer* m_localPlayer = nullptr;
    std::map<uint8_t, IPlayer*> m_remotePlayers;
};

} // namespace tovi::tw
