// Device textures on the OpenGL device: what is locked in shows on a drawn
// quad, and frame copies read the back buffer back.
#include <gtest/gtest.h>

#include "GLWindowFixture.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/States.h"
#include "Engine/RendPCDX8/DX8Textures.h"
#include "Engine/RendPCOpenGL/GLRenderer.h"
#include "Engine/RendWin32/SDLWindow.h"
#include "Platform/GraphicsDevice.h"
#include "Platform/PlatformEvents.h"
#include "Platform/Video/PlatformVideo.h"
#include "Engine/IoResource/CacheManager.h"
#include "Engine/IoResource/ResourceManager.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;

namespace dx8texturesgltest {

// An 800 x 600 window on the offscreen driver with the GL renderer on it,
// the states bound inside an open frame.
class DX8TexturesGLTest : public halvo::test::GLWindowFixture {
protected:
    // Opening can fail without stopping construction, so each test begins by asserting m_ready
    // before it touches the renderer.
    DX8TexturesGLTest() { openWindow(true); }
    // Some tests end with their texture still set on stage 0. This destructor runs before the base
    // fixture's, so the stage is emptied while the fixture's own parts still stand.
    ~DX8TexturesGLTest() override { States::setTexture(0, nullptr); }
    // The texture alone, point-sampled, on a quad over the whole window
    // (argument: the texture, or with 0x20 its alpha as grey).
    void drawQuad(ITexture* texture, uint32_t argument = 2)
    {
        // The field order must match the flags given to drawPrimitiveUser: four floats of
        // position, the colour, then two texture coordinates, 28 bytes in all. The flag 0x400 goes
        // with two coordinates; drawQuad3 passes 0x800 for its three and drawRect passes neither.
        struct Vertex {
            float x, y, z, rhw;
            uint32_t diffuse;
            float u, v;
        };
        // Two clockwise triangles share the diagonal from (0, 0) to (800, 600). The coordinates
        // run 0 to 1 over the window, so each texel of a 2 x 2 texture covers 400 x 300 pixels and
        // (200, 150) is the middle of the first one.
        const Vertex quad[6] = {
            {0, 0, 0.5f, 1, ~0u, 0, 0},     {800, 0, 0.5f, 1, ~0u, 1, 0}, {800, 600, 0.5f, 1, ~0u, 1, 1},
            {0, 0, 0.5f, 1, ~0u, 0, 0},     {800, 600, 0.5f, 1, ~0u, 1, 1}, {0, 600, 0.5f, 1, ~0u, 0, 1},
        };
        // Clearing to black first means a quad that fails to draw reads as black and not as the
        // previous quad's colours. The depth goes to 1, behind the quad's 0.5.
        m_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
        States::setTexture(0, texture);
        States::setTextureFilter(0, 1, 1, 0);
        States::setColorCombine(0, 2, argument, 0);
        m_renderer->drawPrimitiveUser(PTTriangleList, 2, 0x4 | 0x40 | 0x400, quad);
    }
    // The texture alone on a quad over the whole window, every vertex with
    // the same three coordinates (a cube's direction, a volume's point).
    void drawQuad3(ITexture* texture, float u, float v, float w)
    {
        // All six vertices carry the same coordinates, so nothing varies across the window and any
        // covered pixel gives the answer for that one sample point.
        struct Vertex {
            float x, y, z, rhw;
            uint32_t diffuse;
            float u, v, w;
        };
        const Vertex quad[6] = {
            {0, 0, 0.5f, 1, ~0u, u, v, w},   {800, 0, 0.5f, 1, ~0u, u, v, w}, {800, 600, 0.5f, 1, ~0u, u, v, w},
            {0, 0, 0.5f, 1, ~0u, u, v, w},   {800, 600, 0.5f, 1, ~0u, u, v, w}, {0, 600, 0.5f, 1, ~0u, u, v, w},
        };
        m_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
        States::setTexture(0, texture);
        States::setTextureFilter(0, 1, 1, 0);
        States::setColorCombine(0, 2, 2, 0);
        m_renderer->drawPrimitiveUser(PTTriangleList, 2, 0x4 | 0x40 | 0x800, quad);
    }
    // An untextured rectangle of one colour in pre-transformed pixels,
    // clockwise on the screen.
    void drawRect(float left, float top, float right, float bottom, uint32_t colour)
    {
        // This rectangle does not clear, so a caller that needs a known background clears first.
        // Positions are pixels of whatever is bound: a 256 x 256 rectangle fills the test targets
        // but only the window's top left part.
        struct Vertex {
            float x, y, z, rhw;
            uint32_t diffuse;
        };
        const Vertex rect[6] = {
            {left, top, 0.5f, 1, colour},     {right, top, 0.5f, 1, colour}, {right, bottom, 0.5f, 1, colour},
            {left, top, 0.5f, 1, colour},     {right, bottom, 0.5f, 1, colour}, {left, bottom, 0.5f, 1, colour},
        };
        States::setTexture(0, nullptr);
        States::setColorCombine(0, 2, 0, 0); // the diffuse colour
        m_renderer->drawPrimitiveUser(PTTriangleList, 2, 0x4 | 0x40, rect);
    }
    // A 2 x 2 texture of the four colours, row by row.
    static constexpr uint32_t c_quarters[4] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};
    ITexture2D* makeQuarters(uint32_t flags = 0)
    {
        ITexture2D* texture = m_renderer->createTexture(2, 2, 1, TF_ARGB_8888, flags, "quad", nullptr);
        TextureLock lock;
        // ASSERT macros cannot be used in a function that returns a value, so a failure is handed
        // to the caller: null when creation failed, or an unfilled texture when the lock failed,
        // which then shows up in the colour checks. The caller owns the returned texture.
        if (texture == nullptr || !texture->lock(nullptr, TF_ARGB_8888, 0, lock, TLWrite))
            return texture;
        // Rows are copied one at a time because the pitch may be larger than the 8 bytes of two
        // texels. Row 1 starts at c_quarters + 2, so blue and white form the bottom row.
        for (int y = 0; y < 2; ++y)
            std::memcpy(static_cast<uint8_t*>(lock.data) + y * lock.pitch, c_quarters + 2 * y, 8);
        EXPECT_TRUE(texture->unlock(0));
        return texture;
    }
    // The bound target's pixel, y from the top, without alpha.
    uint32_t targetPixel(int32_t x, int32_t y)
    {
        uint32_t argb = 0;
        // Reads a 1 x 1 rectangle into one 4-byte row. This goes through the device and follows
        // the bound target, whereas the fixture's pixel() reads the window even while a target is
        // bound.
        EXPECT_TRUE(device()->readBackBuffer(x, y, 1, 1, &argb, 4));
        return argb & 0x00ffffffu;
    }

};

