/*
 * Runs both directions of one connection. Outgoing payloads are built in one scratch buffer,
 * copied into the send buffer by queueData and released by send while the window allows, with the
 * newest acknowledgements written in just before sealing. Incoming packets move the receive
 * history, which is what the peer is told in return, and their payloads wait in the receive queue
 * until receive takes them. The peer's own acknowledgements move the window forward and become
 * statuses for popPacketStatus. Statistics are sampled at the end of a send that emptied the
 * buffer.
 */
#include "Engine/IoNetworkProtocolNew/SWConnection.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::kov2::io {

namespace {

constexpr const char* c_swConnectionSource = "Engine\\IoNetworkProtocolNew\\SWConnection";

} // namespace

// Copied field by field because the two loss rates stand in opposite order in the two structs.
// averageLatency is an average only if the sample came from getStats; a single sample carries one
// latency.
ConnectionStats toConnectionStats(const StatsSample& sample)
{
    ConnectionStats stats;
    stats.bytesSentPerSecond = sample.bytesSent;
    stats.bytesReceivedPerSecond = sample.bytesReceived;
    stats.packetsSentPerSecond = sample.packetsSent;
    stats.packetsReceivedPerSecond = sample.packetsReceived;
    stats.packetsNotifiedLostPerSecond = sample.packetsNotifiedLost;
    stats.packetsLostPerSecond = sample.packetsLost;
    stats.averageLatency = sample.latency;
    return stats;
}

SWConnection::SWConnection()
{
    // The rings were built by their member initialisers before this body runs. Each early return
    // leaves m_complete false, which makes queueData refuse to touch the missing build buffer.
    if (!m_receiveQueue.isAllocated()) {
        DebugMessage(DTError, c_swConnectionSource, __LINE__) << "Failed to create recv queue";
        return;
    }
    if (!m_sendBuffer.isAllocated()) {
        DebugMessage(DTError, c_swConnectionSource, __LINE__) << "Failed to create send buffer";
        return;
    }
    m_buildBuffer = static_cast<uint8_t*>(allocateTransportMemory(c_receiveBufferSize));
    if (m_buildBuffer == nullptr) {
        DebugMessage(DTError, c_swConnectionSource, __LINE__) << "Failed to allocate memory";
        return;
    }
    m_building.data = m_buildBuffer;
    m_complete = true;
    reset();
}

// Also runs for a connection that was never completed; its build buffer is then null, which
// operator delete accepts.
SWConnection::~SWConnection()
{
    writeReport();
    freeTransportMemory(m_buildBuffer);
}

void SWConnection::reset()
{
    // The snapshot has to return to zero together with the counters: takeStatsSample subtracts it,
    // and old values against fresh counters would give negative rates.
    std::fill(std::begin(m_snapshot), std::end(m_snapshot), 0.0f);
    m_lastStatsTime = 0;
    m_packetsSent = m_packetsConfirmed = m_packetsReceived = m_packetsAccepted = 0;
    m_bytesSent = m_bytesReceived = m_packetsLost = m_packetsNotifiedLost = m_sendWindowFullCount = 0;
    m_lastLatency = 0;
    m_minLatency = c_noLatency;
    m_latencySum = m_latencySamples = m_maxLatency = 0;
    m_lastReceiveTime = m_lastPingSentTime = 0;
    m_receiveQueue.clear();
    m_sendBuffer.clear();
    m_building.size = 0;
    m_statuses.clear();
    m_nextSerial = 1;
    m_lastReceivedSerial = 0;
    m_lastAcknowledgedSerial = 0;
    m_ackMask = 0;
    m_clock.restart();
}

