#include "Engine/Core/IModule.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"

namespace tovi::kov2 {

namespace {

// The transport's module: the client, which the game client creates by class
// id, then the server, which the game server constructs itself.
class IoNetworkProtocolNewModule : public Module {
public:
    IoNetworkProtocolNewModule() : Module("IoNetworkProtocolNew") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        addClass<io::NetClient>(classes);
        addClass<io::NetServer>(classes);
    }
};

} // namespace

IModule* createModule_Engine_IoNetworkProtocolNew() { return new IoNetworkProtocolNewModule(); }

} // namespace tovi::kov2
