#include "Engine/Core/IModule.h"

namespace tovi::kov2 {

// Nothing of this directory is built yet: the module registers nothing.
IModule* createModule_AI() { return new Module("AI"); }

} // namespace tovi::kov2
