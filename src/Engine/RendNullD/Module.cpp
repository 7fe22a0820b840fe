/*
 * Hands the engine a module listing one class, the null renderer.
 */
#include "Engine/Core/IModule.h"
#include "Engine/RendNullD/NullDRenderer.h"

namespace tovi::kov2 {

IModule* createModule_Engine_RendNullD() { return new ClassListModule<rend::NullDRenderer>("RendNullD"); }

} // namespace tovi::kov2
