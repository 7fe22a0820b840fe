// Console commands of the object Debug that switch message routing.
#include <string>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/CoreConsoleMethods.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2 {
namespace {
namespace debugCommandsLocal {

// The routing operations ignore a bad type already; a typed line deserves to
// hear why nothing changed.
bool checkDebugType(int type)
{
    if (type >= DTDebug && type <= DTLog)
        return true;
    DebugMessage(DTWarning, "Engine\\Core\\DebugCommands", __LINE__)
        << "Debug type " << type << " out of range (0 to 5), nothing changed";
    return false;
}

void debugTurnOnAll(int type)
{
    if (checkDebugType(type))
        turnOnAllDebug(type);
}

void debugTurnOffAll(int type)
{
    if (checkDebugType(type))
        turnOffAllDebug(type);
}

void debugTurnOn(int type, std::string directory)
{
    if (checkDebugType(type))
        turnOnDebug(type, directory);
}

void debugTurnOff(int type, std::string directory)
{
    if (checkDebugType(type))
        turnOffDebug(type, directory);
}

ConsoleObjectScope s_debugScope("Debug", c_fullAccess);
auto s_turnOnAllDebug = consoleCommand(coreConsoleMethods(), "turnOnAllDebug", &debugTurnOnAll);
auto s_turnOffAllDebug = consoleCommand(coreConsoleMethods(), "turnOffAllDebug", &debugTurnOffAll);
auto s_turnOnDebug = consoleCommand(coreConsoleMethods(), "turnOnDebug", &debugTurnOn);
auto s_turnOffDebug = consoleCommand(coreConsoleMethods(), "turnOffDebug", &debugTurnOff);

} // namespace debugCommandsLocal
} // namespace
} // namespace tovi::kov2
