#include "Engine/Core/IModule.h"
#include "Engine/GameMenu/EngineNodes.h"
#include "Engine/GameMenu/Kov2System.h"
#include "Engine/GameMenu/QuadBatch.h"

namespace tovi::kov2 {

namespace {
namespace gameMenuModuleLocal {

// The engine System and its node classes are in the framework's class list
// before the first menu file is read, and the batch exists before the menus
// start.
[[maybe_unused]] const bool s_declared = lumo::VariableColorEffect::classDescriptor() != nullptr &&
                                         lumo::VariablePictureNode::classDescriptor() != nullptr &&
                                         lumo::CullVariableNode::classDescriptor() != nullptr &&
                                         menu::Kov2System::classDescriptor() != nullptr;
[[maybe_unused]] menu::QuadBatch& s_batch = menu::QuadBatch::instance();

} // namespace gameMenuModuleLocal
} // namespace

// The engine side of the menus registers no engine classes and no
// singletons; the Menu console object is the program's.
IModule* createModule_Engine_GameMenu() { return new Module("GameMenu"); }

} // namespace tovi::kov2
