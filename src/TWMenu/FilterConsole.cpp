// The internet screen's filter setters on the console object "game", found
// only while the bound menu host's front end has its filter fields.
#include <string>

#include "Matchmaking/ServerFilter.h"
#include "TWMenu/Filter.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuConsole.h"
#include "TWMenu/MenuHost.h"

namespace tovi::tw {

namespace {
namespace filterConsoleLocal {

using namespace kov2;
using matchmaking::ServerFilter;

// Every command call walks from the bound host through its menu components to the filter again. A
// null host or null components gives null instead of a call through it, and no Filter pointer is
// kept between calls.
Filter* boundFilter()
{
    MenuHost* host = MenuBinding::bound();
    MenuComponents* menus = host != nullptr ? host->menuComponents() : nullptr;
    return menus != nullptr ? menus->filter() : nullptr;
}

// The console's filter setters: the whole text of a quoted argument.
ConsoleObjectScope s_scope("Game", c_fullAccess);

// The setter is a template argument, so the lambda captures nothing and one body serves the
// server, players, ping, game type, map and custom game texts.
template <void (Filter::*Set)(const std::string&)>
auto textCommand(const char* name)
{
    return consoleInstanceCommand(gameConsoleBindings(), name, &boundFilter,
                                  [](Filter& f, const std::string& text) { (f.*Set)(text); });
}

// Option picks both the command's name and the index handed to setOption, so the two cannot drift
// apart.
template <int Option>
auto optionCommand()
{
    return consoleInstanceCommand(gameConsoleBindings(), Filter::optionCommand(Option), &boundFilter,
                                  [](Filter& f, bool on) { f.setOption(Option, on); });
}

// Statics of one file are initialised in the order they are defined, so s_scope above exists
// before the first command is made. Keep new commands below it.
auto s_server = textCommand<&Filter::setServerFilter>("setServerFilter");
auto s_players = textCommand<&Filter::setPlayersFilter>("setPlayersFilter");
auto s_ping = textCommand<&Filter::setPingFilter>("setPingFilter");
auto s_gameType = textCommand<&Filter::setGameTypeFilter>("setGameTypeFilter");
auto s_map = textCommand<&Filter::setMapFilter>("setMapFilter");
auto s_customGame = textCommand<&Filter::setCustomGameFilter>(Filter::c_customGameCommand);
auto s_nonPassword = optionCommand<ServerFilter::ONonPassword>();
auto s_dedicated = optionCommand<ServerFilter::ODedicatedOnly>();
auto s_nonEmpty = optionCommand<ServerFilter::ONonEmptyOnly>();
auto s_favourites = optionCommand<ServerFilter::OFavoritesOnly>();
auto s_pure = optionCommand<ServerFilter::OPureOnly>();
auto s_official = optionCommand<ServerFilter::OOfficialOnly>();

} // namespace filterConsoleLocal
} // namespace

} // namespace tovi::tw
