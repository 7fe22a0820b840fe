// The standard mesh renderer: its registered meshes, which list a queued
// mesh goes to, the passes that draw and empty the lists, the light-map
// palette and the light maps of its meshes. Recording meshes stand in for
// the instances.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/StandardMeshRenderer.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "Engine/RendTexture/MemTexture.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "GeomBaseTestSupport.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace halvo::test;

namespace {

// Writes what the renderer asks of it into one shared log.
class RecordingMesh final : public RefCounted<IStandardMeshGeometry> {
public:
    RecordingMesh(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}

    void render(rend::IRenderView*, IDrawContext*) override {}
    int32_t getRenderType() override { return renderType; }
    bool acceptsContext(IDrawContext*) override { return true; }
    IGeometryTemplate* getTemplate() override { return nullptr; }
    const BoundingBox* getBoundingBox() override { return &m_box; }
    float getRadius() override { return 1.0f; }
    void setTransform(const Mat4*) override {}
    void setFrozen(int32_t) override {}
    void fadeBrightness(float, float) override {}
    void reload() override {}
    void setAlpha(uint8_t a) override { alpha = a; }
    uint8_t getAlpha() override { return alpha; }
    void loadLightmap() override
    {
        m_log.push_back("load " + m_name);
        if (onLoad)
            onLoad();
    }
    void unloadLightmap() override { m_log.push_back("unload " + m_name); }
    void draw(rend::IRenderView*, IDrawContext*) override
    {
        m_log.push_back("draw " + m_name + " pass " + std::to_string(standardMeshDrawState.passMode) +
                        (standardMeshDrawState.opaque ? " opaque" : ""));
    }
    float getFov() override { return fov; }

    std::function<void()> onLoad;
    int32_t renderType = 1;
    uint8_t alpha = 255;
    float fov = -1.0f;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    BoundingBox m_box;
};

class StandardMeshRendererTest : public ::testing::Test {
protected:
    RecordingMesh* mesh(const std::string& name)
    {
        meshes.emplace_back(new RecordingMesh(name, log));
        renderer->addMesh(meshes.back().get());
        return meshes.back().get();
    }

    std::vector<std::string> log;
    RefPtr<StandardMeshRenderer> renderer{new StandardMeshRenderer()};
    std::vector<RefPtr<RecordingMesh>> meshes;
    RefPtr<rend::IRenderView> view{new rend::RenderView()};
};

} // namespace

TEST_F(StandardMeshRendererTest, QueuedMeshesGoToTheirLists)
{
    RecordingMesh* opaque = mesh("opaque");
    RecordingMesh* fading = mesh("fading");
    fading->renderType = 2;
    RecordingMesh* glass = mesh("glass");
    glass->alpha = 100;
    RecordingMesh* weapon = mesh("weapon");
    weapon->fov = 0.8f;
    RecordingMesh* seeThroughWeapon = mesh("seeThroughWeapon");
    seeThroughWeapon->fov = 0.8f;
    seeThroughWeapon->alpha = 100;
    for (RecordingMesh* m : {opaque, fading, glass, weapon, seeThroughWeapon})
        renderer->queueMesh(m, view.get(), nullptr);
    using List = std::vector<IStandardMeshGeometry*>;
    EXPECT_EQ(renderer->getOpaqueList(), (List{opaque, fading}));
    // An opaque mesh of a translucent template is drawn in both passes; a
    // translucent one with its own field of view in the translucent pass.
    EXPECT_EQ(renderer->getTranslucentList(), (List{fading, glass, seeThroughWeapon}));
    EXPECT_EQ(renderer->getFovList(), (List{weapon}));

    renderer->drawOpaquePass(true);
    renderer->drawTranslucentPass(true);
    renderer->drawFovPass(true);
    EXPECT_EQ(log, (std::vector<std::string>{"draw opaque pass 0 opaque", "draw fading pass 0 opaque",
                                             "draw fading pass 1 opaque", "draw glass pass 1",
                                             "draw seeThroughWeapon pass 1", "draw weapon pass 2 opaque"}));
    EXPECT_TRUE(renderer->getOpaqueList().empty());
    EXPECT_TRUE(renderer->getTranslucentList().empty());
    EXPECT_TRUE(renderer->getFovList().empty());
    EXPECT_EQ(standardMeshDrawState.passMode, SMPOpaque);

    // Animated meshes have lists of their own.
    renderer->queueAnimatedMesh(weapon, view.get(), nullptr);
    renderer->queueAnimatedMesh(opaque, view.get(), nullptr);
    EXPECT_EQ(renderer->getAnimatedFovList(), (List{weapon}));
    EXPECT_EQ(renderer->getAnimatedList(), (List{opaque}));
}

