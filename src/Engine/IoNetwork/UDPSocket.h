/*
 * UDPSocket: one non-blocking IPv4 datagram socket of the game transport,
 * with a remembered peer address. send() goes to the peer (or, while
 * broadcasting, to the broadcast address); receiveFrom() makes each sender
 * the new peer, so a reply goes back to whoever spoke last unless the owner
 * aims the socket again. The socket layer makes them:
 *
 *     std::unique_ptr<io::UDPSocket> s = socketLayer->createBoundSocket(":14567", false);
 *     uint8_t buffer[1472];
 *     while (int n = s->receiveFrom(buffer, sizeof buffer)) { ... s->send(reply, size); }
 *
 * Failed calls are not passed on: send() always says true and a receive
 * returns 0 both when nothing waits and on an error. Errors other than
 * "would block" and "connection reset" become Debug lines in the classic
 * socket error wording. A simulated loss share drops sends on purpose.
 *
 * The owner serialises use of one socket; the address helpers (split,
 * resolve, format, compare) only compute and need no lock.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/PlatformSocket.h"

namespace tovi::kov2::io {

// IPv4 address and port, both in host order (127.0.0.1 is 0x7f000001).
using SocketAddress = platform::SocketAddress;

// The five values getProperties reports.
struct SocketProperties {
    uint32_t values[5] = {};
};

class UDPSocket {
public:
    // What resolve returns.
    static constexpr int c_resolveOk = 0;
    static constexpr int c_resolveUnknownHost = 1;
    static constexpr int c_resolveTooLong = 2;
    // A dotted address text longer than this is refused.
    static constexpr size_t c_maxDottedLength = 15;

    UDPSocket() = default;
    ~UDPSocket();
    UDPSocket(const UDPSocket&) = delete;
    UDPSocket& operator=(const UDPSocket&) = delete;

    // Bound to every address with a port the system picks; peer any:0.
    bool open(bool blocking);
    // Bound to host:port (see makeAddress); a port that another socket holds
    // is refused, never shared.
    bool openAt(const std::string& address, bool blocking);
    void close();

    bool send(const void* data, uint32_t length);
    // Length of the datagram read, 0 when none waits. Empty datagrams carry
    // nothing and are passed over.
    int receiveFrom(void* buffer, uint32_t size);
    // As receiveFrom, but the peer address stays.
    int receive(void* buffer, uint32_t size);
    // As receive, and tells who sent the datagram.
    int receive(void* buffer, uint32_t size, SocketAddress& from);

    // A port other than 0 turns broadcasting on for it, 0 turns it off.
    bool setBroadcast(uint16_t port);
    // Also turns broadcasting off.
    void setPeerAddress(const SocketAddress& address);
    const SocketAddress& peerAddress() const { return m_peerAddress; }
    // The address this socket is bound to (the port the system chose).
    bool localAddress(SocketAddress& address) const;
    bool isBlocking() const { return m_blocking; }
    bool setBlocking(bool blocking);
    int getProperties(SocketProperties& properties) const;
    bool isOpen() const { return m_handle != platform::c_invalidSocket; }
    platform::SocketHandle getHandle() const { return m_handle; }

    // Share of sends dropped on purpose, 0..1.
    float getPacketLoss() const;
    void setPacketLoss(float loss);
    // Sends that reached the system, failed ones included.
    uint32_t getPacketsSent() const { return m_packetsSent; }

    // Warnings for each interface; fills the list with the addresses that
    // are not loopback. False when there are none or the system cannot tell.
    bool getLocalInterfaces(std::vector<SocketAddress>& addresses);

    // The address bytes in wire order, first octet in the low byte.
    static uint32_t getIp(const SocketAddress& address);
    // host:port split at the last colon; no colon: all host, port 0.
    static bool splitAddress(const std::string& text, std::string& host, uint16_t& port);
    // c_resolveOk, c_resolveUnknownHost (address zeroed) or c_resolveTooLong
    // (address untouched). An empty host is this machine; further addresses
    // of a host name go to the list when one is given.
    static int resolve(const std::string& text, SocketAddress& address, std::vector<SocketAddress>* more = nullptr);
    // Empty host: every address; dotted: that address; anything else the
    // broadcast address, which cannot be bound.
    static bool makeAddress(const std::string& text, SocketAddress& address);
    // "a.b.c.d:port".
    static bool addressToString(const SocketAddress& address, std::string& text);
    static std::string addressToString(const SocketAddress& address);
    static bool sameIp(const SocketAddress& a, const SocketAddress& b) { return a.ip == b.ip; }
    static bool sameAddress(const SocketAddress& a, const SocketAddress& b) { return a.ip == b.ip && a.port == b.port; }
    // Four decimal parts of 0..255 joined by dots.
    static bool parseDottedAddress(const std::string& text, uint32_t& ip);

private:
    bool createHandle();
    // Reads one non-empty datagram; 0 when none waits.
    int read(void* buffer, uint32_t size, SocketAddress& from);

    platform::SocketHandle m_handle = platform::c_invalidSocket;
    SocketAddress m_broadcastAddress;
    bool m_broadcasting = false;
    SocketAddress m_peerAddress;
    bool m_blocking = false;
    float m_deliveredPercentage = 100.0f;
    uint32_t m_packetsSent = 0;
};

// Writes the Debug line for a failed socket call's error unless it is one
// that is not reported (would block, connection reset).
void reportSocketError(int error);
// The classic wording of a socket error number ("WSAEADDRINUSE. Only one usage permitted." ...).
const char* socketErrorText(int classicCode);

} // namespace tovi::kov2::io
