// The game commands for level changes.
#include "Engine/Core/ConsoleBinding.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

namespace {

using namespace kov2;

Setup* setup() { return theSetup; }
ConsoleMethodList& methods() { return twMainConsoleMethods(GCGGameRounds); }

ConsoleObjectScope s_scope("Game", c_fullAccess);

auto s_restartServer = consoleInstanceCommand(methods(), "restartServer", &setup, [](Setup& s) { s.restartServer(); });
auto s_setNextLevel = consoleInstanceCommand(
    methods(), "setNextLevel", &setup,
    [](Setup& s, const std::string& map, const std::string& mode, const std::string& mod) {
        s.setNextLevel(map, mode, mod);
    });

} // namespace

} // namespace tovi::tw
