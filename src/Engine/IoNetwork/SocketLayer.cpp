/*
 * Points each entry of the socket table at its platform function and replaces the one global table
 * on request, so callers test the global for null before calling through it.
 */
#include "Engine/IoNetwork/SocketLayer.h"

#include <new>

namespace tovi::kov2 {

SocketLayer* socketLayer = nullptr;

SocketLayer::SocketLayer()
    : startup(&platform::socketStartup), cleanup(&platform::socketCleanup), createSocket(&platform::socketCreate),
      closeSocket(&platform::socketClose), setNonBlocking(&platform::socketSetNonBlocking),
      setBroadcast(&platform::socketSetBroadcast), setKeepAlive(&platform::socketSetKeepAlive),
      bind(&platform::socketBind), localAddress(&platform::socketLocalAddress), sendTo(&platform::socketSendTo),
      receiveFrom(&platform::socketReceiveFrom), connect(&platform::socketConnect), listen(&platform::socketListen),
      accept(&platform::socketAccept), send(&platform::socketSend), receive(&platform::socketReceive),
      getHostName(&platform::socketHostName),
      resolveHost(&platform::socketResolveHost), localInterfaces(&platform::socketLocalInterfaces),
      waitOnSockets(&platform::socketWait), lastError(&platform::socketLastError),
      wouldBlock(&platform::socketWouldBlock), errorCode(&platform::socketErrorCode)
{
}

bool io::createSocketLayer()
{
    // A pointer kept from before this call dangles afterwards, so read the global afresh. When
    // memory runs out the nothrow new leaves it null.
    delete socketLayer;
    socketLayer = new (std::nothrow) SocketLayer();
    return socketLayer != nullptr;
}

} // namespace tovi::kov2
