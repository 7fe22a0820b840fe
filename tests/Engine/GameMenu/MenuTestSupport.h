/*
 * Fixtures of the engine-side menu tests: a renderer whose blocks are the
 * PC ones over the recording device and which records the draws it is
 * asked for (with the vertices of user-primitive draws), a working folder
 * with the file manager over it, the texture manager reading Targa files
 * into textures in memory, and writers of the pictures and generated
 * fonts the tests load.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GameMenu/QuadBatch.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/Rend/States.h"
#include "Engine/RendPCDX8/DX8BlockBinding.h"
#include "Engine/RendPCDX8/DX8BlockRenderer.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/RendTexture/TextureManager.h"
#include "support/DiskFiles.h"
#include "support/RecordingDevice.h"
#include "support/TestSupport.h"

namespace menutest {

using namespace tovi::kov2;

// The PC blocks on the recording device; textures in memory; every draw
// written down. It is a device renderer: it does not answer the null
// device's interface.
class MenuRenderer : public rend::DX8BlockRenderer<halvo::test::RecordingDevice> {
public:
    struct UserDraw {
        int32_t type;
        int32_t count;
        uint32_t format;
        std::vector<menu::BatchVertex> vertices;
    };
    struct IndexedDraw {
        rend::VertexBlock* vertices;
        rend::IndexBlock* indexes;
        int32_t first;
        int32_t count;
        uint32_t texture; // the device texture bound to stage 0
    };

    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == c_iidNullDevice)
            return nullptr;
        return DX8BlockRenderer::queryInterface(iid);
    }
    void drawPrimitiveUser(int32_t type, int32_t count, uint32_t format, const void* vertices) override
    {
        // A list has three vertices a primitive, a fan two more than its count.
        size_t n = type == rend::PTTriangleFan ? size_t(count) + 2 : size_t(count) * 3;
        const auto* v = static_cast<const menu::BatchVertex*>(vertices);
        userDraws.push_back({type, count, format, std::vector<menu::BatchVertex>(v, v + n)});
    }
    // Indexed draws also go through the block binding to the device, which
    // refuses one that could read past its blocks.
    void setVertexBlock(rend::VertexBlock* block, int32_t stream) override
    {
        m_vertices = block;
        m_binding.setVertexBlock(block, stream);
    }
    void setIndexBlock(rend::IndexBlock* block, int32_t base) override
    {
        m_indexes = block;
        m_binding.setIndexBlock(block, base);
    }
    void drawIndexedPrimitive(int32_t type, int32_t first, int32_t count) override
    {
        indexedDraws.push_back({m_vertices, m_indexes, first, count, rend::States::getCurrentTexture(0)});
        rend::BlockBinding::Counters counters;
        m_binding.drawIndexedPrimitive(&device, type, first, count, counters);
    }
    bool shutdown() override
    {
        m_binding.clear();
        return DX8BlockRenderer::shutdown();
    }
    rend::ITexture2D* createTexture(int32_t width, int32_t height, int32_t, int32_t format, uint32_t,
                                    const std::string&, rend::ITexture2D*) override
    {
        return new halvo::test::FakeTexture2D(uint32_t(width), uint32_t(height), format, 32);
    }

    std::vector<UserDraw> userDraws;
    std::vector<IndexedDraw> indexedDraws;

private:
    rend::VertexBlock* m_vertices = nullptr;
    rend::IndexBlock* m_indexes = nullptr;
    rend::BlockBinding m_binding;
};

// A 32-bit Targa file of one colour (BGRA bytes in the file).
inline std::string targa(int width, int height, uint32_t argb = 0xFFFFFFFFu)
{
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = char(width & 0xFF);
    out[13] = char(width >> 8);
    out[14] = char(height & 0xFF);
    out[15] = char(height >> 8);
    out[16] = 32;
    out[17] = 8;
    const char pixel[4] = {char(argb & 0xFF), char(argb >> 8 & 0xFF), char(argb >> 16 & 0xFF), char(argb >> 24)};
    for (int i = 0; i < width * height; ++i)
        out.append(pixel, 4);
    return out;
}

// Writes what a function of the demo generator returns (a dict of paths
// and bytes) below the folder.
inline void writeGenerated(const std::string& folder, const std::string& function)
{
    std::string command = "python3 -B -c \"import sys, os; sys.path.insert(0, sys.argv[1]); import make_demo\n"
                          "for name, data in make_demo." +
                          function +
                          "().items():\n"
                          "    path = os.path.join(sys.argv[2], name)\n"
                          "    os.makedirs(os.path.dirname(path), exist_ok=True)\n"
                          "    open(path, 'wb').write(data)\" '" +
                          std::string(HALVO_SOURCE_DIR) + "/scripts' '" + folder + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << function;
}

// The texture manager reading Targa files, installed as rend::textureManager
// while the object lives.
class TargaTextures {
public:
    TargaTextures()
        : m_textures(static_cast<rend::ITextureManager*>(
              createClassInstance<rend::TextureManager>(rend::ITextureManager::c_iid, nullptr))),
          m_previous(rend::textureManager)
    {
        rend::textureManager = m_textures.get();
        auto* handler = new rend::TextureHandlerTarga();
        m_textures->addHandler(handler);
        handler->release();
    }
    ~TargaTextures() { rend::textureManager = m_previous; }
    TargaTextures(const TargaTextures&) = delete;
    TargaTextures& operator=(const TargaTextures&) = delete;

private:
    RefPtr<rend::ITextureManager> m_textures;
    rend::ITextureManager* m_previous;
};

} // namespace menutest

namespace tovi::kov2 {
IModule* createModule_Engine_RendMisc();
}

namespace menutest {

// The engine System's render view comes from the class registry: the
// module that has it is registered once for the test program.
inline void registerRenderView()
{
    [[maybe_unused]] static const bool registered = [] {
        IModule* module = createModule_Engine_RendMisc();
        classManager->registerModule(module);
        module->release();
        return true;
    }();
}

// A working folder with the file manager, the texture manager and the
// recording renderer installed, the states bound to it and the batch empty.
class MenuFixture : public ::testing::Test {
protected:
    MenuFixture()
    {
        m_renderer->init(nullptr, nullptr);
        rend::States::bindDevice();
        m_textures = std::make_unique<TargaTextures>();
        menu::QuadBatch& batch = menu::QuadBatch::instance();
        batch.capturing = false;
        batch.setSmoothFiltering(false);
        batch.blendEnable = true;
        batch.reset();
    }
    ~MenuFixture() override
    {
        menu::QuadBatch::instance().reset();
        m_textures.reset();
        rend::States::unbindRenderer(m_renderer);
        m_renderer->shutdown();
    }

    menu::QuadBatch& batch() { return menu::QuadBatch::instance(); }
    halvo::test::RecordingDevice& device() { return m_renderer->device; }

    halvo::test::TempDir folder;
    halvo::test::WorkingFolder working{folder.path()};
    halvo::test::DiskFileManager files;
    MenuRenderer* m_renderer = new MenuRenderer();
    halvo::test::ScopedRenderer m_scope{m_renderer};
    std::unique_ptr<TargaTextures> m_textures;
};

} // namespace menutest
