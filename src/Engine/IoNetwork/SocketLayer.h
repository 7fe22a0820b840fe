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
 */
#pragma once

#include "Platform/PlatformSocket.h"

namespace tovi::kov2 {

class SocketLayer {
public:
    // Fills the table with the host's functions; cannot fail.
    SocketLayer();

    bool (*startup)();
    void (*cleanup)();
    platform::SocketHandle (*createSocket)(platform::SocketType type);
    void (*closeSocket)(platform::SocketHandle socket);
    bool (*setNonBlocking)(platform::SocketHandle socket, bool nonBlocking);
    bool (*bind)(platform::SocketHandle socket, const platform::SocketAddress& address);
    bool (*localAddress)(platform::SocketHandle socket, platform::SocketAddress& address);
    int (*sendTo)(platform::SocketHandle socket, const void* data, uint32_t size, const platform::SocketAddress& to);
    int (*receiveFrom)(platform::SocketHandle socket, void* buffer, uint32_t size, platform::SocketAddress& from);
    bool (*getHostName)(std::string& name);
    int (*waitOnSockets)(std::vector<platform::SocketHandle>& readable, std::vector<platform::SocketHandle>& writable,
                         int timeoutMilliseconds);
    int (*lastError)();
    bool (*wouldBlock)();
};

// Null until createSocketLayer has run.
extern SocketLayer* socketLayer;

namespace io {
// Creates the socket layer into socketLayer (replacing one made before);
// false when it could not be created.
bool createSocketLayer();
} // namespace io

} // namespace tovi::kov2
