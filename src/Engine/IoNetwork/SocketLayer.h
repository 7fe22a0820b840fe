/*
 * The socket layer: the table of socket functions that the network code
 * calls through the global pointer socketLayer (start-up, clean-up, socket
 * creation, host name, waiting on sockets, and the transfers). The Io
 * module's createSocketLayer makes it during the game's start-up; tests may
 * put a table of their own in its place.
 *
 *     if (socketLayer && socketLayer->startup()) {
 *         platform::SocketHandle s = socketLayer->createSocket(platform::SocketType::Datagram);
 *         ...
 *     }
 *
 * Over the table it makes the transport's datagram sockets (io::UDPSocket):
 *
 *     std::unique_ptr<io::UDPSocket> s = socketLayer->createBoundSocket("127.0.0.1:14567", false);
 *     std::vector<io::UDPSocket*> list{s.get()};
 *     if (socketLayer->waitForData(list, 3.0f) > 0) ...
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/PlatformSocket.h"

namespace tovi::kov2 {

namespace io {
class UDPSocket;
}

class SocketLayer {
public:
    // Fills the table with the host's functions; cannot fail.
    SocketLayer();

    bool (*startup)();
    void (*cleanup)();
    platform::SocketHandle (*createSocket)(platform::SocketType type);
    void (*closeSocket)(platform::SocketHandle socket);
    bool (*setNonBlocking)(platform::SocketHandle socket, bool nonBlocking);
    bool (*setBroadcast)(platform::SocketHandle socket, bool broadcast);
    bool (*setKeepAlive)(platform::SocketHandle socket, bool keepAlive);
    bool (*bind)(platform::SocketHandle socket, const platform::SocketAddress& address);
    bool (*localAddress)(platform::SocketHandle socket, platform::SocketAddress& address);
    int (*sendTo)(platform::SocketHandle socket, const void* data, uint32_t size, const platform::SocketAddress& to);
    int (*receiveFrom)(platform::SocketHandle socket, void* buffer, uint32_t size, platform::SocketAddress& from);
    // Stream sockets (the listing service's master list): a connect that
    // waits at most the time given, listen, accept, and the transfers (a
    // receive of 0: the peer closed).
    bool (*connect)(platform::SocketHandle socket, const platform::SocketAddress& to, int timeoutMilliseconds);
    bool (*listen)(platform::SocketHandle socket, int backlog);
    platform::SocketHandle (*accept)(platform::SocketHandle socket, platform::SocketAddress& peer);
    int (*send)(platform::SocketHandle socket, const void* data, uint32_t size);
    int (*receive)(platform::SocketHandle socket, void* buffer, uint32_t size);
    bool (*getHostName)(std::string& name);
    bool (*resolveHost)(const std::string& name, std::vector<uint32_t>& addresses);
    bool (*localInterfaces)(std::vector<platform::NetworkInterface>& interfaces);
    int (*waitOnSockets)(std::vector<platform::SocketHandle>& readable, std::vector<platform::SocketHandle>& writable,
                         int timeoutMilliseconds);
    int (*lastError)();
    bool (*wouldBlock)();
    // A lastError() value in the classic socket numbering (10035 would block ...).
    int (*errorCode)(int error);

    // The transport's sockets (UDPSocket.cpp), always non-blocking; null when
    // the socket cannot be made. A connected socket is aimed at the address
    // (host:port, a host name is resolved) from a port the system picks.
    std::unique_ptr<io::UDPSocket> createConnectedSocket(const std::string& address, bool blocking);
    // Bound to host:port (an empty host is every address, a host name is refused).
    std::unique_ptr<io::UDPSocket> createBoundSocket(const std::string& address, bool blocking);
    // Bound to a port the system picks.
    std::unique_ptr<io::UDPSocket> createDatagramSocket();
    bool reservedCheck1() { return true; }
    bool reservedCheck2() { return true; }
    // Waits until one of the sockets has a datagram or the time has passed:
    // the count of ready sockets, 0 after the time, -1 on failure.
    int waitForData(const std::vector<io::UDPSocket*>& sockets, float seconds);
};

// Null until createSocketLayer has run.
extern SocketLayer* socketLayer;

namespace io {
// Creates the socket layer into socketLayer (replacing one made before);
// false when it could not be created.
bool createSocketLayer();
} // namespace io

} // namespace tovi::kov2