::testing::AssertionResult textureNearColour(uint32_t rgb, uint32_t wanted, int tolerance = 2)
{
    // The shifts 0, 8 and 16 cover blue, green and red; the top byte is never compared. The
    // channels are held as int so that a difference below zero stays negative and does not wrap.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((rgb >> shift) & 0xff), b = int((wanted >> shift) & 0xff);
        if (a - b > tolerance || b - a > tolerance)
            return ::testing::AssertionFailure() << std::hex << rgb << " is not near " << wanted;
    }
    return ::testing::AssertionSuccess();
}

// Checks both directions of the row order: texture memory to screen, and back buffer to locked
// memory. Four different colours make a mirrored or upside-down picture fail.
TEST_F(DX8TexturesGLTest, ALockedTextureShowsOnAQuadTopRowAtTheTop)
{
    ASSERT_TRUE(m_ready);
    ITexture2D* texture = makeQuarters();
    ASSERT_NE(texture, nullptr);

    drawQuad(texture);
    // These points are the middles of the four quarters, 200 and 600 across by 150 and 450 down,
    // well away from the edges where two texels meet.
    EXPECT_TRUE(textureNearColour(pixel(200, 150), 0xff0000u));
    EXPECT_TRUE(textureNearColour(pixel(600, 150), 0x00ff00u));
    EXPECT_TRUE(textureNearColour(pixel(200, 450), 0x0000ffu));
    EXPECT_TRUE(textureNearColour(pixel(600, 450), 0xffffffu));

    // A frame copy reads the back buffer with its top row first.
    ITexture2D* frame = m_renderer->copyFrame(800, 600, 0, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getWidth(), 800u);
    TextureLock read;
    // Locking in the frame's own format asks for no conversion. The 32-bit check that follows is
    // what permits the lambda below to step 4 bytes per pixel.
    ASSERT_TRUE(frame->lock(nullptr, frame->getFormat(), 0, read, TLRead));
    EXPECT_EQ(frame->getBitsPerPixel(), 32u);
    auto at = [&read](int x, int y) {
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(read.data) + y * read.pitch + x * 4, 4);
        return value & 0x00ffffffu;
    };
    // Two opposite corners are enough to notice a flip: upside down, the first would read blue,
    // and mirrored sideways it would read green.
    EXPECT_TRUE(textureNearColour(at(200, 150), 0xff0000u));
    EXPECT_TRUE(textureNearColour(at(600, 450), 0xffffffu));
    frame->unlock(0);
    frame->release();
    texture->release();
}

