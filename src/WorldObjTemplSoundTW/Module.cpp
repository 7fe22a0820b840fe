#include "Engine/Core/IModule.h"

namespace tovi::kov2 {

// Nothing of this directory is built yet: the module registers nothing.
IModule* createModule_WorldObjTemplSoundTW() { return new Module("WorldObjTemplSoundTW"); }

} // namespace tovi::kov2
