// Engine vertex and pixel programs on the OpenGL device: loaded by name from
// GLSL files, drawn in place of the fixed-function program, rebuilt when
// their file changes.
#include <gtest/gtest.h>

#include "GLWindowFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IDeviceShader.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/RendPCDX8/DX8Textures.h"
#include "Engine/RendPCOpenGL/GLRenderer.h"
#include "Engine/RendTranslucencySorter/TranslucencySorter.h"
#include "Engine/RendWin32/SDLWindow.h"
#include "Platform/PlatformEvents.h"
#include "Platform/Video/GLDeviceImpl.h"
#include "Platform/Video/PlatformVideo.h"
#include "support/DiskFiles.h"
#include "support/Generator.h"
#include "support/RecordingFileChanges.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::MessageCapture;

namespace {

// An 800 x 600 window on the offscreen driver inside an open frame, with
// program files in a temporary working folder.
class DeviceProgramsGLTest : public halvo::test::GLWindowFixture {
protected:
    // A constructor cannot stop a test with a fatal assertion, so every test here starts with
    // ASSERT_TRUE(m_ready). The members below are built before this body runs, so the temporary
    // folder is already in place when the window opens.
    DeviceProgramsGLTest() { openWindow(true); }
    ~DeviceProgramsGLTest() override
    {
        // The body runs before the members are destroyed, so the window closes while the working
        // folder and the change recorder still exist.
        closeWindow();
        m_changes->uninstall();
    }
    // Clears to black first, so the colour read back comes from this draw and not from an earlier
    // one. The caller binds the programs beforehand; with none bound the result is the vertices'
    // white, 0xffffff.
    uint32_t drawnColour()
    {
        m_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
        m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_screenFormat, c_triangle);
        return pixel();
    }

    // Pre-transformed positions and a white diffuse colour.
    struct ScreenVertex {
        // The field order is the layout c_screenFormat announces: four position floats, then the
        // packed colour, 20 bytes a vertex. Change both together.
        float x, y, z, rhw;
        uint32_t diffuse;
    };
    static constexpr uint32_t c_screenFormat = 0x4 | 0x40;
    // Covers the window's centre: at y = 300 the edges lie near x = 233 and x = 567. White is a
    // colour no program here produces, so falling back to the fixed-function path shows.
    static constexpr ScreenVertex c_triangle[3] = {
        {100.0f, 500.0f, 0.5f, 1.0f, 0xffffffffu},
        {400.0f, 50.0f, 0.5f, 1.0f, 0xffffffffu},
        {700.0f, 500.0f, 0.5f, 1.0f, 0xffffffffu},
    };

    // Declaration order matters: m_workingFolder is built from this folder's path, and as members
    // are destroyed in reverse it goes before the folder does.
    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    RefPtr<halvo::test::RecordingFileChanges> m_changes{new halvo::test::RecordingFileChanges()};
};

// Places the window's pixels in clip space and colours from constant 1, the
// varyings the fixed-function part reads all written.
std::string vertexProgram(const char* colour)
{
    // The divisors are half of 800 and 600, and y is flipped because pixel rows run down while
    // clip space runs up: (400, 50) becomes (0, 0.83). The colour is pasted in as a GLSL
    // expression, so it can be a uniform or a literal.
    return std::string("#version 330 core\n"
                       "layout(location = 0) in vec4 a_position;\n"
                       "uniform vec4 c[96];\n"
                       "out vec4 v_diffuse;\nout vec4 v_specular;\nout vec4 v_tex[4];\nout float v_fog;\n"
                       "out float v_depth;\n"
                       "void main()\n{\n"
                       "    gl_Position = vec4(a_position.x / 400.0 - 1.0, 1.0 - a_position.y / 300.0, 0.0, 1.0);\n"
                       "    v_diffuse = ") +
           colour +
           ";\n    v_specular = vec4(0.0);\n"
           "    for (int i = 0; i < 4; ++i) v_tex[i] = vec4(0.0);\n"
           "    v_fog = 1.0;\n    v_depth = 0.0;\n}\n";
}

} // namespace

TEST_F(DeviceProgramsGLTest, AProgramEditedOnDiskIsRebuiltAndTheNextDrawUsesIt)
{
    ASSERT_TRUE(m_ready);
    m_dir.writeFile("Shaders/Tint.vert", vertexProgram("c[1]"));
    // The name has no extension; the vertex loader finds the .vert file. Either slash names the
    // same program, so the second load returns the same object with a further reference, which the
    // release below gives back.
    IVertexShader* shader = m_renderer->loadVertexShader("Shaders\\Tint", {0x1 | 0x40});
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(m_renderer->loadVertexShader("Shaders/Tint", {0x1 | 0x40}), shader);
    shader->release();
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    States::setVertexShaderConstant(1, red, 1);
    States::setVertexShader(shader);
    EXPECT_EQ(drawnColour(), 0xff0000u);

    // The new text ignores c[1], which still holds red, so green can only come from the rebuilt
    // program. The shader pointer stays the same across the rebuild.
    m_dir.writeFile("Shaders/Tint.vert", vertexProgram("vec4(0.0, 1.0, 0.0, 1.0)"));
    m_changes->report("Shaders/Tint.vert");
    States::setVertexShader(shader);
    EXPECT_EQ(drawnColour(), 0x00ff00u);

    // Without the program the fixed-function path draws the white vertices.
    States::setVertexShader(nullptr);
    EXPECT_EQ(drawnColour(), 0xffffffu);
    // Drops the last reference the test holds, once the states no longer name the shader.
    shader->release();
}

