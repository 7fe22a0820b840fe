/*
 * Binds the prediction mode, the networkable infos and the spring switch to the console. The
 * static objects below are built at program start and put their entries into the one list that
 * networkableConsoleMethods returns. Entries that act on a manager or an info are given a getter
 * function, so the target is looked up later and not fixed at start.
 */
#include "Engine/WorldObjTemplNetwork/NetworkableConsole.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/WorldObjTemplNetwork/NetworkableInfoManager.h"

namespace tovi::kov2 {

ConsoleMethodList& networkableConsoleMethods()
{
    // Built on the first call, so the list exists whenever a static initialiser adds to it,
    // whatever the order of the source files.
    static ConsoleMethodList list;
    return list;
}

bool world::springFixEnabled = true;

namespace {

using world::INetworkableInfo;
using world::INetworkableInfoManager;
using world::PredictionMode;

io::NetworkManager* networkManager() { return io::networkManager; }

INetworkableInfoManager* infoManager() { return world::networkableInfoManager; }

// The info commands take no info name: they act on the one active at that moment. Null without a
// manager.
INetworkableInfo* activeInfo()
{
    return world::networkableInfoManager != nullptr ? world::networkableInfoManager->getActiveInfo() : nullptr;
}

// Statics in one file are initialised from top to bottom, so entries must stay below the scope
// they belong to.
ConsoleObjectScope s_game("Game", c_fullAccess);

auto s_globalPredictionMode = consoleInstanceProperty(networkableConsoleMethods(), "globalPredictionMode",
                                                      &networkManager, &io::NetworkManager::getGlobalPredictionMode,
                                                      &io::NetworkManager::setGlobalPredictionMode);

ConsoleObjectScope s_networkableInfo("NetworkableInfo", c_fullAccess);

auto s_createNewInfo = consoleInstanceCommand(networkableConsoleMethods(), "createNewInfo", &infoManager,
                                              [](INetworkableInfoManager& manager, const std::string& name) {
                                                  // The lambda returns nothing, so the command has no
                                                  // result.
                                                  manager.createNewInfo(name);
                                              });
auto s_deleteInfo = consoleInstanceCommand(networkableConsoleMethods(), "deleteInfo", &infoManager,
                                           &INetworkableInfoManager::deleteInfoByName);
auto s_setPredictionMode = consoleInstanceCommand(networkableConsoleMethods(), "setPredictionMode", &activeInfo,
                                                  &INetworkableInfo::setPredictionMode);
auto s_setBasePriority = consoleInstanceCommand(networkableConsoleMethods(), "setBasePriority", &activeInfo,
                                                &INetworkableInfo::setBasePriority);
auto s_setIsUnique =
    consoleInstanceCommand(networkableConsoleMethods(), "setIsUnique", &activeInfo, &INetworkableInfo::setIsUnique);
auto s_setForceNetworkableId = consoleInstanceCommand(networkableConsoleMethods(), "setForceNetworkableId",
                                                      &activeInfo, &INetworkableInfo::setForceNetworkableId);
auto s_enableSpringFix = consoleVariable(networkableConsoleMethods(), "enableSpringFix", &world::springFixEnabled);

} // namespace

} // namespace tovi::kov2
