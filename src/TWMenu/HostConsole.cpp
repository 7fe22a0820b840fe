// The host's commands of "game": the running game's address, level and
// server names, and the chat list's blend factors by name.
#include "TWMenu/MenuConsole.h"
#include "TWMenu/TWMenu.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace hostConsoleLocal {

TWMenu* host() { return TWMenu::instance(); }

ConsoleObjectScope s_scope("Game", c_fullAccess);

auto s_getIp = consoleInstanceCommand(gameConsoleBindings(), "getIp", &host, [](TWMenu& m) { return m.getIp(); });
auto s_getLevelName =
    consoleInstanceCommand(gameConsoleBindings(), "getLevelName", &host, [](TWMenu& m) { return m.getLevelName(); });
auto s_getServerName =
    consoleInstanceCommand(gameConsoleBindings(), "getServerName", &host, [](TWMenu& m) { return m.getServerName(); });
auto s_chatSrcBlendFunc = consoleInstanceProperty(
    gameConsoleBindings(), "chatSrcBlendFunc", &host, [](TWMenu& m) { return m.getChatSrcBlendFunc(); },
    [](TWMenu& m, const std::string& name) { m.setChatSrcBlendFunc(firstWord(name)); });
auto s_chatDstBlendFunc = consoleInstanceProperty(
    gameConsoleBindings(), "chatDstBlendFunc", &host, [](TWMenu& m) { return m.getChatDstBlendFunc(); },
    [](TWMenu& m, const std::string& name) { m.setChatDstBlendFunc(firstWord(name)); });

} // namespace hostConsoleLocal
} // namespace

} // namespace tovi::tw
