#include "Engine/IoNetwork/SocketLayer.h"

#include <new>

namespace tovi::kov2 {

SocketLayer* socketLayer = nullptr;

SocketLayer::SocketLayer()
    : startup(&platform::socketStartup), cleanup(&platform::socketCleanup), createSocket(&platform::socketCreate),
      closeSocket(&platform::socketClose), setNonBlocking(&platform::socketSetNonBlocking),
      bind(&platform::socketBind), localAddress(&platform::socketLocalAddress), sendTo(&platform::socketSendTo),
      receiveFrom(&platform::socketReceiveFrom), getHostName(&platform::socketHostName),
      waitOnSockets(&platform::socketWait), lastError(&platform::socketLastError),
      wouldBlock(&platform::socketWouldBlock)
{
}

bool io::createSocketLayer()
{
    delete socketLayer;
    socketLayer = new (std::nothrow) SocketLayer();
    return socketLayer != nullptr;
}

} // namespace tovi::kov2
