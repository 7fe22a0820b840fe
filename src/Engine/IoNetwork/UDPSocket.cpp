/*
 * Runs the game's datagram traffic over the socket table and turns address text into addresses and
 * back. The factory functions at the end make a socket, open or openAt gives it a bound handle,
 * and send and the receive calls then move datagrams through it. Both receive paths share read,
 * which hides empty datagrams and errors behind a 0. A socket keeps only its handle and looks up
 * the global table for each call. The peer address and the broadcast flag together decide where
 * send aims.
 */
#include "Engine/IoNetwork/UDPSocket.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/SocketLayer.h"

namespace tovi::kov2 {

namespace {

constexpr const char* c_udpSocketSource = "Engine\\IoNetwork\\UDPSocket";
constexpr int c_errorTooManySockets = 10024;
// Sends are only ever dropped on purpose below this share.
constexpr float c_lossFreePercentage = 99.9f;
// A reader passes over at most this many empty datagrams in one call.
constexpr int c_maxEmptyDatagramsPerRead = 64;
// The most sockets one wait watches.
constexpr size_t c_maxWaitSockets = 64;

// Call this straight after the failed socket call, before another one can replace the last error.
void reportLastError()
{
    if (socketLayer != nullptr)
        io::reportSocketError(socketLayer->errorCode(socketLayer->lastError()));
}

} // namespace

namespace io {

// Expects a number already passed through SocketLayer::errorCode; a host's own error numbering
// would come out as Unknown or as the wrong text.
const char* socketErrorText(int classicCode)
{
    switch (classicCode) {
    case 10004: return "WSAEINTR";
    case 10013: return "WSAEACCES. Permission denied.";
    case 10014: return "WSAEFAULT";
    case 10022: return "WSAEINVAL";
    case 10036: return "WSAEINPROGRESS";
    case 10037: return "WSAEALREADY. operation already in progress";
    case 10038: return "WSAENOTSOCK";
    case 10039: return "WSAEDESTADDREQ";
    case 10040: return "WSAEMSGSIZE";
    case 10045: return "WSAEOPNOTSUPP";
    case 10047: return "WSAEAFNOSUPPORT. Address family not supported by protocol.";
    case 10048: return "WSAEADDRINUSE. Only one usage permitted.";
    case 10049: return "WSAEADDRNOTAVAIL. Request address is not valid in this context.";
    case 10050: return "WSA Net down. Dead network";
    case 10051: return "WSAENETUNREACH";
    case 10052: return "WSAENETRESET";
    case 10053: return "WSAECONNABORTED";
    case 10055: return "WSAENOBUFS";
    case 10057: return "WSAENOTCONN";
    case 10058: return "WSAESHUTDOWN";
    case 10060: return "WSAETIMEDOUT";
    case 10061: return "WSAECONNREFUSED. No connection could be made";
    case 10065: return "WSAEHOSTUNREACH";
    case 10093: return "WSA not initialized";
    default: return "Unknown";
    }
}

void reportSocketError(int classicCode)
{
    // Both are ordinary on a non-blocking datagram socket: nothing is waiting, or an earlier send
    // met a closed port. Logging them would flood the debug output.
    if (classicCode == platform::c_socketErrorWouldBlock || classicCode == platform::c_socketErrorConnectionReset)
        return;
    DebugMessage(DTDebug, c_udpSocketSource, __LINE__) << socketErrorText(classicCode);
}

UDPSocket::~UDPSocket() { close(); }

bool UDPSocket::createHandle()
{
    // Reopening drops the old handle first, so one object never holds two.
    close();
    if (socketLayer == nullptr)
        return false;
    m_handle = socketLayer->createSocket(platform::SocketType::Datagram);
    if (m_handle != platform::c_invalidSocket)
        return true;
    int code = socketLayer->errorCode(socketLayer->lastError());
    // Running out of sockets gets an Error line instead of a Debug one; the text table has no
    // entry for this code.
    if (code == c_errorTooManySockets)
        DebugMessage(DTError, c_udpSocketSource, __LINE__) << "out of socket descs";
    else
        reportSocketError(code);
    return false;
}

bool UDPSocket::open(bool blocking)
{
    // Done before the handle is made, so a failed open also forgets the old peer.
    m_peerAddress = SocketAddress{};
    bool opened = createHandle() && socketLayer->bind(m_handle, SocketAddress{});
    if (opened && setBlocking(blocking))
        return true;
    // A handle still open here means a step after createHandle failed; createHandle writes its own
    // message and leaves no handle. The error is read before close, whose socket call could change
    // it.
    if (isOpen())
        reportLastError();
    close();
    return false;
}

bool UDPSocket::openAt(const std::string& address, bool blocking)
{
    // Unlike open, this leaves the remembered peer as it was. Text that is neither empty nor
    // dotted turns into the broadcast address, so a host name fails at the bind and is not looked
    // up.
    SocketAddress local;
    makeAddress(address, local);
    // No address reuse: with it a second server would bind a port that
    // another holds and both would run on it without a word.
    bool opened = createHandle() && socketLayer->bind(m_handle, local);
    if (opened && setBlocking(blocking))
        return true;
    if (isOpen())
        reportLastError();
    close();
    return false;
}

void UDPSocket::close()
{
    if (m_handle == platform::c_invalidSocket)
        return;
    if (socketLayer != nullptr)
        socketLayer->closeSocket(m_handle);
    // Cleared even without a socket layer, so a second close, or the destructor after it, does
    // nothing.
    m_handle = platform::c_invalidSocket;
}

bool UDPSocket::send(const void* data, uint32_t length)
{
    // The simulated loss: a draw of 0 to 99 above the delivered share drops the datagram. With 75
    // delivered, a draw of 80 drops it and 40 sends it. The caller still gets true, as with a real
    // loss on the way, and the drop is not counted as sent.
    if (m_deliveredPercentage < c_lossFreePercentage && float(std::rand() % 100) > m_deliveredPercentage) {
        DebugMessage(DTDebug, c_udpSocketSource, __LINE__) << "dropping packet";
        return true;
    }
    const SocketAddress& to = m_broadcasting ? m_broadcastAddress : m_peerAddress;
    // A failure is only logged; the count below and the result are the same as for a success.
    if (socketLayer == nullptr || socketLayer->sendTo(m_handle, data, length, to) < 0)
        reportLastError();
    ++m_packetsSent;
    return true;
}

int UDPSocket::read(void* buffer, uint32_t size, SocketAddress& from)
{
    if (socketLayer == nullptr || !isOpen())
        return 0;
    // An empty datagram must not end the read, since callers take 0 to mean that nothing waits.
    // The limit keeps a stream of empty ones from holding the caller here; after 64 the rest wait
    // for the next call.
    for (int empty = 0; empty < c_maxEmptyDatagramsPerRead; ++empty) {
        int got = socketLayer->receiveFrom(m_handle, buffer, size, from);
        if (got > 0)
            return got;
        if (got < 0) {
            if (!socketLayer->wouldBlock())
                reportLastError();
            return 0;
        }
    }
    return 0;
}

int UDPSocket::receiveFrom(void* buffer, uint32_t size)
{
    SocketAddress from;
    int got = read(buffer, size, from);
    // Only a datagram with content moves the peer. The broadcast flag stays, so while broadcasting
    // a reply still goes to the broadcast address.
    if (got > 0)
        m_peerAddress = from;
    return got;
}

int UDPSocket::receive(void* buffer, uint32_t size)
{
    SocketAddress from;
    return read(buffer, size, from);
}

int UDPSocket::receive(void* buffer, uint32_t size, SocketAddress& from) { return read(buffer, size, from); }

bool UDPSocket::setBroadcast(uint16_t port)
{
    // The flag follows the system's answer: after a refusal it is off and send aims at the peer.
    if (socketLayer == nullptr || !socketLayer->setBroadcast(m_handle, port != 0)) {
        reportLastError();
        m_broadcasting = false;
        return false;
    }
    m_broadcasting = port != 0;
    if (m_broadcasting)
        m_broadcastAddress = SocketAddress{platform::c_broadcastAddress, port};
    return true;
}

void UDPSocket::setPeerAddress(const SocketAddress& address)
{
    m_peerAddress = address;
    // Only the flag changes; the socket keeps the system's broadcast permission.
    m_broadcasting = false;
}

bool UDPSocket::localAddress(SocketAddress& address) const
{
    return socketLayer != nullptr && isOpen() && socketLayer->localAddress(m_handle, address);
}

bool UDPSocket::setBlocking(bool blocking)
{
    // The table's function takes the opposite sense, hence the negation. The stored mode changes
    // only once the system has accepted it.
    if (socketLayer == nullptr || !socketLayer->setNonBlocking(m_handle, !blocking)) {
        reportLastError();
        return false;
    }
    m_blocking = blocking;
    return true;
}

int UDPSocket::getProperties(SocketProperties& properties) const
{
    properties = SocketProperties{{1, 1448, 1064, 28, 1}};
    return 1;
}

float UDPSocket::getPacketLoss() const { return 1.0f - m_deliveredPercentage * 0.01f; }

void UDPSocket::setPacketLoss(float loss)
{
    // Kept as the delivered percentage: a loss of 0.25 is stored as 75, and getPacketLoss turns it
    // back into 0.25.
    loss = std::clamp(loss, 0.0f, 1.0f);
    m_deliveredPercentage = (1.0f - loss) * 100.0f;
}

bool UDPSocket::getLocalInterfaces(std::vector<SocketAddress>& addresses)
{
    std::vector<platform::NetworkInterface> interfaces;
    if (socketLayer == nullptr || !socketLayer->localInterfaces(interfaces)) {
        DebugMessage(DTWarning, c_udpSocketSource, __LINE__)
            << "ioctl failed " << (socketLayer != nullptr ? socketLayer->errorCode(socketLayer->lastError()) : 0);
        return false;
    }
    // Cleared only after the query worked, so on a failed query the caller's list keeps its
    // contents.
    addresses.clear();
    DebugMessage(DTDebug, c_udpSocketSource, __LINE__) << "Number of network interfaces found." << interfaces.size();
    for (size_t i = 0; i < interfaces.size(); ++i) {
        SocketAddress address{interfaces[i].ip, 0};
        std::string text = addressToString(address);
        text.resize(text.rfind(':'));
        DebugMessage(DTWarning, c_udpSocketSource, __LINE__) << "interface " << i << "ip " << text;
        if (interfaces[i].loopback)
            DebugMessage(DTWarning, c_udpSocketSource, __LINE__) << "    is loopBack interface.";
        else
            addresses.push_back(address);
    }
    if (!addresses.empty())
        return true;
    DebugMessage(DTWarning, c_udpSocketSource, __LINE__) << " no nonlocal interfaces found";
    return false;
}

uint32_t UDPSocket::getIp(const SocketAddress& address)
{
    return ((address.ip >> 24) & 0xffu) | ((address.ip >> 8) & 0xff00u) | ((address.ip << 8) & 0xff0000u) |
           ((address.ip << 24) & 0xff000000u);
}

bool UDPSocket::splitAddress(const std::string& text, std::string& host, uint16_t& port)
{
    size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        host = text;
        port = 0;
        return true;
    }
    host = text.substr(0, colon);
    // The C library's reading of a leading number: digits only, 0 without any.
    uint32_t value = 0;
    // Stops at the first character that is not a digit, so "14567x" gives 14567 and "host:" gives
    // 0.
    for (size_t i = colon + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + uint32_t(text[i] - '0');
    port = uint16_t(value);
    return true;
}

bool UDPSocket::parseDottedAddress(const std::string& text, uint32_t& ip)
{
    uint32_t result = 0;
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.')
                return false;
            ++at;
        }
        size_t start = at;
        uint32_t value = 0;
        // Stops once the value passes 255, so a long run of digits cannot overflow it: "2560" ends
        // at 256 and is refused below.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= 255)
            value = value * 10 + uint32_t(text[at++] - '0');
        if (at == start || value > 255)
            return false;
        result = (result << 8) | value;
    }
    if (at != text.size())
        return false;
    ip = result;
    return true;
}

