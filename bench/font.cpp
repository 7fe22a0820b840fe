// 40 lines of 80 characters a frame through the renderer font (each text
// written into the font's shared block and drawn, 40 locks and 40 draws)
// beside one pre-built list of the same 3,200 glyph quads drawn with the
// same states in one draw. Both sides clear, draw through the GL renderer
// and end with glFinish; one frame is one iteration. SDL's offscreen driver
// (Mesa's software rasterizer), 800 x 600. Goal: the font's frame at most
// 1.5 x the pre-built list's.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchGL.h"
#include "BenchSupport.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/FxVisual/NewRendFont.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"
#include "TWMainNewRend/EngineStart.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;

namespace {

constexpr int c_width = 800;
constexpr int c_height = 600;
constexpr int c_lines = 40;
constexpr int c_columns = 80;
constexpr int c_glyphWidth = 7;   // texels; the pen moves 8 a glyph
constexpr int c_lineHeight = 12;
constexpr int c_textureWidth = 256;
constexpr int c_textureHeight = 64;
const char c_characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Twenty-six letters and ten digits; the terminating zero of c_characters is not counted, so an
// index below this count never picks it.
constexpr int c_characterCount = 36;

// Filled by setUp and used by both frame functions; main releases them at the end, the window
// last.
RefPtr<SDLWindow> g_window;
GLRenderer* g_renderer = nullptr;
fx::NewRendFont* g_font = nullptr;
ITexture* g_texture = nullptr;
VertexBlock* g_prebuilt = nullptr;
std::vector<std::string> g_texts;

// The glyph cells: 32 a row, 8 texels wide, a line high.
int cellLeft(int i) { return (i % 32) * 8; }
// Rows start 16 texels apart although a glyph is 12 high, so 4 texels lie between them. Character
// 35, the '9', has its cell at left 24, top 16.
int cellTop(int i) { return (i / 32) * 16; }

// Writes to relative paths, so setUp must have changed to the scratch folder before calling this.
void writeFiles()
{
    // The height of 12 and the gap of 1 match c_lineHeight and the pen step in buildPrebuilt, and
    // the alpha settings match the states in prebuiltFrame. Change them together, or the two sides
    // no longer draw the same picture.
    std::string description = "Texture = font/bench.tga\nTextureWidth = 256\nTextureHeight = 64\nBetweenWidth = 1\n"
                              "SpaceWidth = 4\nHeight = 12\nAlphaTest = 1\nAlphaBlend = 0\nGlyphs\n";
    // One line a glyph: character, left, top and the last column, which is inclusive. 'B' gives "B
    // 8 0 14", seven texels wide.
    for (int i = 0; i < c_characterCount; ++i)
        description += std::string(1, c_characters[i]) + " " + std::to_string(cellLeft(i)) + " " +
                       std::to_string(cellTop(i)) + " " + std::to_string(cellLeft(i) + c_glyphWidth - 1) + "\n";
    std::filesystem::create_directories("font");
    std::ofstream("font/bench.font") << description;
    // A 32-bit Targa: white glyph blocks with a checker of transparent texels.
    std::vector<uint8_t> tga(18 + size_t(c_textureWidth) * c_textureHeight * 4, 0);
    // The Targa header: type 2 is uncompressed true colour, and the sizes are little-endian, so a
    // width of 256 is stored as 0 and 1. The bytes not set here stay zero, among them the high
    // byte of the height.
    tga[2] = 2;
    tga[12] = uint8_t(c_textureWidth);
    tga[13] = uint8_t(c_textureWidth >> 8);
    tga[14] = uint8_t(c_textureHeight);
    tga[16] = 32;
    // Eight alpha bits, with the first row at the top, so that cellTop counts down from the first
    // row written.
    tga[17] = 0x28;
    for (int y = 0; y < c_textureHeight; ++y)
        for (int x = 0; x < c_textureWidth; ++x) {
            uint8_t* p = &tga[18 + (size_t(y) * c_textureWidth + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Every third texel along a row is transparent. Alpha is either 0 or 255, well to
            // either side of the reference of 127 that prebuiltFrame sets.
            p[3] = ((x + y) % 3) != 0 ? 255 : 0;
        }
    // The temporary stream closes at the end of the statement, so the file is complete before
    // setUp goes on to load it.
    std::ofstream("font/bench.tga", std::ios::binary).write(reinterpret_cast<const char*>(tga.data()), std::streamsize(tga.size()));
}

// The quads the font writes for the texts, in the same order and layout.
void buildPrebuilt()
{
    // Needs g_texts filled and the renderer open. It ends with 40 x 80 x 6 = 19,200 vertices.
    std::vector<fx::FontVertex> quads;
    for (int line = 0; line < c_lines; ++line) {
        float penX = 4.0f;
        // The same start and 14-pixel line step as fontFrame uses. The last line begins at 4 + 39
        // x 14 = 550 and ends at 562, inside the window.
        const float y = 4.0f + float(line * (c_lineHeight + 2));
        for (char c : g_texts[size_t(line)]) {
            // The texts are made from c_characters alone, so strchr finds every character and the
            // subtraction gives its cell number.
            const int i = int(std::strchr(c_characters, c) - c_characters);
            // Half a texel is added to both coordinates. For 'B' u runs from 8.5 / 256 to 15.5 /
            // 256, seven texels over seven pixels, so texels and pixels stay one to one.
            const float u = (float(cellLeft(i)) + 0.5f) / c_textureWidth, v = (float(cellTop(i)) + 0.5f) / c_textureHeight;
            const float su = u + float(c_glyphWidth) / c_textureWidth, sv = v + float(c_lineHeight) / c_textureHeight;
            const float qx = penX + c_glyphWidth, qy = y + c_lineHeight;
            const fx::FontVertex tl{penX, y, 0.0f, 1.0f, 0xffffffffu, u, v}, tr{qx, y, 0.0f, 1.0f, 0xffffffffu, su, v},
                br{qx, qy, 0.0f, 1.0f, 0xffffffffu, su, sv}, bl{penX, qy, 0.0f, 1.0f, 0xffffffffu, u, sv};
            // A triangle list without indexes, so the two corners on the diagonal are written
            // twice.
            for (const fx::FontVertex& vertex : {tl, tr, br, tl, br, bl})
                quads.push_back(vertex);
            penX += float(c_glyphWidth + 1);
        }
    }
    g_renderer->beginBlockCluster("", 0, 0, "");
    g_prebuilt = g_renderer->createVertexBlock(BLStatic, fx::c_fontVertexFormat, uint32_t(quads.size()));
    g_renderer->endBlockCluster();
    // A failed creation is passed over here and makes setUp return false at its end.
    if (g_prebuilt != nullptr)
        g_prebuilt->write(quads.data(), 0, uint32_t(quads.size() * sizeof(fx::FontVertex)));
}

// The order matters: message handlers first, so that later steps can report to stderr, then the
// working folder, the files, the renderer and the texture reader, and only then the font and its
// texture.
bool setUp()
{
    for (int type = 0; type < c_debugTypeCount; ++type)
        setDebugHandler(type, [](int, const std::string&, const std::string& file, int line, const std::string&,
                                       const std::string& text, const std::string&) {
            std::fprintf(stderr, "%s(%d): %s\n", file.c_str(), line, text.c_str());
        });
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "halvo_bench_font";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    writeFiles();
    registerEngineModules();
    // Files from the working folder, as the program's start-up sets them.
    auto* files = new FileManager;
    auto* disk = new Win32FileSystem;
    files->setBaseSystem(disk);
    // Gives up this function's own reference once the manager has been given the file system.
    disk->release();
    io::fileManager = files;
    g_renderer = halvo::bench::openGLRenderer("font", c_width, c_height, g_window);
    if (g_renderer == nullptr || textureManager == nullptr) {
        std::fprintf(stderr, "no GL renderer or texture manager\n");
        return false;
    }
    // Undone in main by unbindRenderer, before the renderer is released.
    States::bindDevice();
    // The program's start-up adds the texture readers; here only the Targa one.
    if (auto* targa = static_cast<ITextureHandler*>(
            classManager->createInstance(c_classIdTextureHandlerTarga, ITextureHandler::c_iid, nullptr)))
        textureManager->addHandler(targa);
    textureManager->setMipmaps(false);
    g_font = new fx::NewRendFont();
    std::ifstream in("font/bench.font");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!g_font->loadDescription("font/bench.font", text)) {
        std::fprintf(stderr, "the font does not load\n");
        return false;
    }
    g_font->setColor(0xffffffffu);
    g_texture = textureManager->getTexture("font/bench.tga");
    for (int line = 0; line < c_lines; ++line) {
        std::string row;
        for (int column = 0; column < c_columns; ++column)
            row += c_characters[(line * 7 + column) % c_characterCount];
        g_texts.push_back(row);
    }
    // Comes after the loop above because it reads g_texts.
    buildPrebuilt();
    return g_texture != nullptr && g_prebuilt != nullptr;
}

void fontFrame()
{
    g_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
    g_renderer->beginFrame();
    for (int line = 0; line < c_lines; ++line)
        g_font->draw(4.0f, 4.0f + float(line * (c_lineHeight + 2)), g_texts[size_t(line)]);
    g_renderer->endFrame();
    // GL calls may return before the drawing is done; waiting here puts the rasterizing inside the
    // measured time.
    glFinish();
}

// The font's states (alpha test, no blend), set by hand around one draw.
void prebuiltFrame()
{
    g_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
    g_renderer->beginFrame();
    // Saved here and restored after the draw, so that the states set by hand do not carry over
    // into later frames.
    States::pushStates();
    States::setDepthBufferMode(0);
    States::setColorCombine(0, 4, 2, 0);
    States::setAlphaCombine(0, 4, 2, 0);
    States::setTexture(0, g_texture);
    States::setAlphaBlendEnable(false);
    States::setAlphaTestEnable(true);
    States::setAlphaTestFunc(5);
    States::setAlphaTestRef(127);
    g_renderer->setVertexBlock(g_prebuilt, 0);
    // 19,200 vertices make 6,400 triangles, two for each glyph.
    g_renderer->drawPrimitive(PTTriangleList, 0, int32_t(g_prebuilt->getVertexCount() / 3));
    States::popStates();
    g_renderer->endFrame();
    glFinish();
}

void font(benchmark::State& state)
{
    for (auto _ : state)
        fontFrame();
}

void prebuilt(benchmark::State& state)
{
    for (auto _ : state)
        prebuiltFrame();
}

// Wall-clock time, so that waiting in glFinish counts as well. The function names are also the
// benchmark names that main passes to printTimeRatio.
BENCHMARK(font)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Repetitions(3);
BENCHMARK(prebuilt)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Repetitions(3);

// Pixels that differ from the clear colour after one frame.
int drawnPixels()
{
    std::vector<uint8_t> rgba(size_t(c_width) * c_height * 4);
    glReadPixels(0, 0, c_width, c_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int drawn = 0;
    // Alpha is left out because the clear colour is opaque black; the glyphs are white, so one
    // non-zero colour channel marks a drawn pixel.
    for (size_t i = 0; i < rgba.size(); i += 4)
        drawn += rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0;
    return drawn;
}

} // namespace

int main(int argc, char** argv)
{
    if (!setUp()) {
        std::fprintf(stderr, "no GL renderer, texture manager or font\n");
        return 1;
    }
    // One untimed frame of each side comes first, and its pixels are read back at once, before the
    // next clear wipes them.
    fontFrame();
    const int ours = drawnPixels();
    prebuiltFrame();
    const int peer = drawnPixels();
    halvo::bench::RatioReporter reporter;
    halvo::bench::runAll(argc, argv, reporter);
    reporter.printTimeRatio("40 lines of 80 characters, font / one pre-built quad list", "font", "prebuilt", "<= 1.5");
    std::printf("pixels drawn of %d: font %d, pre-built %d (the same on both sides)\n", c_width * c_height, ours, peer);
    std::fflush(stdout);
    // What was made through the renderer goes first, then the states and the global pointer let go
    // of it, and only then are the renderer and its window released.
    g_prebuilt->release();
    g_texture->release();
    g_font->release();
    States::unbindRenderer(g_renderer);
    renderer = nullptr;
    g_renderer->release();
    g_window.reset();
    // Success means that both sides drew something and the same number of pixels; the time ratio
    // does not change the exit code.
    return ours > 0 && ours == peer ? 0 : 1;
}
