#include "Engine/Core/IModule.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"

namespace tovi::kov2 {

namespace {

// The transport's module: the server class (the client joins it later).
class IoNetworkProtocolNewModule : public Module {
public:
    IoNetworkProtocolNewModule() : Module("IoNetworkProtocolNew") {}

    void getClasses(std::vector<ClassInfo>& classes) override { addClass<io::NetServer>(classes); }
};

} // namespace

IModule* createModule_Engine_IoNetworkProtocolNew() { return new IoNetworkProtocolNewModule(); }

} // namespace tovi::kov2
