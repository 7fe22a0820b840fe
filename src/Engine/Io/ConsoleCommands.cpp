// Commands of the console object Console: the console's own settings, script
// keys, running scripts and questions about the bindings. Each acts on the
// console that executes the line.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/ConsoleIntrospection.h"
#include "Engine/Io/IoConsoleMethods.h"

namespace tovi::kov2 {

namespace {

// Resolves the console again at every call, so a command acts on whichever console is executing
// the line at that moment. When none is executing, the main console stands in. That pointer is
// dereferenced without a test, so io::mainConsole must be set before any command or property below
// is used.
IConsole& current()
{
    Console* console = Console::getCurrent();
    return console != nullptr ? *console : *io::mainConsole;
}

const char* const c_consoleCommandsSource = "Engine\\Io\\Console";

// Path refusals of every console command show in the console running the line.
void showRefusal(const std::string& text)
{
    // Unlike current(), this has no fallback to the main console: a refusal raised while no
    // console runs a line prints nothing here.
    if (Console* console = Console::getCurrent())
        console->print(text);
}
// The comma expression installs the hook while statics are initialised and then yields true, which
// only gives the bool something to hold.
const bool s_refusalsShown = (setConsoleRefusalOutput(&showRefusal), true);

// The script's own result is not passed on; the answer is whether it ran.
bool consoleRun(const std::string& file, const std::string& a1, const std::string& a2, const std::string& a3,
                const std::string& a4)
{
    // The name is checked before anything runs, so a refused file never reaches run() and the
    // refusal's result becomes the command's answer.
    if (!current().isConsoleScriptNameAllowed(file, true))
        return refuseConsolePath("Console.run", file, c_consoleCommandsSource, __LINE__);
    std::string discarded;
    // The argument list has eight entries; the command offers four, and the rest are filled with
    // empty strings.
    return current().run(file, {a1, a2, a3, a4, "", "", "", ""}, discarded);
}

// An empty name unbinds the key.
bool bindKey(int key, const std::string& script)
{
    // An empty name skips the check because unbinding names no script; testing it could refuse the
    // unbind.
    if (!script.empty() && !current().isConsoleScriptNameAllowed(script, true))
        return refuseConsolePath("Console.bindKeyToConsoleScript", script, c_consoleCommandsSource, __LINE__);
    return current().bindKeyToConsoleScript(key, script);
}

// The working path leads run and include when relative paths are on.
void setWorkingPath(const std::string& path)
{
    // An empty path is passed on unchecked. A refused one returns before the setter, so the
    // previous working path stays in force.
    if (!path.empty() && !isConsoleSafePath(path)) {
        refuseConsolePath("Console.workingPath", path, c_consoleCommandsSource, __LINE__);
        return;
    }
    current().setWorkingPath(path);
}

// Keep this above the registrations: statics in one source file are initialised from top to
// bottom, so the scope exists before they are made.
ConsoleObjectScope s_consoleScope("Console", c_fullAccess);

// The getter calls current() on each read instead of capturing a console here, when statics are
// initialised and no particular console is meant yet.
auto s_workingPath = consoleProperty(
    ioConsoleMethods(), "workingPath", [] { return current().getWorkingPath(); }, &setWorkingPath);
auto s_access = consoleProperty(
    ioConsoleMethods(), "access", [] { return current().getAccess(); },
    [](int access) { current().setAccess(access); });
// The four defaults belong to a1 to a4, so a script can be run with its file name alone. The bool
// is turned into the text "1" or "0" for the caller.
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
// Called without a prefix, this lists with "v_", and listConstants below with "c_".
auto s_listVariables = consoleCommand(
    ioConsoleMethods(), "listVariables", [](const std::string& prefix) { return current().listVariables(prefix); },
    consoleDefaults(std::string("v_")));
auto s_listConstants = consoleCommand(
    ioConsoleMethods(), "listConstants", [](const std::string& prefix) { return current().listConstants(prefix); },
    consoleDefaults(std::string("c_")));
// No defaults are given, so unbinding a key takes an explicit empty string as the second argument.
auto s_bindKey = consoleCommand(ioConsoleMethods(), "bindKeyToConsoleScript", &bindKey);
// This and the next three registrations bind io functions directly, without choosing a console
// through current().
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