// A frame copy takes the window's back buffer, not a smaller target bound
// meanwhile, scaled to the size asked for; a pixel read goes to the window too.
TEST_F(DX8TexturesGLTest, AFrameCopyReadsTheWindowPastABoundTargetAndScalesIt)
{
    ASSERT_TRUE(m_ready);
    ITexture2D* texture = makeQuarters();
    ASSERT_NE(texture, nullptr);
    drawQuad(texture);
    States::setTexture(0, nullptr);

    ITexture2D* target = m_renderer->createTexture(256, 256, 1, TF_ARGB_8888, TXFRenderTarget, "", nullptr);
    ASSERT_NE(target, nullptr);
    m_renderer->setRenderTarget(target, nullptr);
    // Grey is none of the four quarter colours, so a read that took the target by mistake could
    // not pass for the window's picture.
    m_renderer->clear(CFTarget, 0xff808080u, 1.0f, 0);
    EXPECT_TRUE(textureNearColour(pixel(600, 450), 0xffffffu)) << "the window's pixel";
    struct Case {
        int32_t width, height;
    };
    // The first size copies pixel for pixel, the second halves both sides. The same window points
    // are looked up in each copy.
    for (const Case& c : {Case{800, 600}, Case{400, 300}}) {
        ITexture2D* frame = m_renderer->copyFrame(c.width, c.height, 0, 0);
        ASSERT_NE(frame, nullptr);
        TextureLock read;
        ASSERT_TRUE(frame->lock(nullptr, frame->getFormat(), 0, read, TLRead));
        // Scales a window position to the copy's size. In the 400 x 300 copy, (600, 450) becomes
        // column 600 * 400 / 800 = 300 and row 450 * 300 / 600 = 225.
        auto at = [&read, &c](int x, int y) { // at the window's (x, y)
            uint32_t value = 0;
            std::memcpy(&value, static_cast<const uint8_t*>(read.data) + (y * c.height / 600) * read.pitch +
                                    (x * c.width / 800) * 4, 4);
            return value & 0x00ffffffu;
        };
        // i % 2 picks the column and i / 2 the row, so i = 2 looks at (200, 450), the blue
        // quarter.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(textureNearColour(at(200 + 400 * (i % 2), 150 + 300 * (i / 2)), c_quarters[i] & 0xffffffu))
                << c.width << " x " << c.height << ", quarter " << i;
        frame->unlock(0);
        frame->release();
    }
    // targetPixel reads whatever is bound, so finding grey proves that neither the pixel read nor
    // the copies left the window bound in the target's place.
    EXPECT_TRUE(textureNearColour(targetPixel(128, 128), 0x808080u)) << "the target stays bound";
    m_renderer->setRenderTarget(nullptr, nullptr);
    target->release();
    texture->release();
}

// Fills a small texture with one raw texel value per format and compares the drawn colour, which
// tests how the channels are unpacked and what stands in for channels the format lacks.
TEST_F(DX8TexturesGLTest, OneChannelAndSixteenBitFormatsReadAsTheirColours)
{
    ASSERT_TRUE(m_ready);
    struct Case {
        int32_t format;
        uint16_t texel; // the low byte alone for one-channel formats
        uint32_t colour;
    };
    // The 16-bit values set whole channels: 0xf800 is the top five bits of 565, 0xf0f0 is full
    // alpha and green in 4-bit groups, and 0x801f is the alpha bit plus the five low blue bits.
    const Case cases[] = {
        {TF_L_8, 0x80, 0x808080u},      // grey
        {TF_A_8, 0xff, 0x000000u},      // alpha alone: black
        {TF_RGB_565, 0xf800, 0xff0000u}, // red
        {TF_ARGB_4444, 0xf0f0, 0x00ff00u}, // opaque green
        {TF_ARGB_1555, 0x801f, 0x0000ffu}, // opaque blue
    };
    for (const Case& c : cases) {
        ITexture2D* texture = m_renderer->createTexture(2, 2, 1, c.format, 0, "", nullptr);
        ASSERT_NE(texture, nullptr) << c.format;
        TextureLock lock;
        ASSERT_TRUE(texture->lock(nullptr, c.format, 0, lock, TLWrite)) << c.format;
        // One or two bytes per texel. For the one-channel formats the copy takes just the first
        // byte of the 16-bit value, which is its low byte on a little-endian machine.
        const int bytes = int(texture->getBitsPerPixel() / 8);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                std::memcpy(static_cast<uint8_t*>(lock.data) + y * lock.pitch + x * bytes, &c.texel, size_t(bytes));
        ASSERT_TRUE(texture->unlock(0));
        drawQuad(texture);
        EXPECT_TRUE(textureNearColour(pixel(400, 300), c.colour, 4)) << "format " << c.format;
        States::setTexture(0, nullptr);
        texture->release();
    }
}

