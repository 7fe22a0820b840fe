/*
 * Makes the module object that lists the film texture handler under its module name.
 */
#include "Engine/Core/IModule.h"
#include "Engine/RendTextureBink/TextureHandlerBink.h"

namespace tovi::kov2 {

IModule* createModule_Engine_RendTextureBink()
{
    return new ClassListModule<rend::TextureHandlerBink>("RendTextureBink");
}

} // namespace tovi::kov2