TEST_F(StandardMeshRendererTest, PassesWithoutDrawingOnlyEmpty)
{
    RecordingMesh* a = mesh("a");
    renderer->queueMesh(a, view.get(), nullptr);
    renderer->queueAnimatedMesh(a, view.get(), nullptr);
    renderer->drawOpaquePass(false);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(renderer->getOpaqueList().empty());
    EXPECT_TRUE(renderer->getAnimatedList().empty());
}

TEST_F(StandardMeshRendererTest, ANewViewWhileItemsWaitIsReported)
{
    RecordingMesh* a = mesh("a");
    renderer->queueMesh(a, view.get(), nullptr);
    RefPtr<rend::IRenderView> other(new rend::RenderView());
    MessageCapture capture;
    renderer->queueMesh(a, other.get(), nullptr);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].type, DTAssert);
    EXPECT_EQ(capture.messages()[0].text, "Somebody have forgotten to flush the StandardMeshRenderer");
    // The items stay and are drawn with the new pair.
    EXPECT_EQ(renderer->getOpaqueList().size(), 2u);
    capture.clear();
    renderer->drawAll();
    EXPECT_EQ(log, (std::vector<std::string>{"draw a pass 0 opaque", "draw a pass 0 opaque"}));
    renderer->queueMesh(a, view.get(), nullptr);
    EXPECT_TRUE(capture.messages().empty());
}

// The sky draws at once between the view's passes, under a view of its
// own: it draws only its mesh, and what the passes queued waits for them.
TEST_F(StandardMeshRendererTest, ADirectDrawBetweenPassesDrawsOnlyItsOwnMeshes)
{
    RecordingMesh* opaque = mesh("opaque");
    RecordingMesh* glass = mesh("glass");
    glass->alpha = 100;
    RecordingMesh* weapon = mesh("weapon");
    weapon->fov = 0.8f;
    RecordingMesh* sky = mesh("sky");
    for (RecordingMesh* m : {opaque, glass, weapon})
        renderer->queueMesh(m, view.get(), nullptr);
    renderer->drawOpaquePass(true);
    log.clear();

    RefPtr<rend::IRenderView> skyView(new rend::RenderView());
    MessageCapture capture;
    renderer->beginDirectDraw(skyView.get(), false);
    renderer->queueMesh(sky, skyView.get(), nullptr);
    renderer->endDirectDraw();
    EXPECT_EQ(log, std::vector<std::string>{"draw sky pass 0 opaque"});
    using List = std::vector<IStandardMeshGeometry*>;
    EXPECT_EQ(renderer->getTranslucentList(), List{glass});
    EXPECT_EQ(renderer->getFovList(), List{weapon});

    // The passes go on under the view they began with.
    renderer->queueMesh(opaque, view.get(), nullptr);
    EXPECT_TRUE(capture.messages().empty());
    renderer->drawTranslucentPass(true);
    renderer->drawFovPass(true);
    EXPECT_EQ(log, (std::vector<std::string>{"draw sky pass 0 opaque", "draw glass pass 1",
                                             "draw weapon pass 2 opaque"}));
}