// Block-compressed textures show the colours and alpha their blocks give
// (DXT1's three-colour mode and transparent black; DXT3 and DXT5 always in
// four colours) and read back the blocks as written, whether the driver
// samples them as they are or the device holds them decoded.
TEST_F(DX8TexturesGLTest, CompressedBlocksShowTheirColoursAndReadBackAsWritten)
{
    ASSERT_TRUE(m_ready);
    struct Case {
        const char* what;
        int32_t format;
        // The end colours in 565. In DXT1 their order selects the mode: c0 greater than c1 gives
        // four colours, otherwise three colours and transparent black. That is why the cases swap
        // red and blue.
        uint16_t c0, c1;
        // Each byte holds four 2-bit codes, one row of the block: 0x00 is code 0 throughout, 0xaa
        // is code 2 and 0xff is code 3.
        uint8_t codes;      // each texel's colour code, repeated
        uint64_t alphaPart; // DXT3/DXT5: the block's first 8 bytes
        uint32_t colour, alpha;
    };
    // Every texel of a DXT5 block on its third step: 3-bit codes of 2.
    uint64_t step2 = 0;
    // The two alpha ends take the low 16 bits and sixteen 3-bit codes follow. The last one, t =
    // 15, is shifted by 61 and still fits in the 64 bits.
    for (int t = 0; t < 16; ++t)
        step2 |= uint64_t(2) << (16 + 3 * t);
    // Worked values: two thirds of red and one third of blue is 170 and 85, or 0xaa0055. The DXT3
    // case reaches the same colour through code 3 with the ends swapped, where DXT1 would give
    // transparent black. Its alpha is 8 * 17 = 0x88. For DXT5 the ends are 255 and 0, and code 2
    // is 6 * 255 / 7, about 218.
    const Case cases[] = {
        {"DXT1 first end", TF_S3TC1, 0xf800, 0x001f, 0x00, 0, 0xff0000u, 0xff},
        {"DXT1 two thirds", TF_S3TC1, 0xf800, 0x001f, 0xaa, 0, 0xaa0055u, 0xff},
        {"DXT1 three colours, the middle", TF_S3TC1, 0x001f, 0xf800, 0xaa, 0, 0x7f007fu, 0xff},
        {"DXT1 three colours, transparent black", TF_S3TC1, 0x001f, 0xf800, 0xff, 0, 0x000000u, 0x00},
        {"DXT3 four colours, alpha 8 of 15", TF_S3TC3, 0x001f, 0xf800, 0xff, 0x8888888888888888ull, 0xaa0055u, 0x88},
        {"DXT5 alpha's first step", TF_S3TC5, 0x07e0, 0x0000, 0x00, step2 | 0x00ff, 0x00ff00u, 218},
    };
    for (const Case& c : cases) {
        uint8_t block[16] = {};
        uint8_t* colour = block;
        if (c.format != TF_S3TC1) {
            // Writes the alpha half lowest byte first, so the 0x00ff of the DXT5 case becomes a
            // first end of 255 and a second end of 0.
            for (int i = 0; i < 8; ++i)
                block[i] = uint8_t(c.alphaPart >> (8 * i));
            // In DXT3 and DXT5 the colour half follows the 8 alpha bytes; a DXT1 block is the
            // colour half alone.
            colour = block + 8;
        }
        colour[0] = uint8_t(c.c0), colour[1] = uint8_t(c.c0 >> 8);
        colour[2] = uint8_t(c.c1), colour[3] = uint8_t(c.c1 >> 8);
        std::memset(colour + 4, c.codes, 4);
        const size_t size = c.format == TF_S3TC1 ? 8 : 16;
        // A 4 x 4 texture is exactly one block, so a single copy of 8 or 16 bytes fills it and the
        // pitch plays no part.
        ITexture2D* texture = m_renderer->createTexture(4, 4, 1, c.format, 0, "", nullptr);
        ASSERT_NE(texture, nullptr) << c.what;
        TextureLock lock;
        ASSERT_TRUE(texture->lock(nullptr, c.format, 0, lock, TLWrite)) << c.what;
        std::memcpy(lock.data, block, size);
        ASSERT_TRUE(texture->unlock(0));
        drawQuad(texture);
        EXPECT_TRUE(textureNearColour(pixel(400, 300), c.colour, 3)) << c.what;
        drawQuad(texture, 0x22); // the texture's alpha as grey
        // Multiplying by 0x010101 repeats the alpha in all three channels: 0x88 is expected as the
        // grey 0x888888.
        EXPECT_TRUE(textureNearColour(pixel(400, 300), c.alpha * 0x010101u, 3)) << c.what << ", alpha";
        TextureLock read;
        ASSERT_TRUE(texture->lock(nullptr, c.format, 0, read, TLRead)) << c.what;
        // The comparison is exact and comes after drawing, so blocks that had been decoded and
        // compressed again would have to match to the byte.
        EXPECT_EQ(std::memcmp(read.data, block, size), 0) << c.what;
        texture->unlock(0);
        States::setTexture(0, nullptr);
        texture->release();
    }
}

