/*
 * ClientConnection: one peer of the game protocol. The server keeps one per
 * connected client, the client one for its server. It owns the stream
 * managers (ids 0 player actions, 1 game events, 2 ghosts, 3 downloads),
 * the two 1,024-byte streams in which game packets are built and read, and
 * the queue of packet records through which the transport's delivery
 * verdicts reach the managers. It measures the round trip of its packets
 * and, where its player is played on this machine, adjusts the network
 * manager's interpolation delay. It never talks to the transport; its owner
 * does:
 *
 *     ClientConnection connection(CSClient);
 *     connection.setConnection(id);
 *     connection.setPlayer(localPlayer);
 *     if (!connection.transmit()) ...                     // give the connection up
 *     if (connection.getOutStream().getSizeInBytes() > 0)
 *         connection.setSendSuspended(transport->sendBitStream(connection.getOutStream(), 0) == PRSendBufferOverflow);
 *     inStream.reset(); inStream.setData(bytes, n); ...   // a received datagram, in read mode
 *     if (!connection.receive() || !connection.readParts()) ...
 *     connection.setLastRoundTripMs(latency);
 *     while (transport->getPacketStatus(delivered))
 *         if (!connection.handlePacketStatus(delivered)) ...
 *
 * A game packet is a 6-bit manager mask (bit i: manager i wrote a part),
 * then the parts of those managers in id order, with no lengths between
 * them. A packet in which nobody wrote is never sent. Each side reads only
 * what its peer sends: a server connection parts 0, 1 and 3, a client
 * connection parts 1 to 3; a packet with any other bit fails receive().
 *
 * The connection also owns the chat string manager: after each packet it
 * builds, the next chat fragment goes to the game event stream.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Io/BitStream.h"
#include "TWMultiPlayer/IStreamManager.h"
#include "TWMultiPlayer/StringManager.h"

namespace tovi::kov2::world {
class IPlayer;
}

namespace tovi::tw {

class DownloadManager;
class GameEventManager;
class PlayerActionManager;

// Whether the connection's interpolation adjustment runs (a game setting).
extern bool useAutoPingAdjust;

enum ConnectionSide : int32_t {
    CSServer = 0, // the server's connection to a client
    CSClient = 1, // the client's connection to its server
};

class ClientConnection {
public:
    static constexpr uint32_t c_streamBytes = 1024;
    static constexpr int32_t c_maxStreamManagers = 6;
    static constexpr uint32_t c_headerBits = 6;
    static constexpr uint32_t c_eventBudget = 250;
    static constexpr int32_t c_roundTripSamples = 32;
    static constexpr int32_t c_windowsPerAdjustment = 8;
    static constexpr float c_slowRoundTrip = 1.5f;
    static constexpr float c_ticksPerSecond = 30.0f;
    static constexpr int32_t c_typeValues = 6;
    // Manager ids.
    static constexpr int32_t c_playerActions = 0;
    static constexpr int32_t c_gameEvents = 1;
    static constexpr int32_t c_ghosts = 2;
    static constexpr int32_t c_downloads = 3;
    // The parts each side reads.
    static constexpr uint32_t c_serverReads = 0xb;
    static constexpr uint32_t c_clientReads = 0xe;
    // Row values of a connection type.
    static constexpr int32_t c_rowClientSendRate = 0;
    static constexpr int32_t c_rowServerUpdateRate = 1;
    static constexpr int32_t c_rowClientPacketSize = 2;
    static constexpr int32_t c_rowServerPacketSize = 3;

    struct ManagerStatistics {
        uint32_t lastPacketBytes = 0;
        uint32_t totalBytes = 0;
    };

    explicit ClientConnection(ConnectionSide side);
    // With the given managers for ids 1 to 3 (a null one: the connection's
    // own event or download manager, and for the ghosts the stand-in that
    // writes and reads nothing); the connection adds its own references.
    ClientConnection(ConnectionSide side, IStreamManager* events, IStreamManager* ghosts, IStreamManager* downloads);
    // Logs each manager's share of the bytes written.
    ~ClientConnection();
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    // Registers a manager under the next id (adding a reference); at most six.
    bool addStreamManager(IStreamManager* manager);
    IStreamManager* getStreamManager(int32_t id) const;
    int32_t getStreamManagerCount() const { return int32_t(m_streamManagers.size()); }
    PlayerActionManager* getPlayerActionManager() const { return m_playerActionManager; }
    // Null when the connection was given managers of other classes.
    GameEventManager* getGameEventManager() const { return m_gameEventManager; }
    DownloadManager* getDownloadManager() const { return m_downloadManager; }
    StringManager& getStringManager() { return m_stringManager; }
    const ManagerStatistics& getManagerStatistics(int32_t id) const { return m_managerStatistics.at(size_t(id)); }

    // Also the player of the player-action manager.
    void setPlayer(kov2::world::IPlayer* player);
    kov2::world::IPlayer* getPlayer() const { return m_player; }
    // The transport's id of the peer; every manager hears it.
    void setConnection(int32_t connectionId);
    int32_t getConnectionId() const { return m_connectionId; }
    // Copies the type's row of the connection-type table; false (nothing changed) for no type.
    bool setConnectionType(int32_t type);
    int32_t getConnectionType() const { return m_connectionType; }
    int32_t getConnectionTypeValue(int32_t index) const { return m_connectionTypeRow[index]; }
    // The client takes a lower server update rate into its row.
    void setRowUpdateRate(int32_t rate) { m_connectionTypeRow[c_rowServerUpdateRate] = rate; }

    // Builds the next packet in the out stream (left empty when nobody wrote);
    // false when a manager failed or the stream broke. While sending is
    // suspended the last packet stays as it is. Then the next chat fragment
    // is queued for a later packet.
    bool transmit();
    // Reads the manager mask of the packet in the in stream; false when it
    // cannot be read or names a part this side does not read.
    bool receive();
    // After receive: each manager whose bit is set reads its part, in id
    // order; false at the first that fails.
    bool readParts();
    // The bits manager id read of the packet last received (0 for a part it did not carry).
    uint32_t getPartBitsRead(int32_t id) const
    {
        return id >= 0 && id < c_maxStreamManagers ? m_partBitsRead[id] : 0;
    }
    bool carriesPart(int32_t id) const { return id >= 0 && id < 6 && (m_lastHeader >> (25 + id) & 1u) != 0; }
    // The delivery verdict of the oldest packet sent: its managers hear it,
    // a delivered one gives a round-trip sample. False when no packet awaits
    // a verdict or the round trip went wrong.
    bool handlePacketStatus(uint8_t delivered);

    kov2::BitStream& getOutStream() { return m_outStream; }
    kov2::BitStream& getInStream() { return m_inStream; }
    ConnectionSide getSide() const { return m_side; }
    int32_t getUpdateRate() const { return m_updateRate; }
    void setUpdateRate(int32_t rate) { m_updateRate = rate; }
    int32_t getPacketSize() const { return m_packetSize; }
    void setPacketSize(int32_t bytes) { m_packetSize = bytes; }
    float getUpdateTimer() const { return m_updateTimer; }
    void setUpdateTimer(float seconds) { m_updateTimer = seconds; }
    float getRelevanceTimer() const { return m_relevanceTimer; }
    void setRelevanceTimer(float seconds) { m_relevanceTimer = seconds; }
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }
    bool isReady() const { return m_ready; }
    void setReady(bool ready) { m_ready = ready; }
    bool isGhostingEnabled() const { return m_ghostingEnabled; }
    void setGhostingEnabled(bool enabled) { m_ghostingEnabled = enabled; }
    bool isSendSuspended() const { return m_sendSuspended; }
    void setSendSuspended(bool suspended) { m_sendSuspended = suspended; }
    bool hasPassedContentCheck() const { return m_contentCheckPassed; }
    void setContentCheckPassed(bool passed) { m_contentCheckPassed = passed; }
    // Set when the server flashes the player's hit indication.
    bool getHitFlag() const { return m_hitFlag; }
    void setHitFlag(bool hit) { m_hitFlag = hit; }
    int32_t getLastRoundTripMs() const { return m_lastRoundTripMs; }
    void setLastRoundTripMs(int32_t milliseconds) { m_lastRoundTripMs = milliseconds; }
    uint32_t getLastHeader() const { return m_lastHeader; }
    uint32_t getNextPacketId() const { return m_nextPacketId; }
    size_t getPendingStatusCount() const { return m_packetStatusQueue.size(); }
    const PacketStatus* getOldestStatus() const { return m_packetStatusQueue.empty() ? nullptr : &m_packetStatusQueue.front(); }
    double getAverageRoundTripTime() const { return m_averageRoundTripTime; }
    int32_t getRoundTripSampleCount() const { return m_sampleCount; }
    int32_t getWindowCount() const { return m_windowCount; }
    int32_t getPacketsReceived() const { return m_packetsReceived; }

private:
    void writeManagerPart(int32_t id, PacketStatus& status, bool& failed);
    void queueChatFragment();
    bool completeRoundTripWindow();
    bool adjustInterpolation();
    bool isPlayedHere() const;
    float actionBufferLength() const;

    kov2::world::IPlayer* m_player = nullptr;
    ConnectionSide m_side;
    bool m_connected = false;
    bool m_ready = false;
    bool m_ghostingEnabled = true;
    int32_t m_updateRate = 20;
    int32_t m_packetSize = 1400;
    float m_updateTimer = 0.0f;
    float m_relevanceTimer = 0.0f;
    PlayerActionManager* m_playerActionManager = nullptr; // one of m_streamManagers
    GameEventManager* m_gameEventManager = nullptr;       // one of m_streamManagers, or null
    DownloadManager* m_downloadManager = nullptr;         // one of m_streamManagers, or null
    StringManager m_stringManager;
    std::deque<PacketStatus> m_packetStatusQueue;
    std::vector<kov2::RefPtr<IStreamManager>> m_streamManagers;
    std::vector<ManagerStatistics> m_managerStatistics;
    uint32_t m_nextPacketId = 0;
    uint32_t m_lastHeader = 0;
    uint32_t m_partBitsRead[c_maxStreamManagers] = {};
    bool m_sendSuspended = false;
    kov2::BitStream m_outStream{c_streamBytes};
    kov2::BitStream m_inStream{c_streamBytes};
    int32_t m_connectionId = 0;
    float m_roundTripSamples[c_roundTripSamples] = {};
    int32_t m_sampleCount = 0;
    int32_t m_windowCount = 0;
    double m_averageRoundTripTime = 0.0;
    int32_t m_connectionType = 0;
    int32_t m_connectionTypeRow[c_typeValues] = {};
    int32_t m_lastRoundTripMs = 0;
    double m_lastAdjustTime = 0.0;
    int32_t m_packetsReceived = 0;
    // The last period's milliseconds between received packets, kept for a period without any.
    int32_t m_lastPacketPart = 0;
    bool m_contentCheckPassed = false;
    bool m_hitFlag = false;
    float m_actionBufferSum = 0.0f;
    int32_t m_actionBufferSamples = 0;
};

} // namespace tovi::tw
