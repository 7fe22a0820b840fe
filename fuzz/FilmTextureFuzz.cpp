// Film textures over a film file in memory: the film opened by the film
// handler (by its own name or as the ".bik" it stands in for), described,
// and stepped on a clock the input moves, paused, stalled into 16 bits and
// turned up and down between steps, each due frame copied into a render
// texture whose rows may be wider than the picture; never a crash, a hang
// or a write outside the texture.
//
// The input: a flags byte, the count of steps and a byte per step, then the
// film file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IBinkTexture.h"
#include "Engine/Rend/IDeviceTexture.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "Engine/RendTextureBink/TextureHandlerBink.h"
#include "FuzzTarget.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "tests/support/FakeClock.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;

namespace {

constexpr size_t c_maxTextureBytes = 4u << 20;
constexpr uint8_t c_maxSteps = 40;

// A 2D texture over exactly its rows: a lock hands out pitch * height bytes.
class RowsTexture final : public RefCounted<ITexture2D> {
public:
    RowsTexture(uint32_t width, uint32_t height, int32_t format, uint32_t padding)
        : m_width(width), m_height(height), m_format(format),
          m_pitch(width * (format == TF_RGB_565 ? 2u : 4u) + padding), m_bytes(size_t(m_pitch) * height)
    {
    }
    uint32_t getKind() override { return c_iid; }
    int32_t getFormat() override { return m_format; }
    uint32_t getFlags() override { return 0; }
    int32_t getUserValue() override { return 0; }
    void setUserValue(int32_t) override {}
    int32_t getMipLevels() override { return 1; }
    int32_t updateLod() override { return -1; }
    bool lock(const void*, int32_t format, int32_t level, TextureLock& lock, int32_t) override
    {
        if (level != 0 || format != m_format)
            return false;
        lock.data = m_bytes.data();
        lock.pitch = int32_t(m_pitch);
        return true;
    }
    bool unlock(int32_t) override { return true; }
    uint32_t getWidth() override { return m_width; }
    uint32_t getHeight() override { return m_height; }
    uint32_t getBitsPerPixel() override { return m_format == TF_RGB_565 ? 16 : 32; }

private:
    uint32_t m_width, m_height;
    int32_t m_format;
    uint32_t m_pitch;
    std::vector<uint8_t> m_bytes;
};

// Render textures of the film's size, rows padded as the input says; none
// past the input's bound.
class FilmRenderer final : public NullDRenderer {
public:
    ITexture2D* createTexture(int32_t width, int32_t height, int32_t, int32_t format, uint32_t, const std::string&,
                              ITexture2D*) override
    {
        if (width <= 0 || height <= 0 || (format != TF_XRGB_8888 && format != TF_RGB_565) ||
            uint64_t(width) * uint64_t(height) * 4 > c_maxTextureBytes)
            return nullptr;
        return new RowsTexture(uint32_t(width), uint32_t(height), format, padding);
    }
    uint32_t padding = 0;
};

} // namespace

HALVO_FUZZ_TARGET(film_texture)(const uint8_t* data, size_t size)
{
    static FilmRenderer* const filmRenderer = new FilmRenderer();
    if (size < 2)
        return 0;
    const uint8_t flags = data[0];
    const size_t steps = data[1] % (c_maxSteps + 1);
    if (size < 2 + steps)
        return 0;
    const uint8_t* step = data + 2;
    const uint8_t* film = step + steps;
    const size_t filmSize = size - 2 - steps;

    halvo::test::FakeClock clock;
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    disk->putBytes("movies/fuzz.ogv", film, filmSize);
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    IFileManager* previousFiles = io::fileManager;
    IRenderer* previousRenderer = renderer;
    io::fileManager = files.get();
    renderer = filmRenderer;
    filmRenderer->padding = (flags >> 2) & 7;

    RefPtr<TextureHandlerBink> handler(new TextureHandlerBink());
    const std::string name = (flags & 1) != 0 ? "movies/fuzz.bik" : "movies/fuzz.ogv";
    if ((flags & 2) != 0) {
        if (ITextureDesc* desc = handler->getInfo(name))
            desc->release();
    }
    if (ITexture* texture = handler->createTexture(name)) {
        auto* filmTexture = queryInterfaceAs<IBinkTexture>(texture);
        auto* proxy = queryInterfaceAs<ITextureProxy>(texture);
        for (size_t i = 0; i < steps; ++i) {
            const uint8_t op = step[i];
            switch (op & 3) {
            case 0: clock.advance(uint64_t(op >> 2) * 4); break;
            case 1: filmTexture->control(IBinkTexture::c_controlPause); break;
            case 2:
                for (int stall = 0; stall < (op >> 2) % 20; ++stall)
                    filmTexture->control(IBinkTexture::c_controlStall);
                break;
            default:
                filmTexture->control(float(op >> 2) / 50.0f);
                (void)filmTexture->getProgress();
                (void)filmTexture->getLength();
                break;
            }
            proxy->getTexture();
        }
        texture->release();
    }

    renderer = previousRenderer;
    io::fileManager = previousFiles;
    return 0;
}
