#include "Engine/Core/IModule.h"

namespace tovi::kov2 {

// Nothing of this directory is built yet: the module registers nothing.
IModule* createModule_Engine_RendPCDX8() { return new Module("RendPCDX8"); }

} // namespace tovi::kov2
