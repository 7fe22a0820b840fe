// The game commands for levels: saving the server settings and setting the
// current level.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "TWMainNewRend/NameTagDrawer.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

namespace {

using namespace kov2;

Setup* setup() { return theSetup; }
NameTagDrawer* nameTags() { return theSetup != nullptr ? theSetup->getNameTagDrawer() : nullptr; }
ConsoleMethodList& methods() { return twMainConsoleMethods(GCGGameLevel); }

ConsoleObjectScope s_scope("Game", c_fullAccess);

auto s_saveServerSettings = consoleInstanceCommand(methods(), "saveServerSettings", &setup,
                                                   [](Setup& s) { s.saveServerSettings(s.m_serverSettings); });
auto s_setNameTagDistance =
    consoleInstanceCommand(methods(), "setNameTagDistance", &setup,
                           [](Setup& s, float distance, float scope) { s.setNameTagDistance(distance, scope); });
auto s_getNameTagDistance = consoleInstanceCommand(methods(), "getNameTagDistance", &nameTags, [](NameTagDrawer& tags) {
    DebugMessage(DTWarning, "TWMainNewRend\\Setup", __LINE__)
        << "QXV: getNameTagDistance : " << tags.getDistance() << " : " << tags.getScope();
});
auto s_setCurrentLevel = consoleInstanceCommand(
    methods(), "setCurrentLevel", &setup,
    [](Setup& s, const std::string& map, const std::string& mode, const std::string& mod) {
        s.setCurrentLevel(map, mode, mod);
    });

} // namespace

} // namespace tovi::tw
