/*
 * Wraps the BSD socket calls so that callers see a bool or a TcpResult instead of errno. A server
 * creates, binds and listens, then accepts connections and moves bytes on the accepted sockets
 * until it closes them. Failures leave their code in a per-thread variable that success does not
 * clear, so tcpLastError is meaningful only after a call that did not succeed. IPv4 addresses pass
 * through in network byte order, while ports are converted here.
 */
#include "Platform/PlatformTcp.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace tovi::platform {

namespace {

thread_local int t_tcpLastError = 0;

// Must run straight after the failed call, before anything else can overwrite errno. It returns
// false so that callers can record the error and fail in one statement.
bool tcpFail()
{
    t_tcpLastError = errno;
    return false;
}

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

sockaddr_in makeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = address;
    in.sin_port = htons(port);
    return in;
}

} // namespace

bool tcpStartup() { return true; }

void tcpCleanup() {}

TcpSocket tcpCreateStream()
{
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        tcpFail();
        return c_invalidTcpSocket;
    }
    return s;
}

bool tcpSetReuseAddress(TcpSocket socket, bool on)
{
    int value = on ? 1 : 0;
    if (::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value) != 0)
        return tcpFail();
    return true;
}

bool tcpSetNonBlocking(TcpSocket socket)
{
    // The flags are read first so that adding O_NONBLOCK keeps the others.
    int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0)
        return tcpFail();
    return true;
}

bool tcpResolveIPv4(const std::string& host, uint32_t& address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (status != 0 || list == nullptr) {
        t_tcpLastError = status;
        return false;
    }
    address = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(list);
    return true;
}

bool tcpBind(TcpSocket socket, uint32_t address, uint16_t port)
{
    sockaddr_in in = makeAddress(address, port);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0)
        return tcpFail();
    return true;
}

bool tcpListen(TcpSocket socket, int backlog)
{
    if (::listen(socket, backlog) != 0)
        return tcpFail();
    return true;
}

int tcpMaxBacklog() { return SOMAXCONN; }

bool tcpLocalPort(TcpSocket socket, uint16_t& port)
{
    sockaddr_in in{};
    socklen_t length = sizeof in;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&in), &length) != 0)
        return tcpFail();
    port = ntohs(in.sin_port);
    return true;
}

TcpResult tcpAccept(TcpSocket socket, TcpSocket& accepted, uint32_t& peerAddress, uint16_t& peerPort)
{
    sockaddr_in in{};
    socklen_t length = sizeof in;
    // Linux does not pass the listener's O_NONBLOCK on to the accepted socket; a caller that wants
    // it sets it with tcpSetNonBlocking.
    int s = ::accept4(socket, reinterpret_cast<sockaddr*>(&in), &length, SOCK_CLOEXEC);
    if (s < 0) {
        int error = errno;
        t_tcpLastError = error;
        accepted = c_invalidTcpSocket;
        // A connection reset before it was taken is simply gone.
        return wouldBlock(error) || error == ECONNABORTED || error == EINTR ? TcpResult::WouldBlock
                                                                             : TcpResult::Error;
    }
    accepted = s;
    peerAddress = in.sin_addr.s_addr;
    peerPort = ntohs(in.sin_port);
    return TcpResult::Ok;
}

TcpResult tcpReceive(TcpSocket socket, void* buffer, size_t size, size_t& moved)
{
    moved = 0;
    ssize_t n = ::recv(socket, buffer, size, 0);
    if (n > 0) {
        moved = static_cast<size_t>(n);
        return TcpResult::Ok;
    }
    // recv also gives 0 for a zero-sized request, which says nothing about the peer, so that case
    // is Ok with moved 0.
    if (n == 0)
        return size == 0 ? TcpResult::Ok : TcpResult::Closed;
    int error = errno;
    t_tcpLastError = error;
    return wouldBlock(error) || error == EINTR ? TcpResult::WouldBlock : TcpResult::Error;
}

TcpResult tcpSend(TcpSocket socket, const void* data, size_t size, size_t& moved)
{
    moved = 0;
    ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
    if (n >= 0) {
        // May be less than size: if 1000 of 4000 bytes fit in the send buffer, the result is Ok
        // with moved 1000, and the caller still has 3000 to send.
        moved = static_cast<size_t>(n);
        return TcpResult::Ok;
    }
    int error = errno;
    t_tcpLastError = error;
    return wouldBlock(error) || error == EINTR ? TcpResult::WouldBlock : TcpResult::Error;
}

bool tcpShutdown(TcpSocket socket)
{
    // The descriptor stays open after this and still needs tcpClose.
    if (::shutdown(socket, SHUT_RDWR) != 0)
        return tcpFail();
    return true;
}

bool tcpClose(TcpSocket socket)
{
    if (::close(socket) != 0)
        return tcpFail();
    return true;
}

int tcpLastError() { return t_tcpLastError; }

std::string ipv4ToText(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr in{};
    in.s_addr = address;
    if (::inet_ntop(AF_INET, &in, text, sizeof text) == nullptr)
        return "?";
    return text;
}

bool isLoopbackIPv4(uint32_t address) { return (ntohl(address) >> 24) == 127; }

} // namespace tovi::platform
