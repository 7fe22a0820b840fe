#include "Engine/Core/IModule.h"
#include "Engine/ToolObject/ToolObjectConsole.h"

namespace tovi::kov2 {

// The object and template administration's module: no classes and no
// singletons, only the console commands of "Object" and "ObjectTemplate".
IModule* createModule_Engine_ToolObject() { return new Module("ToolObject", &toolObjectConsoleMethods); }

} // namespace tovi::kov2
