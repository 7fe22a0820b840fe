#include "Engine/Core/IModule.h"

namespace tovi::kov2 {

// Nothing of this directory is built yet: the module registers nothing.
IModule* createModule_Engine_Rend() { return new Module("Rend"); }

} // namespace tovi::kov2