int UDPSocket::resolve(const std::string& text, SocketAddress& address, std::vector<SocketAddress>* more)
{
    std::string host;
    uint16_t port = 0;
    splitAddress(text, host, port);
    uint32_t ip = 0;
    // Dotted text is settled here without a name lookup. The length limit catches parts padded
    // with zeros, such as "0000127.0.0.0001", which parse but exceed 15 characters.
    if (!host.empty() && parseDottedAddress(host, ip)) {
        if (host.size() > c_maxDottedLength)
            return c_resolveTooLong;
        address = SocketAddress{ip, port};
        return c_resolveOk;
    }
    std::vector<uint32_t> found;
    std::string name = host;
    // An empty host is replaced by this machine's own name before the lookup. An empty result
    // counts as unknown, which keeps found[0] below valid.
    bool named = socketLayer != nullptr && (!name.empty() || socketLayer->getHostName(name)) &&
                 socketLayer->resolveHost(name, found) && !found.empty();
    if (!named) {
        address = SocketAddress{};
        return c_resolveUnknownHost;
    }
    address = SocketAddress{found[0], port};
    // Appends without clearing, so entries already in the list stay; each address gets the same
    // port.
    if (more != nullptr)
        for (size_t i = 1; i < found.size(); ++i)
            more->push_back(SocketAddress{found[i], port});
    return c_resolveOk;
}