TEST_F(DeviceProgramsGLTest, APixelProgramPairsWithTheFixedFunctionVertexPart)
{
    ASSERT_TRUE(m_ready);
    // Pixel constants arrive in pc, apart from the vertex constants in c. The program ignores its
    // inputs, so blue cannot come from the white vertices.
    m_dir.writeFile("Shaders/Flat.frag", "#version 330 core\nuniform vec4 pc[8];\nout vec4 o_colour;\n"
                                         "void main()\n{\n    o_colour = pc[2];\n}\n");
    IPixelShader* pixel = m_renderer->loadPixelShader("Shaders/Flat");
    ASSERT_NE(pixel, nullptr);
    States::setPixelShader(pixel);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    States::setPixelShaderConstant(2, blue, 1);
    EXPECT_EQ(drawnColour(), 0x0000ffu);
    States::setPixelShader(nullptr);
    EXPECT_EQ(drawnColour(), 0xffffffu);
    pixel->release();
}

// The program reads the coordinates of stages whose operations are off (as
// they are at rest): the vertex part passes them all the same.
TEST_F(DeviceProgramsGLTest, APixelProgramReadsTheCoordinatesOfEveryStage)
{
    ASSERT_TRUE(m_ready);
    // Each output channel shows a different coordinate: red is u1, green v1 and blue u0, so a
    // swapped or dropped set changes the colour.
    m_dir.writeFile("Shaders/Coords.frag", "#version 330 core\nin vec4 v_tex[4];\nout vec4 o_colour;\n"
                                           "void main()\n{\n    o_colour = vec4(v_tex[1].xy, v_tex[0].x, 1.0);\n}\n");
    IPixelShader* program = m_renderer->loadPixelShader("Shaders/Coords");
    ASSERT_NE(program, nullptr);
    struct CoordVertex {
        float x, y, z, rhw;
        uint32_t diffuse;
        float u0, v0, u1, v1;
    };
    // Equal coordinates on all three corners leave nothing to interpolate: u1 = 0.5 reads back as
    // about 0x80, v1 = 1 as 0xff and u0 = 0.25 as about 0x40. 0.5 x 255 is 127.5, which may round
    // either way, hence the tolerance.
    const CoordVertex triangle[3] = {{100.0f, 500.0f, 0.5f, 1.0f, 0xffffffffu, 0.25f, 0.0f, 0.5f, 1.0f},
                                     {400.0f, 50.0f, 0.5f, 1.0f, 0xffffffffu, 0.25f, 0.0f, 0.5f, 1.0f},
                                     {700.0f, 500.0f, 0.5f, 1.0f, 0xffffffffu, 0.25f, 0.0f, 0.5f, 1.0f}};
    for (uint32_t stage = 0; stage < 2; ++stage) {
        States::setColorCombine(stage, 1, 2, 0);
        States::setAlphaCombine(stage, 1, 2, 0);
    }
    States::setPixelShader(program);
    m_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
    // The two extra format bits cover the two coordinate pairs that follow the colour in
    // CoordVertex.
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_screenFormat | 0x400 | 0x2000, triangle);
    const uint32_t drawn = pixel();
    EXPECT_NEAR(int(drawn >> 16), 0x80, 2) << std::hex << drawn;
    EXPECT_EQ((drawn >> 8) & 0xff, 0xffu) << std::hex << drawn;
    EXPECT_NEAR(int(drawn & 0xff), 0x40, 2) << std::hex << drawn;
    States::setPixelShader(nullptr);
    program->release();
}

TEST_F(DeviceProgramsGLTest, ProgramsThatDoNotCompileAreNullAndLoggedOncePerLoad)
{
    ASSERT_TRUE(m_ready);
    m_dir.writeFile("Shaders/Bad.frag", "#version 330 core\nvoid main() { this is not glsl }\n");
    // Nothing here is a syntax error; the program fails for want of a main function.
    m_dir.writeFile("Shaders/NoMain.vert", "#version 330 core\nuniform vec4 c[96];\n");
    // The second pass shows that a failed load is not remembered in silence: it is tried and
    // logged again. A fresh capture each time keeps the count at two.
    for (int load = 0; load < 2; ++load) {
        MessageCapture capture;
        EXPECT_EQ(m_renderer->loadPixelShader("Shaders/Bad"), nullptr);
        EXPECT_EQ(m_renderer->loadVertexShader("Shaders/NoMain", {0x41}), nullptr);
        const std::vector<std::string> lines = capture.texts(DTDebug);
        ASSERT_EQ(lines.size(), 2u);
        // rfind with position 0 matches only at the start, so this is a prefix test. The next
        // check wants some text after the prefix without fixing its wording, which depends on the
        // GL driver.
        EXPECT_EQ(lines[0].rfind("Error loading pixel shader \"Shaders/Bad\": ", 0), 0u) << lines[0];
        EXPECT_GT(lines[0].size(), std::string("Error loading pixel shader \"Shaders/Bad\": ").size());
        EXPECT_EQ(lines[1].rfind("Error loading vertex shader \"Shaders/NoMain\": ", 0), 0u) << lines[1];
    }
}

