// The game commands for level changes and restarts.
#include "Engine/Core/ConsoleBinding.h"
#include "TWMainNewRend/ProcessRestart.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

// Holds the shared finders that lead from theSetup to its parts, and registers the rows that
// change level or restart. The finders have external linkage because console rows in other sources
// pass them by address, as the renderer's rows do with consoleClientShell. They give null while
// theSetup is null, and the pointers they return refer to parts reached through it, so look them
// up anew and do not keep them.
ClientShell* consoleClientShell() { return theSetup != nullptr ? &theSetup->clientShell() : nullptr; }
LaunchOptions* consoleLaunchOptions() { return theSetup != nullptr ? &theSetup->launchOptions() : nullptr; }
GameSession* consoleSession() { return theSetup != nullptr ? &theSetup->session() : nullptr; }
LogSwitches* consoleLogSwitches() { return theSetup != nullptr ? &theSetup->logSwitches() : nullptr; }

// Named and outside the unnamed namespace, so it can be called from other sources as well as by
// the row below.
void setNextLevelCommand(Setup& setup, const std::string& map, const std::string& mode, const std::string& mod)
{
    setup.serverShell().setNextLevel(map, mode, mod);
}

namespace {
namespace gameConsoleRoundsLocal {

using namespace kov2;

Setup* setup() { return theSetup; }
ConsoleMethodList& methods() { return twMainConsoleMethods(GCGGameRounds); }

ConsoleObjectScope s_scope("Game", c_fullAccess);

auto s_restartServer =
    consoleInstanceCommand(methods(), "restartServer", &setup, [](Setup& s) { s.serverShell().restartServer(); });
auto s_runNextLevel =
    consoleInstanceCommand(methods(), "runNextLevel", &setup, [](Setup& s) { s.serverShell().runNextLevel(); });
auto s_setNextLevel = consoleInstanceCommand(methods(), "setNextLevel", &setup, &setNextLevelCommand);
// Returns only when the restart is refused.
auto s_restartHalvoexe = consoleInstanceCommand(methods(), "restartHalvoexe", &setup,
                                                [](Setup& s) { s.processRestart().restart("", ""); });
// Writes the launch options and restarts nothing by itself.
auto s_exitAtRestart =
    consoleInstanceVariable(methods(), "exitAtRestart", &consoleLaunchOptions, &LaunchOptions::m_exitAtRestart);

} // namespace gameConsoleRoundsLocal
} // namespace

} // namespace tovi::tw
