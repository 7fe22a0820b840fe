/*
 * SWConnection: one transport connection, the same on server and client.
 * It numbers outgoing data packets (6-bit serials from 1), keeps them in its
 * send buffer until the send window lets them out, keeps the acknowledgement
 * bookkeeping in both directions, and turns the peer's acknowledgements into
 * delivery statuses (1 delivered, 0 lost) in sending order. Nothing is ever
 * resent: the game layer reads the statuses and resends its own content.
 *
 *     connection.setId(id);
 *     connection.queueData(payload, length);    // PRSendBufferOverflow when the buffer is full
 *     connection.send(socket);                  // what the window allows
 *     connection.takeDataPacket(datagram, size, now, consistent);   // the owner's reader
 *     connection.receive(buffer, length);       // PROk, a result entry, or PRNoPacket
 *
 * It has no lock: its owner serialises the calls. All packet storage is
 * allocated at construction; a construction that failed part-way leaves
 * isComplete() false and the owner must not use the connection.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "Engine/IoNetwork/UDPSocket.h"
#include "Engine/IoNetworkProtocolNew/PacketQueue.h"
#include "Engine/IoNetworkProtocolNew/ProtocolResult.h"
#include "Engine/IoNetworkProtocolNew/TransportClock.h"
#include "Engine/IoNetworkProtocolNew/TransportPackets.h"

namespace tovi::kov2::io {

// Rates per second over the last statistics period, and the latency then.
struct StatsSample {
    float bytesSent = 0.0f;
    float bytesReceived = 0.0f;
    float packetsSent = 0.0f;
    float packetsReceived = 0.0f;
    float packetsLost = 0.0f;
    float packetsNotifiedLost = 0.0f;
    float unused[2] = {};
    uint32_t latency = 0;
};

// What the transport interfaces hand out: the loss fields in this order.
struct ConnectionStats {
    float bytesSentPerSecond = 0.0f;
    float bytesReceivedPerSecond = 0.0f;
    float packetsSentPerSecond = 0.0f;
    float packetsReceivedPerSecond = 0.0f;
    float packetsNotifiedLostPerSecond = 0.0f;
    float packetsLostPerSecond = 0.0f;
    uint32_t averageLatency = 0;
};
ConnectionStats toConnectionStats(const StatsSample& sample);

class SWConnection {
public:
    static constexpr uint32_t c_receiveQueueSize = 256;
    static constexpr uint32_t c_sendBufferSize = 32;
    static constexpr uint32_t c_statsRingSize = 10;
    // A queued packet waits while it lies more than this ahead of the last acknowledged serial.
    static constexpr uint32_t c_sendWindow = 30;
    static constexpr uint32_t c_statsPeriod = 500;
    static constexpr uint32_t c_noLatency = 0xffffffffu;

    static constexpr int32_t c_stateNone = 0;
    static constexpr int32_t c_stateConnecting = 1;
    static constexpr int32_t c_stateConnected = 2;

    SWConnection();
    // Writes the statistics report.
    ~SWConnection();
    SWConnection(const SWConnection&) = delete;
    SWConnection& operator=(const SWConnection&) = delete;

    // False when a queue or the build buffer could not be allocated.
    bool isComplete() const { return m_complete; }

    // Counters, queues, serials and clock back to a new connection's; state,
    // id, proof, address and last sent serial stay.
    void reset();
    void setId(int32_t id) { m_id = id; }
    int32_t getId() const { return m_id; }
    void setAddress(const SocketAddress& address) { m_address = address; }
    const SocketAddress& address() const { return m_address; }
    void setState(int32_t state) { m_state = state; }
    int32_t getState() const { return m_state; }
    void setUsesReservedSlot(bool uses) { m_usesReservedSlot = uses; }
    // The session's proof value: it keys the checks of the data and pings
    // sent, and those received must carry its check.
    void setProof(uint32_t proof) { m_proof = proof; }
    uint32_t getProof() const { return m_proof; }
    // Whether a received data or ping packet carries the session's check.
    // One that does not is counted and reported at most once a second; the
    // owner drops it before it touches anything else.
    bool passesCheck(const uint8_t* packet, uint32_t size, uint32_t now);
    uint32_t getPacketsRefused() const { return m_packetsRefused; }
    bool usesReservedSlot() const { return m_usesReservedSlot; }

    // Builds a data packet with the next serial into the send buffer.
    ProtocolResult queueData(const void* data, uint32_t length);
    // Sends the queued packets the window lets out, to the connection's address.
    ProtocolResult send(UDPSocket* socket);
    // Complete a ping the owner prepared (sender id, time fields) and send it.
    ProtocolResult sendPingRequest(PingRequestPacket& packet, UDPSocket* socket);
    ProtocolResult sendPingResponse(PingResponsePacket& packet, UDPSocket* socket);

    // Turns newly acknowledged serials into statuses; false when the peer
    // acknowledged more packets than were sent.
    bool processAck(uint32_t ackSerial, uint32_t mask);
    // Whether processAck would take the acknowledged serial without finding more than was sent.
    bool ackFits(uint32_t ackSerial) const;
    // The receive bookkeeping of one data packet (type 15, size checked by
    // the reader). consistent is false when its acknowledgements were not:
    // such a packet is not taken and changes nothing.
    ProtocolResult takeDataPacket(const uint8_t* datagram, uint32_t size, uint32_t now, bool& consistent);
    // The peer's last sent serial from a ping: what is missing up to it was lost.
    void skipTo(uint32_t serial);
    // A ping's header: skips to its serial when the ping's flag asks so, then
    // takes its acknowledgements as processAck does.
    bool takePingHeader(const PacketHeader& header, bool skipToSerial);
    bool queueReceived(const PacketRecord& record);
    // Appends a result entry (a new connection, a time-out ...); false when full.
    bool postResult(int32_t result);
    bool isReceiveQueueFull() const;
    // The oldest entry: a payload into destination (at least c_maxPayloadSize
    // bytes) with PROk, a result entry's result, PRFailed for an entry
    // without usable payload, or PRNoPacket.
    ProtocolResult receive(void* destination, uint32_t& length);
    bool popPacketStatus(uint8_t& status);
    void addLatencySample(uint32_t milliseconds);
    // Averages over the statistics ring; false while off or before the first send.
    bool getStats(StatsSample& sample) const;
    void setStatsEnabled(bool enabled) { m_statsEnabled = enabled; }
    bool getStatsEnabled() const { return m_statsEnabled; }

    void setLastReceiveTime(uint32_t time) { m_lastReceiveTime = time; }
    uint32_t getLastReceiveTime() const { return m_lastReceiveTime; }
    void setLastPingSentTime(uint32_t time) { m_lastPingSentTime = time; }
    uint32_t getLastPingSentTime() const { return m_lastPingSentTime; }
    uint32_t getLastLatency() const { return m_lastLatency; }
    uint32_t getMinLatency() const { return m_minLatency; }
    uint32_t getMaxLatency() const { return m_maxLatency; }

    uint32_t getNextSerial() const { return uint32_t(m_nextSerial); }
    uint32_t getLastReceivedSerial() const { return uint32_t(m_lastReceivedSerial); }
    uint32_t getLastAcknowledgedSerial() const { return uint32_t(m_lastAcknowledgedSerial); }
    int32_t getLastSentSerial() const { return m_lastSentSerial; }
    uint32_t getAckMask() const { return m_ackMask; }
    uint32_t getPacketsSent() const { return m_packetsSent; }
    uint32_t getPacketsConfirmed() const { return m_packetsConfirmed; }
    uint32_t getPacketsReceived() const { return m_packetsReceived; }
    uint32_t getPacketsAccepted() const { return m_packetsAccepted; }
    uint32_t getPacketsLost() const { return m_packetsLost; }
    uint32_t getPacketsNotifiedLost() const { return m_packetsNotifiedLost; }
    uint32_t getSendWindowFullCount() const { return m_sendWindowFullCount; }
    uint32_t getQueuedForSending() const { return m_sendBuffer.getCount(); }
    uint32_t getQueuedReceived() const { return m_receiveQueue.getCount(); }
    size_t getPendingStatuses() const { return m_statuses.size(); }

private:
    void takeStatsSample();
    // Shifts g zeros into the receive history: g packets of the peer were lost.
    void markLost(uint32_t count);
    ProtocolResult sendPing(uint8_t* packet, uint32_t size, size_t flagOffset, UDPSocket* socket);
    void writeReport() const;

    std::unique_ptr<StatsSample[]> m_statsRing;
    float m_snapshot[6] = {};
    uint32_t m_lastStatsTime = 0;
    bool m_statsEnabled = true;
    uint32_t m_statsIndex = 0;
    bool m_usesReservedSlot = false;
    PacketQueue m_receiveQueue{c_receiveQueueSize};
    PacketBuffer m_sendBuffer{c_sendBufferSize};
    PacketRecord m_building;
    uint8_t* m_buildBuffer = nullptr;
    bool m_complete = false;
    int32_t m_nextSerial = 1;
    int32_t m_lastReceivedSerial = 0;
    int32_t m_lastAcknowledgedSerial = 0;
    int32_t m_lastSentSerial = -1;
    uint32_t m_packetsSent = 0;
    uint32_t m_packetsConfirmed = 0;
    uint32_t m_packetsReceived = 0;
    uint32_t m_packetsAccepted = 0;
    uint32_t m_bytesSent = 0;
    uint32_t m_bytesReceived = 0;
    uint32_t m_packetsLost = 0;
    uint32_t m_packetsNotifiedLost = 0;
    uint32_t m_sendWindowFullCount = 0;
    uint32_t m_lastReceiveTime = 0;
    uint32_t m_lastPingSentTime = 0;
    uint32_t m_lastLatency = 0;
    uint32_t m_minLatency = c_noLatency;
    uint32_t m_latencySum = 0;
    uint32_t m_latencySamples = 0;
    uint32_t m_maxLatency = 0;
    int32_t m_state = c_stateNone;
    int32_t m_id = -1;
    uint32_t m_proof = 0;
    uint32_t m_packetsRefused = 0;
    bool m_refusalReported = false;
    uint32_t m_lastRefusalReport = 0;
    SocketAddress m_address;
    TransportClock m_clock;
    uint32_t m_ackMask = 0;
    std::deque<uint8_t> m_statuses;
};

} // namespace tovi::kov2::io