// Gives each cube face and each volume slice its own colour, then samples single points, so a
// wrong face order or slice order shows as a wrong colour.
TEST_F(DX8TexturesGLTest, CubeFacesShowByDirectionAndAVolumeBySlice)
{
    ASSERT_TRUE(m_ready);
    ITextureCube* cube = m_renderer->createCubeTexture(4, 1, TF_ARGB_8888, 0, "");
    ASSERT_NE(cube, nullptr);
    // Faces +x, -x, +y, -y, +z, -z.
    const uint32_t colours[6] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffff00u, 0xffff00ffu, 0xff00ffffu};
    for (int32_t face = 0; face < 6; ++face) {
        ITexture2D* surface = cube->getFace(face);
        ASSERT_NE(surface, nullptr);
        TextureLock lock;
        ASSERT_TRUE(surface->lock(nullptr, TF_ARGB_8888, 0, lock, TLWrite));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(static_cast<uint8_t*>(lock.data) + y * lock.pitch + x * 4, &colours[face], 4);
        ASSERT_TRUE(surface->unlock(0));
    }
    // In each direction one component has length 1 and the others at most 0.2; the longest one
    // selects the face. {0.2, -1, 0.1} therefore hits -y, index 3, and must show yellow. The small
    // components keep the sample off the exact middle of the face.
    const float directions[6][3] = {{1, 0.1f, 0.2f}, {-1, 0.2f, 0.1f}, {0.1f, 1, 0.2f},
                                    {0.2f, -1, 0.1f}, {0.1f, 0.2f, 1},  {0.2f, 0.1f, -1}};
    for (int face = 0; face < 6; ++face) {
        drawQuad3(cube, directions[face][0], directions[face][1], directions[face][2]);
        EXPECT_TRUE(textureNearColour(pixel(), colours[face] & 0xffffffu)) << "face " << face;
    }

    ITextureVolume* volume = m_renderer->createVolumeTexture(2, 2, 2, 1, TF_ARGB_8888, 0, "");
    ASSERT_NE(volume, nullptr);
    TextureLock lock;
    ASSERT_TRUE(volume->lock(nullptr, TF_ARGB_8888, 0, lock, TLWrite));
    const uint32_t slices[2] = {0xffff0000u, 0xff00ff00u};
    // A volume needs two strides: slicePitch from one slice to the next and pitch from row to row
    // within a slice.
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                std::memcpy(static_cast<uint8_t*>(lock.data) + z * lock.slicePitch + y * lock.pitch + x * 4,
                            &slices[z], 4);
    ASSERT_TRUE(volume->unlock(0));
    // With two slices, 0.25 is the middle of the first and 0.75 the middle of the second, so point
    // sampling cannot land on the border between them.
    drawQuad3(volume, 0.5f, 0.5f, 0.25f);
    EXPECT_TRUE(textureNearColour(pixel(), 0xff0000u));
    drawQuad3(volume, 0.5f, 0.5f, 0.75f);
    EXPECT_TRUE(textureNearColour(pixel(), 0x00ff00u));

    // A 2D texture on the same stage afterwards samples as before.
    ITexture2D* flat = m_renderer->createTexture(2, 2, 1, TF_ARGB_8888, 0, "", nullptr);
    // Stage 0 still has the volume set here. The flat texture is filled with blue, which neither
    // slice contains, so sampling left on the volume would be noticed.
    ASSERT_NE(flat, nullptr);
    ASSERT_TRUE(flat->lock(nullptr, TF_ARGB_8888, 0, lock, TLWrite));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            std::memcpy(static_cast<uint8_t*>(lock.data) + y * lock.pitch + x * 4, &colours[2], 4);
    ASSERT_TRUE(flat->unlock(0));
    drawQuad(flat);
    EXPECT_TRUE(textureNearColour(pixel(), 0x0000ffu));
    // The stage is emptied before the releases so that it no longer refers to a texture that is
    // about to go.
    States::setTexture(0, nullptr);
    flat->release();
    volume->release();
    cube->release();
}

