/*
 * Checks how shaders are loaded, shared, reloaded and released through a renderer, and how vertex
 * formats become declaration tokens. The first fixture writes source files to a temporary working
 * folder and loads them through a null renderer, so a shader there holds packed source words and
 * handle 0. The second swaps in a device that hands out program handles and an object that records
 * which files are watched, so a reload can be followed from the changed file to the program on the
 * device. Both fixtures shut the renderer down in TearDown, so a test that shuts it down itself
 * must call init again before it ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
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
#include "Engine/RendPCDX8/DX8BlockRenderer.h"
#include "Platform/GraphicsDevice.h"
#include "support/RecordingDevice.h"
#include "support/RecordingFileChanges.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::MessageCapture;

namespace {

// Builds the word form in which getCode returns a source: four bytes to a word, the first in the
// lowest bits, with the last word padded with zeros. "one" gives the single word 0x00656E6F, and
// "two!two" gives two words.
std::vector<uint32_t> packed(const std::string& text)
{
    // Rounds up, so 7 bytes take (7 + 3) / 4 = 2 words and an empty text takes none.
    std::vector<uint32_t> words((text.size() + 3) / 4, 0u);
    // The cast through uint8_t keeps a byte of 0x80 or more from being sign-extended into the
    // bytes above it.
    for (size_t i = 0; i < text.size(); ++i)
        words[i / 4] |= uint32_t(uint8_t(text[i])) << (8 * (i % 4));
    return words;
}

// Shader files below a temporary working folder, served by a null renderer's
// shader manager.
class ShaderFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder, working folder and file manager are members, so they are already in place
        // when the renderer is made.
        m_renderer = new NullDRenderer();
        m_renderer->init(nullptr, nullptr);
    }
    void TearDown() override
    {
        m_renderer->shutdown();
        m_renderer->release();
    }

    void write(const std::string& name, const std::string& bytes) { m_dir.writeFile(name, bytes); }
    DX8ShaderManager* manager() { return m_renderer->getShaderManager(); }

    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    NullDRenderer* m_renderer = nullptr;
};

} // namespace

TEST(VertexDeclaration, StreamsAndRegistersInTableOrder)
{
    // Each entry of formats opens with 0x20000000 plus its index, and 0xFFFFFFFF closes the list,
    // even when there are no formats. With {0x41, 0x1000} the second entry starts at 0x20000001.
    // The order within an entry is fixed by the table and not by the low bits of the token: the
    // fourth case expects 0x4004000D before 0x40040006.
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
    // Without a source there is nothing to share, so two equal requests give two objects, and each
    // needs its own release.
    IVertexShader* first = m_renderer->loadVertexShader("", {0x41});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getHandle(), 0u);
    EXPECT_TRUE(first->getCode().empty());
    EXPECT_EQ(first->getDeclaration(), (std::vector<uint32_t>{0x20000000, 0x40020000, 0x40040005, 0xFFFFFFFF}));
    // These ids all lead to the same object address; an id the shader doesn't know gives null.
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

TEST_F(ShaderFilesTest, SourcesAreSharedByNameWithEitherSeparator)
{
    write("shaders/skin.vert", "void main() {}\n");
    IVertexShader* shader = m_renderer->loadVertexShader("shaders/skin", {0x41});
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getCode(), packed("void main() {}\n"));
    EXPECT_EQ(shader->getHandle(), 0u); // no device
    // The backslash form finds the shader loaded with a slash. The different format list is
    // ignored here, because the object already exists; the call just adds a reference.
    IVertexShader* again = m_renderer->loadVertexShader("shaders\\skin", {0x2541, 0x41});
    EXPECT_EQ(again, shader);
    // release returns the references left, so 1 shows that both loads counted on the same object.
    EXPECT_EQ(shader->release(), 1);
    // The declaration stays that of the first request.
    EXPECT_EQ(again->getDeclaration().size(), 4u);

    write("shaders/water.frag", "x");
    IPixelShader* pixel = m_renderer->loadPixelShader("shaders\\water");
    ASSERT_NE(pixel, nullptr);
    // queryInterface adds no reference: after two loads and these queries, two releases bring the
    // count to 0.
    EXPECT_EQ(pixel->queryInterface(1100080), static_cast<IBase*>(pixel));
    EXPECT_EQ(pixel->queryInterface(500031), static_cast<IBase*>(pixel));
    EXPECT_EQ(pixel->queryInterface(500032), nullptr);
    EXPECT_EQ(pixel->getCode(), (std::vector<uint32_t>{'x'}));
    EXPECT_EQ(m_renderer->loadPixelShader("shaders/water"), pixel);
    EXPECT_EQ(pixel->release(), 1);
    // Released, a shader leaves the manager: the next request reads the file again.
    write("shaders/water.frag", "longer");
    EXPECT_EQ(pixel->release(), 0);
    // The new object may land at the old address, so the test compares the code it holds and not
    // the pointer.
    pixel = m_renderer->loadPixelShader("shaders/water");
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(pixel->getCode(), packed("longer"));
    pixel->release();
    again->release();
}

TEST_F(ShaderFilesTest, MissingSourcesAreSilentAndEmptyOnesAreReported)
{
    // A missing file is an ordinary outcome and gives null without a message, while a file that
    // exists but has no bytes gives null and a debug message. The missing names come first, so the
    // list can be checked while it is still empty.
    MessageCapture capture;
    EXPECT_EQ(m_renderer->loadPixelShader("shaders/missing"), nullptr);
    EXPECT_EQ(m_renderer->loadVertexShader("shaders/missing", {0x41}), nullptr);
    EXPECT_TRUE(capture.messages().empty());
    write("shaders/empty.vert", "");
    EXPECT_EQ(m_renderer->loadVertexShader("shaders/empty", {0x41}), nullptr);
    EXPECT_EQ(capture.texts(DTDebug),
              std::vector<std::string>{
                  "Error reading vertexshader \"shaders/empty.vert\": empty, unreadable or larger than 1048576 bytes"});
}

TEST_F(ShaderFilesTest, AChangedFileGivesTheObjectItsNewProgram)
{
    write("shaders/skin.vert", "one");
    IVertexShader* shader = m_renderer->loadVertexShader("shaders/skin", {0x41});
    ASSERT_NE(shader, nullptr);
    write("shaders/skin.vert", "two!two");
    // The upper-case extension still finds the shader, so extensions are compared without regard
    // to case. The object stays the same and just its code is replaced, which is why holders of
    // the pointer see the new program.
    manager()->fileChanged("shaders/skin.VERT");
    EXPECT_EQ(shader->getCode(), packed("two!two"));
    manager()->fileChanged("shaders/skin.txt"); // not a shader file
    // A source that can't be read keeps the old program.
    write("shaders/skin.vert", "");
    // The capture starts after the ignored .txt change, so it holds just the messages of the two
    // calls below.
    MessageCapture capture;
    manager()->fileChanged("shaders/skin.vert");
    EXPECT_EQ(shader->getCode(), packed("two!two"));
    EXPECT_TRUE(capture.contains(DTDebug, "Error reloading vertexshader \"shaders/skin\""));
    // No pixel shader of this name was loaded, so the lookup fails its check; the check is
    // recorded as a message and the call returns.
    manager()->fileChanged("shaders/other.frag");
    EXPECT_EQ(capture.messages().back().expression, "it != m_pixelShaders.end()");
    shader->release();
}

TEST_F(ShaderFilesTest, ShadersOutliveTheirManager)
{
    write("shaders/skin.vert", "abcd");
    IVertexShader* shader = m_renderer->loadVertexShader("shaders/skin", {0x41});
    ASSERT_NE(shader, nullptr);
    // The test still holds a reference here, so the shader must stay usable and its last release
    // must not depend on the manager. "abcd" is four bytes, hence one word of code.
    m_renderer->shutdown();
    EXPECT_EQ(shader->getCode().size(), 1u);
    EXPECT_EQ(shader->release(), 0);
    // Puts the renderer back in the state that TearDown shuts down.
    m_renderer->init(nullptr, nullptr);
}

namespace {

// Compiles any source but one holding "error", whose log it gives; records
// the programs it holds.
class ProgramDevice : public halvo::test::RecordingDevice {
public:
    uint32_t createVertexProgram(const std::string& source, std::string& log) override { return create(source, log); }
    uint32_t createPixelProgram(const std::string& source, std::string& log) override { return create(source, log); }
    void releaseProgram(uint32_t handle) override { live.erase(handle); }

    // Hands out the handles 1, 3, 5 and so on and doesn't reuse them, so a recompiled program is
    // sure to differ from the one it replaces. A failure returns 0, fills the log and leaves live
    // untouched.
    uint32_t create(const std::string& source, std::string& log)
    {
        if (source.find("error") != std::string::npos) {
            log = "0:1(1): error: syntax error";
            return 0;
        }
        live[next] = source;
        next += 2;
        return next - 2;
    }
    // Sources of the programs not yet released, by handle; it is empty once the shaders have given
    // everything back.
    std::map<uint32_t, std::string> live;
    uint32_t next = 1;
};

// Runs the renderer on ProgramDevice, so compile results and releases can be read from its device
// member, with m_changes standing by to list watched files and report changes.
class DeviceProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_renderer = new DX8BlockRenderer<ProgramDevice>();
        m_renderer->init(nullptr, nullptr);
    }
    void TearDown() override
    {
        m_renderer->shutdown();
        m_renderer->release();
        // Comes after shutdown, which is where the renderer's manager withdraws the files it
        // registered.
        m_changes->uninstall();
    }
    ProgramDevice& device() { return m_renderer->device; }

    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    RefPtr<halvo::test::RecordingFileChanges> m_changes{new halvo::test::RecordingFileChanges()};
    DX8BlockRenderer<ProgramDevice>* m_renderer = nullptr;
};

} // namespace

TEST_F(DeviceProgramTest, AProgramThatFailsIsNullAndLoggedOncePerLoad)
{
    m_dir.writeFile("Shaders/Bad.vert", "an error here");
    // The second round shows that a failure isn't remembered: the same name is compiled and logged
    // again. A fresh capture per round keeps the expected list at one message.
    for (int load = 1; load <= 2; ++load) {
        MessageCapture capture;
        EXPECT_EQ(m_renderer->loadVertexShader("Shaders/Bad", {0x41}), nullptr);
        EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{
                                              "Error loading vertex shader \"Shaders/Bad\": 0:1(1): error: syntax error"});
    }
    EXPECT_TRUE(device().live.empty());
    // A shader that failed to load must not leave its file watched.
    EXPECT_TRUE(m_changes->files().empty());
}

TEST_F(DeviceProgramTest, ReloadSwapsTheDeviceProgramAndRegistrationsEndWithTheManager)
{
    m_dir.writeFile("Shaders/Glow.vert", "first");
    m_dir.writeFile("Shaders/Glow.frag", "pixel");
    IVertexShader* vertex = m_renderer->loadVertexShader("Shaders\\Glow", {0x41});
    IPixelShader* pixel = m_renderer->loadPixelShader("Shaders/Glow");
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    // The file is registered under the slash form even though the vertex shader was asked for with
    // a backslash.
    EXPECT_EQ(m_changes->files(), (std::vector<std::string>{"Shaders/Glow.vert", "Shaders/Glow.frag"}));
    const uint32_t before = vertex->getHandle();
    EXPECT_EQ(device().live.at(before), "first");

    m_dir.writeFile("Shaders/Glow.vert", "second");
    // The reload compiles the new source, puts its handle in the same shader object and releases
    // the old program, so before is gone from live.
    m_changes->report("Shaders/Glow.vert");
    EXPECT_NE(vertex->getHandle(), before);
    EXPECT_EQ(device().live.count(before), 0u);
    EXPECT_EQ(device().live.at(vertex->getHandle()), "second");
    // A source that no longer compiles leaves the working program in place.
    m_dir.writeFile("Shaders/Glow.vert", "error");
    const uint32_t working = vertex->getHandle();
    m_changes->report("Shaders/Glow.vert");
    EXPECT_EQ(vertex->getHandle(), working);

    // Shutting down takes the programs off the device while the test still holds both shaders; the
    // later releases then just free the objects.
    m_renderer->shutdown();
    EXPECT_TRUE(m_changes->files().empty());
    EXPECT_TRUE(device().live.empty());
    vertex->release();
    pixel->release();
    m_renderer->init(nullptr, nullptr);
}
