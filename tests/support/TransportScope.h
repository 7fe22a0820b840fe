/*
 * For tests of the game that start servers or clients: while it lives the
 * transports run on the in-memory network without threads (their owners
 * poll them), on the clock that is installed.
 *
 *     class MyGameTest : public SetupTest {
 *         halvo::test::TransportScope m_transport;   // before anything that starts a server
 *     };
 */
#pragma once

#include "Engine/IoNetworkProtocolNew/INetServer.h"
#include "support/TestNetwork.h"

namespace halvo::test {

struct TransportScope {
    explicit TransportScope(bool fakeClock = false) : network(1, fakeClock)
    {
        tovi::kov2::io::setTransportThreadsEnabled(false);
    }
    ~TransportScope() { tovi::kov2::io::setTransportThreadsEnabled(true); }
    TransportScope(const TransportScope&) = delete;
    TransportScope& operator=(const TransportScope&) = delete;

    TestNetwork network;
};

} // namespace halvo::test