ProtocolResult SWConnection::queueData(const void* data, uint32_t length)
{
    if (m_id < 0) {
        DebugMessage(DTError, c_swConnectionSource, __LINE__) << "connection ID must be set";
        return PRFailed;
    }
    if (length + c_dataHeaderSize > c_maxPacketSize) {
        DebugMessage(DTError, c_swConnectionSource, __LINE__)
            << formatString("Packet to big %d, packet splitting is not supported.", int(length));
        return PRPacketTooBig;
    }
    if (!m_complete)
        return PRFailed;
    // m_nextSerial counts on without wrapping and only its low six bits travel, so 64 goes out as
    // serial 0.
    uint32_t serial = uint32_t(m_nextSerial) & c_serialMask;
    PacketHeader header;
    header.connectionId = uint8_t(m_id);
    header.serial = uint8_t(serial);
    header.type = PTData;
    writeHeader(m_buildBuffer, header);
    writeLE16(m_buildBuffer + c_dataLengthOffset, uint16_t(length));
    if (length > 0)
        std::memcpy(m_buildBuffer + c_dataHeaderSize, data, length);
    m_building.size = length + c_dataHeaderSize;
    m_building.readPosition = c_dataLengthOffset;
    m_building.serial = serial;
    m_building.result = 0;
    bool queued = m_sendBuffer.insert(m_building);
    // A refused packet is offered again by the caller: nothing of it stays here.
    m_building.size = 0;
    if (!queued)
        return PRSendBufferOverflow;
    // Advanced only once the packet is stored. A refused packet therefore uses up no serial, and
    // the peer sees no gap that it would count as a loss.
    ++m_nextSerial;
    return PROk;
}

ProtocolResult SWConnection::send(UDPSocket* socket)
{
    if (socket == nullptr)
        return PRInvalidParam;
    socket->setPeerAddress(m_address);
    while (PacketRecord* packet = m_sendBuffer.front()) {
        // With serial 5 acknowledged last, serial 35 is 30 ahead and still goes out, while 36
        // waits. The result says overflow, but the waiting packets stay queued for a later call.
        if (serialDistance(packet->serial, uint32_t(m_lastAcknowledgedSerial)) > c_sendWindow) {
            ++m_sendWindowFullCount;
            return PRSendBufferOverflow;
        }
        // The acknowledgements go out as they stand at the moment of sending.
        uint16_t word = readLE16(packet->data + 1);
        // Replaces just the six acknowledgement bits, 6 to 11, and keeps the packet's own serial
        // and type. Sealing has to follow these writes, since it works on the bytes as they will
        // be sent.
        word = uint16_t((word & ~(c_serialMask << 6)) | ((uint32_t(m_lastReceivedSerial) & c_serialMask) << 6));
        writeLE16(packet->data + 1, word);
        writeLE32(packet->data + 3, m_ackMask);
        sealPacket(packet->data, packet->size, m_proof);
        if (!socket->send(packet->data, packet->size)) {
            DebugMessage(DTError, c_swConnectionSource, __LINE__) << "SEND FAILED???";
            return PRSocketFailed;
        }
        ++m_packetsSent;
        m_lastSentSerial = int32_t(packet->serial);
        m_bytesSent += packet->size;
        // Removed only after the socket took the packet, so after a failed send it stays in front
        // and the next call tries it again.
        m_sendBuffer.removeFront();
    }
    takeStatsSample();
    return PROk;
}

ProtocolResult SWConnection::sendPing(uint8_t* packet, uint32_t size, size_t flagOffset, UDPSocket* socket)
{
    if (socket == nullptr)
        return PRInvalidParam;
    // A ping uses no serial of its own; it repeats that of the last data packet sent, so the peer
    // can notice losses at the end of a burst. Before the first data packet the value is -1:
    // serial 0 is written and the flag is 0. The top four bits of the word stay as the owner
    // prepared them.
    uint32_t lastSent = m_lastSentSerial < 0 ? 0 : uint32_t(m_lastSentSerial);
    uint16_t word = readLE16(packet + 1);
    word = uint16_t((word & 0xf000u) | makeHeaderWord(lastSent, uint32_t(m_lastReceivedSerial), 0));
    writeLE16(packet + 1, word);
    writeLE32(packet + 3, m_ackMask);
    packet[flagOffset] = m_lastSentSerial != -1 ? 1 : 0;
    sealPacket(packet, size, m_proof);
    socket->setPeerAddress(m_address);
    if (!socket->send(packet, size)) {
        DebugMessage(DTError, c_swConnectionSource, __LINE__) << "send failed";
        return PRSocketFailed;
    }
    return PROk;
}

ProtocolResult SWConnection::sendPingRequest(PingRequestPacket& packet, UDPSocket* socket)
{
    return sendPing(packet.data(), c_pingRequestSize, c_pingRequestFlagOffset, socket);
}

ProtocolResult SWConnection::sendPingResponse(PingResponsePacket& packet, UDPSocket* socket)
{
    return sendPing(packet.data(), c_pingResponseSize, c_pingResponseFlagOffset, socket);
}

