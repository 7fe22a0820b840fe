/*
 * The fixed array of all module objects, in registration order, followed by
 * a null entry. A null slot (a module that could not be allocated) ends every
 * walk of the array early.
 */
#pragma once

#include "Engine/Core/IModule.h"

namespace tovi::kov2 {

constexpr int c_moduleCount = 51;

IModule** getModuleArray();

} // namespace tovi::kov2
