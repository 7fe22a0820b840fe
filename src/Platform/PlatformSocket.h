/*
 * Sockets on the host: IPv4 datagram and stream sockets, non-blocking when
 * asked, with a wait on several sockets at once. The engine reaches these
 * through its socket layer (Engine/IoNetwork/SocketLayer.h), never directly.
 *
 * Addresses and ports are in host byte order (127.0.0.1 is 0x7f000001).
 * Calls that fail return false or -1; socketLastError() gives the cause.
 * A transfer that would block returns -1 with socketWouldBlock() true.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovi::platform {

using SocketHandle = int;
constexpr SocketHandle c_invalidSocket = -1;

enum class SocketType {
    Datagram, // UDP
    Stream,   // TCP
};

struct SocketAddress {
    uint32_t ip = 0; // host order; 0 = any
    uint16_t port = 0;
};

constexpr uint32_t c_loopbackAddress = 0x7f000001;
constexpr uint32_t c_broadcastAddress = 0xffffffff;

struct NetworkInterface {
    uint32_t ip = 0; // host order
    bool loopback = false;
};

// Prepares the socket services; always succeeds here, kept for symmetry.
bool socketStartup();
void socketCleanup();

SocketHandle socketCreate(SocketType type);
void socketClose(SocketHandle socket);
bool socketSetNonBlocking(SocketHandle socket, bool nonBlocking);
// Lets a datagram socket send to the broadcast address.
bool socketSetBroadcast(SocketHandle socket, bool broadcast);
// Lets a stream socket find out that an idle peer went away.
bool socketSetKeepAlive(SocketHandle socket, bool keepAlive);
bool socketBind(SocketHandle socket, const SocketAddress& address);
// The address a bound socket has (the port chosen for port 0).
bool socketLocalAddress(SocketHandle socket, SocketAddress& address);
// Bytes sent or received, or -1.
int socketSendTo(SocketHandle socket, const void* data, uint32_t size, const SocketAddress& to);
int socketReceiveFrom(SocketHandle socket, void* buffer, uint32_t size, SocketAddress& from);

// Stream sockets. A connect waits at most the timeout (milliseconds) and
// leaves the socket non-blocking; false when refused, failed or late.
bool socketConnect(SocketHandle socket, const SocketAddress& to, int timeoutMilliseconds);
bool socketListen(SocketHandle socket, int backlog);
// A waiting connection (non-blocking), or c_invalidSocket.
SocketHandle socketAccept(SocketHandle socket, SocketAddress& peer);
// Bytes moved, or -1; a receive of 0 means the peer closed its side.
int socketSend(SocketHandle socket, const void* data, uint32_t size);
int socketReceive(SocketHandle socket, void* buffer, uint32_t size);

// The host's name.
bool socketHostName(std::string& name);
// The IPv4 addresses of a host name; false when it does not resolve.
bool socketResolveHost(const std::string& name, std::vector<uint32_t>& addresses);
// The IPv4 interfaces of this machine; false when the system cannot list them.
bool socketLocalInterfaces(std::vector<NetworkInterface>& interfaces);

// Waits until a socket of readable can be read or one of writable written,
// or the timeout passes (negative: no limit). Keeps the ready sockets in each
// list; returns their count, 0 on timeout, -1 on failure.
int socketWait(std::vector<SocketHandle>& readable, std::vector<SocketHandle>& writable, int timeoutMilliseconds);

int socketLastError();
bool socketWouldBlock();

// A socketLastError() value as the classic socket interface numbers its
// errors (10035 would block, 10048 address in use, 10054 reset ...); 0 for
// no error, the value itself when it has no such number.
constexpr int c_socketErrorWouldBlock = 10035;
constexpr int c_socketErrorConnectionReset = 10054;
int socketErrorCode(int error);

} // namespace tovi::platform