TEST_F(StandardMeshRendererTest, RegisteredMeshes)
{
    RecordingMesh* a = mesh("a");
    RecordingMesh* b = mesh("b");
    MessageCapture capture;
    renderer->removeMesh(a);
    renderer->removeMesh(a);
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"Couldn't find StandardMesh in list"});
    renderer->addMesh(nullptr);
    renderer->removeMesh(nullptr);
    ASSERT_EQ(capture.messages().size(), 3u);
    EXPECT_EQ(capture.messages()[1].expression, "mesh != 0");
    EXPECT_EQ(renderer->getMeshes(), std::vector<IStandardMeshGeometry*>{b});
    // The singleton of the engine is this class, made at start.
    ASSERT_NE(standardMeshRenderer, nullptr);
    EXPECT_NE(standardMeshRenderer->queryInterface(IStandardMeshRenderer::c_iid), nullptr);
    EXPECT_TRUE(standardMeshRenderer->isEnabled());
    EXPECT_EQ(runMeshConsole("StandardMesh.enable 0\nStandardMesh.enable"), "0");
    EXPECT_FALSE(standardMeshRenderer->isEnabled());
    runMeshConsole("StandardMesh.enable 1");
}

TEST_F(StandardMeshRendererTest, LightmapsNeedThePalette)
{
    mesh("a");
    mesh("b");
    renderer->loadLightmaps();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(renderer->areLightmapsLoaded());

    // Neither palette file: a ramp of green and blue.
    MessageCapture capture;
    renderer->loadLightmapPalette();
    EXPECT_TRUE(renderer->isPaletteLoaded());
    EXPECT_EQ(renderer->getPalette()[128], (StandardMeshRenderer::PaletteEntry{0, 128, 128, 255}));
    EXPECT_TRUE(capture.contains(DTDebug, "Loaded lightmap palette"));

    renderer->loadLightmaps();
    renderer->loadLightmaps();
    renderer->reloadLightmaps();
    renderer->unloadLightmaps();
    renderer->unloadLightmaps();
    EXPECT_EQ(log, (std::vector<std::string>{"load a", "load b", "unload a", "unload b", "load a", "load b",
                                             "unload a", "unload b"}));
}

TEST_F(StandardMeshRendererTest, PaletteFiles)
{
    // The ".act" form: 256 entries of red, green, blue.
    std::string act;
    for (int i = 0; i < 256; ++i)
        act += std::string{static_cast<char>(i), static_cast<char>(255 - i), 7};
    meshDisk().put("ObjectLightmaps/Palette.act", act);
    renderer->loadLightmapPalette();
    EXPECT_EQ(renderer->getPalette()[3], (StandardMeshRenderer::PaletteEntry{3, 252, 7, 255}));

    // The RIFF form wins: a 24-byte header, then red, green, blue, flags.
    std::string pal(24, 'h');
    for (int i = 0; i < 256; ++i)
        pal += std::string{9, static_cast<char>(i), 1, 0};
    meshDisk().put("ObjectLightmaps/Palette.pal", pal);
    renderer->loadLightmapPalette();
    EXPECT_EQ(renderer->getPalette()[3], (StandardMeshRenderer::PaletteEntry{9, 3, 1, 255}));

    // A palette file cut short is no palette: the next form is read.
    meshDisk().put("ObjectLightmaps/Palette.pal", pal.substr(0, 500));
    renderer->loadLightmapPalette();
    EXPECT_EQ(renderer->getPalette()[3], (StandardMeshRenderer::PaletteEntry{3, 252, 7, 255}));
    meshDisk().deleteFile("ObjectLightmaps/Palette.pal");
    meshDisk().deleteFile("ObjectLightmaps/Palette.act");
}

