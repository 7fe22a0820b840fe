// Menu quads on the OpenGL renderer: a font's texture drawn as a mask shows
// the quad's colour where the texture's alpha lets it through, whatever the
// texture's colour, from the batch and from a captured slot alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GameMenu/Kov2System.h"
#include "Engine/GameMenu/MenuTexture.h"
#include "Engine/GameMenu/QuadBatch.h"
#include "Engine/GameMenu/QuadOutputCache.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendPCOpenGL/GLWindowFixture.h"
#include "../MenuTestSupport.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::menu;
namespace lumo = tovi::lumo;

namespace {

constexpr uint32_t c_blue = 0x0000ffu;
constexpr uint32_t c_red = 0xff0000u;

// 16 x 16 texels: the left half opaque green, the right half transparent.
std::string halfMask()
{
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = 16;
    out[14] = 16;
    out[16] = 32;
    out[17] = 8;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            out += x < 8 ? std::string("\x00\xff\x00\xff", 4) : std::string("\x00\xff\x00\x00", 4);
    return out;
}

class MenuGL : public halvo::test::GLWindowFixture {
protected:
    MenuGL()
    {
        menutest::registerRenderView();
        folder.writeFile("font/mask.tga", halfMask());
        openWindow(true);
        m_textures = std::make_unique<menutest::TargaTextures>();
    }
    ~MenuGL() override
    {
        QuadBatch::instance().reset();
        closeWindow();
        m_textures.reset();
    }

    // A red quad over a menu rectangle with the whole mask on it.
    static lumo::Quad redQuad(float x, float y)
    {
        return lumo::Quad(lumo::Rect(x, y, 400, 300, 0), nullptr, lumo::Color{1, 0, 0, 1});
    }

    halvo::test::TempDir folder;
    halvo::test::WorkingFolder working{folder.path()};
    halvo::test::DiskFileManager files;
    std::unique_ptr<menutest::TargaTextures> m_textures;
};

TEST_F(MenuGL, AFontMaskShowsTheQuadsColourWhereItsAlphaIs)
{
    ASSERT_TRUE(m_ready);
    std::unique_ptr<MenuTexture> mask(MenuTexture::create("mask.tga", "font/", false));
    ASSERT_NE(mask, nullptr);
    mask->alphaMask = true;
    Kov2System system(800, 600);
    system.init();
    {
        QuadOutputCache cache(16, 1);
        m_renderer->clear(rend::CFTarget | rend::CFDepth, 0xff000000u | c_blue, 1.0f, 0);
        system.beginDraw();
        // Top left from the batch, bottom right from a captured slot.
        mask->drawQuad(redQuad(-400, -300), 0, 0, 1, 1);
        cache.beginCapture();
        mask->drawQuad(redQuad(0, 0), 0, 0, 1, 1);
        ASSERT_EQ(cache.endCapture(), 0);
        cache.draw();
        system.endDraw();
        EXPECT_TRUE(halvo::test::nearColour(pixel(100, 150), c_red)) << "the batch, left half";
        EXPECT_TRUE(halvo::test::nearColour(pixel(300, 150), c_blue)) << "the batch, right half";
        EXPECT_TRUE(halvo::test::nearColour(pixel(500, 450), c_red)) << "the slot, left half";
        EXPECT_TRUE(halvo::test::nearColour(pixel(700, 450), c_blue)) << "the slot, right half";
        EXPECT_TRUE(halvo::test::nearColour(pixel(600, 150), c_blue)) << "nothing drawn";
    }
    system.shutdown();
}

} // namespace
