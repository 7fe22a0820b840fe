// Transport server throughput: one payload in flight between a raw peer and
// NetServer polled on 127.0.0.1 (the server receives each data packet, sends
// it back and flushes), beside the same peer against a plain recvfrom/sendto
// echo loop (goal: the transport reaches at least half the loop's datagrams
// per second), for payloads of 64, 400 and 1400 bytes. Then memory: 64
// connections through the handshake, the resident set per connection against
// the 425,409 bytes a connection preallocates (goal at most 1.1 times; an
// echo touches the first slots of the rings only, so the figure is given
// again with every receive queue filled), and its growth over 10,000 echoed
// datagrams per connection (goal none).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;

namespace {

// Built from the connection's own constants, two rings of full-size packets and one receive
// buffer, so the goal follows when those sizes change.
constexpr size_t c_preallocatedPerConnection = SWConnection::c_receiveQueueSize * c_maxPacketSize +
                                               SWConnection::c_sendBufferSize * c_maxPacketSize + c_receiveBufferSize;

// Address and port are both turned to network byte order. Port 0 asks the system for a free one.
sockaddr_in loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// Binds to port 0 and reads back the number the system chose. The caller owns the socket and
// closes it.
int boundSocket(uint16_t& port)
{
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = loopback(0);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
    return s;
}

// The raw peer: speaks the wire format itself and acknowledges what it gets.
class Peer {
public:
    explicit Peer(uint16_t serverPort) : m_server(loopback(serverPort)) { m_socket = boundSocket(m_port); }
    ~Peer() { ::close(m_socket); }