namespace {

// The engine's null renderer without palettized textures, whose textures
// are memory textures the test can read.
class PalettelessRenderer final : public rend::NullDRenderer {
public:
    bool isTextureFormatSupported(int32_t format) override { return format != rend::TF_P_8; }
    rend::ITexture2D* createTexture(int32_t width, int32_t height, int32_t levels, int32_t format, uint32_t,
                                    const std::string&, rend::ITexture2D*) override
    {
        auto* made = static_cast<rend::IMemTexture2D*>(
            classManager->createInstance(rend::c_classIdMemTexture2D, rend::IMemTexture2D::c_iid, nullptr));
        if (made != nullptr && !made->create(width, height, levels, format)) {
            made->release();
            return nullptr;
        }
        return made;
    }
};

// A 2 x 1 colour-mapped Targa image of indexes 3 and 200 over a map of zeros.
std::string indexedTarga()
{
    std::string file(18, '\0');
    file[1] = 1;             // a colour map
    file[2] = 1;             // colour-mapped
    file[6] = 1;             // 256 entries
    file[7] = 24;            // of 24 bits
    file[12] = 2;            // 2 wide
    file[14] = 1;            // 1 high
    file[16] = 8;            // 8-bit indexes
    file += std::string(768, '\0');
    file += std::string{3, static_cast<char>(200)};
    return file;
}

} // namespace

TEST_F(StandardMeshRendererTest, WithoutPalettizedTexturesLightMapsReadThroughTheLevelsPalette)
{
    ASSERT_NE(rend::textureManager, nullptr);
    // The program registers its texture readers at start-up; here the Targa one.
    RefPtr<rend::TextureHandlerTarga> targa(new rend::TextureHandlerTarga());
    rend::textureManager->addHandler(targa.get());
    RefPtr<PalettelessRenderer> paletteless(new PalettelessRenderer());
    paletteless->init(nullptr, nullptr);
    rend::IRenderer* saved = rend::renderer;
    rend::renderer = paletteless.get();
    std::string act;
    for (int i = 0; i < 256; ++i)
        act += std::string{static_cast<char>(i), 10, static_cast<char>(255 - i)};
    meshDisk().put("ObjectLightmaps/Palette.act", act);
    // The texture manager asks for the reader's extension as it is.
    meshDisk().put("ObjectLightmaps/lightmaptest.TGA", indexedTarga());
    renderer->loadLightmapPalette();

    int32_t format = -1;
    std::vector<uint8_t> texels;
    mesh("lit")->onLoad = [&] {
        RefPtr<rend::ITexture> texture(rend::textureManager->getTexture("ObjectLightmaps/lightmaptest.tga"));
        auto* flat = queryInterfaceAs<rend::ITexture2D>(texture.get());
        ASSERT_NE(flat, nullptr);
        format = flat->getFormat();
        rend::TextureLock lock;
        ASSERT_TRUE(flat->lock(nullptr, rend::TF_RGB_888, 0, lock, rend::TLRead));
        texels.assign(static_cast<uint8_t*>(lock.data), static_cast<uint8_t*>(lock.data) + 6);
        flat->unlock(0);
    };
    renderer->loadLightmaps();
    rend::textureManager->unload("ObjectLightmaps/lightmaptest.tga");
    rend::renderer = saved;
    paletteless->shutdown();
    rend::textureManager->removeHandler(targa.get());
    meshDisk().deleteFile("ObjectLightmaps/Palette.act");

    // Colour texels, blue green red: entry 3 is (3, 10, 252), entry 200 (200, 10, 55).
    EXPECT_EQ(format, rend::TF_RGB_888);
    EXPECT_EQ(texels, (std::vector<uint8_t>{252, 10, 3, 55, 10, 200}));
    // The overrides last for the load only.
    int32_t replacement = 0;
    EXPECT_FALSE(rend::textureManager->getFormatOverride(rend::TF_P_8, replacement));
    EXPECT_EQ(rend::textureManager->getSkipMipmapsOverride(), -1);
}