bool UDPSocket::makeAddress(const std::string& text, SocketAddress& address)
{
    std::string host;
    uint16_t port = 0;
    splitAddress(text, host, port);
    uint32_t ip = 0;
    // No lookup happens here, unlike in resolve, where an empty host means this machine and not
    // every address.
    if (host.empty())
        ip = 0;
    else if (!parseDottedAddress(host, ip))
        ip = platform::c_broadcastAddress;
    address = SocketAddress{ip, port};
    return true;
}

bool UDPSocket::addressToString(const SocketAddress& address, std::string& text)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u:%u", (address.ip >> 24) & 0xffu, (address.ip >> 16) & 0xffu,
                  (address.ip >> 8) & 0xffu, address.ip & 0xffu, unsigned(address.port));
    text = buffer;
    return true;
}

std::string UDPSocket::addressToString(const SocketAddress& address)
{
    std::string text;
    addressToString(address, text);
    return text;
}

} // namespace io

std::unique_ptr<io::UDPSocket> SocketLayer::createConnectedSocket(const std::string& address, bool)
{
    auto socket = std::make_unique<io::UDPSocket>();
    io::SocketAddress peer;
    // Resolving comes first, so a bad address costs no system socket. The blocking argument is
    // ignored and the socket is opened non-blocking.
    if (address.empty() || io::UDPSocket::resolve(address, peer) != io::UDPSocket::c_resolveOk ||
        !socket->open(false))
        return nullptr;
    // Must follow open, which resets the peer. No connection is made: the socket still receives
    // from other senders, and receiveFrom may change the peer.
    socket->setPeerAddress(peer);
    return socket;
}