    void sendRaw(const void* data, size_t size)
    {
        ::sendto(m_socket, data, size, 0, reinterpret_cast<const sockaddr*>(&m_server), sizeof m_server);
    }
    // A blocking read of the next datagram.
    size_t read(uint8_t* buffer)
    {
        // Takes at most c_maxPacketSize bytes, so the caller's buffer must be that large. Errors
        // and empty datagrams both come back as 0.
        ssize_t got = ::recv(m_socket, buffer, c_maxPacketSize, 0);
        return got > 0 ? size_t(got) : 0;
    }
    // Request, accept, acknowledge, all on one thread: the server only moves on when polled, so a
    // poll follows each send. Without the first there would be no reply for the blocking read.
    bool handshake(NetServer& server)
    {
        ConnectRequestPacket request = makeConnectRequest(1600, "", "");
        sendRaw(request.data(), request.size());
        int32_t id;
        server.poll(id);
        uint8_t reply[c_maxPacketSize];
        // The size alone tells an accept from any other reply.
        if (read(reply) != c_connectAcceptSize)
            return false;
        // The id and the proof from the accept go into every later data packet.
        m_id = reply[c_acceptIdOffset];
        m_proof = readProof(reply);
        ConnectAcceptAckPacket ack = makeConnectAcceptAck(m_id, m_proof);
        sendRaw(ack.data(), ack.size());
        // Lets the server take in the acknowledgement before the first data arrives.
        server.poll(id);
        return true;
    }
    void sendData(const std::vector<uint8_t>& payload)
    {
        // The serial starts at 1 and is cut to 8 bits, so 256 goes out as 0. The third field
        // acknowledges the last data packet read from the server.
        PacketHeader header{m_id, uint8_t(++m_serial), uint8_t(m_lastServerSerial), PTData, 0xffffffffu};
        std::vector<uint8_t> packet = makeDataPacket(header, payload.data(), uint16_t(payload.size()), m_proof);
        sendRaw(packet.data(), packet.size());
    }
    // Reads until the echo comes (pings of the server are passed over).
    bool readEcho(size_t payloadSize)
    {
        uint8_t buffer[c_maxPacketSize];
        for (;;) {
            size_t size = read(buffer);
            if (size == 0)
                return false;
            if (packetType(buffer) != PTData)
                continue;
            // Kept for the next sendData, which acknowledges it; this is why each echo should be
            // read before the next payload is sent.
            m_lastServerSerial = readHeader(buffer).serial;
            // Checks the length only, not the bytes.
            return size == payloadSize + c_dataHeaderSize;
        }
    }
    int socket() const { return m_socket; }

private:
    sockaddr_in m_server;
    int m_socket;
    uint16_t m_port = 0;
    uint8_t m_id = 0;
    uint32_t m_proof = 0;
    uint32_t m_serial = 0;
    uint32_t m_lastServerSerial = 0;
};

// The server's half of one round: take the payload in and send it back.
bool serverEcho(NetServer& server, uint8_t* buffer)
{
    int32_t id = -1;
    uint32_t length = 0;
    // A datagram may not be there at the first poll, so the server is polled up to 1,000 times
    // before the round counts as lost.
    for (int tries = 0; tries < 1000; ++tries) {
        server.poll(id);
        ProtocolResult result;
        // Takes packets until the queue is empty and passes over results other than PROk. It
        // returns after the first echo, which is enough with one payload in flight.
        while ((result = server.receive(id, buffer, length)) != PRNoPacket) {
            if (result != PROk)
                continue;
            server.send(id, buffer, length, 0);
            // Sends the reply now, since the peer is about to block waiting for it.
            server.flush(id);
            uint8_t status;
            // Empties the queue of packet reports, so that none are left over for later rounds.
            while (server.getPacketStatus(id, status)) {
            }
            return true;
        }
    }
    return false;
}

NetServer* startServer(uint32_t maxConnections, uint16_t& port)
{
    // With the threads off, the server works only inside the caller's poll, on the same thread as
    // the peer. This comes before init.
    setTransportThreadsEnabled(false);
    // The layer is a global, made once and shared by every later server.
    if (socketLayer == nullptr)
        io::createSocketLayer();
    auto* server = new NetServer();
    // The same number as in the peer's connect request.
    server->setGameVersion(1600);
    server->setMaxConnections(maxConnections);
    if (server->init("127.0.0.1", 0, false) != PROk)
        return nullptr;
    // init was given port 0, so the real port has to be asked for. On failure the caller gets null
    // and port is left as it was.
    SocketAddress bound;
    server->getBoundAddress(bound);
    port = bound.port;
    return server;
}

void Transport(benchmark::State& state)
{
    uint16_t port = 0;
    NetServer* server = startServer(4, port);
    Peer peer(port);
    // The null test stands first, so the handshake never reaches through a missing server.
    if (server == nullptr || !peer.handshake(*server)) {
        state.SkipWithError("no connection");
        return;
    }
    std::vector<uint8_t> payload(size_t(state.range(0)), 0x5a);
    uint8_t buffer[c_maxPacketSize];
    for (auto _ : state) {
        peer.sendData(payload);
        if (!serverEcho(*server, buffer) || !peer.readEcho(payload.size())) {
            state.SkipWithError("lost the echo");
            break;
        }
    }
    // Each round trip is two datagrams, one each way, which makes the rate datagrams per second.
    state.SetItemsProcessed(state.iterations() * 2);
    server->shutdown();
    server->release();
}

void PlainLoop(benchmark::State& state)
{
    uint16_t port = 0;
    int echo = boundSocket(port);
    Peer peer(port);
    // Longer by the data header, so that both benchmarks move datagrams of equal size for the same
    // argument.
    std::vector<uint8_t> payload(size_t(state.range(0)) + c_dataHeaderSize, 0x5a);
    uint8_t buffer[c_maxPacketSize];
    for (auto _ : state) {
        peer.sendRaw(payload.data(), payload.size());
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t got = ::recvfrom(echo, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        ::sendto(echo, buffer, size_t(got), 0, reinterpret_cast<sockaddr*>(&from), length);
        if (peer.read(buffer) != payload.size()) {
            state.SkipWithError("lost the echo");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
    ::close(echo);
}

// The rates are worked out from real time, so time spent waiting in the kernel counts too.
BENCHMARK(Transport)->Arg(64)->Arg(400)->Arg(1400)->UseRealTime();
BENCHMARK(PlainLoop)->Arg(64)->Arg(400)->Arg(1400)->UseRealTime();

// The second field of statm is the resident size in pages. If the file cannot be read the result
// is 0.
size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * size_t(::sysconf(_SC_PAGESIZE));
}

// 64 connections through the handshake and then 10,000 echoed datagrams each.
void measureMemory()
{
    constexpr int c_connections = 64;
    constexpr int c_datagrams = 10000;
    uint16_t port = 0;
    NetServer* server = startServer(c_connections, port);
    if (server == nullptr)
        return;
    std::vector<std::unique_ptr<Peer>> peers;
    // Taken once the server is running, so its fixed cost stays out of the figures per connection.
    // The peers live in this process, though, and their memory is counted.
    const size_t before = residentBytes();
    for (int i = 0; i < c_connections; ++i) {
        peers.push_back(std::make_unique<Peer>(port));
        if (!peers.back()->handshake(*server)) {
            std::printf("memory: handshake %d failed\n", i);
            return;
        }
    }
    const size_t handshaken = residentBytes();
    std::vector<uint8_t> payload(400, 0x33);
    uint8_t buffer[c_maxPacketSize];
    size_t warmed = 0;
    for (int round = 0; round < c_datagrams; ++round) {
        // One datagram per connection in each round, so all 64 grow side by side; 10,000 rounds
        // make 640,000 echoes.
        for (auto& peer : peers) {
            peer->sendData(payload);
            if (!serverEcho(*server, buffer) || !peer->readEcho(payload.size())) {
                std::printf("memory: echo lost in round %d\n", round);
                return;
            }
        }
        // Every slot of every ring has been used once by now.
        if (round == int(SWConnection::c_receiveQueueSize))
            warmed = residentBytes();
    }
    const size_t after = residentBytes();
    // Every receive queue filled: 256 datagrams each, read but not taken out.
    for (auto& peer : peers)
        for (uint32_t i = 0; i < SWConnection::c_receiveQueueSize; i += 32) {
            // Sent in eight batches of 32 with a poll after each, since the system's socket buffer
            // is limited and drops what does not fit. Nothing calls receive here, so the packets
            // stay queued.
            for (uint32_t k = 0; k < 32; ++k)
                peer->sendData(payload);
            int32_t id;
            server->poll(id);
        }
    const size_t full = residentBytes();
    const double perConnection = double(after - before) / c_connections;
    // Measured from the same starting point as perConnection, so it includes what the traffic had
    // already touched.
    const double perFullConnection = double(full - before) / c_connections;
    std::printf("\nmemory, %d connections:\n", c_connections);
    std::printf("resident per connection after the handshake %.0f bytes\n",
                double(handshaken - before) / c_connections);
    // A missed memory goal is only marked in the text; it does not change the program's exit code.
    std::printf("resident per connection after traffic %.0f bytes against %zu preallocated: ratio %.2f (goal <= "
                "1.10)%s\n",
                perConnection, c_preallocatedPerConnection, perConnection / double(c_preallocatedPerConnection),
                perConnection <= 1.1 * double(c_preallocatedPerConnection) ? "" : "  MISSED");
    std::printf("resident per connection with its receive queue full %.0f bytes: ratio %.2f (goal <= 1.10)%s\n",
                perFullConnection, perFullConnection / double(c_preallocatedPerConnection),
                perFullConnection <= 1.1 * double(c_preallocatedPerConnection) ? "" : "  MISSED");
    // Subtracted as doubles because the resident set can also shrink, which would wrap in size_t;
    // a negative growth is printed as 0.
    std::printf("growth from datagram %zu to %d per connection: %.0f bytes (goal 0)\n",
                size_t(SWConnection::c_receiveQueueSize), c_datagrams,
                double(after) - double(warmed) > 0 ? (double(after) - double(warmed)) / c_connections : 0.0);
    server->shutdown();
    server->release();
}

} // namespace

int main(int argc, char** argv)
{
    // Each goal of 0.5 lets the transport take up to twice the plain loop's time for a round trip
    // of the same size.
    int result = halvo::bench::runWithRatios(argc, argv,
                                             {{"datagrams/s, 64-byte payload", "Transport/64",
                                               "PlainLoop/64", 0.5},
                                              {"datagrams/s, 400-byte payload", "Transport/400",
                                               "PlainLoop/400", 0.5},
                                              {"datagrams/s, 1400-byte payload", "Transport/1400",
                                               "PlainLoop/1400", 0.5}});
    // Runs after the timed benchmarks, so its traffic cannot disturb them.
    measureMemory();
    return result;
}
