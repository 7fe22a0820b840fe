/*
 * NetClient: the transport client (class "tovi.kov2.io.NetClient.Standard"),
 * the one implementation of INetClient. See INetClient.h for its use.
 *
 * The receive mutex guards the connection and the socket while the receive
 * thread runs; without the thread nothing locks. connect() and close() run
 * on the owner's thread while no receive thread exists.
 *
 * Beyond the design's checks the client reads only its server: a datagram
 * from any other address or port is dropped unread, during the handshake
 * too, and its data and pings only with the check of the accept's proof.
 * Other control packets shorter than their type's size are read with the
 * missing bytes as zeros.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "Engine/Core/Threading.h"
#include "Engine/IoNetwork/UDPSocket.h"
#include "Engine/IoNetworkProtocolNew/INetClient.h"
#include "Engine/IoNetworkProtocolNew/PacketQueue.h"
#include "Engine/IoNetworkProtocolNew/TransportClock.h"

namespace tovi::kov2::io {

class NetClientThread;

// The clock synchronisation of a connected client: a window of 32 round
// trips; once it is full, a round trip no slower than the 11th fastest of
// the window moves the clock to the server's time plus half the round trip
// when the two differ by more than the threshold ahead or at all behind.
class ClockSynchroniser {
public:
    static constexpr uint32_t c_samples = 32;
    // The bound is the sample at this position of the sorted window.
    static constexpr uint32_t c_boundPosition = 10;
    static constexpr uint32_t c_maxRoundTrip = 1000;
    static constexpr uint32_t c_threshold = 5;
    static constexpr uint32_t c_fastPingInterval = 200;

    // Synchronising from the next round trip on, with an empty window.
    void start();
    void stop() { m_synchronising = false; }
    // The correction to add to the clock (0 for none) for a round trip, the
    // server's time in its answer and the client's synchronised time now.
    int32_t addRoundTrip(uint32_t roundTrip, uint32_t serverTime, uint32_t clientTime);

    bool isSynchronising() const { return m_synchronising; }
    bool isWindowFull() const { return m_windowFull; }
    uint32_t getFastPingInterval() const { return m_fastPingInterval; }
    uint32_t getBound() const { return m_bound; }
    uint32_t getSampleIndex() const { return m_index; }

private:
    uint32_t m_threshold = 0;
    uint32_t m_fastPingInterval = 0;
    bool m_synchronising = false;
    bool m_windowFull = false;
    uint32_t m_samples[c_samples] = {};
    uint32_t m_index = 0;
    uint32_t m_bound = 0;
};

class NetClient : public RefCounted<INetClient> {
public:
    static constexpr uint32_t c_classId = 0x4381bdfe;
    static constexpr const char* c_classIdentifier = "tovi.kov2.io.NetClient.Standard";
    static constexpr uint32_t c_defaultTimeout = 30000;
    static constexpr uint32_t c_pingInterval = 3000;
    static constexpr int32_t c_connectAttempts = 3;
    // Passwords of this length or more are refused.
    static constexpr size_t c_passwordLimit = 32;
    static constexpr uint32_t c_threadStartPause = 50;

    NetClient();
    ~NetClient() override;

    // INetClient
    ProtocolResult init(bool useThread) override;
    ProtocolResult connect(const std::string& host, int32_t port, bool wait, const std::string& password,
                           uint32_t timeoutMilliseconds, const std::string& reconnectPassword) override;
    void close() override;
    ProtocolResult disconnect(int32_t reason) override;
    ProtocolResult sendBitStream(BitStream& stream, uint32_t flags) override;
    ProtocolResult send(const void* data, uint32_t length, uint32_t flags) override;
    ProtocolResult flush() override;
    bool getPacketStatus(uint8_t& status) override;
    ProtocolResult receiveBitStream(BitStream& stream) override;
    ProtocolResult receive(void* destination, uint32_t& length) override;
    ProtocolResult processIncoming() override;
    void setTimeout(uint32_t milliseconds) override { m_timeout = milliseconds; }
    uint32_t getTimeout() override { return m_timeout; }
    void setGameVersion(uint32_t version) override { m_gameVersion = version; }
    uint32_t getGameVersion() override { return m_gameVersion; }
    uint32_t getTime() override;
    uint32_t getMaxPacketSize() override { return c_maxPacketSize; }
    float getPacketLoss() override;
    void setPacketLoss(float loss) override;
    void setStatsEnabled(bool enabled) override;
    bool getStatsEnabled() override;
    bool isConnected() override;
    bool getLatency(uint32_t& milliseconds) override;
    bool getStats(ConnectionStats& stats) override;
    std::string getDisconnectText() override;

    // Outside the interface, for tests and tools.
    bool usesThread() const { return m_thread != nullptr; }
    bool hasSocket() const { return m_socket != nullptr; }
    uint8_t getConnectionId() const { return m_connectionId; }
    const ClockSynchroniser& getClockSynchroniser() const { return m_sync; }
    // The connection while the client is initialised; null otherwise.
    const SWConnection* getConnection() const { return m_connection.get(); }
    // The server's address once a connect made the socket.
    bool getServerAddress(SocketAddress& address) const;

private:
    friend class NetClientThread;

    ProtocolResult connectStep(const std::string& host, int32_t port, bool wait, const std::string& password,
                               uint32_t timeout, const std::string& reconnectPassword);
    ProtocolResult beginConnect(const std::string& host, int32_t port, const std::string& password);
    // Reads the server's answers to a request: until one decides or, with
    // wait, until the attempt's time is up (waiting on the socket meanwhile).
    ProtocolResult readHandshake(bool wait, uint32_t attemptTime);
    // PRConnecting for a datagram that decides nothing.
    ProtocolResult handleHandshakeDatagram(uint32_t size);
    ProtocolResult acceptConnection(uint32_t size);
    ProtocolResult deny(uint32_t size);
    ProtocolResult failConnect(ProtocolResult result);
    ProtocolResult startThread();
    void stopThread();
    void threadBody();
    // One datagram from the server, size bytes long and at least 7; the
    // result ends the reader's pass unless it is PRNoPacket.
    ProtocolResult handleDatagram(uint32_t size);
    ProtocolResult handleDisconnectPacket(uint32_t size);
    ProtocolResult handlePingRequest(uint32_t size);
    void handlePingResponse(uint32_t size);
    // Reports a control packet of the wrong size and zeroes what it lacks.
    void padShortPacket(uint32_t size, uint32_t expected, const char* assertion);
    void checkTimeOut(uint32_t now);
    void sendPingWhenDue(uint32_t now);
    // Reads one datagram from the server into the receive buffer: its size,
    // 0 when none waits. Datagrams of other senders are dropped.
    int readFromServer();
    void destroySocket();

    ClockSynchroniser m_sync;
    uint8_t m_connectionId = 0;
    uint32_t m_proof = 0; // the accept's proof value, echoed to the server
    uint32_t m_gameVersion = 0;
    uint32_t m_timeout = c_defaultTimeout;
    uint32_t m_attemptStart = 0;
    bool m_requestPending = false;
    int32_t m_attemptsLeft = 0;
    std::unique_ptr<SWConnection> m_connection;
    PacketRecord m_readerPacket; // its data is the receive buffer
    uint8_t* m_receiveBuffer = nullptr;
    std::unique_ptr<UDPSocket> m_socket;
    SocketAddress m_serverAddress;
    TransportClock m_clock;
    uint8_t* m_streamBuffer = nullptr;
    bool m_initialised = false;
    bool m_useThread = true;
    Mutex m_receiveMutex;
    std::unique_ptr<NetClientThread> m_thread;
    std::atomic<bool> m_stop{false};
    std::string m_disconnectText;
};

} // namespace tovi::kov2::io
