/*
 * Carries a connection from the first request to the last disconnect packet. connect repeats
 * connectStep, which sends a request and reads answers until the server accepts, denies or the
 * attempts are used up; an accept sets the clock, the proof and the connected state. From then on
 * processIncoming, called by the receive thread or the owner, checks each datagram and hands it to
 * a handler, which posts payloads and results to m_connection, where receive() picks them up.
 * Reader and owner calls share the connection, socket and clock under m_receiveMutex, which is
 * taken again by nested calls and so has to be re-entrant.
 */
#include "Engine/IoNetworkProtocolNew/NetClient.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Engine/IoNetworkProtocolNew/INetServer.h"

namespace tovi::kov2::io {

namespace {

constexpr const char* c_netClientSource = "Engine\\IoNetworkProtocolNew\\NetClient";
constexpr int c_timeCriticalPriority = 4;
// UDP may lose any single datagram and nothing acknowledges a disconnect, so the same packet is
// sent several times.
constexpr int c_disconnectRepeats = 3;
// The receive thread waits on the socket this long at most before it looks
// at its stop flag, the ping and the time-out again.
constexpr float c_threadWaitStep = 0.1f;
// One reader pass takes at most this many datagrams, so that a flood cannot
// hold the receive mutex for ever.
constexpr uint32_t c_maxDatagramsPerPass = 1024;
// The longest disconnect text kept.
constexpr size_t c_disconnectTextLimit = 511;

using Lock = std::lock_guard<Mutex>;

} // namespace

// Runs the client's threadBody on a thread of its own. It holds a plain reference, so the client
// has to outlive it; close() sees to that by stopping the thread before anything else.
class NetClientThread : public Thread {
public:
    explicit NetClientThread(NetClient& client) : m_client(client) {}

protected:
    void run() override { m_client.threadBody(); }

private:
    NetClient& m_client;
};

// ---- clock synchronisation ----

void ClockSynchroniser::start()
{
    m_threshold = c_threshold;
    m_fastPingInterval = c_fastPingInterval;
    // Old round trips stay in m_samples, but with the index at 0 and the window not full they are
    // overwritten by new ones before any of them is used.
    m_index = 0;
    m_windowFull = false;
    m_synchronising = true;
}

// Returns the milliseconds to add to the client's clock, 0 for no change. Round trips of 0 or from
// c_maxRoundTrip up do not enter the window. Once it is full, each new sample replaces the oldest.
int32_t ClockSynchroniser::addRoundTrip(uint32_t roundTrip, uint32_t serverTime, uint32_t clientTime)
{
    if (roundTrip > 0 && roundTrip < c_maxRoundTrip) {
        m_samples[m_index] = roundTrip;
        if (++m_index == c_samples) {
            m_index = 0;
            m_windowFull = true;
        }
    }
    if (!m_windowFull)
        return 0;
    // nth_element reorders what it works on, so it gets a copy: m_samples has to stay in order of
    // arrival for the replacement of the oldest to work. Afterwards c_boundPosition holds the
    // value a full sort would put there.
    uint32_t sorted[c_samples];
    std::copy(std::begin(m_samples), std::end(m_samples), sorted);
    std::nth_element(sorted, sorted + c_boundPosition, sorted + c_samples);
    m_bound = sorted[c_boundPosition];
    // A slow round trip says little about when the server read its clock.
    if (roundTrip > m_bound)
        return 0;
    // Unsigned: a server behind the estimate gives a huge d and is always corrected.
    uint32_t d = serverTime + roundTrip / 2 - clientTime;
    // With server time 10000 and round trip 40, the server's clock should read about 10020 now. A
    // client at 9990 gives d = 30, applied only when above the threshold. A client at 10030 gives
    // 4294967286, which the cast turns into -10, so the clock steps back.
    return d > m_threshold ? int32_t(d) : 0;
}

// ---- the client ----

NetClient::NetClient() = default;

NetClient::~NetClient() { close(); }

ProtocolResult NetClient::init(bool useThread)
{
    if (socketLayer == nullptr || !socketLayer->startup()) {
        DebugMessage(DTWarning, c_netClientSource, __LINE__) << "Failed to initialize socketlayer";
        return PRSocketFailed;
    }
    // A second init starts from nothing: the old thread, socket, connection and buffers go first.
    close();
    m_connection.reset(new (std::nothrow) SWConnection());
    if (!m_connection || !m_connection->isComplete()) {
        DebugMessage(DTWarning, c_netClientSource, __LINE__) << "Failed to create connection";
        m_connection.reset();
        return PRAllocFailed;
    }
    m_receiveBuffer = static_cast<uint8_t*>(allocateTransportMemory(c_receiveBufferSize));
    m_streamBuffer = static_cast<uint8_t*>(allocateTransportMemory(c_receiveBufferSize));
    // One of the two may have been obtained; close() gives it back together with the connection.
    if (m_receiveBuffer == nullptr || m_streamBuffer == nullptr) {
        DebugMessage(DTWarning, c_netClientSource, __LINE__) << "Failed to allocate memory";
        close();
        return PRAllocFailed;
    }
    // The reader's packet points at the receive buffer for as long as the buffer lives, so
    // handleDatagram only fills in size and time.
    m_readerPacket.data = m_receiveBuffer;
    m_useThread = useThread && transportThreadsEnabled();
    m_initialised = true;
    return PROk;
}

ProtocolResult NetClient::connect(const std::string& host, int32_t port, bool wait, const std::string& password,
                                  uint32_t timeoutMilliseconds, const std::string& reconnectPassword)
{
    if (!m_initialised)
        return PRFailed;
    ProtocolResult result;
    // Without wait this is a single step. The progress is kept in the members and in the
    // connection's connecting state, so the next call goes on where this one stopped.
    do
        result = connectStep(host, port, wait, password, timeoutMilliseconds, reconnectPassword);
    while (wait && result == PRConnecting);
    // The thread starts only after the accept. Until then the handshake reads into m_receiveBuffer
    // without the mutex, and a second reader would take its answers.
    if (result == PROk && m_useThread)
        return startThread();
    return result;
}

ProtocolResult NetClient::startThread()
{
    // Cleared before the start, because threadBody tests it first and would leave at once if it
    // were still set.
    m_stop = false;
    m_thread = std::make_unique<NetClientThread>(*this);
    if (!m_thread->start("NetClientThread", c_timeCriticalPriority)) {
        DebugMessage(DTError, c_netClientSource, __LINE__) << "clientReceiveThread was not created successfully";
        m_thread.reset();
        // The handshake had succeeded, so the server is told and everything is freed; another try
        // needs init() again.
        close();
        return PRFailed;
    }
    io::sleep(c_threadStartPause);
    return PROk;
}

ProtocolResult NetClient::beginConnect(const std::string& host, int32_t port, const std::string& password)
{
    // Checked before the state changes: a refused start leaves no half-made connect behind.
    if (socketLayer == nullptr)
        return PRSocketFailed;
    if (password.size() >= c_passwordLimit)
        return PRInvalidPassword;
    m_connection->reset();
    // This state tells connectStep that a connect is under way; later steps then skip beginConnect
    // and keep the attempt count.
    m_connection->setState(SWConnection::c_stateConnecting);
    m_stop = false;
    if (!m_socket) {
        m_socket = socketLayer->createConnectedSocket(formatString("%s:%d", host.c_str(), int(port)), false);
        if (!m_socket) {
            DebugMessage(DTWarning, c_netClientSource, __LINE__) << "Failed to create socket";
            return failConnect(PRConnectFailed);
        }
        // Kept for readFromServer, which compares each sender with it.
        m_serverAddress = m_socket->peerAddress();
    }
    m_clock.restart();
    m_sync.stop();
    m_attemptsLeft = c_connectAttempts;
    // Makes the coming step send the first request at once instead of waiting for an attempt to
    // end.
    m_requestPending = true;
    return PROk;
}

ProtocolResult NetClient::connectStep(const std::string& host, int32_t port, bool wait, const std::string& password,
                                      uint32_t timeout, const std::string& reconnectPassword)
{
    if (m_connection->getState() != SWConnection::c_stateConnecting) {
        ProtocolResult started = beginConnect(host, port, password);
        if (started != PROk)
            return started;
    }
    // When the last attempt runs out, the step still returns PRConnecting with a request pending.
    // The next step ends here, before that request is sent.
    if (m_attemptsLeft <= 0) {
        DebugMessage(DTWarning, c_netClientSource, __LINE__) << "Connection Denied, Timed oout";
        return failConnect(PRConnectFailed);
    }
    // The time-out covers the whole connect: 30000 ms gives each attempt 10000 ms.
    const uint32_t attemptTime = timeout / 3;
    if (m_requestPending) {
        m_attemptStart = m_clock.elapsed();
        ConnectRequestPacket request = makeConnectRequest(m_gameVersion, password, reconnectPassword);
        DebugMessage(DTWarning, c_netClientSource, __LINE__) << "Sending connect request";
        if (!m_socket->send(request.data(), uint32_t(request.size()))) {
            DebugMessage(DTWarning, c_netClientSource, __LINE__) << "sendConnectReq failed";
            destroySocket();
            return PRSocketFailed;
        }
        m_requestPending = false;
    }
    ProtocolResult result = readHandshake(wait, attemptTime);
    if (result != PRConnecting)
        return result;
    // The attempt is over without an answer: the next step sends a new request, with a fresh start
    // time.
    if (isLater(m_clock.elapsed(), m_attemptStart, attemptTime)) {
        --m_attemptsLeft;
        m_requestPending = true;
    }
    return PRConnecting;
}

ProtocolResult NetClient::readHandshake(bool wait, uint32_t attemptTime)
{
    // The plain pointer stays valid throughout the loop. A denial can destroy the socket, but
    // deny() never returns PRConnecting, so the loop ends with it.
    std::vector<UDPSocket*> sockets{m_socket.get()};
    for (;;) {
        int size = readFromServer();
        if (size > 0) {
            ProtocolResult result = handleHandshakeDatagram(uint32_t(size));
            if (result != PRConnecting)
                return result;
        }
        if (!wait)
            return PRConnecting;
        uint32_t passed = m_clock.elapsed() - m_attemptStart;
        // Also keeps the subtraction below from wrapping. With 9990 of 10000 ms passed the wait is
        // 11 ms, one more than is left, so that a full wait ends past the limit and not just on
        // it.
        if (passed > attemptTime)
            return PRConnecting;
        // Sleep in the socket wait until an answer comes or the attempt is over.
        if (size <= 0 && socketLayer->waitForData(sockets, float(attemptTime - passed + 1) / 1000.0f) < 0)
            io::sleep(1);
    }
}

ProtocolResult NetClient::handleHandshakeDatagram(uint32_t size)
{
    // PRConnecting here means that the datagram decided nothing and the handshake goes on, as for
    // the types not listed below.
    if (size < c_packetHeaderSize)
        return PRConnecting;
    switch (packetType(m_receiveBuffer)) {
    case PTConnectAccept: return acceptConnection(size);
    case PTConnectDenied: return deny(size);
    default: return PRConnecting;
    }
}

ProtocolResult NetClient::acceptConnection(uint32_t size)
{
    DebugMessage(DTDebug, c_netClientSource, __LINE__) << "Recvd connect accept packet at " << m_clock.elapsed();
    // An accept of another length is taken as a server with a different packet layout.
    if (size != c_connectAcceptSize)
        return PRNewVersion;
    // Both are kept beyond the handshake: the id goes into later pings and disconnects, and the
    // proof is compared with the one in the server's disconnect and late denial.
    m_connectionId = m_receiveBuffer[c_acceptIdOffset];
    m_proof = readProof(m_receiveBuffer);
    // From now on the clock reads the server's time.
    m_clock.addOffset(int32_t(readLE32(m_receiveBuffer + c_acceptTimeOffset) - m_clock.now()));
    m_connection->setAddress(m_serverAddress);
    m_connection->setProof(m_proof);
    ConnectAcceptAckPacket ack = makeConnectAcceptAck(m_connectionId, m_proof);
    if (!m_socket->send(ack.data(), uint32_t(ack.size()))) {
        DebugMessage(DTWarning, c_netClientSource, __LINE__) << "sendConnectAcceptAck failed";
        return PRSocketFailed;
    }
    // Connected only once the acknowledgement has been handed to the socket. The receive time is
    // set as well, so that the time-out counts from the accept.
    m_connection->setState(SWConnection::c_stateConnected);
    m_connection->setId(m_connectionId);
    m_connection->setLastReceiveTime(m_clock.elapsed());
    m_sync.start();
    return PROk;
}

ProtocolResult NetClient::deny(uint32_t size)
{
    DebugMessage(DTDebug, c_netClientSource, __LINE__) << "Recvd connectDenied";
    if (size != c_connectDeniedSize)
        return PRNewVersion;
    int32_t reason = int32_t(readLE32(m_receiveBuffer + c_deniedReasonOffset));
    DebugMessage(DTWarning, c_netClientSource, __LINE__) << connectDeniedText(reason);
    // A denial must not read as success or as "go on": the caller would use
    // a connection that is not there, or ask again for ever.
    if (reason == PROk || reason == PRConnecting)
        reason = PRConnectFailed;
    return failConnect(ProtocolResult(reason));
}

// Ends the attempt and passes the result through. With the state back at none, the next connect
// begins anew with a new socket and all its attempts.
ProtocolResult NetClient::failConnect(ProtocolResult result)
{
    m_connection->setState(SWConnection::c_stateNone);
    destroySocket();
    return result;
}

void NetClient::destroySocket() { m_socket.reset(); }

bool NetClient::getServerAddress(SocketAddress& address) const
{
    if (!m_socket)
        return false;
    address = m_serverAddress;
    return true;
}

// Leaves one datagram from the server in m_receiveBuffer and returns its size. 0 means that
// nothing was there, the read failed, or a full pass brought only other senders. The next call
// overwrites the buffer, so the datagram has to be handled first.
int NetClient::readFromServer()
{
    if (!m_socket || m_receiveBuffer == nullptr)
        return 0;
    for (uint32_t i = 0; i < c_maxDatagramsPerPass; ++i) {
        SocketAddress from;
        int size = m_socket->receive(m_receiveBuffer, c_maxPacketSize, from);
        if (size <= 0)
            return 0;
        // Only the server speaks to us; anybody else is not listened to.
        if (UDPSocket::sameAddress(from, m_serverAddress))
            return size;
    }
    return 0;
}

// ---- the reader ----

ProtocolResult NetClient::processIncoming()
{
    // The receive thread already holds this mutex when it calls; an owner without a thread does
    // not.
    Lock lock(m_receiveMutex);
    if (!m_initialised || !m_socket)
        return PRNoPacket;
    const uint32_t now = m_clock.elapsed();
    checkTimeOut(now);
    sendPingWhenDue(now);
    for (uint32_t count = 0; count < c_maxDatagramsPerPass; ++count) {
        int size = readFromServer();
        if (size <= 0)
            break;
        if (uint32_t(size) < c_packetHeaderSize) {
            DebugMessage(DTDebug, c_netClientSource, __LINE__) << "Invalid packet received";
            return PRIgnored;
        }
        ProtocolResult result = handleDatagram(uint32_t(size));
        // Only PRNoPacket lets the pass read on. Any other result goes to the caller at once, and
        // the datagrams behind it wait in the socket for the next call.
        if (result != PRNoPacket)
            return result;
    }
    return PRNoPacket;
}

void NetClient::checkTimeOut(uint32_t now)
{
    int32_t state = m_connection->getState();
    if (state != SWConnection::c_stateConnecting && state != SWConnection::c_stateConnected)
        return;
    uint32_t last = m_connection->getLastReceiveTime();
    if (!isLater(now, last, m_timeout))
        return;
    DebugMessage(DTDebug, c_netClientSource, __LINE__)
        << formatString("Connection Timed out time %d last %d timeout %d", int(now), int(last), int(m_timeout));
    // Posted to the connection and not returned, so the owner learns of it from receive(),
    // whichever thread does the reading.
    m_connection->postResult(PRTimeOut);
}

void NetClient::sendPingWhenDue(uint32_t now)
{
    if (m_connection->getState() != SWConnection::c_stateConnected)
        return;
    uint32_t interval = c_pingInterval;
    // Pings go out faster until the clock's sample window is full, since no correction is made
    // before that. The minimum keeps the fast interval from ever being longer than the normal one.
    if (m_sync.isSynchronising() && !m_sync.isWindowFull())
        interval = std::min(interval, m_sync.getFastPingInterval());
    if (!isLater(now, m_connection->getLastPingSentTime(), interval))
        return;
    PingRequestPacket ping = makePingRequest(m_connectionId, now);
    m_connection->sendPingRequest(ping, m_socket.get());
    // Set whether or not the ping could be sent, so a failing socket is tried once per interval
    // and not on every pass.
    m_connection->setLastPingSentTime(now);
}

ProtocolResult NetClient::handleDatagram(uint32_t size)
{
    const uint32_t now = m_clock.elapsed();
    m_readerPacket.size = size;
    m_readerPacket.receiveTime = now;
    // Data and pings without this session's check were not sent by our
    // server: they change nothing, not even the time-out, and the pass reads on.
    if (checkOffset(packetType(m_receiveBuffer)) != 0 && !m_connection->passesCheck(m_receiveBuffer, size, now))
        return PRNoPacket;
    // Comes after the check above, so that datagrams failing it cannot keep a dead connection
    // alive.
    m_connection->setLastReceiveTime(now);
    switch (packetType(m_receiveBuffer)) {
    case PTConnectAccept:
        DebugMessage(DTDebug, c_netClientSource, __LINE__) << "Got Connect Accept at " << now;
        if (size == c_connectAcceptSize) {
            // Our acknowledgement was lost: the server asks again.
            ConnectAcceptAckPacket ack = makeConnectAcceptAck(m_connectionId, m_proof);
            if (!m_socket->send(ack.data(), uint32_t(ack.size()))) {
                DebugMessage(DTWarning, c_netClientSource, __LINE__) << "sendConnectAcceptAck failed";
                return PRSocketFailed;
            }
        }
        return PRNoPacket;
    case PTDisconnect: return handleDisconnectPacket(size);
    case PTConnectDenied:
        // A server that wanted proof of our address before judging the password
        // says no only now, with the accept's proof: without it, anybody could end us.
        if (size != c_connectDeniedSize || readProof(m_receiveBuffer) != m_proof)
            return PRIgnored;
        DebugMessage(DTWarning, c_netClientSource, __LINE__)
            << connectDeniedText(int32_t(readLE32(m_receiveBuffer + c_deniedReasonOffset)));
        // The reason is posted before PRDisconnect, so the owner reads why before it reads that
        // the connection has ended.
        m_connection->postResult(int32_t(readLE32(m_receiveBuffer + c_deniedReasonOffset)));
        m_connection->postResult(PRDisconnect);
        return PRDisconnect;
    case PTPingRequest: {
        ProtocolResult result = handlePingRequest(size);
        // A ping answered well is no news for the caller, so PROk becomes PRNoPacket and the pass
        // continues; a failure ends it.
        return result == PROk ? PRNoPacket : result;
    }
    case PTPingResponse: handlePingResponse(size); return PRNoPacket;
    case PTData: {
        bool consistent = true;
        ProtocolResult result = m_connection->takeDataPacket(m_receiveBuffer, size, now, consistent);
        // disconnect() only tells the server. It takes the mutex again, which the reader already
        // holds.
        if (!consistent)
            disconnect(PRDisconnect);
        return result;
    }
    default:
        DebugMessage(DTDebug, c_netClientSource, __LINE__)
            << formatString("Invalid packet type %d", int(packetType(m_receiveBuffer)));
        return PRIgnored;
    }
}

// Logs a size that differs from the expected one and clears what is missing: if 10 of 16 bytes
// came, bytes 10 to 15 become 0. A longer packet is left as it is, and the handlers read only the
// fields they know.
void NetClient::padShortPacket(uint32_t size, uint32_t expected, const char* assertion)
{
    if (size == expected)
        return;
    DebugMessage(DTAssert, c_netClientSource, __LINE__, assertion) << "";
    // The packet is used all the same: what did not arrive reads as zeros, not as an older datagram.
    if (size < expected)
        std::memset(m_receiveBuffer + size, 0, expected - size);
}

ProtocolResult NetClient::handleDisconnectPacket(uint32_t size)
{
    // Our server's carries the accept's proof; one without it is a forger's.
    if (readProof(m_receiveBuffer) != m_proof)
        return PRIgnored;
    padShortPacket(size, c_disconnectSize, "size == sizeof(DisconnectPacket)");
    m_connection->postResult(int32_t(readLE32(m_receiveBuffer + c_disconnectReasonOffset)));
    m_connection->postResult(PRDisconnect);
    // Kept until another disconnect packet replaces it; close() does not clear it, so the text can
    // still be asked for afterwards.
    m_disconnectText = readTextField(m_receiveBuffer + c_disconnectTextOffset, c_disconnectTextLimit);
    return PRDisconnect;
}

ProtocolResult NetClient::handlePingRequest(uint32_t size)
{
    padShortPacket(size, c_pingRequestSize, "size == sizeof(PingRequestPacket)");
    bool consistent =
        m_connection->takePingHeader(readHeader(m_receiveBuffer), m_receiveBuffer[c_pingRequestFlagOffset] == 1);
    // Sends the server's own time stamp back, so that the server can measure the round trip, and
    // adds this client's synchronised clock.
    PingResponsePacket response =
        makePingResponse(m_connectionId, readLE32(m_receiveBuffer + c_pingTimeOffset), m_clock.now());
    if (m_connection->sendPingResponse(response, m_socket.get()) != PROk) {
        DebugMessage(DTWarning, c_netClientSource, __LINE__) << "Failed to send ping response, closing connection";
        m_connection->postResult(PRSocketFailed);
        return PRSocketFailed;
    }
    // Looked at only after the answer has gone out, so even a ping with an inconsistent header
    // gets its response.
    if (!consistent)
        disconnect(PRDisconnect);
    return PROk;
}

void NetClient::handlePingResponse(uint32_t size)
{
    padShortPacket(size, c_pingResponseSize, "size == sizeof(PingResponsePacket)");
    bool consistent =
        m_connection->takePingHeader(readHeader(m_receiveBuffer), m_receiveBuffer[c_pingResponseFlagOffset] == 1);
    // The response brings back the elapsed time that sendPingWhenDue wrote into the request: sent
    // at 5000 and answered at 5060 makes a round trip of 60 ms. The subtraction is unsigned and
    // stays right when the counter wraps.
    uint32_t roundTrip = m_clock.elapsed() - readLE32(m_receiveBuffer + c_pingTimeOffset);
    m_connection->addLatencySample(roundTrip);
    // addRoundTrip gives 0 while its window fills, for slow round trips and for small differences,
    // and the clock then stays as it is.
    if (m_sync.isSynchronising())
        m_clock.addOffset(m_sync.addRoundTrip(roundTrip, readLE32(m_receiveBuffer + c_pingResponseTimeOffset),
                                              m_clock.now()));
    if (!consistent)
        disconnect(PRDisconnect);
}

void NetClient::threadBody()
{
    // The pointer is taken once for the thread's whole life, so the socket must not be destroyed
    // while the thread runs.
    std::vector<UDPSocket*> sockets{m_socket.get()};
    while (!m_stop) {
        // Waits without the mutex, so that the owner can send and receive in the meantime.
        socketLayer->waitForData(sockets, c_threadWaitStep);
        Lock lock(m_receiveMutex);
        for (;;) {
            ProtocolResult result = processIncoming();
            // On a full receive queue the loop has to leave and release the mutex, because the
            // owner needs it to take payloads out. Other results, a disconnect among them, do not
            // stop the reading.
            if (result == PRNoPacket || result == PRRecvBufferOverflow)
                break;
        }
    }
    DebugMessage(DTDebug, c_netClientSource, __LINE__) << "Exiting clientReceiveThread";
}

void NetClient::stopThread()
{
    // The flag comes before stop(): the loop sees it after its present wait, 0.1 s at most, and
    // the pass that follows.
    m_stop = true;
    m_thread->stop();
    m_thread.reset();
}

// ---- leaving ----

ProtocolResult NetClient::disconnect(int32_t reason)
{
    // Sends the packets and leaves the socket and the connection in place; close() is what frees
    // them. Without a socket there is nobody to tell, which counts as success.
    Lock lock(m_receiveMutex);
    if (!m_socket)
        return PROk;
    DisconnectPacket packet = makeDisconnect(m_connectionId, reason, "", m_proof);
    for (int i = 0; i < c_disconnectRepeats; ++i)
        if (!m_socket->send(packet.data(), uint32_t(packet.size())))
            DebugMessage(DTWarning, c_netClientSource, __LINE__) << "send failed";
    return PROk;
}

void NetClient::close()
{
    // The thread goes first and before the mutex is taken, since its loop needs that mutex to get
    // back to the stop flag. The disconnect follows while the socket still exists, and only then
    // are the buffers and the socket released.
    if (m_thread)
        stopThread();
    if (m_socket)
        disconnect(PRDisconnect);
    Lock lock(m_receiveMutex);
    m_initialised = false;
    freeTransportMemory(m_receiveBuffer);
    freeTransportMemory(m_streamBuffer);
    m_receiveBuffer = nullptr;
    m_streamBuffer = nullptr;
    m_readerPacket.data = nullptr;
    destroySocket();
    m_connection.reset(); // writes its report
    m_sync.stop();
}

// ---- the owner's traffic ----

ProtocolResult NetClient::sendBitStream(BitStream& stream, uint32_t flags)
{
    return send(stream.getData(), stream.getSizeInBytes(), flags);
}

ProtocolResult NetClient::send(const void* data, uint32_t length, uint32_t)
{
    Lock lock(m_receiveMutex);
    if (!m_connection)
        return PRFailed;
    // Only queues the payload; it goes to the socket with flush().
    return m_connection->queueData(data, length);
}

ProtocolResult NetClient::flush()
{
    Lock lock(m_receiveMutex);
    if (!m_initialised || !m_socket)
        return PRFailed;
    return m_connection->send(m_socket.get());
}

bool NetClient::getPacketStatus(uint8_t& status)
{
    Lock lock(m_receiveMutex);
    return m_connection && m_connection->popPacketStatus(status);
}

ProtocolResult NetClient::receiveBitStream(BitStream& stream)
{
    if (m_streamBuffer == nullptr)
        return PRNoPacket;
    uint32_t length = 0;
    // Uses a buffer of its own: receive() gives up the mutex on return, and the reader may then
    // overwrite m_receiveBuffer while the stream is still being filled.
    ProtocolResult result = receive(m_streamBuffer, length);
    if (result != PROk)
        return result;
    stream.reset();
    if (!stream.setData(m_streamBuffer, length))
        return PRPacketTooBig;
    stream.seek(0);
    stream.setMode(BitStream::c_modeRead);
    return PROk;
}

ProtocolResult NetClient::receive(void* destination, uint32_t& length)
{
    Lock lock(m_receiveMutex);
    // Asks for the connection only, not for a socket, so results already posted can be read after
    // the socket has gone.
    if (!m_connection)
        return PRNoPacket;
    return m_connection->receive(destination, length);
}

float NetClient::getPacketLoss()
{
    Lock lock(m_receiveMutex);
    return m_socket ? m_socket->getPacketLoss() : 0.0f;
}

void NetClient::setPacketLoss(float loss)
{
    Lock lock(m_receiveMutex);
    // The value lives in the socket: without one it is dropped, and a newly created socket does
    // not take it over.
    if (m_socket)
        m_socket->setPacketLoss(loss);
}

void NetClient::setStatsEnabled(bool enabled)
{
    Lock lock(m_receiveMutex);
    if (m_connection)
        m_connection->setStatsEnabled(enabled);
}

bool NetClient::getStatsEnabled()
{
    Lock lock(m_receiveMutex);
    return m_connection && m_connection->getStatsEnabled();
}

bool NetClient::isConnected()
{
    Lock lock(m_receiveMutex);
    return m_connection && m_connection->getState() == SWConnection::c_stateConnected;
}

bool NetClient::getLatency(uint32_t& milliseconds)
{
    Lock lock(m_receiveMutex);
    if (!m_connection)
        return false;
    // A true return says that a connection object exists, not that a ping has been answered yet.
    milliseconds = m_connection->getLastLatency();
    return true;
}

bool NetClient::getStats(ConnectionStats& stats)
{
    Lock lock(m_receiveMutex);
    StatsSample sample;
    if (!m_connection || !m_connection->getStats(sample))
        return false;
    stats = toConnectionStats(sample);
    return true;
}

uint32_t NetClient::getTime()
{
    Lock lock(m_receiveMutex);
    // Corrections from ping responses can be negative, so a later call may return a smaller value
    // than an earlier one.
    return m_clock.now();
}

std::string NetClient::getDisconnectText()
{
    Lock lock(m_receiveMutex);
    // The copy is made under the mutex, as the reader may be replacing the text at that moment.
    return m_disconnectText;
}

} // namespace tovi::kov2::io
