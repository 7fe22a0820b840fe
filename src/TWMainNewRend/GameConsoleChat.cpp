// The Chat object's command that needs no menu host: the ports of the game and its listing services.
#include "Engine/Core/ConsoleBinding.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

namespace {
namespace gameConsoleChatLocal {

using namespace kov2;


ConsoleObjectScope s_chatScope("Chat", c_endUserAccess);

auto s_showPorts = consoleInstanceCommand(twMainConsoleMethods(GCGChat), "showPorts", &consoleSession,
                                          [](GameSession& s) { s.printPorts(); });

} // namespace gameConsoleChatLocal
} // namespace

} // namespace tovi::tw
