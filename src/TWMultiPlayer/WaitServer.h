/*
 * WaitServer: the socket probe with which a client waits for a restarting
 * server. Once started on the server's address it asks for the server's
 * information, first after 16 s and then every 3 s, until a server
 * information reply arrives, the time given runs out or a send fails:
 *
 *     WaitServer probe;
 *     probe.start("127.0.0.1:14567", 180.0f);
 *     switch (probe.update(dt)) { case WaitServer::WSAnswered: ... }
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovi::kov2::io {
class UDPSocket;
}

namespace tovi::tw {

class WaitServer {
public:
    enum Result : int32_t {
        WSWaiting = 0,
        WSAnswered = 1,
        WSTimedOut = 2,
        WSIdle = 3,
        WSSendFailed = 4,
    };
    static constexpr float c_firstRequest = 16.0f;
    static constexpr float c_resendInterval = 3.0f;
    static constexpr uint32_t c_bufferSize = 1472;

    WaitServer();
    ~WaitServer();
    WaitServer(const WaitServer&) = delete;
    WaitServer& operator=(const WaitServer&) = delete;

    // False (and idle) when no socket can be aimed at the address.
    bool start(const std::string& address, float seconds);
    Result update(float dt);
    void close();
    bool isIdle() const { return m_state == WSIdle; }

private:
    std::unique_ptr<kov2::io::UDPSocket> m_socket;
    float m_remaining = 0.0f;
    float m_resendInterval = c_resendInterval;
    float m_nextRequest = 0.0f;
    std::vector<uint8_t> m_buffer;
    Result m_state = WSIdle;
};

} // namespace tovi::tw
