#include "Engine/Core/IModule.h"
#include "Engine/ToolObjectAssembler/AssemblerConsole.h"
#include "Engine/ToolObjectAssembler/ObjectAssembler.h"

namespace tovi::kov2 {

// The object assembler's class, the commands of "ObjectAssembler" and the
// "Editor" reload commands that wait for it.
IModule* createModule_Engine_ToolObjectAssembler()
{
    return new ClassListModule<ObjectAssembler>("ToolObjectAssembler", &objectAssemblerConsoleMethods);
}

} // namespace tovi::kov2
