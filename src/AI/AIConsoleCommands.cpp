// The commands of the console object AI. kill and reset always run; the
// rest of the object's commands follow with the AI main object.
#include "AI/AIConsoleMethods.h"
#include "AI/AIManagers.h"
#include "Engine/Core/ConsoleBinding.h"

namespace tovi::tw::AI {

namespace {

using namespace tovi::kov2;

ConsoleMethodList& methods() { return aiConsoleMethods(ACOAI); }

const AIConsoleObjectInfo& c_object = c_aiConsoleObjects[ACOAI];
ConsoleObjectScope s_scope(c_object.name, c_object.access);

auto s_reset = consoleCommand(methods(), "reset", [] { return AI::reset(); });
auto s_kill = consoleCommand(methods(), "kill", [] { return AI::kill(); });

} // namespace

} // namespace tovi::tw::AI
