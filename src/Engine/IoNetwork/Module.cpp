#include "Engine/Core/IModule.h"

namespace tovi::kov2 {

// Nothing of this directory is built yet: the module registers nothing.
IModule* createModule_Engine_IoNetwork() { return new Module("IoNetwork"); }

} // namespace tovi::kov2
