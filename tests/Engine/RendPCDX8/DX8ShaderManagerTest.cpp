#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/System.h"
#include "Engine/IoFile/FileChangeManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IDeviceShader.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "Engine/RendPCDX8/DX8ShaderManager.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::MessageCapture;

namespace {

std::string tokens(const std::vector<uint32_t>& values)
{
    std::string bytes;
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>(v >> (8 * i)));
    return bytes;
}

// Shader files below a temporary working folder, served by a null renderer's
// shader manager.
class ShaderFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_renderer = new NullDRenderer();
        m_renderer->init(nullptr, nullptr);
    }
    void TearDown() override
    {
        m_renderer->shutdown();
        m_renderer->release();
    }

    void write(const std::string& name, const std::string& bytes) { m_dir.writeFile(name, bytes); }
    // Makes the file's last write time older than the other files'.
    void age(const std::string& name)
    {
        auto path = std::filesystem::path(m_dir.path()) / name;
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
    }
    DX8ShaderManager* manager() { return m_renderer->getShaderManager(); }

    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    NullDRenderer* m_renderer = nullptr;
};

} // namespace

TEST(VertexDeclaration, StreamsAndRegistersInTableOrder)
{
    struct Case {
        std::vector<uint32_t> formats;
        std::vector<uint32_t> tokens;
    } cases[] = {
        {{0x1 + 0x10 + 0x400}, {0x20000000, 0x40020000, 0x40020003, 0x40010007, 0xFFFFFFFF}},
        {{}, {0xFFFFFFFF}},
        {{0x41, 0x1000}, {0x20000000, 0x40020000, 0x40040005, 0x20000001, 0x40000008, 0xFFFFFFFF}},
        {{0x4 | 0x100 | 0x20000000 | 0x800000},
         {0x20000000, 0x40030000, 0x40020001, 0x4004000D, 0x40040006, 0xFFFFFFFF}},
        {{0x2000000 | 0x4000000 | 0x8000000 | 0x10000000},
         {0x20000000, 0x40030007, 0x40030008, 0x40030009, 0x4003000A, 0xFFFFFFFF}},
        {{0x8000 | 0x80000 | 0x2 | 0x8}, {0x20000000, 0x40000009, 0x4001000A, 0xFFFFFFFF}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildVertexDeclaration(c.formats), c.tokens) << c.formats.size();
}

TEST_F(ShaderFilesTest, DeclarationOnlyShadersAreNewEachTime)
{
    IVertexShader* first = m_renderer->loadVertexShader("", {0x41});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getHandle(), 0u);
    EXPECT_TRUE(first->getCode().empty());
    EXPECT_EQ(first->getDeclaration(), (std::vector<uint32_t>{0x20000000, 0x40020000, 0x40040005, 0xFFFFFFFF}));
    for (uint32_t iid : {1u, 500031u, 500032u, 1100070u})
        EXPECT_EQ(first->queryInterface(iid), static_cast<IBase*>(first)) << iid;
    EXPECT_EQ(first->queryInterface(500033), nullptr);
    EXPECT_EQ(first->getHandleAddress(), first->getHandleAddress());
    EXPECT_EQ(*first->getHandleAddress(), 0u);
    IVertexShader* second = m_renderer->loadVertexShader("", {0x41});
    EXPECT_NE(second, first);
    first->release();
    second->release();
}

TEST_F(ShaderFilesTest, BinariesAreSharedByNameWithEitherSeparator)
{
    write("shaders/skin.vso", tokens({0xFFFE0101, 0x0000FFFF}));
    write("shaders/skin.vs", "vs.1.1\n");
    age("shaders/skin.vs");
    IVertexShader* shader = m_renderer->loadVertexShader("shaders/skin", {0x41});
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getCode(), (std::vector<uint32_t>{0xFFFE0101, 0x0000FFFF}));
    EXPECT_EQ(shader->getHandle(), 0u);
    IVertexShader* again = m_renderer->loadVertexShader("shaders\\skin", {0x2541, 0x41});
    EXPECT_EQ(again, shader);
    EXPECT_EQ(shader->release(), 1);
    // The declaration stays that of the first request.
    EXPECT_EQ(again->getDeclaration().size(), 4u);

    write("shaders/water.pso", tokens({0xFFFF0101, 0x0000FFFF}));
    IPixelShader* pixel = m_renderer->loadPixelShader("shaders\\water");
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(pixel->queryInterface(1100080), static_cast<IBase*>(pixel));
    EXPECT_EQ(pixel->queryInterface(500031), static_cast<IBase*>(pixel));
    EXPECT_EQ(pixel->queryInterface(500032), nullptr);
    EXPECT_EQ(pixel->getCode().size(), 2u);
    EXPECT_EQ(m_renderer->loadPixelShader("shaders/water"), pixel);
    EXPECT_EQ(pixel->release(), 1);
    // Released, a shader leaves the manager: the next request reads the file again.
    write("shaders/water.pso", tokens({1, 2, 3}));
    EXPECT_EQ(pixel->release(), 0);
    pixel = m_renderer->loadPixelShader("shaders/water");
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(pixel->getCode().size(), 3u);
    pixel->release();
    again->release();
}

