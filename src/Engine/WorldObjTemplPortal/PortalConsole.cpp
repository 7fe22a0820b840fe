/*
 * Binds two settings of the portal manager to console properties through getters and setters.
 */
#include "Engine/WorldObjTemplPortal/PortalConsole.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/World/IPortalManager.h"

namespace tovi::kov2 {

ConsoleMethodList& portalConsoleMethods()
{
    // Built on the first call, so the static registrations below find it ready during start-up.
    static ConsoleMethodList list;
    return list;
}

namespace {

using world::IPortalManager;

// Reads the global at each call, so the properties follow the current manager.
IPortalManager* manager() { return world::portalManager; }

ConsoleObjectScope s_portal("Portal", c_fullAccess);
auto s_showStats = consoleInstanceProperty(portalConsoleMethods(), "showStats", &manager,
                                           &IPortalManager::getShowStats, &IPortalManager::setShowStats);
auto s_debugLevel = consoleInstanceProperty(
    portalConsoleMethods(), "debugLevel", &manager, [](IPortalManager& m) { return static_cast<int>(m.getDebugLevel()); },
    [](IPortalManager& m, int level) { m.setDebugLevel(level); });

} // namespace

} // namespace tovi::kov2
