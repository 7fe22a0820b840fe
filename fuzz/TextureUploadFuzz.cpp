// Device textures from arbitrary bytes: a texture of any kind, engine
// format, size, level count and flags over a device offering a chosen set
// of formats, then locks in any format and mode, nested, unbalanced and
// read back, filled and sent to the device at unlock, device resets, and 2D
// textures read from cache file bytes. The device reads and writes exactly
// the bytes a graphics driver would for each level and checks the pitch,
// so a level buffer shorter than its level shows; every device texture
// made must be released by the end.
//
// The input: kind and options, format, width, height, depth, levels,
// flags, the device's formats (a mask over c_deviceFormats), then
// operations of an opcode byte (its low three bits the operation, the rest
// an argument) and the operation's bytes:
//   0, 1, 6, 7  lock a level (of face argument % 7 of a cube): format, how
//               (level + 1 in bits 0-3, mode in bits 4-5, nested in bit 6), fill
//   2           unlock level argument - 1
//   3           the device loses its dynamic textures
//   4           remake the 2D texture in place: width / 4, height / 4, levels, format, flags
//   5           a 2D texture from cache file bytes: 16-bit length, bytes
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/IoResource/ICacheManager.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/RendPCDX8/DX8Textures.h"
#include "Engine/RendTexture/TextureConverter.h"
#include "Platform/GraphicsDevice.h"
#include "tests/Engine/RendPCDX8/DX8BlockRenderer.h"
#include "tests/support/RecordingDevice.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using namespace tovi::platform;

