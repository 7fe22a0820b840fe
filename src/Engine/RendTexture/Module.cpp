/*
 * Ties the texture manager, file handlers, converter, memory textures and scale filter into one
 * module object, by naming the classes as template arguments.
 */
#include "Engine/Core/IModule.h"
#include "Engine/RendTexture/MemTexture.h"
#include "Engine/RendTexture/ScaleFilterSimple.h"
#include "Engine/RendTexture/TextureConverter.h"
#include "Engine/RendTexture/TextureHandlerBMP.h"
#include "Engine/RendTexture/TextureHandlerCube.h"
#include "Engine/RendTexture/TextureHandlerDDS.h"
#include "Engine/RendTexture/TextureHandlerRTX.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/RendTexture/TextureManager.h"

namespace tovi::kov2 {

IModule* createModule_Engine_RendTexture()
{
    // Each call allocates a new module and keeps no reference to it. A class joins the module
    // through this list, which needs its full definition included above.
    return new ClassListModule<rend::TextureManager, rend::TextureHandlerTarga, rend::TextureHandlerDDS,
                               rend::TextureHandlerBMP, rend::TextureHandlerCube, rend::TextureHandlerRTX,
                               rend::TextureConverter, rend::MemTexture, rend::MemTexture3D,
                               rend::ScaleFilterSimple>("RendTexture");
}

} // namespace tovi::kov2