bool SWConnection::passesCheck(const uint8_t* packet, uint32_t size, uint32_t now)
{
    if (isSealed(packet, size, m_proof))
        return true;
    ++m_packetsRefused;
    // The first refusal is reported whatever the time, because m_lastRefusalReport holds no real
    // time yet. The number logged is the running total, not the count since the last report.
    if (!m_refusalReported || isLater(now, m_lastRefusalReport, 999)) {
        m_refusalReported = true;
        m_lastRefusalReport = now;
        DebugMessage(DTWarning, c_swConnectionSource, __LINE__)
            << formatString("conn:%d dropped %u packets without this session's check (from %s)", int(m_id),
                            unsigned(m_packetsRefused), UDPSocket::addressToString(m_address).c_str());
    }
    return false;
}

bool SWConnection::processAck(uint32_t ackSerial, uint32_t mask)
{
    // The distance wraps, so an older acknowledgement shows up as a large one: from 10 back to 8
    // it is 62, and the call changes nothing. A repeated acknowledgement gives 0 and adds no
    // status.
    uint32_t n = serialDistance(ackSerial, uint32_t(m_lastAcknowledgedSerial));
    if (n > 31)
        return true;
    m_lastAcknowledgedSerial = int32_t(ackSerial & c_serialMask);
    // Bit 0 stands for ackSerial and higher bits for earlier serials, so counting down yields
    // sending order. From 10 to 12 with mask binary 01, bit 1 reports serial 11 as lost and then
    // bit 0 reports 12 as delivered.
    for (uint32_t k = n; k-- > 0;) {
        uint8_t status = uint8_t((mask >> k) & 1u);
        if (status == 0)
            ++m_packetsNotifiedLost;
        m_statuses.push_back(status);
        ++m_packetsConfirmed;
    }
    if (m_packetsConfirmed <= m_packetsSent)
        return true;
    std::string text = "numconfirmed > numSent nc: " + std::to_string(m_packetsConfirmed) +
                       " ns: " + std::to_string(m_packetsSent);
    DebugMessage(DTWarning, c_swConnectionSource, __LINE__) << text;
    DebugMessage(DTError, c_swConnectionSource, __LINE__) << text;
    return false;
}

// Makes processAck's comparison in advance, without changing anything; processAck finds an excess
// only after it has queued the statuses. A distance above 31 fits because processAck ignores it.
bool SWConnection::ackFits(uint32_t ackSerial) const
{
    uint32_t n = serialDistance(ackSerial, uint32_t(m_lastAcknowledgedSerial));
    return n > 31 || m_packetsConfirmed + n <= m_packetsSent;
}

void SWConnection::markLost(uint32_t count)
{
    m_packetsLost += count;
    // Shifting a 32-bit value by 32 or more is undefined in C++, so a loss that long empties the
    // history directly.
    m_ackMask = count >= 32 ? 0 : m_ackMask << count;
}

ProtocolResult SWConnection::takeDataPacket(const uint8_t* datagram, uint32_t size, uint32_t now, bool& consistent)
{
    consistent = true;
    ++m_packetsReceived;
    PacketHeader header = readHeader(datagram);
    uint32_t d = header.serial;
    if (!isNewSerial(d, uint32_t(m_lastReceivedSerial)))
        return PRIgnored;
    // A packet that acknowledges more than was sent is not taken at all.
    if (!ackFits(header.ackSerial)) {
        consistent = false;
        return PRIgnored;
    }
    consistent = processAck(header.ackSerial, header.ackMask);
    // The serials between the last one and this one are lost. After 5, serial 8 gives a gap of 2
    // for 6 and 7; a history of binary 1 becomes 100, and accepting 8 below makes it 1001.
    uint32_t gap = serialDistance(d, uint32_t(m_lastReceivedSerial)) - 1;
    if (gap > 0)
        markLost(gap);
    m_lastReceivedSerial = int32_t(d);
    // The serial has already moved on, so a packet without room is entered as lost. The peer then
    // reads a 0 for it and can resend the content, where a 1 would claim a delivery that never
    // happened.
    if (isReceiveQueueFull()) {
        markLost(1);
        return PRRecvBufferOverflow;
    }
    m_ackMask = (m_ackMask << 1) | 1u;
    ++m_packetsAccepted;
    m_bytesReceived += size;
    PacketRecord record;
    record.size = size;
    record.readPosition = c_dataLengthOffset;
    record.serial = d;
    record.receiveTime = now;
    // The cast only fits the record's pointer type: insert reads the bytes and copies them into
    // its own slot.
    record.data = const_cast<uint8_t*>(datagram);
    m_receiveQueue.insert(record);
    return PROk;
}

