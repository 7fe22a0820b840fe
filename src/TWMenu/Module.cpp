#include "Engine/Core/IModule.h"
#include "TWMenu/MenuConsole.h"

namespace tovi::kov2 {

// The menus register no classes and no singletons; their init hands the
// commands of the console object "game" to the registry. It runs after the
// game module's init, so a name both sets bind reaches the game module's
// command first while its target exists.
IModule* createModule_TWMenu() { return new Module("TWMenu", &tw::gameConsoleBindings); }

} // namespace tovi::kov2