std::unique_ptr<io::UDPSocket> SocketLayer::createBoundSocket(const std::string& address, bool blocking)
{
    auto socket = std::make_unique<io::UDPSocket>();
    if (!socket->openAt(address, blocking))
        return nullptr;
    return socket;
}

std::unique_ptr<io::UDPSocket> SocketLayer::createDatagramSocket()
{
    auto socket = std::make_unique<io::UDPSocket>();
    if (!socket->open(false))
        return nullptr;
    return socket;
}

int SocketLayer::waitForData(const std::vector<io::UDPSocket*>& sockets, float seconds)
{
    std::vector<platform::SocketHandle> readable, writable;
    for (io::UDPSocket* socket : sockets) {
        // Sockets past the limit are left out of this wait, so their order in the list matters.
        if (readable.size() >= c_maxWaitSockets)
            break;
        if (socket == nullptr || !socket->isOpen())
            continue;
        // A socket listed twice takes only one of the 64 places.
        if (std::find(readable.begin(), readable.end(), socket->getHandle()) == readable.end())
            readable.push_back(socket->getHandle());
    }
    // Zero or a negative time polls without waiting. 0.25 seconds gives 250, and a fraction of a
    // millisecond is cut off.
    int milliseconds = seconds <= 0.0f ? 0 : int(seconds * 1000.0f);
    return waitOnSockets(readable, writable, milliseconds);
}

} // namespace tovi::kov2
