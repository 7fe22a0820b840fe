// RCM cube map files through the texture manager, over a disk in memory
// that holds the faces they name: lines and face names, each face described
// and loaded by its own handler (Targa, DDS, BMP, RTX, or a cube map that
// names itself or another one back), into memory textures; never a crash,
// a hang or a read outside a buffer.
//
// The input: texture/fuzz.rcm up to the first NUL, then the other files one
// after another, each a 16-bit little-endian length and its bytes (faces
// are binary and hold NULs of their own).
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "Engine/RendTexture/MemTexture.h"
#include "Engine/RendTexture/ScaleFilterSimple.h"
#include "Engine/RendTexture/TextureHandlerBMP.h"
#include "Engine/RendTexture/TextureHandlerCube.h"
#include "Engine/RendTexture/TextureHandlerDDS.h"
#include "Engine/RendTexture/TextureHandlerRTX.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/RendTexture/TextureManager.h"
#include "FuzzTarget.h"
#include "RcmInput.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "tests/Engine/RendTexture/MemCubeTexture.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;

namespace {

// The memory disk under any letter case, as the disk finds files: the
// manager asks for "name.TGA" when it searches the extensions.
class AnyCaseDisk final : public RefCounted<IFileSystem> {
public:
    static std::string key(std::string name)
    {
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return name;
    }
    void put(const std::string& name, const std::string& bytes) { m_files->put(key(name), bytes); }

    INonlinearStream* open(const std::string& name, int mode, int access, uint32_t options) override
    {
        // Read only: nothing the manager does here should write.
        if (mode != OMOpenExisting || access != OARead)
            return nullptr;
        return m_files->open(key(name), mode, access, options);
    }
    bool exists(const std::string& name) override { return m_files->exists(key(name)); }
    bool deleteFile(const std::string&) override { return false; }
    bool moveFile(const std::string&, const std::string&) override { return false; }
    bool copyFile(const std::string&, const std::string&, bool) override { return false; }
    bool readFile(const std::string&, void*, uint32_t, uint32_t&) override { return false; }
    bool writeFile(const std::string&, const void*, uint32_t, bool) override { return false; }
    uint32_t listDirectory(const std::string&, bool, std::vector<FileInfo>& list) override
    {
        return uint32_t(list.size());
    }
    bool getFileInfo(const std::string&, FileInfo&) override { return false; }
    bool getFullPath(std::string&) override { return false; }
    void update() override {}

private:
    RefPtr<halvo::test::MemoryFileSystem> m_files{new halvo::test::MemoryFileSystem()};
};

// Textures in memory of whatever a description asks for.
class MemoryRenderer final : public NullDRenderer {
public:
    ITexture2D* createTexture(int32_t width, int32_t height, int32_t levels, int32_t format, uint32_t,
                              const std::string&, ITexture2D*) override
    {
        auto* texture = new MemTexture();
        texture->create(width, height, levels, format);
        return texture;
    }
    ITextureVolume* createVolumeTexture(int32_t width, int32_t height, int32_t depth, int32_t levels,
                                        int32_t format, uint32_t, const std::string&) override
    {
        auto* texture = new MemTexture3D();
        texture->create(width, height, depth, levels, format);
        return texture;
    }
    ITextureCube* createCubeTexture(int32_t edge, int32_t levels, int32_t format, uint32_t,
                                    const std::string&) override
    {
        return new halvo::test::MemCubeTexture(edge, levels, format);
    }
};

void addHandler(ITextureManager& manager, ITextureHandler* handler)
{
    manager.addHandler(handler);
    handler->release();
}

} // namespace

HALVO_FUZZ_TARGET(rcm)(const uint8_t* data, size_t size)
{
    static MemoryRenderer* const memoryRenderer = new MemoryRenderer();

    RefPtr<AnyCaseDisk> disk(new AnyCaseDisk());
    for (const auto& [name, bytes] : halvo::fuzz::splitRcmInput(data, size))
        disk->put(name, bytes);
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    RefPtr<TextureManager> manager(new TextureManager());
    manager->setMipmapFilter(RefPtr<ScaleFilterSimple>(new ScaleFilterSimple()).get());
    addHandler(*manager, new TextureHandlerCube());
    addHandler(*manager, new TextureHandlerTarga());
    addHandler(*manager, new TextureHandlerDDS());
    addHandler(*manager, new TextureHandlerBMP());
    addHandler(*manager, new TextureHandlerRTX());

    IFileManager* previousFiles = io::fileManager;
    ITextureManager* previousManager = textureManager;
    IRenderer* previousRenderer = renderer;
    io::fileManager = files.get();
    textureManager = manager.get();
    renderer = memoryRenderer;

    if (ITextureDesc* desc = manager->getInfo(halvo::fuzz::c_rcmName))
        desc->release();
    if (ITexture* texture = manager->getTexture(halvo::fuzz::c_rcmName))
        texture->release();
    // Once more from the name table, then loaded again in place.
    if (ITexture* texture = manager->getTexture(halvo::fuzz::c_rcmName)) {
        manager->reloadTexture(texture);
        texture->release();
    }
    manager->unloadAll();

    renderer = previousRenderer;
    textureManager = previousManager;
    io::fileManager = previousFiles;
    return 0;
}
