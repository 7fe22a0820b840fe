/*
 * Polls one UDP socket from update, which counts two timers down by the caller's dt: the time left
 * overall and the time to the next request. A successful start must come first; before it, and
 * after close, update answers WSIdle. Every final result closes the socket before it is returned,
 * so the caller gets it once and WSIdle from then on.
 */
#include "TWMultiPlayer/WaitServer.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Engine/IoNetwork/UDPSocket.h"
#include "Engine/IoNetworkProtocolNew/TransportPackets.h"

namespace tovi::tw {

using namespace kov2;

namespace {
constexpr const char* c_waitServerSource = "TWMultiPlayer\\WaitServer";
}

WaitServer::WaitServer() = default;

WaitServer::~WaitServer() { close(); }

bool WaitServer::start(const std::string& address, float seconds)
{
    m_socket = socketLayer != nullptr ? socketLayer->createConnectedSocket(address, false) : nullptr;
    if (m_socket == nullptr) {
        DebugMessage(DTWarning, c_waitServerSource, __LINE__) << "Failed to create socket";
        close();
        return false;
    }
    m_remaining = seconds;
    m_nextRequest = c_firstRequest;
    // close empties the buffer, so each start must size it again before update receives into it.
    m_buffer.assign(c_bufferSize, 0);
    m_state = WSWaiting;
    return true;
}

void WaitServer::close()
{
    m_state = WSIdle;
    m_socket.reset();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

WaitServer::Result WaitServer::update(float dt)
{
    if (m_state == WSIdle || m_socket == nullptr)
        return WSIdle;
    // Reading before the timers lets a reply win even in the call where the time runs out.
    const int size = m_socket->receiveFrom(m_buffer.data(), c_bufferSize);
    if (size > 0) {
        if (uint32_t(size) < io::c_packetHeaderSize) {
            DebugMessage(DTWarning, c_waitServerSource, __LINE__) << "received invalid small server response";
            DebugMessage(DTWarning, c_waitServerSource, __LINE__) << "received invalid server response";
        } else if (io::packetType(m_buffer.data()) == io::PTInfoReply) {
            if (uint32_t(size) != io::c_infoReplySize)
                DebugMessage(DTAssert, c_waitServerSource, __LINE__) << "size == sizeof(io::ServerInfoPacket)";
            close();
            return WSAnswered;
        } else {
            DebugMessage(DTWarning, c_waitServerSource, __LINE__) << "received invalid server response";
        }
    }
    m_remaining -= dt;
    // Tested ahead of the request timer: with 10 seconds given, the wait ends while 6 remain to
    // the first request, and nothing is sent.
    if (m_remaining <= 0.0f) {
        close();
        DebugMessage(DTWarning, c_waitServerSource, __LINE__) << "WaitServer timeout";
        return WSTimedOut;
    }
    m_nextRequest -= dt;
    if (m_nextRequest > 0.0f)
        return WSWaiting;
    const io::InfoRequestPacket request = io::makeInfoRequest();
    DebugMessage(DTWarning, c_waitServerSource, __LINE__) << "Sending serverinfo req " << m_remaining;
    if (!m_socket->send(request.data(), uint32_t(request.size()))) {
        DebugMessage(DTWarning, c_waitServerSource, __LINE__) << "send failed";
        close();
        return WSSendFailed;
    }
    // Overshoot is dropped: 0.2 left and a dt of 0.5 still give a full interval.
    m_nextRequest = m_resendInterval;
    return WSWaiting;
}

} // namespace tovi::tw
