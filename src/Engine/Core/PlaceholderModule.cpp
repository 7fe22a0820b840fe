#include "Engine/Core/IModule.h"

namespace tovi::kov2 {

// The module object of a folder that has nothing to register yet; the build
// makes the factories that call this for every such folder.
IModule* createPlaceholderModule(const char* name) { return new Module(name); }

} // namespace tovi::kov2