TEST_F(ShaderFilesTest, AShaderThatNeedsAssemblyIsNotMadeAndItsBinaryStays)
{
    write("shaders/old.vso", tokens({0xFFFE0101, 0x0000FFFF}));
    age("shaders/old.vso");
    write("shaders/old.vs", "vs.1.1\n");
    write("shaders/source.ps", "ps.1.1\n");
    MessageCapture capture;
    EXPECT_EQ(m_renderer->loadVertexShader("shaders/old", {0x41}), nullptr);
    EXPECT_EQ(capture.texts(DTDebug),
              std::vector<std::string>{"Can't compile vertexshader \"shaders/old.vs\": no shader assembler"});
    EXPECT_TRUE(std::filesystem::exists(m_dir.path() + "/shaders/old.vso"));
    capture.clear();
    EXPECT_EQ(m_renderer->loadPixelShader("shaders/source"), nullptr);
    EXPECT_EQ(capture.texts(DTDebug),
              std::vector<std::string>{"Can't compile pixelshader \"shaders/source.ps\": no shader assembler"});
    capture.clear();
    EXPECT_EQ(m_renderer->loadPixelShader("shaders/missing"), nullptr); // neither file: silently
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(ShaderFilesTest, BinariesThatAreNotWholeTokensAreRefused)
{
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""}, {"odd", std::string("\x01\x02\x03\x04\x05\x06", 6)}, {"three", "abc"}};
    for (const auto& [name, bytes] : cases) {
        write(std::string("shaders/") + name + ".vso", bytes);
        MessageCapture capture;
        EXPECT_EQ(m_renderer->loadVertexShader(std::string("shaders/") + name, {0x41}), nullptr) << name;
        EXPECT_EQ(capture.texts(DTDebug),
                  std::vector<std::string>{std::string("Error reading vertexshader \"shaders/") + name +
                                           ".vso\": not a whole number of tokens"});
    }
}

TEST_F(ShaderFilesTest, AChangedFileGivesTheObjectItsNewProgram)
{
    write("shaders/skin.vso", tokens({1, 2}));
    IVertexShader* shader = m_renderer->loadVertexShader("shaders/skin", {0x41});
    ASSERT_NE(shader, nullptr);
    write("shaders/skin.vso", tokens({3, 4, 5}));
    manager()->fileChanged("shaders/skin.vso");
    EXPECT_EQ(shader->getCode(), (std::vector<uint32_t>{3, 4, 5}));
    manager()->fileChanged("shaders/skin.txt"); // not a shader file
    // A source newer than the binary can't be assembled: the old program stays.
    write("shaders/skin.vs", "vs.1.1\n");
    age("shaders/skin.vso");
    MessageCapture capture;
    manager()->fileChanged("shaders/skin.VS");
    EXPECT_EQ(shader->getCode(), (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_TRUE(capture.contains(DTDebug, "Error reloading vertexshader \"shaders/skin\""));
    manager()->fileChanged("shaders/other.pso");
    EXPECT_EQ(capture.messages().back().expression, "it != m_pixelShaders.end()");
    shader->release();
}

TEST_F(ShaderFilesTest, ShadersOutliveTheirManager)
{
    write("shaders/skin.vso", tokens({1, 2}));
    IVertexShader* shader = m_renderer->loadVertexShader("shaders/skin", {0x41});
    ASSERT_NE(shader, nullptr);
    m_renderer->shutdown();
    EXPECT_EQ(shader->getCode().size(), 2u);
    EXPECT_EQ(shader->release(), 0);
    m_renderer->init(nullptr, nullptr);
}

TEST_F(ShaderFilesTest, ReloadsWhenTheFileChangeManagerReportsTheBinary)
{
    io::initTime();
    RefPtr<FileChangeManager> changes(new FileChangeManager());
    changes->setEnabled(true);
    changes->setDelayTime(0.05f);
    IFileChangeManager* previous = io::fileChangeManager;
    io::fileChangeManager = changes.get();

    write("shaders/skin.vso", tokens({1, 2}));
    IVertexShader* shader = m_renderer->loadVertexShader("shaders/skin", {0x41});
    ASSERT_NE(shader, nullptr);
    // File times have a coarse grain on some file systems: wait it out.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    write("shaders/skin.vso", tokens({7, 8, 9}));
    double end = io::getTime() + 5;
    while (shader->getCode().size() != 3 && io::getTime() < end) {
        io::fileManager->update();
        changes->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(shader->getCode(), (std::vector<uint32_t>{7, 8, 9}));
    shader->release();

    auto* notifier = queryInterfaceAs<IFileChangeNotifier>(io::fileManager->getBaseSystem());
    if (notifier != nullptr)
        notifier->removeListener(changes.get());
    io::fileChangeManager = previous;
}
