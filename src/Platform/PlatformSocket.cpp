/*
 * Wraps IPv4 sockets. Callers see addresses and ports in host byte order; toSockaddr and
 * fromSockaddr convert them at the system calls. When a system call fails, failed stores errno for
 * the calling thread, and socketLastError and socketWouldBlock read it, so they are to be asked
 * right after the failure. Handles are plain descriptors that the caller owns and ends with
 * socketClose. socketWait narrows its lists to the sockets ready for the receiving, sending and
 * accepting calls.
 */
#include "Platform/PlatformSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>

namespace tovi::platform {

namespace {

// Success does not clear this, except in socketConnect after a wait, so an old error can still
// stand here after a call that worked.
thread_local int t_socketLastError = 0;

// The argument is evaluated before errno is read, so it must be a plain value and not a call that
// could change errno.
template <class T>
T failed(T result)
{
    t_socketLastError = errno;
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
    // Setting SOCK_CLOEXEC at creation leaves no moment in which a program started by another
    // thread could inherit the socket.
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
    // The current flags are read first so that changing O_NONBLOCK keeps the others.
    int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return failed(false);
    flags = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(socket, F_SETFL, flags) == 0 ? true : failed(false);
}

namespace {
bool setFlagOption(SocketHandle socket, int option, bool on)
{
    int value = on ? 1 : 0;
    return ::setsockopt(socket, SOL_SOCKET, option, &value, sizeof value) == 0 ? true : failed(false);
}
} // namespace

bool socketSetBroadcast(SocketHandle socket, bool broadcast) { return setFlagOption(socket, SO_BROADCAST, broadcast); }

bool socketSetKeepAlive(SocketHandle socket, bool keepAlive) { return setFlagOption(socket, SO_KEEPALIVE, keepAlive); }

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
    // MSG_NOSIGNAL makes a broken stream connection an EPIPE error instead of a SIGPIPE, which by
    // default ends the process.
    ssize_t sent = ::sendto(socket, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return sent < 0 ? failed(-1) : int(sent);
}

int socketReceiveFrom(SocketHandle socket, void* buffer, uint32_t size, SocketAddress& from)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    // A datagram longer than size is cut and its rest lost, without an error. A result of 0 is an
    // empty datagram; from is left alone on failure.
    ssize_t got = ::recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&a), &length);
    if (got < 0)
        return failed(-1);
    from = fromSockaddr(a);
    return int(got);
}

bool socketConnect(SocketHandle socket, const SocketAddress& to, int timeoutMilliseconds)
{
    // The socket stays non-blocking after this call, whether or not the connection succeeds.
    if (!socketSetNonBlocking(socket, true))
        return false;
    sockaddr_in a = toSockaddr(to);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
        return true;
    if (errno != EINPROGRESS)
        return failed(false);
    pollfd p{socket, POLLOUT, 0};
    int ready;
    do {
        // A negative timeout becomes 0, one look without waiting, whereas in socketWait it waits
        // without limit.
        ready = ::poll(&p, 1, timeoutMilliseconds < 0 ? 0 : timeoutMilliseconds);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        // poll does not set errno on a timeout, so ETIMEDOUT is filled in here.
        t_socketLastError = ready == 0 ? ETIMEDOUT : errno;
        return false;
    }
    // A socket turns writable when the attempt fails as well as when it succeeds; SO_ERROR holds
    // the outcome, 0 for a connection.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return failed(false);
    t_socketLastError = error;
    return error == 0;
}

bool socketListen(SocketHandle socket, int backlog) { return ::listen(socket, backlog) == 0 ? true : failed(false); }

SocketHandle socketAccept(SocketHandle socket, SocketAddress& peer)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    // On Linux an accepted socket does not take over these flags from the listening one, so both
    // are set in the same step.
    int accepted = ::accept4(socket, reinterpret_cast<sockaddr*>(&a), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (accepted < 0)
        return failed(c_invalidSocket);
    peer = fromSockaddr(a);
    return accepted;
}

int socketSend(SocketHandle socket, const void* data, uint32_t size)
{
    // A stream may take fewer bytes than size; the caller has to send the rest.
    ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
    return sent < 0 ? failed(-1) : int(sent);
}

int socketReceive(SocketHandle socket, void* buffer, uint32_t size)
{
    // On a stream, 0 for a non-zero size means the peer has finished sending. No data yet on a
    // non-blocking socket is -1 with socketWouldBlock true.
    ssize_t got = ::recv(socket, buffer, size, 0);
    return got < 0 ? failed(-1) : int(got);
}

bool socketHostName(std::string& name)
{
    // The buffer is zeroed and one byte longer than gethostname is told, so the name is terminated
    // even when cut.
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return failed(false);
    name = buffer;
    return true;
}

bool socketResolveHost(const std::string& name, std::vector<uint32_t>& addresses)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // getaddrinfo answers through its return value, so socketLastError is not updated here;
    // addresses keeps its old content.
    if (name.empty() || ::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0)
        return false;
    addresses.clear();
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(sockaddr_in))
            continue;
        uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
        bool seen = false;
        for (uint32_t known : addresses)
            seen = seen || known == ip;
        if (!seen)
            addresses.push_back(ip);
    }
    ::freeaddrinfo(found);
    return !addresses.empty();
}

bool socketLocalInterfaces(std::vector<NetworkInterface>& interfaces)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return failed(false);
    interfaces.clear();
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr. One with two IPv4 addresses gives
        // two entries.
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_UP) == 0)
            continue;
        NetworkInterface entry;
        entry.ip = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        entry.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        interfaces.push_back(entry);
    }
    ::freeifaddrs(list);
    return true;
}

int socketWait(std::vector<SocketHandle>& readable, std::vector<SocketHandle>& writable, int timeoutMilliseconds)
{
    std::vector<pollfd> fds;
    fds.reserve(readable.size() + writable.size());
    // The result loops rely on this order, readable before writable: with 2 readable and 1
    // writable, fds[2] belongs to writable[0]. A socket in both lists has two entries and can
    // count twice.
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
    // After a timeout both lists are empty and the result is 0; when poll fails they are left as
    // passed in.
    readable.swap(readyRead);
    writable.swap(readyWrite);
    return int(readable.size() + writable.size());
}

int socketLastError() { return t_socketLastError; }

bool socketWouldBlock() { return t_socketLastError == EAGAIN || t_socketLastError == EWOULDBLOCK; }

int socketErrorCode(int error)
{
    struct Pair {
        int system;
        int classic;
    };
    static constexpr Pair c_codes[] = {
        {EINTR, 10004},        {EACCES, 10013},       {EFAULT, 10014},       {EINVAL, 10022},
        {EAGAIN, 10035},       {EINPROGRESS, 10036},  {EALREADY, 10037},     {ENOTSOCK, 10038},
        {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},     {EOPNOTSUPP, 10045},   {EAFNOSUPPORT, 10047},
        {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},    {ENETUNREACH, 10051},
        {ENETRESET, 10052},    {ECONNABORTED, 10053}, {ECONNRESET, 10054},   {ENOBUFS, 10055},
        {ENOTCONN, 10057},     {ESHUTDOWN, 10058},    {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061},
        {EHOSTUNREACH, 10065}, {EMFILE, 10024},
    };
    // This covers systems where EWOULDBLOCK differs from EAGAIN, the one the table holds.
    if (error == EWOULDBLOCK)
        return 10035;
    for (const Pair& pair : c_codes)
        if (pair.system == error)
            return pair.classic;
    // An error without a pair, 0 included, comes back unchanged.
    return error;
}

} // namespace tovi::platform
