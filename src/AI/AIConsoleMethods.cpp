#include "AI/AIConsoleMethods.h"

#include "Engine/Core/ConsoleMethodRegistry.h"

namespace tovi::tw::AI {

kov2::ConsoleMethodList& aiConsoleMethods(AIConsoleObject object)
{
    static kov2::ConsoleMethodList lists[ACOCount];
    return lists[object];
}

void registerAIConsoleMethods()
{
    // The registry keeps bindings for the whole process: once is enough.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    for (int object = 0; object < ACOCount; ++object)
        kov2::ConsoleMethodRegistry::instance().registerMethods(aiConsoleMethods(AIConsoleObject(object)));
}

} // namespace tovi::tw::AI
