// What the texture file fuzz targets share: a file through one handler's
// description into a memory texture of that description, then its load;
// and the same file into a small texture that matches nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendTexture/MemTexture.h"
#include "tests/Engine/RendTexture/MemCubeTexture.h"

namespace halvo::fuzz {

inline tovi::kov2::RefPtr<tovi::kov2::IMemStream> textureStream(const uint8_t* data, size_t size)
{
    tovi::kov2::RefPtr<tovi::kov2::IMemStream> stream(static_cast<tovi::kov2::IMemStream*>(new tovi::kov2::MemStream()));
    // An empty input may come with a null pointer, so nothing is written and the handler meets a
    // stream of no bytes.
    if (size > 0)
        stream->write(data, uint32_t(size));
    // Writing moves the position to the end; without this seek the handler would start reading
    // past the file.
    stream->seek(tovi::kov2::SOBegin, 0);
    return stream;
}

// A texture of the description's kind, or null.
inline tovi::kov2::rend::ITexture* textureFor(tovi::kov2::rend::ITextureDesc* desc)
{
    using namespace tovi::kov2::rend;
    // The kind comes from the interface the description answers to, and the first match wins. The
    // caller releases the texture returned.
    if (auto* flat = tovi::kov2::queryInterfaceAs<ITextureDesc2D>(desc)) {
        auto* texture = new MemTexture();
        texture->create(flat->getWidth(), flat->getHeight(), flat->getMipLevels(), flat->getFormat());
        return texture;
    }
    if (auto* volume = tovi::kov2::queryInterfaceAs<ITextureDescVolume>(desc)) {
        auto* texture = new MemTexture3D();
        texture->create(volume->getWidth(), volume->getHeight(), volume->getDepth(), volume->getMipLevels(),
                        volume->getFormat());
        return texture;
    }
    if (auto* cube = tovi::kov2::queryInterfaceAs<ITextureDescCube>(desc))
        return new halvo::test::MemCubeTexture(cube->getSize(), cube->getMipLevels(), cube->getFormat());
    // A description of none of the three kinds: the caller skips the matching load but still
    // releases the description.
    return nullptr;
}

inline void loadThroughHandler(tovi::kov2::rend::ITextureStreamHandler& handler, const uint8_t* data, size_t size)
{
    using namespace tovi::kov2::rend;
    auto stream = textureStream(data, size);
    if (ITextureDesc* desc = handler.getInfo(stream.get())) {
        if (ITexture* texture = textureFor(desc)) {
            // The description was read from this same stream, so the load has to go back to the
            // first byte.
            stream->seek(tovi::kov2::SOBegin, 0);
            handler.load(stream.get(), texture);
            texture->release();
        }
        desc->release();
    }
    // These two loads run even when the description was refused, so the loader cannot count on an
    // earlier check of the header. Three levels from 4 x 4 are 4, 2 and 1.
    tovi::kov2::RefPtr<MemTexture> small(new MemTexture());
    small->create(4, 4, 3, TF_ARGB_8888);
    stream->seek(tovi::kov2::SOBegin, 0);
    handler.load(stream.get(), small.get());
    tovi::kov2::RefPtr<MemTexture3D> volume(new MemTexture3D());
    // Two levels, 4 and 2 a side, so this chain ends before 1.
    volume->create(4, 4, 4, 2, TF_ARGB_8888);
    stream->seek(tovi::kov2::SOBegin, 0);
    handler.load(stream.get(), volume.get());
}

} // namespace halvo::fuzz
