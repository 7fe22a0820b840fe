/*
 * Creates the module whose class list holds the SDL input device manager.
 */
#include "Engine/Core/IModule.h"
#include "Engine/IoInputDX8/SDLInputDevices.h"

namespace tovi::kov2 {

IModule* createModule_Engine_IoInputDX8() { return new ClassListModule<io::SDLInputDeviceManager>("IoInputDX8"); }

} // namespace tovi::kov2
