/*
 * A network in memory for the transport's tests, fuzz target and whatever
 * later drives servers and clients in one process, with a clock that moves
 * only when told. While a TestNetwork lives, the socket layer is its table:
 * sockets bind addresses (127.0.0.N, port) of this network, datagrams wait
 * in per-address queues and become readable once the clock reaches their
 * delivery time, and every datagram sent is captured. Faults are seeded, so
 * a run repeats exactly:
 *
 *     TestNetwork net;                          // installs the table and a fake clock
 *     net.setFaults({.loss = 0.1, .latency = 20});
 *     TestPeer client(0x7f000002, 5000);        // a raw socket at 127.0.0.2:5000
 *     client.send(serverAddress, packet);
 *     net.clock().advance(20);                  // now it can be read
 *     auto reply = client.receive();
 *
 * Stream sockets connect at once to a listening one of the address; the
 * connect hook lets a stand-in service accept and answer before the
 * connecting code reads. Datagram and stream sockets have separate ports.
 *
 * Binding an address that is bound already fails (there is no sharing).
 * Nothing here touches the real network; with the fake clock nothing sleeps
 * for real either. One network exists at a time.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Engine/IoNetwork/SocketLayer.h"
#include "Platform/PlatformSocket.h"
#include "FakeClock.h"

namespace halvo::test {

using tovi::platform::SocketAddress;

struct NetworkFaults {
    double loss = 0.0;      // share of datagrams that vanish
    double duplicate = 0.0; // share delivered twice
    double corrupt = 0.0;   // share with one byte changed
    double reorder = 0.0;   // share held back by up to reorderDelay
    uint32_t latency = 0;   // milliseconds every datagram takes
    uint32_t reorderDelay = 20;
};

struct CapturedDatagram {
    uint64_t sentAt = 0; // milliseconds of the installed clock
    SocketAddress from;
    SocketAddress to;
    std::vector<uint8_t> bytes; // as sent
    bool delivered = false;     // queued for a bound address (a lost one is not)
};

class TestNetwork {
public:
    static constexpr uint32_t c_hostIp = 0x7f000001;
    // Datagrams an address holds unread at most; more are dropped, as by a full socket buffer.
    static constexpr size_t c_maxQueued = 8192;

    // With fakeClock false the network runs on whatever clock is installed
    // (the system's, unless a test installed its own): for tests of code
    // that paces itself by the clock.
    explicit TestNetwork(uint64_t seed = 1, bool fakeClock = true);
    ~TestNetwork();
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    // Only with the fake clock.
    FakeClock& clock() { return *m_clock; }
    // Delivers a datagram under a source address of the sender's choosing (a
    // forger's), bound or not, with no faults; it is not captured.
    void forge(const SocketAddress& from, const SocketAddress& to, const std::vector<uint8_t>& bytes);
    void setFaults(const NetworkFaults& faults);
    const std::vector<CapturedDatagram>& captured() const;
    void clearCaptured();
    // Datagrams sent to the address (delivered or not) since the last clear.
    std::vector<CapturedDatagram> sentTo(const SocketAddress& to) const;
    // Every address a stream socket tried to connect to, in order.
    std::vector<SocketAddress> connections() const;
    // Runs after each connection is made, on the connecting thread.
    void setConnectHook(std::function<void(const SocketAddress& to)> hook);
    // The interfaces getLocalInterfaces sees; by default loopback and 127.0.0.2.
    void setInterfaces(const std::vector<tovi::platform::NetworkInterface>& interfaces);
    // Makes the layer's startup fail.
    void setStartupFails(bool fails);
    // The address that sockets binding no particular one get from now on
    // (c_hostIp by default): a stand-in for many clients' own addresses.
    void setAnyAddress(uint32_t ip);

private:
    std::optional<FakeClock> m_clock;
    tovi::kov2::SocketLayer m_layer;
    tovi::kov2::SocketLayer* m_previous;
};

// A raw datagram socket on the test network (or whatever socket layer is installed).
class TestPeer {
public:
    TestPeer(uint32_t ip, uint16_t port);
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    SocketAddress address() const { return m_address; }
    bool isBound() const { return m_bound; }
    void send(const SocketAddress& to, const void* data, size_t size);
    template <class Bytes>
    void send(const SocketAddress& to, const Bytes& bytes)
    {
        send(to, bytes.data(), bytes.size());
    }
    // The next readable datagram, if any.
    std::optional<std::vector<uint8_t>> receive(SocketAddress* from = nullptr);
    std::vector<std::vector<uint8_t>> receiveAll();

private:
    tovi::platform::SocketHandle m_handle;
    SocketAddress m_address;
    bool m_bound = false;
};

} // namespace halvo::test
