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

// Prepares the socket services; always succeeds here, kept for symmetry.
bool socketStartup();
void socketCleanup();

SocketHandle socketCreate(SocketType type);
void socketClose(SocketHandle socket);
bool socketSetNonBlocking(SocketHandle socket, bool nonBlocking);
bool socketBind(SocketHandle socket, const SocketAddress& address);
// The address a bound socket has (the port chosen for port 0).
bool socketLocalAddress(SocketHandle socket, SocketAddress& address);
// Bytes sent or received, or -1.
int socketSendTo(SocketHandle socket, const void* data, uint32_t size, const SocketAddress& to);
int socketReceiveFrom(SocketHandle socket, void* buffer, uint32_t size, SocketAddress& from);

// The host's name.
bool socketHostName(std::string& name);

// Waits until a socket of readable can be read or one of writable written,
// or the timeout passes (negative: no limit). Keeps the ready sockets in each
// list; returns their count, 0 on timeout, -1 on failure.
int socketWait(std::vector<SocketHandle>& readable, std::vector<SocketHandle>& writable, int timeoutMilliseconds);

int socketLastError();
bool socketWouldBlock();

} // namespace tovi::platform
