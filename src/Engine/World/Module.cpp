#include "Engine/Core/IModule.h"

namespace tovi::kov2 {

// Nothing of this directory is built yet: the module registers nothing.
IModule* createModule_Engine_World() { return new Module("World"); }

} // namespace tovi::kov2