void SWConnection::skipTo(uint32_t serial)
{
    serial &= c_serialMask;
    if (!isNewSerial(serial, uint32_t(m_lastReceivedSerial)))
        return;
    // Unlike the gap in takeDataPacket, the named serial counts too, since a ping carries no data:
    // after 5, a ping naming 7 marks both 6 and 7 as lost. A data packet 7 arriving later is then
    // no longer new and is ignored.
    markLost(serialDistance(serial, uint32_t(m_lastReceivedSerial)));
    m_lastReceivedSerial = int32_t(serial);
}

// The two steps touch separate state: skipTo the receive history, processAck the send side. The
// result speaks for the acknowledgements alone.
bool SWConnection::takePingHeader(const PacketHeader& header, bool skipToSerial)
{
    if (skipToSerial)
        skipTo(header.serial);
    return processAck(header.ackSerial, header.ackMask);
}

bool SWConnection::queueReceived(const PacketRecord& record) { return m_receiveQueue.insert(record); }

// The result must not be zero: PROk would be stored as a data record without bytes, and receive
// would answer it with PRFailed.
bool SWConnection::postResult(int32_t result)
{
    PacketRecord record;
    record.result = result;
    return m_receiveQueue.insert(record);
}

bool SWConnection::isReceiveQueueFull() const { return m_receiveQueue.isFull(); }

ProtocolResult SWConnection::receive(void* destination, uint32_t& length)
{
    PacketRecord* entry = m_receiveQueue.front();
    if (entry == nullptr)
        return PRNoPacket;
    if (entry->result != 0) {
        auto result = ProtocolResult(entry->result);
        m_receiveQueue.removeFront();
        return result;
    }
    // The length, then the check the reader already judged, then the payload.
    const uint32_t at = entry->readPosition;
    const uint32_t payloadAt = at + 2 + uint32_t(c_checkSize);
    // The length is read only if the entry reaches as far as the payload, and the payload must
    // then end within the entry. An entry failing either test, or with length 0, is dropped, so it
    // cannot block those behind it. The caller's length is written only with PROk.
    uint32_t n = payloadAt <= entry->size ? readLE16(entry->data + at) : 0;
    if (n == 0 || payloadAt + n > entry->size) {
        m_receiveQueue.removeFront();
        return PRFailed;
    }
    std::memcpy(destination, entry->data + payloadAt, n);
    length = n;
    entry->readPosition = payloadAt + n;
    m_receiveQueue.removeFront();
    return PROk;
}

// Hands out the oldest status first and leaves the argument untouched when none is waiting.
bool SWConnection::popPacketStatus(uint8_t& status)
{
    if (m_statuses.empty())
        return false;
    status = m_statuses.front();
    m_statuses.pop_front();
    return true;
}

void SWConnection::addLatencySample(uint32_t milliseconds)
{
    m_lastLatency = milliseconds;
    ++m_latencySamples;
    m_latencySum += milliseconds;
    m_maxLatency = std::max(m_maxLatency, milliseconds);
    // The minimum starts at the largest uint32_t, so the first sample replaces it.
    m_minLatency = std::min(m_minLatency, milliseconds);
}

