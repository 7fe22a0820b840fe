#include "Engine/Core/IModule.h"

namespace tovi::kov2 {

// Nothing of this directory is built yet: the module registers nothing.
IModule* createModule_TWScoreSystem() { return new Module("TWScoreSystem"); }

} // namespace tovi::kov2
