// Commands of the console object Console: the console's own settings, script
// keys, running scripts and questions about the bindings. Each acts on the
// console that executes the line.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/ConsoleIntrospection.h"
#include "Engine/Io/IoConsoleMethods.h"

namespace tovi::kov2 {

namespace {

Console& current()
{
    Console* console = Console::getCurrent();
    return console != nullptr ? *console : *io::mainConsole;
}

// The script's own result is not passed on; the answer is whether it ran.
bool consoleRun(const std::string& file, const std::string& a1, const std::string& a2, const std::string& a3,
                const std::string& a4)
{
    std::string discarded;
    return current().run(file, {a1, a2, a3, a4, "", "", "", ""}, discarded);
}

ConsoleObjectScope s_consoleScope("Console", c_fullAccess);

auto s_workingPath = consoleProperty(
    ioConsoleMethods(), "workingPath", [] { return current().getWorkingPath(); },
    [](const std::string& path) { current().setWorkingPath(path); });
auto s_access = consoleProperty(
    ioConsoleMethods(), "access", [] { return current().getAccess(); },
    [](int access) { current().setAccess(access); });
auto s_run = consoleCommand(
    ioConsoleMethods(), "run",
    [](const std::string& file, const std::string& a1, const std::string& a2, const std::string& a3,
       const std::string& a4) -> std::string { return consoleRun(file, a1, a2, a3, a4) ? "1" : "0"; },
    consoleDefaults(std::string(), std::string(), std::string(), std::string()));
auto s_echo = consoleProperty(
    ioConsoleMethods(), "echo", [] { return current().getEcho(); }, [](bool on) { current().setEcho(on); });
auto s_echoErrors = consoleProperty(
    ioConsoleMethods(), "echoErrors", [] { return current().getEchoErrors(); },
    [](bool on) { current().setEchoErrors(on); });
auto s_listVariables = consoleCommand(
    ioConsoleMethods(), "listVariables", [](const std::string& prefix) { return current().listVariables(prefix); },
    consoleDefaults(std::string("v_")));
auto s_listConstants = consoleCommand(
    ioConsoleMethods(), "listConstants", [](const std::string& prefix) { return current().listConstants(prefix); },
    consoleDefaults(std::string("c_")));
auto s_bindKey = consoleCommand(
    ioConsoleMethods(), "bindKeyToConsoleScript",
    [](int key, const std::string& script) { return current().bindKeyToConsoleScript(key, script); });
auto s_getArgumentTypes = consoleCommand(ioConsoleMethods(), "getArgumentTypes", &io::getArgumentTypes);
auto s_getReturnType = consoleCommand(ioConsoleMethods(), "getReturnType", &io::getReturnType);
auto s_isDynamic = consoleCommand(ioConsoleMethods(), "isDynamic", &io::isDynamic);
auto s_getActiveMethods = consoleCommand(ioConsoleMethods(), "getActiveMethods", &io::getActiveMethods);
auto s_maxLineSize = consoleProperty(
    ioConsoleMethods(), "maxLineSize", [] { return current().getMaxLineSize(); },
    [](int size) { current().setMaxLineSize(size); });
auto s_maxHistorySize = consoleProperty(
    ioConsoleMethods(), "maxHistorySize", [] { return current().getMaxHistorySize(); },
    [](int lines) { current().setMaxHistorySize(lines); });
auto s_maxCommandHistorySize = consoleProperty(
    ioConsoleMethods(), "maxCommandHistorySize", [] { return current().getMaxCommandHistorySize(); },
    [](int lines) { current().setMaxCommandHistorySize(lines); });
auto s_useRelativePaths = consoleProperty(
    ioConsoleMethods(), "useRelativePaths", [] { return current().getUseRelativePaths(); },
    [](bool on) { current().setUseRelativePaths(on); });

} // namespace

} // namespace tovi::kov2
