#include "Engine/Core/IModule.h"

namespace tovi::kov2 {

// Nothing of this directory is built yet: the module registers nothing.
IModule* createModule_Engine_IoInputDX8() { return new Module("IoInputDX8"); }

} // namespace tovi::kov2
