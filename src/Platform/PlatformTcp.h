/*
 * TCP over IPv4 with non-blocking BSD sockets. The engine's servers create a
 * listening socket, accept connections and move bytes without ever waiting:
 * a transfer that would block answers TcpResult::WouldBlock and is tried
 * again later. Addresses are IPv4 in network byte order, ports in host order.
 *
 *     TcpSocket s = tcpCreateStream();
 *     uint32_t address;
 *     if (tcpResolveIPv4("127.0.0.1", address) && tcpBind(s, address, 4711) && tcpListen(s, 1)) ...
 *
 * Sending never raises SIGPIPE; a peer that went away gives Error.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovi::platform {

using TcpSocket = int;
constexpr TcpSocket c_invalidTcpSocket = -1;

enum class TcpResult {
    Ok,         // bytes moved (or a connection accepted)
    WouldBlock, // nothing possible now
    Closed,     // the peer closed its side (receive only)
    Error,      // see tcpLastError
};

// Starts the socket layer; nothing to do on this platform but kept so
// callers have one place to fail.
bool tcpStartup();
void tcpCleanup();

// A new IPv4 stream socket, or c_invalidTcpSocket.
TcpSocket tcpCreateStream();
bool tcpSetReuseAddress(TcpSocket socket, bool on);
bool tcpSetNonBlocking(TcpSocket socket);
// The first IPv4 address of a host name or dotted address.
bool tcpResolveIPv4(const std::string& host, uint32_t& address);
bool tcpBind(TcpSocket socket, uint32_t address, uint16_t port);
bool tcpListen(TcpSocket socket, int backlog);
// The longest queue of waiting connections the system lets a listener have.
int tcpMaxBacklog();
// The port a bound socket got (useful after binding port 0).
bool tcpLocalPort(TcpSocket socket, uint16_t& port);
// One pending connection; WouldBlock when none is waiting.
TcpResult tcpAccept(TcpSocket socket, TcpSocket& accepted, uint32_t& peerAddress, uint16_t& peerPort);
// moved receives the byte count on Ok.
TcpResult tcpReceive(TcpSocket socket, void* buffer, size_t size, size_t& moved);
TcpResult tcpSend(TcpSocket socket, const void* data, size_t size, size_t& moved);
// Stops both directions; false on failure.
bool tcpShutdown(TcpSocket socket);
bool tcpClose(TcpSocket socket);
// The host error code of the last failed socket call on this thread.
int tcpLastError();
// "a.b.c.d" of an address in network byte order.
std::string ipv4ToText(uint32_t address);
// Whether the address (network byte order) is one of this machine's 127.x.x.x.
bool isLoopbackIPv4(uint32_t address);

} // namespace tovi::platform
