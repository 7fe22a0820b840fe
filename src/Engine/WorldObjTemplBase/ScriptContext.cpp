#include "Engine/WorldObjTemplBase/ScriptContext.h"

#include "Engine/Io/Console.h"

namespace tovi::kov2::world {

std::string currentScriptDirectory() { return io::mainConsole->getWorkingPath(); }
std::string currentScriptFile() { return io::mainConsole->getCurrentScript(); }

} // namespace tovi::kov2::world
