/*
 * What the texture file handlers share: the fixed extension and abilities of
 * a stream handler, reads that check the bytes left first, level copies at
 * the locked pitch and the manager's mipmap filter.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/IoFile/IStream.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"

namespace tovi::kov2::rend {

// The largest side a reader accepts, and a volume's.
constexpr uint32_t c_maxTextureSide = 4096;
constexpr uint32_t c_maxVolumeSide = 512;

class TextureStreamHandler : public RefCounted<ITextureStreamHandler> {
public:
    TextureStreamHandler(const char* extension, bool loads, bool saves)
        : m_extension(extension), m_loads(loads), m_saves(saves)
    {
    }
    const std::string& getExtension() override { return m_extension; }
    bool canLoad() override { return m_loads; }
    bool canSave() override { return m_saves; }

private:
    std::string m_extension;
    bool m_loads;
    bool m_saves;
};

namespace TextureIo {

// All count bytes, or false (what was read stays in buffer).
bool read(IStream* stream, void* buffer, uint64_t count);
// Skips count bytes that must be there.
bool skip(IStream* stream, uint64_t count);
bool write(IStream* stream, const void* buffer, uint64_t count);
bool writeZeros(IStream* stream, uint64_t count);
uint16_t get16(const uint8_t* bytes);
uint32_t get32(const uint8_t* bytes);
void put16(uint8_t* bytes, uint32_t value);
void put32(uint8_t* bytes, uint32_t value);

// A level of width x height (x depth) texels of the format: uncompressed
// rows go to the locked pitch (and slice pitch), compressed levels are one
// run of bytes. Reads the level's bytes from the stream or writes them.
bool readLevel(IStream* stream, const TextureLock& lock, int32_t format, uint32_t width, uint32_t height,
               uint32_t depth);
bool writeLevel(IStream* stream, const TextureLock& lock, int32_t format, uint32_t width, uint32_t height,
                uint32_t depth);
// Bytes readLevel and writeLevel move.
uint64_t levelBytes(int32_t format, uint32_t width, uint32_t height, uint32_t depth);

// Lets the texture manager's mipmap filter build the lower levels of a
// texture that has them.
void buildMipmaps(ITexture2D* texture);

// Levels of the whole chain for a size.
uint32_t fullChain(uint32_t width, uint32_t height, uint32_t depth = 1);

// Whether the stream still holds the bytes its header describes. A file
// that claims more than it has is refused with a Warning from the handler's
// source before a texture of the claimed size is made.
bool holdsBody(IStream* stream, uint64_t needed, const char* source, int line);

} // namespace TextureIo

} // namespace tovi::kov2::rend
