#include "Engine/Core/IModule.h"

namespace tovi::kov2 {

// Nothing of this directory is built yet: the module registers nothing.
IModule* createModule_Engine_WorldPhysics() { return new Module("WorldPhysics"); }

} // namespace tovi::kov2