// Swaps in its own cache and resource managers, drops a texture's contents and lets the manager
// restore them. Nothing writes the texels a second time, so the colours drawn at the end must come
// from the reload.
TEST_F(DX8TexturesGLTest, ATextureReloadedFromItsCacheFileDrawsTheSamePixels)
{
    ASSERT_TRUE(m_ready);
    // Locals are destroyed in reverse order, so the managers declared below go first and the
    // temporary folder last, after everything that may still use files in it.
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder folder(dir.path());
    halvo::test::DiskFileManager files;
    // Writing an empty file is a way to have the Cache folder exist before the managers are
    // created.
    dir.writeFile("Cache/keep", "");
    RefPtr<ICacheManager> cache(new CacheManager());
    RefPtr<IResourceManager> resources(new ResourceManager());
    // The global pointers are kept here and put back on the test's last lines, because the
    // managers held by the RefPtrs end with this scope.
    ICacheManager* previousCache = io::cacheManager;
    IResourceManager* previousResources = io::resourceManager;
    io::cacheManager = cache.get();
    io::resourceManager = resources.get();

    ITexture2D* texture = m_renderer->createTexture(2, 2, 1, TF_ARGB_8888, 0, "texture/reloaded", nullptr);
    ASSERT_NE(texture, nullptr);
    TextureLock lock;
    ASSERT_TRUE(texture->lock(nullptr, TF_ARGB_8888, 0, lock, TLWrite));
    const uint32_t colours[4] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(lock.data) + y * lock.pitch, colours + 2 * y, 8);
    ASSERT_TRUE(texture->unlock(0));
    auto* resource = queryInterfaceAs<IResource>(texture);
    ASSERT_NE(resource, nullptr);
    // Both results matter: unload must succeed and the texture must then count as lost, or the
    // updates below would have nothing to bring back.
    ASSERT_TRUE(resource->unload());
    ASSERT_TRUE(resource->isLost());

    // The resource manager brings it back within its memory limit.
    resources->update(1.0f);
    // Loading may take several updates. The bound of 100 turns a reload that never finishes into a
    // failed assertion below, not an endless loop.
    for (int i = 0; i < 100 && resource->isLost(); ++i)
        resources->update(1.0f);
    ASSERT_FALSE(resource->isLost());
    drawQuad(texture);
    EXPECT_TRUE(textureNearColour(pixel(200, 150), 0xff0000u));
    EXPECT_TRUE(textureNearColour(pixel(600, 150), 0x00ff00u));
    EXPECT_TRUE(textureNearColour(pixel(200, 450), 0x0000ffu));
    EXPECT_TRUE(textureNearColour(pixel(600, 450), 0xffffffu));
    States::setTexture(0, nullptr);
    texture->release();
    io::cacheManager = previousCache;
    io::resourceManager = previousResources;
}

// Draws red over the top half of a blue target, then looks at it twice, by reading the target and
// by using it as a texture. Both views must agree on which row is first.
TEST_F(DX8TexturesGLTest, APictureDrawnIntoATargetReadsAndDrawsTopUp)
{
    ASSERT_TRUE(m_ready);
    ITexture2D* target = m_renderer->createTexture(256, 256, 1, TF_ARGB_8888, TXFRenderTarget, "", nullptr);
    ASSERT_NE(target, nullptr);
    m_renderer->setRenderTarget(target, nullptr);
    m_renderer->clear(CFTarget, 0xff0000ffu, 1.0f, 0);
    // The top half red through a viewport of the target's top half.
    m_renderer->setViewport(0, 0, 256, 128);
    // The rectangle is in target pixels and matches the viewport's 256 x 128, leaving the lower
    // half with the blue of the clear.
    drawRect(0, 0, 256, 128, 0xffff0000u);
    // Rows 20 and 230 lie near opposite edges, so a target stored bottom row first would swap the
    // two colours.
    EXPECT_TRUE(textureNearColour(targetPixel(128, 20), 0xff0000u));
    EXPECT_TRUE(textureNearColour(targetPixel(128, 230), 0x0000ffu));
    // The target is unbound before it is drawn from as a texture, and the viewport is set back to
    // the window's size for the full quad.
    m_renderer->setRenderTarget(nullptr, nullptr);
    m_renderer->setViewport(0, 0, 800, 600);

    // Its rows are a texture's: the red half shows at the top of the window.
    drawQuad(target);
    // The 256 rows are stretched over 600, so window row 100 samples target row 42, in the red
    // half, and row 500 samples row 213, in the blue half.
    EXPECT_TRUE(textureNearColour(pixel(400, 100), 0xff0000u));
    EXPECT_TRUE(textureNearColour(pixel(400, 500), 0x0000ffu));
    States::setTexture(0, nullptr);
    target->release();
}

