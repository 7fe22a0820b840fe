#include "Engine/IoNetworkProtocolNew/NetServer.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <tuple>

#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Platform/PlatformRandom.h"

namespace tovi::kov2::io {

namespace {

constexpr const char* c_netServerSource = "Engine\\IoNetworkProtocolNew\\NetServer";
constexpr int c_serverTimeCriticalPriority = 4;
constexpr int c_serverDisconnectRepeats = 3;
// The receive thread looks at its stop flag this often while it waits.
constexpr float c_waitStep = 0.1f;

std::atomic<bool> g_transportThreadsEnabled{true};

using Lock = std::lock_guard<Mutex>;

// Loopback peers are this host's own programs (nobody outside can send from
// there): they share one address, so a cap per address would only pit them
// against each other.
bool isLoopback(const SocketAddress& address) { return (address.ip >> 24) == 127; }

// Zero is what a peer that ignores the proof sends: never a proof.
bool makeProof(uint32_t& proof)
{
    do
        if (!platform::systemRandomBytes(&proof, sizeof proof))
            return false;
    while (proof == 0);
    return true;
}

} // namespace

void setTransportThreadsEnabled(bool enabled) { g_transportThreadsEnabled = enabled; }

bool transportThreadsEnabled() { return g_transportThreadsEnabled; }

class NetServerThread : public Thread {
public:
    explicit NetServerThread(NetServer& server) : m_server(server) {}

protected:
    void run() override { m_server.threadBody(); }

private:
    NetServer& m_server;
};

NetServer::NetServer() = default;

NetServer::~NetServer()
{
    if (m_serverThread)
        stopThread();
    m_connections.clear();
    freeTransportMemory(m_receiveBuffer);
}

ProtocolResult NetServer::init(const std::string& host, int32_t port, bool useThreads)
{
    if (socketLayer == nullptr)
        return PRSocketFailed;
    if (!socketLayer->startup()) {
        DebugMessage(DTWarning, c_netServerSource, __LINE__) << "Failed to initialize socketlayer";
        return PRSocketFailed;
    }
    m_clock.restart();
    std::string bound = host + ":" + std::to_string(port);
    std::unique_ptr<UDPSocket> socket = socketLayer->createBoundSocket(bound, false);
    if (!socket) {
        DebugMessage(DTWarning, c_netServerSource, __LINE__) << "Failed to bind socket";
        // The start ends here: say which port, for the port is the usual cause.
        DebugMessage(DTError, c_netServerSource, __LINE__)
            << "UDP port " << port << " on " << (host.empty() ? std::string("every address") : host)
            << " is taken or cannot be bound";
        shutdown();
        return PRSocketFailed;
    }
    m_boundAddress = bound;
    m_port = port;
    m_socket = std::move(socket);
    freeTransportMemory(m_receiveBuffer);
    m_receiveBuffer = static_cast<uint8_t*>(allocateTransportMemory(c_receiveBufferSize));
    if (m_receiveBuffer == nullptr) {
        DebugMessage(DTWarning, c_netServerSource, __LINE__) << "Failed to allocate memory";
        return PRAllocFailed;
    }
    m_readerPacket.data = m_receiveBuffer;

    // The id pool and the flag come before the thread, which reads them at once.
    // Every id there is, not only the maximum's: a connection the owner is
    // closing keeps its id while a newcomer takes its place.
    m_freeIds.clear();
    for (uint32_t id = c_maxConnectionsLimit; id-- > 0;)
        m_freeIds.push_back(int32_t(id));
    m_receivePosition = 0;
    m_initialised = true;

    m_useThreads = useThreads && transportThreadsEnabled();
    DebugMessage(DTDebug, c_netServerSource, __LINE__) << "Should we use threads " << int(m_useThreads);
    if (m_useThreads && !startThread()) {
        shutdown();
        return PRFailed;
    }
    return PROk;
}

void NetServer::shutdown()
{
    DebugMessage(DTDebug, c_netServerSource, __LINE__) << "Netserver shutdown";
    DebugMessage(DTDebug, c_netServerSource, __LINE__) << " Server:Total Packets received " << m_totalPacketsReceived;
    DebugMessage(DTDebug, c_netServerSource, __LINE__)
        << " Server:Total Packets sent " << (m_socket ? m_socket->getPacketsSent() : 0);
    {
        Lock lock(m_receiveMutex);
        for (auto& [id, entry] : m_connections) {
            int32_t state = entry.connection->getState();
            if (state == SWConnection::c_stateConnecting || state == SWConnection::c_stateConnected)
                disconnect(id, PRDisconnect, "");
        }
    }
    if (m_serverThread)
        stopThread();
    Lock lock(m_receiveMutex);
    m_initialised = false;
    freeTransportMemory(m_receiveBuffer);
    m_receiveBuffer = nullptr;
    m_readerPacket.data = nullptr;
    m_socket.reset();
}

NetServer::Entry* NetServer::findEntry(int32_t id)
{
    auto found = m_connections.find(id);
    return found != m_connections.end() ? &found->second : nullptr;
}

SWConnection* NetServer::findConnection(int32_t id)
{
    Entry* entry = findEntry(id);
    return entry != nullptr ? entry->connection.get() : nullptr;
}

ProtocolResult NetServer::sendBitStream(int32_t id, BitStream& stream, uint32_t flags)
{
    return send(id, stream.getData(), stream.getSizeInBytes(), flags);
}

ProtocolResult NetServer::send(int32_t id, const void* data, uint32_t length, uint32_t)
{
    Lock lock(m_receiveMutex);
    SWConnection* connection = findConnection(id);
    if (connection == nullptr)
        return PRInvalidParam;
    return connection->queueData(data, length);
}

ProtocolResult NetServer::flush(int32_t id)
{
    Lock lock(m_receiveMutex);
    SWConnection* connection = findConnection(id);
    if (connection == nullptr)
        return PRFailed;
    connection->send(m_socket.get());
    return PROk;
}

ProtocolResult NetServer::flushAll()
{
    Lock lock(m_receiveMutex);
    if (!m_initialised)
        return PRFailed;
    for (auto& [id, entry] : m_connections)
        entry.connection->send(m_socket.get());
    return PROk;
}

ProtocolResult NetServer::receive(int32_t& id, void* destination, uint32_t& length)
{
    Lock lock(m_receiveMutex);
    for (auto i = m_connections.lower_bound(m_receivePosition); i != m_connections.end(); ++i) {
        id = i->first;
        ProtocolResult result = i->second.connection->receive(destination, length);
        if (result != PRNoPacket) {
            m_receivePosition = i->first;
            return result;
        }
    }
    m_receivePosition = 0;
    return PRNoPacket;
}

ProtocolResult NetServer::poll(int32_t& id)
{
    Lock lock(m_receiveMutex);
    id = -1;
    if (m_initialised) {
        update();
        processIncoming();
    }
    return PRNoPacket;
}

bool NetServer::setPassword(const std::string& password)
{
    if (password.size() > c_maxPasswordLength)
        return false;
    m_password = password;
    return true;
}

bool NetServer::setReconnectPassword(const std::string& password, int32_t slots)
{
    if (password.size() > c_maxReconnectPasswordLength)
        return false;
    Lock lock(m_receiveMutex);
    m_reconnectPassword = password;
    m_reconnectSlots = slots;
    m_reconnectWindow = c_reconnectWindow;
    return true;
}

bool NetServer::setReservedPassword(const std::string& password, int32_t slots)
{
    if (password.size() > c_maxPasswordLength)
        return false;
    Lock lock(m_receiveMutex);
    m_reservedPassword = password;
    m_reservedSlots = slots;
    m_freeReservedSlots = slots;
    return true;
}

void NetServer::setMaxConnections(uint32_t count)
{
    if (count <= c_maxConnectionsLimit)
        m_maxConnections = count;
}

bool NetServer::addAddressBan(const std::string& address, const std::string& duration)
{
    Lock lock(m_receiveMutex);
    return m_socket != nullptr && m_bans.add(address, duration);
}

bool NetServer::removeAddressBan(const std::string& address)
{
    Lock lock(m_receiveMutex);
    return m_bans.remove(address);
}

void NetServer::clearBans()
{
    Lock lock(m_receiveMutex);
    m_bans.clear();
}

bool NetServer::listBans(std::vector<std::string>& lines, bool verbose)
{
    Lock lock(m_receiveMutex);
    m_bans.list(lines, verbose);
    return true;
}

bool NetServer::expireBans()
{
    Lock lock(m_receiveMutex);
    m_bans.expire();
    return true;
}

bool NetServer::getPacketStatus(int32_t id, uint8_t& status)
{
    Lock lock(m_receiveMutex);
    SWConnection* connection = findConnection(id);
    return connection != nullptr && connection->popPacketStatus(status);
}

void NetServer::releaseSlots(SWConnection& connection)
{
    if (!connection.usesReservedSlot())
        return;
    connection.setUsesReservedSlot(false);
    m_freeReservedSlots = std::min(m_freeReservedSlots + 1, m_reservedSlots);
}

ProtocolResult NetServer::disconnect(int32_t id, int32_t reason, const std::string& text)
{
    Lock lock(m_receiveMutex);
    Entry* entry = findEntry(id);
    if (entry == nullptr || entry->pendingRemoval)
        return PRFailed;
    SWConnection& connection = *entry->connection;
    releaseSlots(connection);
    // A peer that never answered an accept may be anybody's spoofed address: it hears nothing.
    if (entry->everConnected && m_socket) {
        m_socket->setPeerAddress(connection.address());
        // With the proof: the client believes no disconnect that lacks it.
        DisconnectPacket packet = makeDisconnect(m_serverId, reason, text, entry->proof);
        for (int i = 0; i < c_serverDisconnectRepeats; ++i) {
            DebugMessage(DTWarning, c_netServerSource, __LINE__)
                << "sending disconnect packet with reason=\"" << text << "\"";
            if (!m_socket->send(packet.data(), uint32_t(packet.size())))
                DebugMessage(DTWarning, c_netServerSource, __LINE__) << "send failed";
        }
    }
    entry->pendingRemoval = true;
    m_pendingRemovals.push_back(id);
    return PROk;
}

uint32_t NetServer::getConnectionCount()
{
    Lock lock(m_receiveMutex);
    return uint32_t(m_connections.size());
}

float NetServer::getPacketLoss()
{
    Lock lock(m_receiveMutex);
    return m_socket ? m_socket->getPacketLoss() : 0.0f;
}

void NetServer::setPacketLoss(float loss)
{
    Lock lock(m_receiveMutex);
    if (m_socket)
        m_socket->setPacketLoss(loss);
}

void NetServer::setStatsEnabled(int32_t id, bool enabled)
{
    Lock lock(m_receiveMutex);
    if (SWConnection* connection = findConnection(id))
        connection->setStatsEnabled(enabled);
}

bool NetServer::getStatsEnabled(int32_t id)
{
    Lock lock(m_receiveMutex);
    SWConnection* connection = findConnection(id);
    return connection != nullptr && connection->getStatsEnabled();
}

bool NetServer::getStats(int32_t id, ConnectionStats& stats)
{
    Lock lock(m_receiveMutex);
    SWConnection* connection = findConnection(id);
    StatsSample sample;
    if (connection == nullptr || !connection->getStats(sample))
        return false;
    stats = toConnectionStats(sample);
    return true;
}

bool NetServer::getLatency(int32_t id, uint32_t& milliseconds)
{
    Lock lock(m_receiveMutex);
    SWConnection* connection = findConnection(id);
    if (connection == nullptr)
        return false;
    milliseconds = connection->getLastLatency();
    return true;
}

bool NetServer::getAddressText(int32_t id, std::string& text)
{
    Lock lock(m_receiveMutex);
    SWConnection* connection = findConnection(id);
    return connection != nullptr && UDPSocket::addressToString(connection->address(), text);
}

uint32_t NetServer::getIp(int32_t id)
{
    if (id == -1) {
        SocketAddress address;
        return UDPSocket::resolve(m_boundAddress, address) == UDPSocket::c_resolveOk ? UDPSocket::getIp(address) : 0;
    }
    Lock lock(m_receiveMutex);
    SWConnection* connection = findConnection(id);
    return connection != nullptr ? UDPSocket::getIp(connection->address()) : 0;
}

std::string NetServer::getHostAddress()
{
    SocketAddress address;
    if (m_boundAddress.empty() || UDPSocket::resolve(m_boundAddress, address) != UDPSocket::c_resolveOk)
        return "";
    std::string text = UDPSocket::addressToString(address);
    return text.substr(0, text.rfind(':'));
}

void NetServer::setInfoText(const std::string& text)
{
    Lock lock(m_receiveMutex);
    m_infoText = text;
}

bool NetServer::getBoundAddress(SocketAddress& address) const { return m_socket && m_socket->localAddress(address); }

void NetServer::setJoinDeadline(uint32_t milliseconds)
{
    Lock lock(m_receiveMutex);
    m_joinDeadline = milliseconds;
}

void NetServer::setMaxConnectionsPerAddress(uint32_t count)
{
    Lock lock(m_receiveMutex);
    m_maxConnectionsPerAddress = count;
}

void NetServer::markJoined(int32_t id)
{
    Lock lock(m_receiveMutex);
    if (Entry* entry = findEntry(id))
        entry->joined = true;
}

bool NetServer::isIdle(const Entry& entry) const
{
    return !entry.joined && !entry.closing && !entry.pendingRemoval;
}

size_t NetServer::activeCount() const
{
    size_t count = 0;
    for (const auto& [id, entry] : m_connections)
        count += !entry.closing && !entry.pendingRemoval;
    return count;
}

size_t NetServer::activeCountFrom(const SocketAddress& address) const
{
    size_t count = 0;
    for (const auto& [id, entry] : m_connections)
        count += !entry.closing && !entry.pendingRemoval && UDPSocket::sameIp(entry.connection->address(), address);
    return count;
}

size_t NetServer::getHalfOpenCount() const
{
    size_t count = 0;
    for (const auto& [id, entry] : m_connections)
        if (!entry.everConnected && !entry.pendingRemoval)
            ++count;
    return count;
}

void NetServer::postResult(int32_t id, int32_t result)
{
    if (SWConnection* connection = findConnection(id))
        connection->postResult(result);
}

// ---- the receive thread ----

bool NetServer::startThread()
{
    KOV2_ASSERT_MSG(c_netServerSource, m_serverThread == nullptr, "shouldn't have a thread already");
    if (m_serverThread)
        return false;
    m_stopRequested = false;
    m_stop = false;
    m_serverThread = std::make_unique<NetServerThread>(*this);
    if (m_serverThread->start("NetServerThread", c_serverTimeCriticalPriority))
        return true;
    m_serverThread.reset();
    return false;
}

void NetServer::stopThread()
{
    DebugMessage(DTDebug, c_netServerSource, __LINE__) << "vuq: shutting down receive thread";
    if (!m_serverThread) {
        DebugMessage(DTWarning, c_netServerSource, __LINE__) << "should have a thread to stop";
        return;
    }
    DebugMessage(DTDebug, c_netServerSource, __LINE__) << "vuq: setting disconnect state to true";
    {
        Lock lock(m_receiveMutex);
        m_stop = true;
        m_stopRequested = true;
    }
    DebugMessage(DTDebug, c_netServerSource, __LINE__) << "vuq: blocking on thread stop";
    m_serverThread->stop();
    DebugMessage(DTDebug, c_netServerSource, __LINE__) << "vuq: deleting server thread instance";
    m_serverThread.reset();
    DebugMessage(DTDebug, c_netServerSource, __LINE__) << "vuq: receive thread successfully shut down";
}

bool NetServer::waitForTraffic(std::vector<UDPSocket*>& sockets)
{
    for (float waited = 0.0f; waited < c_threadWaitSeconds && !m_stopRequested; waited += c_waitStep) {
        int ready = socketLayer->waitForData(sockets, c_waitStep);
        if (ready != 0)
            return ready > 0;
    }
    return false;
}

void NetServer::threadBody()
{
    std::vector<UDPSocket*> sockets{m_socket.get()};
    for (;;) {
        if (!m_threadMutex.tryLock(c_threadMutexWait))
            break;
        const bool ready = waitForTraffic(sockets);
        bool stop;
        {
            Lock lock(m_receiveMutex);
            update();
            if (ready)
                processIncoming(true);
            stop = m_stop;
        }
        m_threadMutex.unlock();
        if (stop)
            break;
    }
    DebugMessage(DTDebug, c_netServerSource, __LINE__) << "NetServerThread returning from run()";
}

// ---- update: pings, time-outs, removals ----

void NetServer::timeOutConnections(uint32_t now)
{
    for (auto& [id, entry] : m_connections) {
        SWConnection& connection = *entry.connection;
        if (entry.everConnected && m_socket && isLater(now, connection.getLastPingSentTime(), c_pingInterval)) {
            PingRequestPacket ping = makePingRequest(m_serverId, now);
            connection.sendPingRequest(ping, m_socket.get());
            connection.setLastPingSentTime(now);
        }
        int32_t state = connection.getState();
        if (entry.pendingRemoval)
            continue;
        if (entry.closing) {
            // An owner that never closes it: the transport does, after the usual time-out.
            if (isLater(now, entry.closingSince, m_timeout))
                disconnect(id, PRTimeOut, "");
            continue;
        }
        if (m_joinDeadline != 0 && entry.everConnected && !entry.joined &&
            isLater(now, entry.connectedSince, m_joinDeadline)) {
            timeOutIdle(id, entry, now);
            continue;
        }
        if (state == SWConnection::c_stateConnecting && !entry.everConnected) {
            if (isLater(now, entry.connectingSince, c_halfOpenTimeout))
                disconnect(id, PRTimeOut, "");
        } else if (state == SWConnection::c_stateConnecting || state == SWConnection::c_stateConnected) {
            if (!isLater(now, connection.getLastReceiveTime(), m_timeout))
                continue;
            if (state == SWConnection::c_stateConnecting)
                disconnect(id, PRTimeOut, "");
            else
                connection.postResult(PRTimeOut);
        }
    }
}

void NetServer::timeOutIdle(int32_t id, Entry& entry, uint32_t now)
{
    DebugMessage(DTDebug, c_netServerSource, __LINE__) << "conn:" << id << " asked for no player in time";
    entry.closing = true;
    entry.closingSince = now;
    entry.connection->postResult(PRTimeOut);
}

void NetServer::removePending()
{
    for (int32_t id : m_pendingRemovals) {
        auto found = m_connections.find(id);
        if (found == m_connections.end())
            continue;
        m_connections.erase(found); // the connection writes its report
        m_freeIds.push_back(id);
    }
    m_pendingRemovals.clear();
    m_receivePosition = 0;
}

void NetServer::update()
{
    uint32_t now = m_clock.now();
    timeOutConnections(now);
    uint32_t sinceLast = m_updatedBefore ? now - m_lastUpdate : 0;
    if (m_reconnectWindow >= 0)
        m_reconnectWindow -= int32_t(std::min<uint32_t>(sinceLast, uint32_t(c_reconnectWindow) + 1));
    if (m_reconnectWindow < 0 && m_reconnectSlots > 0)
        m_reconnectSlots = 0;
    removePending();
    m_lastUpdate = now;
    m_updatedBefore = true;
}

// ---- the reader ----

ProtocolResult NetServer::processIncoming(bool knownReady)
{
    if (!m_initialised || !m_socket || m_receiveBuffer == nullptr)
        return PRNoPacket;
    if (!knownReady) {
        std::vector<UDPSocket*> sockets{m_socket.get()};
        if (socketLayer == nullptr || socketLayer->waitForData(sockets, 0.0f) <= 0)
            return PRNoPacket;
    }
    for (uint32_t count = 0; count < c_maxDatagramsPerPass; ++count) {
        int size = m_socket->receiveFrom(m_receiveBuffer, c_maxPacketSize);
        if (size <= 0)
            break;
        ++m_totalPacketsReceived;
        if (uint32_t(size) < c_packetHeaderSize)
            continue;
        handleDatagram(uint32_t(size), m_clock.now());
    }
    return PRNoPacket;
}

void NetServer::sendInfoReply(uint32_t now)
{
    if (!m_guard.allowInfoReply(m_socket->peerAddress().ip, now))
        return;
    InfoReplyPacket reply = makeInfoReply(m_infoText);
    m_socket->send(reply.data(), uint32_t(reply.size()));
}

void NetServer::handleDatagram(uint32_t size, uint32_t now)
{
    m_readerPacket.size = size;
    m_readerPacket.receiveTime = now;
    const PacketHeader header = readHeader(m_receiveBuffer);
    if (header.type == PTInfoRequest) {
        sendInfoReply(now);
        return;
    }
    if (header.type == PTConnectRequest) {
        if (size == c_connectRequestSize)
            handleConnectRequest(now);
        return;
    }
    Entry* entry = findEntry(header.connectionId);
    if (entry == nullptr || !UDPSocket::sameAddress(entry->connection->address(), m_socket->peerAddress()))
        return;
    if (entry->closing || entry->pendingRemoval)
        return;
    SWConnection& connection = *entry->connection;
    // Data and pings change serials, acknowledgements and the time-out: a
    // connected peer's must carry its session's check, or whoever names its
    // address and id could write into its stream.
    if (connection.getState() == SWConnection::c_stateConnected && checkOffset(header.type) != 0 &&
        !connection.passesCheck(m_receiveBuffer, size, now))
        return;
    connection.setLastReceiveTime(now);
    if (header.type == PTConnectAcceptAck) {
        handleAcceptAck(header.connectionId, *entry, size, now);
        return;
    }
    if (connection.getState() == SWConnection::c_stateConnecting)
        sendAccept(header.connectionId, *entry, now, true);
    else if (connection.getState() == SWConnection::c_stateConnected)
        handleConnectedPacket(*entry, header, size, now);
}

void NetServer::handleAcceptAck(int32_t id, Entry& entry, uint32_t size, uint32_t now)
{
    // Only a peer that read our accept knows its proof: a forged source does not.
    if (size != c_connectAcceptAckSize)
        return;
    const uint32_t given = readProof(m_receiveBuffer);
    SWConnection& connection = *entry.connection;
    if (connection.getState() == SWConnection::c_stateConnected) {
        // A new session takes the new proof; the old one echoes the old proof
        // to any accept, so a forged request alone renews nothing.
        if (entry.reconnectProof != 0 && given == entry.reconnectProof) {
            entry.proof = entry.reconnectProof;
            entry.reconnectProof = 0;
            connection.setProof(entry.proof);
            connection.postResult(PRNewConnection);
        }
        return;
    }
    if (connection.getState() != SWConnection::c_stateConnecting || given != entry.proof)
        return;
    if (entry.deferredDenial != 0) {
        const SocketAddress peer = connection.address();
        if (m_guard.recordProvenWrongPassword(peer.ip, now))
            DebugMessage(DTWarning, c_netServerSource, __LINE__)
                << "Wrong password from " << UDPSocket::addressToString(SocketAddress{peer.ip, 0})
                << " after too many: no answers for " << ServerGuard::c_blockTime / 1000 << " s";
        sendDenied(peer, entry.deferredDenial, entry.proof);
        removeNow(m_connections.find(id));
        return;
    }
    connection.setState(SWConnection::c_stateConnected);
    connection.setId(id);
    entry.everConnected = true;
    entry.connectedSince = now;
    connection.postResult(PRNewConnection);
}

void NetServer::handleConnectedPacket(Entry& entry, const PacketHeader& header, uint32_t size, uint32_t now)
{
    SWConnection& connection = *entry.connection;
    const uint8_t* packet = m_receiveBuffer;
    switch (header.type) {
    case PTDisconnect:
        // Without the proof it may come from anybody who names the address.
        if (size == c_disconnectSize && readProof(packet) == entry.proof) {
            connection.postResult(int32_t(readLE32(packet + c_disconnectReasonOffset)));
            connection.postResult(PRDisconnect);
        }
        break;
    case PTPingRequest: {
        if (size != c_pingRequestSize || !connection.ackFits(header.ackSerial))
            break;
        bool consistent = connection.takePingHeader(header, packet[c_pingRequestFlagOffset] == 1);
        PingResponsePacket response = makePingResponse(m_serverId, readLE32(packet + c_pingTimeOffset), now);
        if (connection.sendPingResponse(response, m_socket.get()) != PROk) {
            DebugMessage(DTWarning, c_netServerSource, __LINE__) << "Failed to send ping response, closing connection";
            connection.postResult(PRSocketFailed);
        } else if (!consistent) {
            connection.postResult(PRDisconnect);
        }
        break;
    }
    case PTPingResponse: {
        if (size != c_pingResponseSize || !connection.ackFits(header.ackSerial))
            break;
        bool consistent = connection.takePingHeader(header, packet[c_pingResponseFlagOffset] == 1);
        connection.addLatencySample(now - readLE32(packet + c_pingTimeOffset));
        if (!consistent)
            connection.postResult(PRDisconnect);
        break;
    }
    case PTData: {
        // One that acknowledges more than was sent is dropped untaken: it may be forged.
        bool consistent = true;
        connection.takeDataPacket(packet, size, now, consistent);
        if (!consistent)
            DebugMessage(DTDebug, c_netServerSource, __LINE__) << "Dropped a data packet acknowledging unsent ones";
        break;
    }
    default:
        DebugMessage(DTDebug, c_netServerSource, __LINE__) << "Invalid packet type " << int(header.type);
        break;
    }
}

// ---- the handshake ----

void NetServer::sendAccept(int32_t id, Entry& entry, uint32_t now, bool resend)
{
    // A resent accept answers whoever can name the connection: at most a few a second.
    if (resend && !isLater(now, entry.lastAcceptSent, c_acceptResendInterval - 1))
        return;
    entry.lastAcceptSent = now;
    m_socket->setPeerAddress(entry.connection->address());
    const uint32_t proof = entry.reconnectProof != 0 ? entry.reconnectProof : entry.proof;
    ConnectAcceptPacket accept = makeConnectAccept(m_serverId, uint8_t(id), now, proof);
    if (!m_socket->send(accept.data(), uint32_t(accept.size())))
        DebugMessage(DTWarning, c_netServerSource, __LINE__) << "send failed";
}

void NetServer::sendDenied(const SocketAddress& to, int32_t reason, uint32_t proof)
{
    m_socket->setPeerAddress(to);
    ConnectDeniedPacket denied = makeConnectDenied(m_serverId, reason, proof);
    if (!m_socket->send(denied.data(), uint32_t(denied.size())))
        DebugMessage(DTWarning, c_netServerSource, __LINE__) << "send failed";
}

void NetServer::handleConnectRequest(uint32_t now)
{
    const SocketAddress sender = m_socket->peerAddress();
    const uint8_t* request = m_receiveBuffer;
    if (m_guard.isBlocked(sender.ip, now))
        return;
    if (m_bans.isBanned(sender)) {
        sendDenied(sender, PRBanned);
        return;
    }
    auto existing = std::find_if(m_connections.begin(), m_connections.end(), [&](const auto& item) {
        return UDPSocket::sameAddress(item.second.connection->address(), sender);
    });

    PasswordField given = readPasswordField(request + c_requestPasswordOffset);
    PasswordField stored, reserved;
    makePasswordField(m_password, stored);
    makePasswordField(m_reservedPassword, reserved);
    bool passwordOk = sameSecret(given.data(), stored.data(), given.size()) || m_password.empty();
    bool reservedOk = sameSecret(given.data(), reserved.data(), given.size()) || m_reservedPassword.empty();
    int32_t passwordDenial = 0;
    if (m_reservedSlots > 0 && !passwordOk && !reservedOk)
        passwordDenial = PRInvalidReservedPassword;
    else if (m_reservedSlots <= 0 && !passwordOk)
        passwordDenial = PRInvalidPassword;
    // An address that had too many wrong passwords gets its answer only after
    // the proof: a forger of its source learns nothing and silences nobody.
    const bool deferred = passwordDenial != 0 && m_guard.needsProof(sender.ip, now);
    if (passwordDenial != 0 && !deferred) {
        if (m_guard.recordWrongPassword(sender.ip, now))
            DebugMessage(DTWarning, c_netServerSource, __LINE__)
                << "Too many wrong passwords from " << UDPSocket::addressToString(SocketAddress{sender.ip, 0})
                << ": its passwords are judged only after a proof of address";
        sendDenied(sender, passwordDenial);
        return;
    }
    int32_t version = checkVersion(readLE32(request + c_requestProtocolOffset),
                                   readLE32(request + c_requestVersionOffset), m_gameVersion);
    if (version != PROk) {
        sendDenied(sender, version);
        return;
    }
    if (existing != m_connections.end()) {
        // The same peer again: its accept went astray or it reconnects; serials
        // stay as they were. A connected one stays connected until its
        // acknowledgement proves the request was its own.
        Entry& entry = existing->second;
        if (entry.closing || entry.pendingRemoval)
            return;
        SWConnection& connection = *entry.connection;
        if (connection.getState() == SWConnection::c_stateConnected) {
            if (entry.reconnectProof == 0 && !makeProof(entry.reconnectProof))
                return;
        } else {
            connection.setState(SWConnection::c_stateConnecting);
            connection.setLastReceiveTime(now);
            entry.deferredDenial = deferred ? passwordDenial : 0;
        }
        sendAccept(existing->first, entry, now, true);
        return;
    }
    m_guard.noteConnectRequest(sender.ip, now);
    if (!makeRoomFrom(sender, now)) {
        sendDenied(sender, PRServerIsFull);
        return;
    }
    SlotClaim claim;
    int32_t denial = admit(request, reservedOk, claim);
    if (denial == PRServerIsFull && m_joinDeadline != 0) {
        // Full: a connection that only shook hands makes room, at a pace no churn can hurry.
        auto idle = roomWhenFull(now);
        if (idle != m_connections.end() && m_guard.allowHandshakeWhileFull(sender.ip, now)) {
            evict(idle, now);
            claim = SlotClaim{};
            denial = admit(request, reservedOk, claim);
        }
    }
    if (denial != 0) {
        sendDenied(sender, denial);
        return;
    }
    // A password still to be judged claims no reserved or reconnect slot.
    acceptNewConnection(sender, deferred ? SlotClaim{} : claim, now, deferred ? passwordDenial : 0);
}

int32_t NetServer::admit(const uint8_t* request, bool reservedOk, SlotClaim& claim)
{
    const int64_t connections = int64_t(activeCount());
    const int64_t maximum = int64_t(m_maxConnections);
    int64_t freeReserved = m_freeReservedSlots;
    if (m_reservedSlots > 0) {
        if (reservedOk) {
            claim.reserved = true;
            --freeReserved;
        } else if (m_reconnectSlots + connections + m_freeReservedSlots >= maximum) {
            return m_freeReservedSlots > 0 ? PRInvalidReservedPassword : PRServerIsFull;
        }
    }
    if (m_reconnectSlots > 0) {
        uint8_t expected[c_reconnectFieldSize];
        writeTextField(expected, c_reconnectFieldSize, m_reconnectPassword);
        if (m_reconnectPassword.empty() ||
            sameSecret(expected, request + c_requestReconnectOffset, c_reconnectFieldSize))
            claim.reconnect = true;
        else if (freeReserved + connections + m_reconnectSlots >= maximum)
            return PRServerIsFull;
    }
    if (connections >= maximum)
        return PRServerIsFull;
    return PROk;
}

void NetServer::removeNow(Table::iterator entry)
{
    releaseSlots(*entry->second.connection);
    int32_t id = entry->first;
    m_pendingRemovals.erase(std::remove(m_pendingRemovals.begin(), m_pendingRemovals.end(), id),
                            m_pendingRemovals.end());
    m_connections.erase(entry);
    m_freeIds.push_back(id);
}

void NetServer::evictHalfOpen(const SocketAddress& sender)
{
    auto oldestWhere = [this](auto matches) {
        auto oldest = m_connections.end();
        size_t count = 0;
        for (auto i = m_connections.begin(); i != m_connections.end(); ++i) {
            if (i->second.everConnected || i->second.pendingRemoval || !matches(i->second))
                continue;
            ++count;
            if (oldest == m_connections.end() || i->second.sequence < oldest->second.sequence)
                oldest = i;
        }
        return std::make_pair(oldest, count);
    };
    auto [oldestOfAddress, fromAddress] =
        oldestWhere([&](const Entry& e) { return UDPSocket::sameIp(e.connection->address(), sender); });
    if (fromAddress >= c_maxHalfOpenPerAddress) {
        removeNow(oldestOfAddress);
        return;
    }
    auto [oldest, all] = oldestWhere([](const Entry&) { return true; });
    if (all >= c_maxHalfOpen)
        removeNow(oldest);
}

bool NetServer::makeRoomFrom(const SocketAddress& sender, uint32_t now)
{
    if (isLoopback(sender))
        return true;
    size_t idle = 0;
    if (m_joinDeadline != 0)
        for (const auto& [id, entry] : m_connections)
            idle += isIdle(entry) && UDPSocket::sameIp(entry.connection->address(), sender);
    const bool atCap = m_maxConnectionsPerAddress != 0 && activeCountFrom(sender) >= m_maxConnectionsPerAddress;
    if (idle < c_maxIdlePerAddress && !atCap)
        return true;
    // Without the owner's word every connection may be a player's: none is pushed out.
    auto own = m_joinDeadline != 0 ? oldestIdleOf(sender) : m_connections.end();
    if (own == m_connections.end())
        return false;
    evict(own, now);
    return true;
}

NetServer::Table::iterator NetServer::oldestIdleOf(const SocketAddress& address)
{
    // A peer that sent data has started its join: it goes after those that
    // only shook hands or ping, however young they are.
    auto rank = [](const Entry& entry) {
        return std::make_tuple(entry.connection->getPacketsAccepted() != 0, entry.sequence);
    };
    auto oldest = m_connections.end();
    for (auto i = m_connections.begin(); i != m_connections.end(); ++i) {
        if (!isIdle(i->second) || !UDPSocket::sameIp(i->second.connection->address(), address))
            continue;
        if (oldest == m_connections.end() || rank(i->second) < rank(oldest->second))
            oldest = i;
    }
    return oldest;
}

NetServer::Table::iterator NetServer::roomWhenFull(uint32_t now)
{
    // Only a connection that never sent data: a joining client sends it at
    // once, a churn never. Of those, one of the block that asked most
    // lately, the churn's own, so that a joiner who came a moment before
    // it, whose first data may still be on its way (on a loaded machine a
    // second later), stays; within the block the oldest.
    auto rank = [&](const Entry& entry) {
        const uint32_t asked = m_guard.recentRequestsOfBlock(entry.connection->address().ip, now);
        return std::make_tuple(-int64_t(asked), entry.sequence);
    };
    auto chosen = m_connections.end();
    for (auto i = m_connections.begin(); i != m_connections.end(); ++i) {
        if (!isIdle(i->second) || i->second.connection->getPacketsAccepted() != 0)
            continue;
        if (chosen == m_connections.end() || rank(i->second) < rank(chosen->second))
            chosen = i;
    }
    return chosen;
}

void NetServer::evict(Table::iterator entry, uint32_t now)
{
    if (!entry->second.everConnected) {
        removeNow(entry);
        return;
    }
    DebugMessage(DTDebug, c_netServerSource, __LINE__) << "conn:" << entry->first << " idle: makes room";
    entry->second.closing = true;
    entry->second.closingSince = now;
    entry->second.connection->postResult(PRTimeOut);
}

void NetServer::acceptNewConnection(const SocketAddress& sender, const SlotClaim& claim, uint32_t now,
                                    int32_t deferredDenial)
{
    evictHalfOpen(sender);
    uint32_t proof = 0;
    if (m_freeIds.empty() || !makeProof(proof))
        return;
    const int32_t id = m_freeIds.back();
    // A connection that could not be made whole is dropped and the request goes unanswered.
    std::unique_ptr<SWConnection> connection(new (std::nothrow) SWConnection());
    if (!connection || !connection->isComplete())
        return;
    m_freeIds.pop_back();
    if (claim.reserved) {
        --m_freeReservedSlots;
        connection->setUsesReservedSlot(true);
    }
    if (claim.reconnect)
        --m_reconnectSlots;
    connection->setState(SWConnection::c_stateConnecting);
    connection->setAddress(sender);
    connection->setLastReceiveTime(now);
    connection->setProof(proof);
    Entry& entry = m_connections[id];
    entry.connection = std::move(connection);
    entry.connectingSince = now;
    entry.sequence = m_nextSequence++;
    entry.proof = proof;
    entry.deferredDenial = deferredDenial;
    sendAccept(id, entry, now, false);
}

} // namespace tovi::kov2::io
