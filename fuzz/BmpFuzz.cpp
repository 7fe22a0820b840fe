// BMP files: headers and padded rows, through the handler's description and
// load into memory textures: never a crash, a hang or a read or write outside
// a buffer.
#include <cstddef>
#include <cstdint>

#include "Engine/RendTexture/TextureHandlerBMP.h"
#include "TextureInput.h"
#include "FuzzTarget.h"

HALVO_FUZZ_TARGET(bmp)(const uint8_t* data, size_t size)
{
    tovi::kov2::RefPtr<tovi::kov2::rend::TextureHandlerBMP> handler(new tovi::kov2::rend::TextureHandlerBMP());
    halvo::fuzz::loadThroughHandler(*handler, data, size);
    return 0;
}