// Mirroring a picture vertically reverses the winding of its triangles. Drawing the same clockwise
// rectangle to the window and to a target shows whether culling keeps the same side in both.
TEST_F(DX8TexturesGLTest, CullingIntoATargetMatchesTheWindow)
{
    ASSERT_TRUE(m_ready);
    ITexture2D* target = m_renderer->createTexture(256, 256, 1, TF_ARGB_8888, TXFRenderTarget, "", nullptr);
    ASSERT_NE(target, nullptr);
    struct Case {
        uint32_t cullMode;
        bool shown; // the clockwise rectangle
    };
    const Case cases[] = {{1, true}, {3, true}, {2, false}}; // none, counter-clockwise, clockwise
    for (const Case& c : cases) {
        States::setCullMode(c.cullMode);
        m_renderer->clear(CFTarget, 0xff000000u, 1.0f, 0);
        drawRect(0, 0, 256, 256, 0xff00ff00u);
        // Pixel (128, 128) lies inside the rectangle on both surfaces, so green means drawn and
        // the black of the clear means culled.
        const uint32_t window = pixel(128, 128);
        m_renderer->setRenderTarget(target, nullptr);
        m_renderer->clear(CFTarget, 0xff000000u, 1.0f, 0);
        drawRect(0, 0, 256, 256, 0xff00ff00u);
        const uint32_t drawn = targetPixel(128, 128);
        m_renderer->setRenderTarget(nullptr, nullptr);
        EXPECT_TRUE(textureNearColour(window, c.shown ? 0x00ff00u : 0u)) << "cull mode " << c.cullMode;
        EXPECT_TRUE(textureNearColour(drawn, c.shown ? 0x00ff00u : 0u)) << "cull mode " << c.cullMode;
    }
    // Goes back to mode 1, which draws either winding, so the last case's culling does not stay
    // set.
    States::setCullMode(1);
    target->release();
}

// A dynamic texture is locked in its system-memory copy, which the device
// reset that takes its device texture leaves: a read lock after the reset
// reads what was written, and its unlock draws it again.
TEST_F(DX8TexturesGLTest, ADynamicTextureKeepsItsLevelsThroughADeviceReset)
{
    ASSERT_TRUE(m_ready);
    // The RefPtr owns the texture, so this test has no release call of its own.
    RefPtr<ITexture2D> texture(makeQuarters(TXFDynamic));
    ASSERT_NE(texture.get(), nullptr);
    // The cast is unchecked and relies on the GL renderer creating its 2D textures as
    // PCDX8Texture2D. It gives access to the two device handles, where 0 means there is none.
    auto* device2D = static_cast<PCDX8Texture2D*>(texture.get());
    EXPECT_NE(device2D->getSourceTexture(), 0u);
    drawQuad(texture.get());
    EXPECT_TRUE(textureNearColour(pixel(600, 150), 0x00ff00u));

    // The stage lets go of the texture before its device texture is taken away.
    States::setTexture(0, nullptr);
    glRenderer()->getDeviceTextureManager()->releaseDynamicTextures();
    EXPECT_EQ(device2D->getDeviceTexture(), 0u);
    TextureLock read;
    ASSERT_TRUE(texture->lock(nullptr, TF_ARGB_8888, 0, read, TLRead));
    // Texels are compared exactly, alpha included, because they come straight from memory and no
    // drawing or rounding lies between.
    for (int i = 0; i < 4; ++i) {
        uint32_t texel = 0;
        std::memcpy(&texel, static_cast<const uint8_t*>(read.data) + (i / 2) * read.pitch + (i % 2) * 4, 4);
        EXPECT_EQ(texel, c_quarters[i]) << "texel " << i;
    }
    // The unlock is needed even though the lock was for reading: the quad drawn next depends on
    // the device texture being there again.
    ASSERT_TRUE(texture->unlock(0));
    drawQuad(texture.get());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(textureNearColour(pixel(200 + 400 * (i % 2), 150 + 300 * (i / 2)), c_quarters[i] & 0xffffffu))
            << "quarter " << i;
}

