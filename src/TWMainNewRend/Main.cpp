// Program entry. Until the game application exists this is a scaffold: it
// installs a log handler that prints to standard error, starts the engine
// modules and shuts them down again.
#include <cstdio>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "TWMainNewRend/EngineStart.h"

namespace {

const char* debugTypeName(int type)
{
    static const char* const names[] = {"Debug", "Info", "Warning", "Assert", "Error", "Log"};
    return (type >= 0 && type < 6) ? names[type] : "(unknown)";
}

void printLogMessage(int type, const std::string& directory, const std::string&, int line,
                     const std::string& expression, const std::string& text, const std::string& sourcePath)
{
    std::string expr = type == tovi::kov2::DTAssert ? " (" + expression + ")" : std::string();
    std::fprintf(stderr, "%s(%d): %s: %s:%s %s\n", sourcePath.c_str(), line, debugTypeName(type), directory.c_str(),
                 expr.c_str(), text.c_str());
}

void installLogHandlers()
{
    for (int type : {0, 2, 3, 1, 4, 5})
        tovi::kov2::setDebugHandler(type, printLogMessage);
}

} // namespace

int main(int, char**)
{
    installLogHandlers();
    tovi::kov2::registerEngineModules();
    tovi::kov2::shutdownEngineModules();
    return 0;
}