namespace {

// Bounds on one input's textures, so no input asks for gigabytes.
constexpr uint64_t c_maxTexelBytes = 4u << 20;
constexpr int c_maxOperations = 48;

using halvo::fuzz::require;

// What a driver takes per texel (0 for 4 x 4 blocks) and per block.
struct DeviceFormat {
    int32_t format;
    uint32_t bytes, blockBytes;
    bool depth;
};
constexpr DeviceFormat c_deviceFormats[] = {
    {DTFR8G8B8, 3, 0, false},  {DTFA8R8G8B8, 4, 0, false}, {DTFX8R8G8B8, 4, 0, false}, {DTFR5G6B5, 2, 0, false},
    {DTFX1R5G5B5, 2, 0, false}, {DTFA1R5G5B5, 2, 0, false}, {DTFA4R4G4B4, 2, 0, false}, {DTFA8, 1, 0, false},
    {DTFL8, 1, 0, false},      {DTFDXT1, 0, 8, false},     {DTFDXT3, 0, 16, false},    {DTFDXT5, 0, 16, false},
    {DTFD24S8, 4, 0, true},    {DTFD16, 2, 0, true},
};

const DeviceFormat* deviceFormat(int32_t format)
{
    for (const DeviceFormat& entry : c_deviceFormats)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

uint32_t levelSize(uint32_t size, uint32_t level) { return size >> level != 0 ? size >> level : 1; }

// A device that keeps each texture's shape and, like a driver, takes or
// gives exactly the bytes of a level: rows of pitch bytes (the last only as
// wide as the level) for each slice, or the level's blocks.
class UploadDevice : public halvo::test::RecordingDevice {
public:
    struct Texture {
        uint32_t kind, width, height, depth, levels;
        const DeviceFormat* format;
        bool system = false;
    };

    bool supportsTextureFormat(int32_t format) override { return (offered & maskOf(format)) != 0; }
    uint32_t createTexture(uint32_t kind, int32_t format, uint32_t width, uint32_t height, uint32_t depth,
                           uint32_t levels) override
    {
        const DeviceFormat* entry = deviceFormat(format);
        if (entry == nullptr || !supportsTextureFormat(format) || width == 0 || height == 0 || levels == 0 ||
            levels > 16 || kind < DTKTexture2D || kind > DTKDepth)
            return 0;
        if (kind != DTKTexture3D)
            depth = 1;
        if (entry->depth != (kind == DTKDepth) || depth == 0 || (entry->bytes == 0 && kind == DTKTexture3D))
            return 0;
        require(uint64_t(width) * height * depth <= 4 * c_maxTexelBytes, "a device texture past the input's bounds");
        textures[++m_next] = Texture{kind, width, height, depth, levels, entry};
        return m_next;
    }
    void releaseTexture(uint32_t texture) override
    {
        require(textures.erase(texture) == 1, "a device texture released that is not there");
    }
    bool writeTextureLevel(uint32_t texture, uint32_t face, uint32_t level, const void* data, uint32_t pitch) override
    {
        uint64_t bytes = 0;
        if (data == nullptr || !levelSpan(texture, face, level, pitch, bytes))
            return false;
        // Every byte a driver would read, read.
        const auto* in = static_cast<const uint8_t*>(data);
        uint32_t sum = 0;
        for (uint64_t i = 0; i < bytes; ++i)
            sum = sum * 31 + in[i];
        checksum ^= sum;
        return true;
    }
    bool readTextureLevel(uint32_t texture, uint32_t face, uint32_t level, void* data, uint32_t pitch) override
    {
        uint64_t bytes = 0;
        if (data == nullptr || !levelSpan(texture, face, level, pitch, bytes))
            return false;
        std::memset(data, 0x5a, size_t(bytes));
        return true;
    }
    // A system-memory texture shares the handles; only an update reads it.
    uint32_t createSystemTexture(int32_t format, uint32_t width, uint32_t height, uint32_t levels) override
    {
        const uint32_t made = createTexture(DTKTexture2D, format, width, height, 1, levels);
        if (made != 0)
            textures[made].system = true;
        return made;
    }
    bool updateTexture(uint32_t source, uint32_t destination) override
    {
        auto from = textures.find(source), to = textures.find(destination);
        require(from != textures.end() && to != textures.end(), "an update between textures that are not there");
        const Texture &a = from->second, &b = to->second;
        require(a.system && !b.system, "an update that is not from system memory into a device texture");
        return b.kind == DTKTexture2D && a.format == b.format && a.width == b.width && a.height == b.height &&
               b.levels <= a.levels;
    }

    void reset()
    {
        textures.clear();
        m_next = 0;
    }

    uint32_t offered = ~0u;
    uint32_t checksum = 0;
    std::map<uint32_t, Texture> textures;

private:
    static uint32_t maskOf(int32_t format)
    {
        for (size_t i = 0; i < std::size(c_deviceFormats); ++i)
            if (c_deviceFormats[i].format == format)
                return 1u << i;
        return 0;
    }
    // The bytes a driver reaches from the level's first byte; false where a
    // driver refuses the call.
    bool levelSpan(uint32_t texture, uint32_t face, uint32_t level, uint32_t pitch, uint64_t& bytes) const
    {
        auto it = textures.find(texture);
        if (it == textures.end())
            return false;
        const Texture& t = it->second;
        if (level >= t.levels || face >= (t.kind == DTKTextureCube ? 6u : 1u))
            return false;
        const uint32_t w = levelSize(t.width, level), h = levelSize(t.height, level), d = levelSize(t.depth, level);
        if (t.format->bytes == 0) {
            bytes = uint64_t((w + 3) / 4) * ((h + 3) / 4) * t.format->blockBytes;
            return true;
        }
        if (pitch < w * t.format->bytes || pitch % t.format->bytes != 0)
            return false;
        bytes = (uint64_t(d) * h - 1) * pitch + uint64_t(w) * t.format->bytes;
        return true;
    }

    uint32_t m_next = 0;
};

using UploadRenderer = DX8BlockRenderer<UploadDevice>;

// Says every cache file exists and makes none: enough for a 2D texture to
// be read from cache file bytes.
class ExistingCache final : public RefCounted<ICacheManager> {
public:
    INonlinearStream* createCacheFile(const std::string&) override { return nullptr; }
    IAsyncStream* openCacheFile(const std::string&) override { return nullptr; }
    bool cacheFileExists(const std::string&) override { return true; }
    void deleteCacheFile(const std::string&) override {}
    void clearCache() override {}
    void setFileSystem(IFileSystem*) override {}
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    uint8_t u8() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t u16() { return uint16_t(u8() | u8() << 8); }
    std::string bytes(size_t count)
    {
        count = count < m_size - m_at ? count : m_size - m_at;
        std::string out(reinterpret_cast<const char*>(m_data + m_at), count);
        m_at += count;
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Engine formats, real ones most of the time, any number now and then.
int32_t engineFormat(uint8_t byte) { return byte < 240 ? int32_t(byte % 20) : int32_t(byte) - 250; }

// The bytes a lock of that level hands out to be written or read.
size_t lockedBytes(int32_t format, const TextureLock& lock, uint32_t width, uint32_t height, uint32_t depth)
{
    if (format >= TF_S3TC1 && format <= TF_S3TC5)
        return size_t((width + 3) / 4) * ((height + 3) / 4) * (format == TF_S3TC1 ? 8 : 16) * depth;
    if (depth > 1)
        return size_t(lock.slicePitch) * depth;
    return size_t(lock.pitch) * height;
}

// Locks, fills or reads, and unlocks one level of a 2D texture (a face, a
// plain or a depth texture) or a volume. A depth texture is one surface:
// its lock takes no level and no format.
template <class Texture>
void lockLevel(Texture* texture, Reader& in, uint32_t depth, bool oneSurface)
{
    const int32_t format = engineFormat(in.u8());
    const uint8_t how = in.u8();
    const int32_t level = int32_t(how & 15) - 1;
    const int32_t mode = ((how >> 4) & 3) % 3;
    const uint8_t fill = in.u8();
    const int nested = (how >> 6) & 1;
    TextureLock lock;
    if (!texture->lock(nullptr, format, level, lock, mode))
        return;
    TextureLock inner;
    if (nested != 0 && texture->lock(nullptr, format, level, inner, mode))
        require(inner.data == lock.data, "a nested lock handed out another buffer");
    require(oneSurface || (level >= 0 && level < texture->getMipLevels()), "a lock of a level the texture lacks");
    const uint32_t shown = oneSurface ? 0 : uint32_t(level);
    const uint32_t width = levelSize(texture->getWidth(), shown);
    const uint32_t height = levelSize(texture->getHeight(), shown);
    require(lock.data != nullptr, "a granted lock without bytes");
    // A depth surface hands out its own layout whatever format is asked.
    const size_t bytes = oneSurface ? size_t(lock.pitch) * height
                                    : lockedBytes(format, lock, width, height, depth > 1 ? levelSize(depth, shown) : 1);
    auto* out = static_cast<uint8_t*>(lock.data);
    if (mode == TLRead) {
        uint32_t sum = 0;
        for (size_t i = 0; i < bytes; ++i)
            sum += out[i];
        (void)sum;
    } else {
        for (size_t i = 0; i < bytes; ++i)
            out[i] = uint8_t(fill + i * 7);
    }
    if (nested != 0)
        texture->unlock(level);
    texture->unlock(level);
}

} // namespace

HALVO_FUZZ_TARGET(texture_upload)(const uint8_t* data, size_t size)
{
    static UploadRenderer* const uploadRenderer = [] {
        auto* made = new UploadRenderer();
        made->init(nullptr, nullptr);
        return made;
    }();
    static ITextureConverter* const converter = createTextureConverter();

    Reader in(data, size);
    const uint8_t kindAndOptions = in.u8();
    const int32_t format = engineFormat(in.u8());
    const uint32_t width = in.u16() % 1025, height = in.u16() % 1025;
    const uint32_t depth = in.u8() % 65, levels = in.u8() % 16;
    const uint32_t flags = in.u8();
    const uint32_t offered = in.u16();
    const uint32_t kind = kindAndOptions & 3;
    const uint64_t faces = kind == 1 ? 6 : 1;
    // Four bytes a texel at most (the staging of a lock in another format
    // is that again), a third more for the levels below.
    if (uint64_t(width) * height * (depth != 0 ? depth : 1) * faces * 4 * 2 > c_maxTexelBytes)
        return 0;

    UploadDevice& device = uploadRenderer->device;
    device.reset();
    device.offered = offered;
    uploadRenderer->setPrefer16BitTextures((kindAndOptions & 4) != 0);
    uploadRenderer->setUseCompressedTextures((kindAndOptions & 8) != 0);
    const uint32_t memoryBefore = PCDX8TextureManager::getTextureMemoryTotal();
    ICacheManager* previousCache = io::cacheManager;
    RefPtr<ExistingCache> cache(new ExistingCache());
    {
        PCDX8TextureManager manager(uploadRenderer);
        manager.setConverter(converter);
        RefPtr<ITexture2D> flat;
        RefPtr<ITextureCube> cube;
        RefPtr<ITextureVolume> volume;
        switch (kind) {
        case 0: flat = RefPtr<ITexture2D>(manager.createTexture2D(width, height, levels, format, flags, "", nullptr)); break;
        case 1: cube = RefPtr<ITextureCube>(manager.createTextureCube(width, levels, format, flags, "")); break;
        case 2:
            volume = RefPtr<ITextureVolume>(manager.createTexture3D(width, height, depth, levels, format, flags, ""));
            break;
        default:
            flat = RefPtr<ITexture2D>(manager.createDepthTexture(width, height, format, (kindAndOptions >> 4) & 3,
                                                                 flags, nullptr));
            break;
        }
        for (int step = 0; step < c_maxOperations && !in.empty(); ++step) {
            const uint8_t op = in.u8();
            switch (op & 7) {
            case 0:
            case 1:
            case 6:
            case 7:
                if (flat)
                    lockLevel(flat.get(), in, 1, kind == 3);
                else if (volume)
                    lockLevel(volume.get(), in, volume->getDepth(), false);
                else if (cube) {
                    if (ITexture2D* face = cube->getFace(int32_t(op >> 3) % 7))
                        lockLevel(face, in, 1, false);
                }
                break;
            case 2: {
                // An unlock of a level never locked, or locked twice.
                const int32_t level = int32_t(op >> 3) - 1;
                if (flat)
                    flat->unlock(level);
                else if (volume)
                    volume->unlock(level);
                break;
            }
            case 3:
                // The device lost its dynamic textures.
                manager.releaseDynamicTextures();
                break;
            case 4:
                // Another shape in place of the 2D texture.
                if (flat && kind == 0) {
                    // The texture is remade in place: no reference is added.
                    const uint32_t w = in.u8() * 4u, h = in.u8() * 4u, count = in.u8() % 12;
                    const int32_t remade = engineFormat(in.u8());
                    ITexture2D* made = manager.createTexture2D(w, h, count, remade, in.u8(), "", flat.get());
                    require(made == nullptr || made == flat.get(), "a texture to reuse was not reused");
                }
                break;
            case 5: {
                // A 2D texture from cache file bytes: the header is looked
                // at first so no size from the input is made.
                std::string bytes = in.bytes(in.u16());
                int32_t header[6] = {};
                std::memcpy(header, bytes.data(), bytes.size() < sizeof header ? bytes.size() : sizeof header);
                if (header[1] > 0 && header[2] > 0 && header[1] <= 1024 && header[2] <= 1024 &&
                    uint64_t(header[1]) * uint64_t(header[2]) * 8 <= c_maxTexelBytes) {
                    RefPtr<IMemStream> stream(static_cast<IMemStream*>(new MemStream()));
                    if (!bytes.empty())
                        stream->write(bytes.data(), uint32_t(bytes.size()));
                    stream->seek(SOBegin, 0);
                    io::cacheManager = cache.get();
                    ITexture2D* read = manager.createTextureFromStream(stream.get(), "cached");
                    io::cacheManager = previousCache;
                    if (read != nullptr)
                        read->release();
                }
                break;
            }
            }
        }
    }
    require(device.textures.empty(), "a device texture outlived its texture");
    require(PCDX8TextureManager::getTextureMemoryTotal() == memoryBefore, "the texture memory total drifted");
    return 0;
}