// The device's update copies a system-memory texture into a drawn one of
// its shape: the first time every level, then the levels written since;
// a texture made after a release is new, whatever name GL gives it.
TEST_F(DX8TexturesGLTest, AnUpdateCopiesTheLevelsASourceTextureHasNotCopiedYet)
{
    ASSERT_TRUE(m_ready);
    using namespace tovi::platform;
    IGraphicsDevice* gl = device();
    // Writes one solid colour over a square level and passes on the device's result, which is
    // false for a refused write.
    auto fill = [gl](uint32_t texture, uint32_t level, uint32_t side, uint32_t argb) {
        std::vector<uint32_t> texels(side * side, argb);
        return gl->writeTextureLevel(texture, 0, level, texels.data(), side * 4);
    };
    // Returns the last texel of the level. The buffer starts at 0, so a failed read cannot look
    // like one of the opaque colours used here.
    auto texelOf = [gl](uint32_t texture, uint32_t level, uint32_t side) {
        std::vector<uint32_t> texels(side * side, 0);
        EXPECT_TRUE(gl->readTextureLevel(texture, 0, level, texels.data(), side * 4));
        return texels.back();
    };
    // Two levels, 4 x 4 and 2 x 2. Every update below is judged against this shape.
    const uint32_t source = gl->createSystemTexture(DTFA8R8G8B8, 4, 4, 2);
    ASSERT_NE(source, 0u);
    EXPECT_NE(gl->setTexture(0, source), 0) << "never drawn";
    struct Refusal {
        const char* what;
        uint32_t destination;
    };
    const uint32_t smaller = gl->createTexture(DTKTexture2D, DTFA8R8G8B8, 2, 2, 1, 1);
    const uint32_t otherFormat = gl->createTexture(DTKTexture2D, DTFX8R8G8B8, 4, 4, 1, 1);
    const uint32_t moreLevels = gl->createTexture(DTKTexture2D, DTFA8R8G8B8, 4, 4, 1, 3);
    const uint32_t secondSource = gl->createSystemTexture(DTFA8R8G8B8, 4, 4, 2);
    // An update must be refused when size, format or number of levels differ, and also for the
    // last one, which has the source's shape but is itself in system memory.
    for (const Refusal& r : {Refusal{"smaller", smaller}, Refusal{"another format", otherFormat},
                             Refusal{"more levels", moreLevels}, Refusal{"system memory", secondSource}})
        EXPECT_FALSE(gl->updateTexture(source, r.destination)) << r.what;
    for (uint32_t texture : {smaller, otherFormat, moreLevels, secondSource})
        gl->releaseTexture(texture);

    uint32_t drawn = gl->createTexture(DTKTexture2D, DTFA8R8G8B8, 4, 4, 1, 2);
    ASSERT_TRUE(fill(source, 0, 4, 0xffff0000u) && fill(source, 1, 2, 0xff00ff00u));
    EXPECT_FALSE(gl->updateTexture(drawn, source)) << "the other way round";
    ASSERT_TRUE(gl->updateTexture(source, drawn));
    EXPECT_EQ(texelOf(drawn, 0, 4), 0xffff0000u);
    EXPECT_EQ(texelOf(drawn, 1, 2), 0xff00ff00u);
    // Written since: level 1 alone; level 0 keeps what was drawn into it.
    ASSERT_TRUE(fill(drawn, 0, 4, 0xff0000ffu) && fill(source, 1, 2, 0xffffffffu));
    // Level 0 of the destination was overwritten with blue while the source's level 0 stayed as
    // already copied. Blue surviving this update shows that unchanged levels are skipped; white in
    // level 1 shows that the changed one is copied.
    ASSERT_TRUE(gl->updateTexture(source, drawn));
    EXPECT_EQ(texelOf(drawn, 0, 4), 0xff0000ffu);
    EXPECT_EQ(texelOf(drawn, 1, 2), 0xffffffffu);
    gl->releaseTexture(drawn);
    drawn = gl->createTexture(DTKTexture2D, DTFA8R8G8B8, 4, 4, 1, 2);
    // The new texture must receive both levels although the source was not written since the last
    // update. If copied levels were remembered by GL name alone, a reused name would make this
    // update skip them and the red would be missing.
    ASSERT_TRUE(gl->updateTexture(source, drawn));
    EXPECT_EQ(texelOf(drawn, 0, 4), 0xffff0000u);
    EXPECT_EQ(texelOf(drawn, 1, 2), 0xffffffffu);
    gl->releaseTexture(drawn);
    gl->releaseTexture(source);
    // After the release the old handle must be refused, so the write reports false.
    EXPECT_FALSE(fill(source, 0, 4, 0)) << "released";
}

} // namespace dx8texturesgltest
