#include "Engine/Core/IModule.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"

namespace tovi::kov2 {

// The transport's module: the client, which the game client creates by class
// id, then the server, which the game server constructs itself.
IModule* createModule_Engine_IoNetworkProtocolNew()
{
    return new ClassListModule<io::NetClient, io::NetServer>("IoNetworkProtocolNew");
}

} // namespace tovi::kov2