void SWConnection::takeStatsSample()
{
    if (!m_statsEnabled)
        return;
    if (!m_statsRing) {
        // Allocated on first use and zeroed by the member initialisers. If that fails, this sample
        // is skipped and the next one tries again.
        m_statsRing.reset(new (std::nothrow) StatsSample[c_statsRingSize]);
        if (!m_statsRing)
            return;
    }
    uint32_t now = m_clock.now();
    uint32_t elapsed = now - m_lastStatsTime;
    if (elapsed < c_statsPeriod)
        return;
    const float counters[6] = {float(m_bytesSent),   float(m_bytesReceived), float(m_packetsSent),
                               float(m_packetsReceived), float(m_packetsLost), float(m_packetsNotifiedLost)};
    // The counters are totals, so each rate is the growth since the snapshot scaled to a second:
    // 600 more bytes in 500 ms give 600 * 2 = 1200. The early return above keeps elapsed from
    // being zero. counters, rates and m_snapshot share one index order and must be changed
    // together.
    float f = 1000.0f / float(elapsed);
    StatsSample& sample = m_statsRing[m_statsIndex];
    float* rates[6] = {&sample.bytesSent,       &sample.bytesReceived, &sample.packetsSent,
                       &sample.packetsReceived, &sample.packetsLost,   &sample.packetsNotifiedLost};
    for (int i = 0; i < 6; ++i) {
        *rates[i] = (counters[i] - m_snapshot[i]) * f;
        m_snapshot[i] = counters[i];
    }
    sample.latency = m_lastLatency;
    m_statsIndex = (m_statsIndex + 1) % c_statsRingSize;
    m_lastStatsTime = now;
}

bool SWConnection::getStats(StatsSample& sample) const
{
    if (!m_statsEnabled || !m_statsRing)
        return false;
    sample = StatsSample{};
    uint32_t latency = 0;
    // Slots not filled yet count as zeros, so a single sample of 1000 bytes per second averages to
    // 100.
    for (uint32_t i = 0; i < c_statsRingSize; ++i) {
        const StatsSample& s = m_statsRing[i];
        sample.bytesSent += s.bytesSent;
        sample.bytesReceived += s.bytesReceived;
        sample.packetsSent += s.packetsSent;
        sample.packetsReceived += s.packetsReceived;
        sample.packetsLost += s.packetsLost;
        sample.packetsNotifiedLost += s.packetsNotifiedLost;
        latency += s.latency;
    }
    const float n = float(c_statsRingSize);
    sample.bytesSent /= n;
    sample.bytesReceived /= n;
    sample.packetsSent /= n;
    sample.packetsReceived /= n;
    sample.packetsLost /= n;
    sample.packetsNotifiedLost /= n;
    sample.latency = latency / c_statsRingSize;
    return true;
}

void SWConnection::writeReport() const
{
    auto line = [](const std::string& text) { DebugMessage(DTDebug, c_swConnectionSource, __LINE__) << text; };
    const double milliseconds = double(m_clock.milliseconds());
    auto perSecond = [milliseconds](uint32_t counter) {
        // Averages over the whole time on the clock, so 300 packets in 60000 ms give 5. With no
        // time elapsed it gives 0 instead of dividing by zero.
        return milliseconds > 0.0 ? double(counter) * 1000.0 / milliseconds : 0.0;
    };
    line(formatString("~Connection %d", m_id));
    line("");
    line(formatString("Connection Stats %d", m_id));
    line(formatString("Num Packets Sent %d", int(m_packetsSent)));
    line(formatString("Num Bytes Sent %d", int(m_bytesSent)));
    line(formatString("Total Num Packets Received %d", int(m_packetsReceived)));
    line(formatString("Num Packets Accepted %d", int(m_packetsAccepted)));
    line(formatString("Num Bytes Received %d", int(m_bytesReceived)));
    line("");
    line(formatString("Num Packets Lost %d", int(m_packetsLost)));
    line(formatString("Num Packets Notified Lost %d", int(m_packetsNotifiedLost)));
    // Without samples the average would divide by zero and the minimum would still be c_noLatency,
    // so the line is left out.
    if (m_latencySamples > 0)
        line(formatString("max-med-min latency [mS] (%d - %d - %d)", int(m_maxLatency),
                          int(m_latencySum / m_latencySamples), int(m_minLatency)));
    line(formatString("Time connected %f", milliseconds * 0.001));
    line(formatString("Sent Bytes/s %f", perSecond(m_bytesSent)));
    line(formatString("Rcvd Bytes/s %f", perSecond(m_bytesReceived)));
    line(formatString("Sent Packets/s %f", perSecond(m_packetsSent)));
    line(formatString("Rcvd Packets/s %f", perSecond(m_packetsReceived)));
    line(formatString("Acce Packets/s %f", perSecond(m_packetsAccepted)));
    line(formatString("Num Times sendwindow full\t%d", int(m_sendWindowFullCount)));
    line("");
}

} // namespace tovi::kov2::io
