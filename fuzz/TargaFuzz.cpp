// Targa files: uncompressed and run-length pixels, colour maps and image IDs,
// through the handler's description and load into memory textures: never a
// crash, a hang or a read or write outside a buffer.
#include <cstddef>
#include <cstdint>

#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "TextureInput.h"
#include "FuzzTarget.h"

HALVO_FUZZ_TARGET(targa)(const uint8_t* data, size_t size)
{
    tovi::kov2::RefPtr<tovi::kov2::rend::TextureHandlerTarga> handler(new tovi::kov2::rend::TextureHandlerTarga());
    halvo::fuzz::loadThroughHandler(*handler, data, size);
    return 0;
}
