// RCM cube map files: lines and face names, through the handler's
// description and load into memory textures (no texture manager: no face
// file is opened): never a crash, a hang or a read outside a buffer.
#include <cstddef>
#include <cstdint>

#include "Engine/RendTexture/TextureHandlerCube.h"
#include "TextureInput.h"
#include "FuzzTarget.h"

HALVO_FUZZ_TARGET(rcm)(const uint8_t* data, size_t size)
{
    tovi::kov2::RefPtr<tovi::kov2::rend::TextureHandlerCube> handler(new tovi::kov2::rend::TextureHandlerCube());
    halvo::fuzz::loadThroughHandler(*handler, data, size);
    return 0;
}
