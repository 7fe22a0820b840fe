/*
 * Runs the texture loading path end to end on generated files: a copy of the demo tree becomes the
 * working folder, a TextureManager becomes the global textureManager, and each file goes through
 * it into textures that MemoryRenderer keeps in memory. Since those textures are MemTexture or
 * MemCubeTexture, the test can cast what the manager returns and look at single texels. The
 * handlers and the mipmap filter must be in place before the first getTexture. The former
 * textureManager is put back at the end, before the test's own manager is released.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/FxVisual/NewRendFont.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendTexture/MemCubeTexture.h"
#include "Engine/RendTexture/MemTexture.h"
#include "Engine/RendTexture/ScaleFilterSimple.h"
#include "Engine/RendTexture/TextureHandlerCube.h"
#include "Engine/RendTexture/TextureHandlerDDS.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/RendTexture/TextureManager.h"
#include "support/DiskFiles.h"
#include "support/GeneratedDemo.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::MessageCapture;

namespace {

// Textures in memory in place of the device's.
class MemoryRenderer : public halvo::test::TestRenderer {
public:
    // The new texture is returned with its creation reference, which passes to the caller. The
    // flags, the name and the last texture argument have no bearing on the result.
    ITexture2D* createTexture(int32_t width, int32_t height, int32_t levels, int32_t format, uint32_t,
                              const std::string&, ITexture2D*) override
    {
        auto* texture = new MemTexture();
        texture->create(width, height, levels, format);
        return texture;
    }
    ITextureCube* createCubeTexture(int32_t edge, int32_t levels, int32_t format, uint32_t, const std::string&) override
    {
        return new halvo::test::MemCubeTexture(edge, levels, format);
    }
};

// Takes a handler straight from new. The release drops the creation reference, so the handler
// lives on through the one the manager holds and the caller must not release it again.
void addHandler(ITextureManager* manager, ITextureHandler* handler)
{
    manager->addHandler(handler);
    handler->release();
}

} // namespace

// The demo generator's textures load through the render set-up's handlers
// (cube maps, Targa, DDS), none falling back to the default texture, and
// its font through the renderer font.
TEST(DemoTextures, LoadThroughTheirHandlers)
{
    const std::string made = halvo::test::generatedDemo(HALVO_SOURCE_DIR, "");
    ASSERT_FALSE(made.empty()) << "the generator failed";
    halvo::test::TempDir dir;
    // The trailing "/." copies what is in the folder rather than the folder itself, so paths such
    // as texture/demo_sky.rcm start right at the temporary folder.
    ASSERT_EQ(std::system(("cp -a '" + made + "/.' '" + dir.path() + "'").c_str()), 0);
    // Declared after dir, so it is destroyed before dir is. The relative paths below count on this
    // folder.
    halvo::test::WorkingFolder working(dir.path());
    halvo::test::DiskFileManager files;
    halvo::test::ScopedRenderer scope(new MemoryRenderer());
    auto* manager = static_cast<ITextureManager*>(createClassInstance<TextureManager>(ITextureManager::c_iid, nullptr));
    ITextureManager* previous = textureManager;
    textureManager = manager;
    manager->setMipmapFilter(RefPtr<ScaleFilterSimple>(new ScaleFilterSimple()).get());
    addHandler(manager, new TextureHandlerCube());
    addHandler(manager, new TextureHandlerTarga());
    addHandler(manager, new TextureHandlerDDS());

    // Starts after the set-up, so the two checks for warnings cover the loads alone.
    MessageCapture capture;
    struct Case {
        const char* file;
        uint32_t kind;
        int32_t format;
    };
    for (const Case& c : {Case{"texture/effects/blood.tga", ITexture2D::c_iid, TF_ARGB_8888},
                          Case{"texture/effects/spark.tga", ITexture2D::c_iid, TF_ARGB_8888},
                          Case{"texture/demo_ground_detail.dds", ITexture2D::c_iid, TF_S3TC1},
                          Case{"texture/demo_sky.rcm", ITextureCube::c_iid, TF_RGB_888},
                          Case{"texture/demo/crate.tga", ITexture2D::c_iid, TF_RGB_888},
                          Case{"texture/demo/car.tga", ITexture2D::c_iid, TF_RGB_888}}) {
        SCOPED_TRACE(c.file);
        ITexture* texture = manager->getTexture(c.file);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getKind(), c.kind);
        EXPECT_EQ(texture->getFormat(), c.format);
        std::string name;
        EXPECT_TRUE(manager->getName(texture, name));
        // The manager's name may lack the extension, so the rest of the path is added back before
        // comparing. For a name "texture/effects/blood", 21 characters, substr(21) gives ".tga".
        // The check thus asks that the name be a prefix of the path.
        EXPECT_EQ(name + std::string(c.file).substr(name.size()), c.file);
        EXPECT_NE(name, "texture/defaultTexture");
        texture->release();
    }
    EXPECT_TRUE(capture.texts(DTWarning).empty());

    // Texels: the spark is bright in its middle, the sky's first face
    // orange at the top.
    ITexture* spark = manager->getTexture("texture/effects/spark");
    // Row 8, column 8 of a picture 16 texels wide at 4 bytes each: byte 544. Byte 3 of a texel is
    // its alpha, so the middle must be fairly opaque and the corner texel clear.
    const uint8_t* texel = static_cast<MemTexture*>(spark)->getData() + (8 * 16 + 8) * 4;
    EXPECT_GT(texel[3], 150);
    EXPECT_EQ(static_cast<MemTexture*>(spark)->getData()[3], 0);
    spark->release();
    auto* sky = static_cast<halvo::test::MemCubeTexture*>(manager->getTexture("texture/demo_sky.rcm"));
    // RGB 888 lies in memory as blue, green, red, so byte 2 is the red of the top left texel.
    EXPECT_EQ(sky->face(0)->getData()[2], 200);
    EXPECT_EQ(sky->face(0)->getMipLevels(), 1);
    sky->release();

    // The font: its description and glyph texture, loaded without mip maps
    // as the render set-up does; A's top row has its middle three texels.
    manager->setMipmaps(false);
    auto* font = new fx::NewRendFont();
    EXPECT_TRUE(font->load("font/Halvo.font"));
    manager->setMipmaps(true);
    ASSERT_NE(font->getTexture(), nullptr);
    EXPECT_EQ(font->getTexture()->getMipLevels(), 1);
    EXPECT_EQ(font->getHeight(), 9);
    // The advances of A, a, the space and 1: 22 in all.
    EXPECT_EQ(font->getTextWidth("Aa 1"), 6 + 6 + 4 + 6);
    const uint8_t* glyphs = static_cast<MemTexture*>(font->getTexture())->getData();
    const uint32_t width = font->getTexture()->getWidth();
    // Alpha of row 1 at columns 80 to 84: clear at 80 and 84, opaque at 81 and 83, which pins both
    // edges of the bar.
    EXPECT_EQ(glyphs[(1 * width + 80) * 4 + 3], 0);
    EXPECT_EQ(glyphs[(1 * width + 81) * 4 + 3], 255);
    EXPECT_EQ(glyphs[(1 * width + 83) * 4 + 3], 255);
    EXPECT_EQ(glyphs[(1 * width + 84) * 4 + 3], 0);
    font->release();
    EXPECT_TRUE(capture.texts(DTWarning).empty());

    textureManager = previous;
    manager->release();
}
