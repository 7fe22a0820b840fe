#include "Engine/Core/IModule.h"

namespace tovi::kov2 {

// Nothing of this directory is built yet: the module registers nothing.
IModule* createModule_Engine_RendWin32() { return new Module("RendWin32"); }

} // namespace tovi::kov2
