#include "Engine/Core/ClassManager.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/RendPCOpenGL/GLRenderer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMainNewRend/TWMainConsole.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameServer.h"

namespace tovi::tw {

kov2::ConsoleMethodList& twMainConsoleMethods(GameConsoleGroup group)
{
    // Function-local so the lists exist before the first binding of any file.
    static kov2::ConsoleMethodList lists[GCGCount];
    return lists[group];
}

void registerGameConsoleMethods()
{
    for (int group = 0; group < GCGCount; ++group)
        kov2::ConsoleMethodRegistry::instance().registerMethods(twMainConsoleMethods(GameConsoleGroup(group)));
}

} // namespace tovi::tw

namespace tovi::kov2 {

namespace {

// The game application's module: first in the module array, so its console
// groups are registered before every other module's.
class TWMainNewRendModule : public Module {
public:
    TWMainNewRendModule() : Module("TWMainNewRend") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        addClass<tw::GameServer>(classes);
        addClass<tw::GameClient>(classes);
        addClass<tw::TWPlayer>(classes);
        // The renderer of a client with a window (its library has no module).
        addClass<rend::GLRenderer>(classes);
    }

    bool init() override
    {
        tw::registerGameConsoleMethods();
        if (world::playerManager != nullptr)
            world::playerManager->registerPlayerClass(tw::TWPlayer::c_classId, tw::TWPlayer::c_typeName);
        return true;
    }

    bool shutdown() override
    {
        for (int group = 0; group < tw::GCGCount; ++group)
            ConsoleMethodRegistry::instance().unregisterMethods(tw::twMainConsoleMethods(tw::GameConsoleGroup(group)));
        return true;
    }
};

} // namespace

IModule* createModule_TWMainNewRend() { return new TWMainNewRendModule(); }

} // namespace tovi::kov2
