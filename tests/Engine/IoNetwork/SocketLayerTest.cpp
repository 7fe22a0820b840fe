/*
 * Runs the low-level socket layer against the real network stack, using loopback only. The fixture
 * creates the global socketLayer, starts it, and takes it down again after each test. Sockets are
 * non-blocking, so the tests wait on them with a time limit before they expect data. One test
 * follows a datagram from sender to receiver, the other provokes a failed bind and looks at the
 * error left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/IoNetwork/SocketLayer.h"

using namespace tovi::kov2;
using tovi::platform::c_invalidSocket;
using tovi::platform::c_loopbackAddress;
using tovi::platform::SocketAddress;
using tovi::platform::SocketHandle;
using tovi::platform::SocketType;

namespace {

struct SocketLayerFixture : ::testing::Test {
    SocketLayerFixture()
    {
        EXPECT_TRUE(io::createSocketLayer());
        EXPECT_TRUE(socketLayer->startup());
    }
    ~SocketLayerFixture() override
    {
        // Order matters: sockets are closed through the layer, so this must come before cleanup
        // and delete. The pointer is then cleared so that no later test finds a deleted layer.
        for (SocketHandle s : sockets)
            socketLayer->closeSocket(s);
        socketLayer->cleanup();
        delete socketLayer;
        socketLayer = nullptr;
    }
    // A non-blocking datagram socket on a free loopback port.
    SocketHandle loopbackSocket(SocketAddress& address)
    {
        SocketHandle s = socketLayer->createSocket(SocketType::Datagram);
        EXPECT_NE(s, c_invalidSocket);
        sockets.push_back(s);
        EXPECT_TRUE(socketLayer->setNonBlocking(s, true));
        // Only the ip is filled in. The system picks the port during bind, and localAddress reads
        // the chosen one back for the caller.
        SocketAddress local;
        local.ip = c_loopbackAddress;
        EXPECT_TRUE(socketLayer->bind(s, local));
        EXPECT_TRUE(socketLayer->localAddress(s, address));
        return s;
    }
    std::vector<SocketHandle> sockets;
};

} // namespace

TEST_F(SocketLayerFixture, DatagramsTravelOverLoopbackAndWaitingSeesThem)
{
    SocketAddress addressA, addressB;
    SocketHandle a = loopbackSocket(addressA);
    SocketHandle b = loopbackSocket(addressB);
    EXPECT_EQ(addressB.ip, c_loopbackAddress);
    EXPECT_NE(addressB.port, 0);

    // Nothing to read yet: a non-blocking read would block, a short wait times out.
    char buffer[64];
    SocketAddress from;
    EXPECT_EQ(socketLayer->receiveFrom(b, buffer, sizeof buffer, from), -1);
    EXPECT_TRUE(socketLayer->wouldBlock());
    // The wait rewrites both lists in place and leaves only the sockets that are ready, so they
    // must be filled again before the next call.
    std::vector<SocketHandle> readable{b}, writable;
    EXPECT_EQ(socketLayer->waitOnSockets(readable, writable, 10), 0);
    EXPECT_TRUE(readable.empty());

    const char payload[] = "halvo datagram";
    ASSERT_EQ(socketLayer->sendTo(a, payload, sizeof payload, addressB), int(sizeof payload));
    readable = {a, b};
    writable = {a};
    // The result counts ready entries over both lists: b can be read and a can be written, which
    // makes 2. Socket a was also listed as readable but has no data, so it drops out.
    EXPECT_EQ(socketLayer->waitOnSockets(readable, writable, 2000), 2);
    EXPECT_EQ(readable, std::vector<SocketHandle>{b});
    EXPECT_EQ(writable, std::vector<SocketHandle>{a});

    ASSERT_EQ(socketLayer->receiveFrom(b, buffer, sizeof buffer, from), int(sizeof payload));
    EXPECT_EQ(std::memcmp(buffer, payload, sizeof payload), 0);
    EXPECT_EQ(from.ip, c_loopbackAddress);
    EXPECT_EQ(from.port, addressA.port);
}

TEST_F(SocketLayerFixture, HostNameAndFailuresAreReported)
{
    std::string name;
    EXPECT_TRUE(socketLayer->getHostName(name));
    EXPECT_FALSE(name.empty());

    SocketAddress address;
    SocketHandle a = loopbackSocket(address);
    SocketHandle b = socketLayer->createSocket(SocketType::Datagram);
    // Listed even though its bind fails, because the handle is open and the fixture has to close
    // it.
    sockets.push_back(b);
    EXPECT_FALSE(socketLayer->bind(b, address)); // the port is taken
    EXPECT_NE(socketLayer->lastError(), 0);
    (void)a;
}