TEST_F(DeviceProgramsGLTest, ALoadedVertexProgramDrawsIntoATargetTopUp)
{
    ASSERT_TRUE(m_ready);
    m_dir.writeFile("Shaders/Tint.vert", vertexProgram("c[1]"));
    IVertexShader* shader = m_renderer->loadVertexShader("Shaders/Tint", {0x4 | 0x40});
    ASSERT_NE(shader, nullptr);
    ITexture2D* target = m_renderer->createTexture(256, 256, 1, TF_ARGB_8888, TXFRenderTarget, "", nullptr);
    ASSERT_NE(target, nullptr);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    States::setVertexShaderConstant(1, red, 1);
    States::setVertexShader(shader);
    m_renderer->setRenderTarget(target, nullptr);
    m_renderer->clear(CFTarget, 0xff000000u, 1.0f, 0);
    // The program still divides by the window's half size, so the triangle scales to the target:
    // apex near (128, 21), base near row 213 from x = 32 to 224.
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_screenFormat, c_triangle);
    // The triangle's apex lies at the top, its wide base near the bottom.
    auto at = [this](int32_t x, int32_t y) {
        uint32_t argb = 0;
        EXPECT_TRUE(device()->readBackBuffer(x, y, 1, 1, &argb, 4));
        return argb & 0x00ffffffu;
    };
    // Upside down, both red samples would turn black: row 30 would show row 225, below the base,
    // and row 200 would show row 55, where the triangle spans only about x = 111 to 145.
    EXPECT_EQ(at(128, 30), 0xff0000u);
    EXPECT_EQ(at(60, 200), 0xff0000u);
    EXPECT_EQ(at(60, 30), 0x000000u);
    // Comes after the samples, which read whichever target is bound, and before the texture's
    // release.
    m_renderer->setRenderTarget(nullptr, nullptr);
    States::setVertexShader(nullptr);
    target->release();
    shader->release();
}

// The demo generator's programs: the sprite programs compile with the
// sorter's vertex format, and the tinting pixel program, paired with the
// fixed-function vertex part, tints the white triangle by constant 0.
TEST_F(DeviceProgramsGLTest, TheDemoGeneratorsProgramsCompileAndTheTintDraws)
{
    ASSERT_TRUE(m_ready);
    // Name, NUL, text, NUL, for each program.
    const std::string listing = halvo::test::generatorBytes(
        "files = dict(make_demo.sprite_program_files())\n"
        "files.update((k, v) for k, v in make_demo.shader_files().items() if k.endswith('.frag'))\n"
        "data = b''.join(k.encode() + b'\\0' + v + b'\\0' for k, v in sorted(files.items()))");
    std::vector<std::string> vertex, pixel;
    // With "a", NUL, "b", NUL the name ends at 1 and the text at 3, so the next entry would start
    // at 4, the listing's size, and the loop ends.
    for (size_t at = 0; at < listing.size();) {
        const size_t nameEnd = listing.find('\0', at);
        const size_t textEnd = listing.find('\0', nameEnd + 1);
        ASSERT_NE(textEnd, std::string::npos);
        const std::string name = listing.substr(at, nameEnd - at);
        m_dir.writeFile(name, listing.substr(nameEnd + 1, textEnd - nameEnd - 1));
        // The loaders take names without their extension, so only the stem is kept; the extension
        // picks the list.
        const std::string stem = name.substr(0, name.rfind('.'));
        (name.ends_with(".vert") ? vertex : pixel).push_back(stem);
        at = textEnd + 1;
    }
    // Without this count, an empty list would let the loop below pass without loading anything.
    EXPECT_EQ(vertex.size(), 6u);
    ASSERT_EQ(pixel, std::vector<std::string>{"Shaders/demoTint"});

    // Failed loads log to DTDebug, so the empty capture at the end also shows that no program
    // failed to build.
    MessageCapture capture;
    for (const std::string& name : vertex) {
        IVertexShader* shader = m_renderer->loadVertexShader(name, {TranslucencySorter::c_spriteVertexFormat});
        EXPECT_NE(shader, nullptr) << name;
        if (shader != nullptr)
            shader->release();
    }
    IPixelShader* tint = m_renderer->loadPixelShader(pixel[0]);
    ASSERT_NE(tint, nullptr);
    States::setPixelShader(tint);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    States::setPixelShaderConstant(0, blue, 1);
    EXPECT_EQ(drawnColour(), 0x0000ffu);
    States::setPixelShader(nullptr);
    tint->release();
    EXPECT_TRUE(capture.texts(DTDebug).empty());
}
