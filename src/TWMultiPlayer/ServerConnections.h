/*
 * ServerConnections: the game server's connections and joins. It takes in
 * what the transport reports (new peers, datagrams, time-outs and
 * disconnects), welcomes new clients with the level, the map list and the
 * databases, keeps each connection's type within the bandwidth, runs the
 * timers of each connection, sends each its packets and closes the ones
 * that end. It reaches the transport, the settings and the send path's
 * users through the ServerHost that owns it, and the parts above it (rounds,
 * players, objects, chat, ghosts) through its hooks. The server hands it out
 * for the connection-scope interface, whose references and other ids are
 * the server's.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/World/IGame.h"
#include "TWMultiPlayer/ServerPart.h"

namespace tovi::tw {

class ClientConnection;
class GameEvent;
class GhostManager;
class ServerHost;

class ServerConnections final : public ServerPart<kov2::world::IConnectionScope> {
public:
    using IPlayer = kov2::world::IPlayer;
    using ConnectionMap = std::map<uint8_t, std::unique_ptr<ClientConnection>>;

    static constexpr float c_serverTimeInterval = 10.0f;
    // A flooding peer cannot hold the frame: the rest of its datagrams wait for the next ones.
    static constexpr int32_t c_maxDatagramsPerFrame = 64;
    static constexpr size_t c_maxHeldDatagrams = 1024;

    // What the connections need of the parts above them: a leaving player's
    // death and removal, a closed connection's chat state, a due update's
    // ghosts. The game server sets them once, at its construction.
    struct Hooks {
        std::function<void(IPlayer* player, bool noMessage)> killPlayer;
        std::function<void(kov2::world::IObject* object)> destroyObject;
        std::function<void(IPlayer* player)> destroyPlayer;
        std::function<void(int32_t connectionId)> forgetConnection;
        std::function<void(int32_t connectionId, ClientConnection& connection)> updateGhosts;
    };

    explicit ServerConnections(ServerHost& host);
    ~ServerConnections();
    ServerConnections(const ServerConnections&) = delete;
    ServerConnections& operator=(const ServerConnections&) = delete;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    const ConnectionMap& getConnections() const { return m_connections; }
    ClientConnection* getConnection(int32_t connectionId) const;
    // The connection's stand-in ghost manager; null for an unknown connection.
    GhostManager* getGhostManager(int32_t connectionId) const;
    // The player of the connection, null when either is missing.
    IPlayer* playerOf(int32_t connectionId) const;
    bool isConnectionReady(int32_t connectionId) const;
    // Datagrams taken from one connection in a frame (tests lower it).
    void setMaxDatagramsPerFrame(int32_t count);
    int32_t getMaxDatagramsPerFrame() const { return m_maxDatagramsPerFrame; }
    // The receive buffer holds the transport's largest packet; empty while it is down.
    void setReceiveBufferSize(size_t bytes) { m_receiveBuffer.assign(bytes, 0); }
    void releaseReceiveBuffer();
    // The connection closes with the reason at the end of ProcessReceivedPackets.
    void queueDisconnect(int32_t connectionId, int32_t reason);
    void clearDisconnects() { m_disconnectList.clear(); }
    // The debug number each connection last sent.
    std::map<int32_t, int32_t>& debugNumbers() { return m_debugNumbers; }

    // The transport's reports of this frame: new connections, payloads,
    // time-outs and disconnects; connections that ended are closed.
    void ProcessReceivedPackets();
    // What ProcessReceivedPackets does with each report of the transport
    // (tests and the fuzz target report in its place): a new connection is
    // made and welcomed; a datagram of a known connection has its parts read
    // and its events handled.
    void newConnection(int32_t connectionId);
    void takeDatagram(int32_t connectionId, const uint8_t* bytes, uint32_t length);
    // The level, the map list, the databases, the welcome lines and the server's settings.
    void welcomeClient(int32_t connectionId);
    bool sendDatabaseToClient(int32_t connectionId);
    void sendMapList(int32_t connectionId);
    void announcePlayer(IPlayer* player, int32_t ownConnection);
    // The vehicle a player sits in, to one connection or (-1) to every connected one.
    bool sendPlayerVehicle(IPlayer* player, int32_t target);
    void sendSimulation(int32_t target, bool running);
    // A copy on every connection, or only the connected ones.
    void sendEventToAll(GameEvent& event, bool onlyConnected);
    bool sendEventTo(int32_t connectionId, GameEvent& event);
    // A copy to every ready connection.
    void sendEventToReady(GameEvent& event);
    // GEGameStatus to every connection; a restart (5) carries the reconnect
    // password (4 characters) and the next mod (31).
    void sendGameStatus(int32_t status, const std::string& reconnectPassword, const std::string& mod);
    // The round status (GERoundStatus) to every connection.
    void sendRoundStatus();
    // Type 0..5, lowered to the allowed maximum; false for anything else or an unknown connection.
    bool SetConnectionType(int32_t connectionId, int32_t type);
    // Downgrades connections while their sum exceeds the bandwidth limit.
    void checkBandwidth();
    // The timers of each connection, its ping and delivery reports, and every 10 s the server time.
    void updateConnectionTimers(float dt);
    // One packet for each connection whose update is due.
    void ProcessGameState(float dt);
    void closeConnection(int32_t connectionId, int32_t reason, const std::string& text);
    // Kills the player, destroys the object he controlled, then the player; his connection stays.
    void tearDownPlayer(IPlayer* player);
    void enableGhosting(int32_t connectionId) override;
    void forceObjectInScope(int32_t connectionId, int32_t networkId) override;
    // The transport's address of the player's connection ("%d.%d.%d.%d:%d"), "bot", "localhost" or "".
    std::string getPlayerAddress(int32_t playerId);
    // The client's content checksum reply; the result is stored in its connection.
    void checkContent(int32_t connectionId, uint32_t clientChecksum);
    // What a joining client is checked against: the level's templates and the host's content.
    void setTemplateChecksum(uint8_t checksum) { m_templateChecksum = checksum; }
    uint8_t getTemplateChecksum() const { return m_templateChecksum; }
    void setContentChecksum(uint32_t checksum) { m_contentChecksum = checksum; }
    uint32_t getContentChecksum() const { return m_contentChecksum; }

    // ---- the host settings whose change reaches a running server ----
    // Both go to the transport while it runs.
    void setPassword(const std::string& password);
    void setReservedSlots(const std::string& password, int32_t slots);
    // Also checks the bandwidth at once.
    void setBandwidthChokeLimit(int32_t bytesPerSecond);
    // Lowers every connection above the new maximum to it; 6 (no type) is ignored.
    void setMaxAllowedConnectionType(int32_t type);
    // The client view rules: every connection is told (GERoundStatus).
    void setAllowNoseCam(bool on);
    void setExternalViews(bool on);
    void setCrossHairCenterPoint(bool on);

private:
    struct HeldDatagram {
        int32_t connectionId;
        std::vector<uint8_t> bytes;
    };
    void takeHeldDatagrams(std::map<int32_t, int32_t>& taken);
    void closeDisconnected();
    void transmit(uint8_t connectionId, ClientConnection& connection);

    Hooks m_hooks;
    ConnectionMap m_connections;
    std::deque<HeldDatagram> m_heldDatagrams;
    std::map<int32_t, int32_t> m_debugNumbers;
    float m_serverTimeCountdown = 0.0f;
    int32_t m_maxDatagramsPerFrame;
    std::vector<uint8_t> m_receiveBuffer;
    // Connections to close at the end of ProcessReceivedPackets, with their reasons.
    std::vector<std::pair<uint8_t, int32_t>> m_disconnectList;
    uint8_t m_templateChecksum = 0;
    uint32_t m_contentChecksum = 0;
};

} // namespace tovi::tw
