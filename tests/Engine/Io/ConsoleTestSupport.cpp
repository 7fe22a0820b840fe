/*
 * Builds console commands and variables during static initialization and keeps them in one list
 * until registerConsoleTestBindings() passes it, after the Io module's own list, to the global
 * registry. Declaration order matters: a binding belongs to the console object whose scope was
 * declared last before it, so moving a line can change its owner and its access rights. Tests see
 * the effects through g_probeValue, g_secret or the text a command returns.
 */
#include "ConsoleTestSupport.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/IoConsoleMethods.h"

using namespace tovi::kov2;

namespace halvo::test {

int g_probeValue = 0;

namespace {

// The function-local static is built on first use, so the list exists by the time the
// namespace-scope bindings below are initialized with it.
ConsoleMethodList& probeMethods()
{
    static ConsoleMethodList list;
    return list;
}

std::string join(const std::string& a, const std::string& b, const std::string& c) { return a + "|" + b + "|" + c; }

ConsoleObjectScope s_probe("Probe", c_fullAccess);
auto s_join = consoleCommand(probeMethods(), "join", &join, consoleDefaults(std::string(), std::string()));
auto s_value = consoleVariable(probeMethods(), "value", &g_probeValue);
auto s_readOnly = consoleReadOnlyProperty(probeMethods(), "readOnly", [] { return 1; });
auto s_sink = consoleSetOnlyProperty<int>(probeMethods(), "sink", [](int v) { g_probeValue = v; });
// The -1 marks a call made while no console is current.
auto s_current = consoleCommand(probeMethods(), "current", [] { return Console::getCurrent() != nullptr ? Console::getCurrent()->getMaxLineSize() : -1; });

ConsoleObjectScope s_endUser("EndUser", c_endUserAccess);
auto s_endUserPing = consoleCommand(probeMethods(), "ping", [] { return std::string("pong"); });
ConsoleObjectScope s_full("Full", c_fullAccess);
auto s_fullPing = consoleCommand(probeMethods(), "ping", [] { return std::string("pong"); });
ConsoleObjectScope s_view("View", c_viewAccess);
auto s_viewPing = consoleCommand(probeMethods(), "ping", [] { return std::string("pong"); });
ConsoleObjectScope s_total("Total", c_totalAccess);
auto s_totalPing = consoleCommand(probeMethods(), "ping", [] { return std::string("pong"); });
ConsoleObjectScope s_secret("Secret", c_fullAccess, CSFSecretArguments);
auto s_secretSet = consoleCommand(probeMethods(), "set", [](const std::string&, const std::string&) {});
std::string g_secret = "Pw0rdXyz";
auto s_secretValue = consoleVariable(probeMethods(), "value", &g_secret);
// An instance binding whose target is missing: inactive.
struct Absent {};
Absent* absent() { return nullptr; }
auto s_secretAbsent = consoleInstanceCommand(probeMethods(), "absent", &absent, [](Absent&, const std::string&) {});

} // namespace

void registerConsoleTestBindings()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    ConsoleMethodRegistry::instance().registerMethods(ioConsoleMethods());
    ConsoleMethodRegistry::instance().registerMethods(probeMethods());
}

} // namespace halvo::test
