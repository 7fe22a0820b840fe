#include "Engine/Core/IModule.h"

namespace tovi::kov2 {

IModule* createModule_Engine_Core() { return new Module("Core"); }

} // namespace tovi::kov2
