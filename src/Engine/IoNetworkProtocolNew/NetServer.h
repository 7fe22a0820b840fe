/*
 * NetServer: the transport server (class "tovi.kov2.io.NetServer.Standard"),
 * the one implementation of INetServer. See INetServer.h for its use.
 *
 * Locks: the receive mutex guards the connection table, every connection,
 * the ban list and the socket; the receive thread takes the thread mutex
 * first, then the receive mutex. Every interface call that looks up a
 * connection holds the receive mutex, since the thread removes connections.
 *
 * Beyond the design's checks the server bounds what unverified peers cost:
 * at most 8 half-open connections (accept sent, no acknowledgement yet) and
 * 2 per address, each gone after 5 s and never sent disconnect packets;
 * accepts resent at most 4 times a second; rationed info replies; a quiet
 * spell for addresses that keep sending wrong passwords; at most 1024
 * datagrams per reader pass.
 *
 * Source addresses can be forged, so whatever could end or change another
 * peer's session asks for proof first: every accept carries an unpredictable
 * proof value, and only an acknowledgement or a disconnect echoing it counts;
 * a connected peer's data and pings count only with the check that proof
 * keys (see TransportPackets.h). Packets that cannot be read are dropped,
 * never a reason to close. When the
 * owner reports which connections asked for a player (setJoinDeadline,
 * markJoined), connections that did not are idle: at most four per address
 * (loopback excepted) and told to close after the deadline. When full, a
 * newcomer takes the place of an idle one that never sent data (a joining
 * client sends data at once, a churn never), of the address block (/24)
 * that asked most lately, the churn's own, the oldest first. The handshakes
 * that make room are rationed, per block at a pace of its own and in all
 * (ServerGuard): a churn can neither cycle through the idle ones faster
 * than a join takes nor spend the room a joiner from another block needs.
 *
 * An address other than loopback holds at most four connections, joined ones
 * included (setMaxConnectionsPerAddress); a newcomer beyond that takes the
 * place of one of its idle ones, or is told the server is full.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Threading.h"
#include "Engine/IoNetwork/UDPSocket.h"
#include "Engine/IoNetworkProtocolNew/AddressBanList.h"
#include "Engine/IoNetworkProtocolNew/INetServer.h"
#include "Engine/IoNetworkProtocolNew/ServerGuard.h"
#include "Engine/IoNetworkProtocolNew/TransportClock.h"

namespace tovi::kov2::io {

class NetServerThread;

class NetServer : public RefCounted<INetServer> {
public:
    static constexpr uint32_t c_classId = 0x68ec88fe;
    static constexpr const char* c_classIdentifier = "tovi.kov2.io.NetServer.Standard";
    static constexpr int32_t c_defaultPort = 14567;
    static constexpr uint32_t c_defaultMaxConnections = 64;
    static constexpr uint32_t c_maxConnectionsLimit = 256;
    static constexpr uint32_t c_defaultTimeout = 30000;
    static constexpr uint32_t c_pingInterval = 3000;
    static constexpr int32_t c_reconnectWindow = 180000;
    static constexpr size_t c_maxPasswordLength = 32;
    static constexpr size_t c_maxReconnectPasswordLength = 4;
    static constexpr uint32_t c_maxDatagramsPerPass = 1024;
    static constexpr size_t c_maxHalfOpen = 8;
    static constexpr size_t c_maxHalfOpenPerAddress = 2;
    static constexpr uint32_t c_halfOpenTimeout = 5000;
    static constexpr uint32_t c_acceptResendInterval = 250;
    // Idle connections (no player asked for yet) one address other than loopback may hold.
    static constexpr size_t c_maxIdlePerAddress = 4;
    // Connections, joined or not, one address other than loopback may hold.
    static constexpr uint32_t c_defaultMaxConnectionsPerAddress = 4;
    // The time a game owner gives a connection to ask for a player.
    static constexpr uint32_t c_joinDeadline = 10000;
    static constexpr float c_threadWaitSeconds = 3.0f;
    static constexpr uint32_t c_threadMutexWait = 10;

    NetServer();
    ~NetServer() override;

    // INetServer
    ProtocolResult init(const std::string& host, int32_t port, bool useThreads) override;
    void shutdown() override;
    ProtocolResult sendBitStream(int32_t id, BitStream& stream, uint32_t flags) override;
    ProtocolResult send(int32_t id, const void* data, uint32_t length, uint32_t flags) override;
    ProtocolResult flush(int32_t id) override;
    ProtocolResult flushAll() override;
    ProtocolResult receive(int32_t& id, void* destination, uint32_t& length) override;
    ProtocolResult poll(int32_t& id) override;
    void setTimeout(uint32_t milliseconds) override { m_timeout = milliseconds; }
    uint32_t getTimeout() override { return m_timeout; }
    void setGameVersion(uint32_t version) override { m_gameVersion = version; }
    uint32_t getGameVersion() override { return m_gameVersion; }
    bool setPassword(const std::string& password) override;
    bool setReconnectPassword(const std::string& password, int32_t slots) override;
    bool setReservedPassword(const std::string& password, int32_t slots) override;
    std::string getPassword() override { return m_password; }
    void setMaxConnections(uint32_t count) override;
    uint32_t getMaxConnections() override { return m_maxConnections; }
    bool addAddressBan(const std::string& address, const std::string& duration) override;
    bool removeAddressBan(const std::string& address) override;
    void clearBans() override;
    bool listBans(std::vector<std::string>& lines, bool verbose) override;
    bool getPacketStatus(int32_t id, uint8_t& status) override;
    ProtocolResult disconnect(int32_t id, int32_t reason, const std::string& text) override;
    uint32_t getConnectionCount() override;
    uint32_t getTime() override { return m_clock.now(); }
    uint32_t getMaxPacketSize() override { return c_maxPacketSize; }
    float getPacketLoss() override;
    void setPacketLoss(float loss) override;
    void setStatsEnabled(int32_t id, bool enabled) override;
    bool getStatsEnabled(int32_t id) override;
    bool getStats(int32_t id, ConnectionStats& stats) override;
    bool getLatency(int32_t id, uint32_t& milliseconds) override;
    bool getAddressText(int32_t id, std::string& text) override;
    uint32_t getIp(int32_t id) override;
    std::string getHostAddress() override;

    // Outside the interface.
    // Drops timed bans that ran out; the game calls it once a server frame.
    bool expireBans();
    void setInfoText(const std::string& text);
    bool startThread();
    void stopThread();
    // Pings, time-outs, the reconnect window and removal of disconnected connections.
    void update();
    // The reader: at most c_maxDatagramsPerPass datagrams into the connections' queues.
    // The socket is looked at first, so that a pass with nothing to read costs no failing read.
    ProtocolResult processIncoming(bool knownReady = false);
    void postResult(int32_t id, int32_t result);
    // Only under the receive mutex (or without a thread).
    SWConnection* findConnection(int32_t id);

    bool isInitialised() const { return m_initialised; }
    // Whether a receive thread reads the socket; without one the owner polls.
    bool usesThreads() const { return m_serverThread != nullptr; }
    // The address the socket is bound to (the port the system chose for 0).
    bool getBoundAddress(SocketAddress& address) const;
    uint32_t getTotalPacketsReceived() const { return m_totalPacketsReceived; }
    int32_t getReservedSlots() const { return m_reservedSlots; }
    int32_t getFreeReservedSlots() const { return m_freeReservedSlots; }
    int32_t getReconnectSlots() const { return m_reconnectSlots; }
    size_t getHalfOpenCount() const;
    // Turns on the tracking of idle connections: from now on the owner calls
    // markJoined for each connection that asks for a player, and an idle one
    // gets PRTimeOut after the milliseconds given. 0 (the default) turns it off.
    void setJoinDeadline(uint32_t milliseconds);
    void markJoined(int32_t id);
    // 0 lifts the cap.
    void setMaxConnectionsPerAddress(uint32_t count);
    uint32_t getMaxConnectionsPerAddress() const { return m_maxConnectionsPerAddress; }

private:
    friend class NetServerThread;

    // A connection and what the server knows of its handshake.
    struct Entry {
        std::unique_ptr<SWConnection> connection;
        bool everConnected = false;   // has been in state 2: a peer that answered us
        bool pendingRemoval = false;
        uint32_t connectingSince = 0; // when its first accept went out
        uint32_t lastAcceptSent = 0;
        uint64_t sequence = 0;        // order of creation: the lowest is the oldest
        uint32_t proof = 0;           // echoed by the peer's acknowledgement and disconnect
        int32_t deferredDenial = 0;   // a wrong password, told only once the peer proved its address
        uint32_t reconnectProof = 0;  // a connected peer asked again: the proof of its new session
        bool joined = false;          // the owner reported that it asked for a player
        bool closing = false;         // idle too long or evicted: the owner was told to close it
        uint32_t connectedSince = 0;
        uint32_t closingSince = 0;
    };
    using Table = std::map<int32_t, Entry>;
    // What a connect request needs of the slots once it is admitted.
    struct SlotClaim {
        bool reserved = false;
        bool reconnect = false;
    };

    Entry* findEntry(int32_t id);
    void threadBody();
    // Waits up to c_threadWaitSeconds for traffic, in short steps so that a stop
    // is seen at once; whether a datagram waits.
    bool waitForTraffic(std::vector<UDPSocket*>& sockets);
    void handleDatagram(uint32_t size, uint32_t now);
    void handleConnectedPacket(Entry& entry, const PacketHeader& header, uint32_t size, uint32_t now);
    void handleConnectRequest(uint32_t now);
    // The checks of a request from a new address: the reason to deny it, or 0 with the slots it takes.
    int32_t admit(const uint8_t* request, bool reservedOk, SlotClaim& claim);
    void acceptNewConnection(const SocketAddress& sender, const SlotClaim& claim, uint32_t now, int32_t deferredDenial);
    void handleAcceptAck(int32_t id, Entry& entry, uint32_t size, uint32_t now);
    // Makes room for one more half-open connection from the address.
    void evictHalfOpen(const SocketAddress& sender);
    bool isIdle(const Entry& entry) const;
    // Keeps a newcomer's address within its caps (idle ones, all ones), from
    // its own idle connections; false when it cannot have another.
    bool makeRoomFrom(const SocketAddress& sender, uint32_t now);
    // The address's idle connection to make room: the oldest of those that
    // sent no data, else the oldest; end() when none.
    Table::iterator oldestIdleOf(const SocketAddress& address);
    // The connection a full server lets go for a newcomer: an idle one that
    // sent no data, of the block that asked most lately; end() when none.
    Table::iterator roomWhenFull(uint32_t now);
    // A half-open one goes at once; a connected one is handed to its owner to close.
    void evict(Table::iterator entry, uint32_t now);
    // Connections that count against the maximum.
    size_t activeCount() const;
    // Those of them from the address.
    size_t activeCountFrom(const SocketAddress& address) const;
    void removeNow(Table::iterator entry);
    void sendAccept(int32_t id, Entry& entry, uint32_t now, bool resend);
    // A denial after an accept carries that accept's proof.
    void sendDenied(const SocketAddress& to, int32_t reason, uint32_t proof = 0);
    void sendInfoReply(uint32_t now);
    void timeOutConnections(uint32_t now);
    void timeOutIdle(int32_t id, Entry& entry, uint32_t now);
    void releaseSlots(SWConnection& connection);
    void removePending();

    Table m_connections;
    int32_t m_receivePosition = 0;   // id where the next receive starts looking
    std::vector<int32_t> m_pendingRemovals;
    std::vector<int32_t> m_freeIds;  // taken from and returned to the back
    uint32_t m_maxConnections = c_defaultMaxConnections;
    PacketRecord m_readerPacket;   // its data is the receive buffer
    uint8_t* m_receiveBuffer = nullptr;
    int32_t m_port = c_defaultPort;
    std::unique_ptr<UDPSocket> m_socket;
    uint8_t m_serverId = 0;
    bool m_initialised = false;
    bool m_stop = false;
    std::string m_infoText;
    uint32_t m_gameVersion = 0;
    uint32_t m_timeout = c_defaultTimeout;
    std::string m_password;
    std::string m_reconnectPassword;
    std::string m_reservedPassword;
    TransportClock m_clock;
    bool m_useThreads = true;
    AddressBanList m_bans;
    ServerGuard m_guard;
    uint32_t m_totalPacketsReceived = 0;
    int32_t m_reconnectSlots = 0;
    int32_t m_reservedSlots = 0;
    int32_t m_freeReservedSlots = 0;
    Mutex m_receiveMutex;
    Mutex m_threadMutex;
    std::unique_ptr<NetServerThread> m_serverThread;
    std::atomic<bool> m_stopRequested{false};
    uint32_t m_lastUpdate = 0;
    bool m_updatedBefore = false;
    std::string m_boundAddress;
    int32_t m_reconnectWindow = 0;
    uint64_t m_nextSequence = 0;
    uint32_t m_joinDeadline = 0;
    uint32_t m_maxConnectionsPerAddress = c_defaultMaxConnectionsPerAddress;
};

} // namespace tovi::kov2::io
