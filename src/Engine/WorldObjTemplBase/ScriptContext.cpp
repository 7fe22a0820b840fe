#include "Engine/WorldObjTemplBase/ScriptContext.h"

#include "Engine/Io/Console.h"

namespace tovi::kov2::world {

// The folder of the script being run, whether or not the console resolves
// names relative to it: a template's sound scripts lie beside its script.
std::string currentScriptDirectory()
{
    const std::string script = io::mainConsole->getCurrentScript();
    size_t slash = script.rfind('/');
    if (slash == std::string::npos)
        slash = script.rfind('\\');
    return slash == std::string::npos ? std::string() : script.substr(0, slash + 1);
}

std::string currentScriptFile() { return io::mainConsole->getCurrentScript(); }

} // namespace tovi::kov2::world
