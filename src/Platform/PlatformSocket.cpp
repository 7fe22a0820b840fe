#include "Platform/PlatformSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>

namespace tovi::platform {

namespace {

thread_local int t_lastError = 0;

template <class T>
T failed(T result)
{
    t_lastError = errno;
    return result;
}

sockaddr_in toSockaddr(const SocketAddress& address)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address.ip);
    a.sin_port = htons(address.port);
    return a;
}

SocketAddress fromSockaddr(const sockaddr_in& a)
{
    SocketAddress address;
    address.ip = ntohl(a.sin_addr.s_addr);
    address.port = ntohs(a.sin_port);
    return address;
}

} // namespace

bool socketStartup() { return true; }

void socketCleanup() {}

SocketHandle socketCreate(SocketType type)
{
    int s = ::socket(AF_INET, (type == SocketType::Datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    return s < 0 ? failed(c_invalidSocket) : s;
}

void socketClose(SocketHandle socket)
{
    if (socket != c_invalidSocket)
        ::close(socket);
}

bool socketSetNonBlocking(SocketHandle socket, bool nonBlocking)
{
    int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return failed(false);
    flags = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(socket, F_SETFL, flags) == 0 ? true : failed(false);
}

bool socketBind(SocketHandle socket, const SocketAddress& address)
{
    sockaddr_in a = toSockaddr(address);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? true : failed(false);
}

bool socketLocalAddress(SocketHandle socket, SocketAddress& address)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &length) != 0 || a.sin_family != AF_INET)
        return failed(false);
    address = fromSockaddr(a);
    return true;
}

int socketSendTo(SocketHandle socket, const void* data, uint32_t size, const SocketAddress& to)
{
    sockaddr_in a = toSockaddr(to);
    ssize_t sent = ::sendto(socket, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return sent < 0 ? failed(-1) : int(sent);
}

int socketReceiveFrom(SocketHandle socket, void* buffer, uint32_t size, SocketAddress& from)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ssize_t got = ::recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&a), &length);
    if (got < 0)
        return failed(-1);
    from = fromSockaddr(a);
    return int(got);
}

bool socketHostName(std::string& name)
{
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return failed(false);
    name = buffer;
    return true;
}

int socketWait(std::vector<SocketHandle>& readable, std::vector<SocketHandle>& writable, int timeoutMilliseconds)
{
    std::vector<pollfd> fds;
    fds.reserve(readable.size() + writable.size());
    for (SocketHandle s : readable)
        fds.push_back({s, POLLIN, 0});
    for (SocketHandle s : writable)
        fds.push_back({s, POLLOUT, 0});
    int result;
    do {
        result = ::poll(fds.data(), fds.size(), timeoutMilliseconds < 0 ? -1 : timeoutMilliseconds);
    } while (result < 0 && errno == EINTR);
    if (result < 0)
        return failed(-1);

    // Errors and hang-ups count as ready: the next call on the socket reports them.
    auto ready = [](const pollfd& p) { return (p.revents & (p.events | POLLERR | POLLHUP)) != 0; };
    std::vector<SocketHandle> readyRead, readyWrite;
    for (size_t i = 0; i < readable.size(); ++i)
        if (ready(fds[i]))
            readyRead.push_back(readable[i]);
    for (size_t i = 0; i < writable.size(); ++i)
        if (ready(fds[readable.size() + i]))
            readyWrite.push_back(writable[i]);
    readable.swap(readyRead);
    writable.swap(readyWrite);
    return int(readable.size() + writable.size());
}

int socketLastError() { return t_lastError; }

bool socketWouldBlock() { return t_lastError == EAGAIN || t_lastError == EWOULDBLOCK; }

} // namespace tovi::platform
