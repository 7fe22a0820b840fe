// Standard mesh blocks drawn on the GL renderer with their material shaders:
// texture colours lit and unlit, alpha test and blending, one-sided culling,
// and the own-field-of-view draw over a cleared depth buffer.
#include <gtest/gtest.h>

#include "Engine/RendPCOpenGL/GLWindowFixture.h"

#include <cstring>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/GeomBase/StandardMeshDrawing.h"
#include "Engine/GeomBase/StandardMeshShaderBuilder.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/RendShader/ShaderManager.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using namespace tovi::kov2::geom;

namespace standardmeshgltest {

struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};

constexpr uint32_t c_meshFormat = 0x411;
constexpr uint32_t c_background = 0x0000ffu;

::testing::AssertionResult near(uint32_t rgb, uint32_t wanted, int tolerance = 3)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((rgb >> shift) & 0xff), b = int((wanted >> shift) & 0xff);
        if (a - b > tolerance || b - a > tolerance)
            return ::testing::AssertionFailure() << std::hex << rgb << " is not near " << wanted;
    }
    return ::testing::AssertionSuccess();
}

// A view from the origin along +z, a builder of its own, and blocks made on
// the GL renderer: square quads facing the camera at a given depth.
class StandardMeshGLTest : public halvo::test::GLWindowFixture {
protected:
    StandardMeshGLTest()
    {
        openWindow(true);
        m_view = new RenderView();
        m_view->setViewport(0, 0, 800, 600);
        m_view->setAspect(0.75f);
        m_view->setNear(1.0f);
        m_view->setFar(100.0f);
        m_view->setFov(1.0f);
        Mat4 camera;
        camera.setIdentity();
        m_view->setCameraMatrix(camera);
        m_builder = static_cast<StandardMeshShaderBuilder*>(static_cast<ISubShaderBuilder*>(
            createClassInstance<StandardMeshShaderBuilder>(ISubShaderBuilder::c_iid, nullptr)));
        m_world.setIdentity();
        standardMeshDrawState = StandardMeshDrawState();
    }
    ~StandardMeshGLTest() override
    {
        m_lods.clear();
        m_textures.clear();
        m_builder->release();
        m_view->release();
        standardMeshDrawState = StandardMeshDrawState();
    }

    void beginScene()
    {
        m_renderer->clear(CFTarget | CFDepth, 0xff000000u | c_background, 1.0f, 0);
        States::setViewMatrix(*m_view->getViewMatrix());
        States::setProjectionMatrix(*m_view->getProjectionMatrix());
        States::setFogEnable(false);
        States::setTextureFilter(0, 1, 1, 0);
    }

    // A texture of one colour (ARGB), or two: left half and right half.
    ITexture* texture(uint32_t left, uint32_t right)
    {
        ITexture2D* made = m_renderer->createTexture(2, 2, 1, TF_ARGB_8888, 0, "", nullptr);
        EXPECT_NE(made, nullptr);
        TextureLock lock;
        EXPECT_TRUE(made->lock(nullptr, TF_ARGB_8888, 0, lock, TLWrite));
        const uint32_t row[2] = {left, right};
        for (int y = 0; y < 2; ++y)
            std::memcpy(static_cast<uint8_t*>(lock.data) + y * lock.pitch, row, sizeof row);
        made->unlock(0);
        m_textures.emplace_back(made);
        return made;
    }

    // A shader from key/value lines as a shader file gives them.
    RefPtr<IShader> shader(ITexture* tex, const std::vector<std::pair<std::string, bool>>& flags,
                           float alphaRef = 0.0f)
    {
        m_builder->beginSubShader("test", "Default");
        for (const auto& [key, value] : flags)
            m_builder->setBool(key, value);
        if (alphaRef != 0.0f)
            m_builder->setFloat("alphaTestRef", alphaRef);
        RefPtr<IShader> made(m_builder->endSubShader());
        static_cast<StandardMeshShader*>(made.get())->setTexture(tex);
        return made;
    }

    // A quad of half-size h at depth z; clockwise on screen unless flipped.
    MeshBlock quad(const RefPtr<IShader>& material, float z, float h, bool flipped = false, uint32_t flags = 0)
    {
        const MeshVertex vertices[4] = {{-h, h, z, 0, 0, -1, 0, 0},
                                        {h, h, z, 0, 0, -1, 1, 0},
                                        {h, -h, z, 0, 0, -1, 1, 1},
                                        {-h, -h, z, 0, 0, -1, 0, 1}};
        std::vector<uint16_t> indexes = {0, 1, 2, 0, 2, 3};
        if (flipped)
            indexes = {0, 2, 1, 0, 3, 2};
        MeshBlock block;
        m_renderer->beginBlockCluster("StandardMeshGLTest", 0, 0, "");
        block.vertexBlock.reset(m_renderer->createVertexBlock(BLStatic, c_meshFormat, 4));
        block.indexBlock.reset(m_renderer->CreateIndexBlock(BLStatic, false, 6));
        m_renderer->endBlockCluster();
        EXPECT_TRUE(block.vertexBlock->write(vertices, 0, 0));
        EXPECT_TRUE(block.indexBlock->write(indexes.data(), 0, 0));
        block.primitiveType = PTTriangleList;
        block.indexCount = 6;
        block.shader = material;
        block.flags = flags;
        return block;
    }

    // The blocks drawn as one instance inside the builder's bracket.
    void draw(MeshLod lod, int32_t pass, uint8_t alpha = 255, const Mat4* ownProjection = nullptr)
    {
        m_lods.push_back(std::move(lod));
        standardMeshDrawState.passMode = pass;
        MeshLodDraw request;
        request.lod = &m_lods.back();
        request.world = &m_world;
        request.view = m_view;
        request.builder = m_builder;
        request.alpha = alpha;
        request.ownProjection = ownProjection;
        m_builder->beginRendering(m_view, false);
        drawMeshLod(request);
        m_builder->endRendering();
        States::restoreStates();
    }

    void sun(float diffuse)
    {
        LightDesc light;
        light.direction = Vec3(0.0f, 0.0f, 1.0f);
        light.diffuse[0] = light.diffuse[1] = light.diffuse[2] = diffuse;
        States::setLight(0, light);
        States::setLightEnable(0, true);
        States::setAmbient(0);
    }

    RenderView* m_view = nullptr;
    StandardMeshShaderBuilder* m_builder = nullptr;
    Mat4 m_world;
    std::vector<RefPtr<ITexture>> m_textures;
    std::vector<MeshLod> m_lods;
};

TEST_F(StandardMeshGLTest, TextureColourUnlitAndLit)
{
    ASSERT_TRUE(m_ready);
    beginScene();
    ITexture* brown = texture(0xff804020u, 0xff804020u);
    // Unlit: the texture's colour as it is.
    draw({quad(shader(brown, {{"lighting", false}}), 10.0f, 2.0f)}, SMPOpaque);
    EXPECT_TRUE(near(pixel(400, 300), 0x804020u));
    EXPECT_TRUE(near(pixel(20, 20), c_background));
    // Lit: twice texture times the light on the material's white diffuse.
    beginScene();
    sun(0.5f);
    draw({quad(shader(brown, {}), 10.0f, 2.0f)}, SMPOpaque);
    EXPECT_TRUE(near(pixel(400, 300), 0x804020u));
    beginScene();
    sun(0.25f);
    draw({quad(shader(brown, {}), 10.0f, 2.0f)}, SMPOpaque);
    EXPECT_TRUE(near(pixel(400, 300), 0x402010u));
    States::setLightEnable(0, false);
}

TEST_F(StandardMeshGLTest, AlphaTestAndBlending)
{
    ASSERT_TRUE(m_ready);
    beginScene();
    // Left half alpha 0x40, right half opaque: a reference of 0.5 drops the left.
    ITexture* halves = texture(0x40ff0000u, 0xffff0000u);
    draw({quad(shader(halves, {{"lighting", false}}), 10.0f, 2.0f)}, SMPOpaque, 255);
    EXPECT_TRUE(near(pixel(430, 300), 0xff0000u));
    EXPECT_TRUE(near(pixel(370, 300), 0xff0000u)) << "no reference: every texel passes";
    beginScene();
    draw({quad(shader(halves, {{"lighting", false}}, 0.5f), 10.0f, 2.0f)}, SMPOpaque, 255);
    EXPECT_TRUE(near(pixel(430, 300), 0xff0000u));
    EXPECT_TRUE(near(pixel(370, 300), c_background));
    // A transparent material blends by the texture's alpha, in the translucent pass only.
    ITexture* half = texture(0x80ff0000u, 0x80ff0000u);
    RefPtr<IShader> glass = shader(half, {{"lighting", false}, {"transparent", true}});
    beginScene();
    draw({quad(glass, 10.0f, 2.0f)}, SMPOpaque);
    EXPECT_TRUE(near(pixel(400, 300), c_background));
    draw({quad(glass, 10.0f, 2.0f)}, SMPTranslucent);
    EXPECT_TRUE(near(pixel(400, 300), 0x80007fu, 4));
    // A faded instance (a dying object, a mesh particle) draws its opaque
    // blocks blended by its alpha in the translucent pass, and only there.
    ITexture* red = texture(0xffff0000u, 0xffff0000u);
    RefPtr<IShader> solid = shader(red, {{"lighting", false}});
    beginScene();
    draw({quad(solid, 10.0f, 2.0f)}, SMPTranslucent, 255);
    EXPECT_TRUE(near(pixel(400, 300), c_background));
    draw({quad(solid, 10.0f, 2.0f)}, SMPTranslucent, 0x40);
    EXPECT_TRUE(near(pixel(400, 300), 0x4000bfu, 4));
}

TEST_F(StandardMeshGLTest, OneSidedMaterialsCullTheirBackFaces)
{
    ASSERT_TRUE(m_ready);
    ITexture* green = texture(0xff00ff00u, 0xff00ff00u);
    struct Case {
        bool twoSided;
        bool flipped;
        bool shows;
    };
    for (const Case& c : {Case{false, false, true}, Case{false, true, false}, Case{true, true, true}}) {
        beginScene();
        draw({quad(shader(green, {{"lighting", false}, {"twosided", c.twoSided}}), 10.0f, 2.0f, c.flipped)},
             SMPOpaque);
        EXPECT_TRUE(near(pixel(400, 300), c.shows ? 0x00ff00u : c_background))
            << "two-sided " << c.twoSided << " flipped " << c.flipped;
    }
}

TEST_F(StandardMeshGLTest, OwnFieldOfViewDrawsOverTheClearedDepthWithItsProjection)
{
    ASSERT_TRUE(m_ready);
    ITexture* red = texture(0xffff0000u, 0xffff0000u);
    ITexture* green = texture(0xff00ff00u, 0xff00ff00u);
    auto unlit = [this](ITexture* t) { return shader(t, {{"lighting", false}}); };
    // A narrow own field of view: the far quad fills the middle of the window.
    Mat4 ownProjection;
    ASSERT_EQ(States::buildProjectionMatrix(ownProjection, 0.2f, 0.75f, 1.0f, 100.0f), 0);
    beginScene();
    draw({quad(unlit(red), 5.0f, 3.0f)}, SMPOpaque);
    // Behind the near quad while the depth buffer holds it.
    draw({quad(unlit(green), 20.0f, 1.0f)}, SMPOwnFov, 255, &ownProjection);
    EXPECT_TRUE(near(pixel(400, 300), 0xff0000u));
    m_renderer->clear(CFDepth, 0, 1.0f, 0);
    draw({quad(unlit(green), 20.0f, 1.0f)}, SMPOwnFov, 255, &ownProjection);
    EXPECT_TRUE(near(pixel(400, 300), 0x00ff00u));
    // Its projection makes the quad wider than the view's would (a 1-unit
    // half-size at 20 units covers a few pixels under the view's).
    EXPECT_TRUE(near(pixel(250, 300), 0x00ff00u));
    // The view's projection is back for the next instance.
    beginScene();
    draw({quad(unlit(green), 20.0f, 1.0f)}, SMPOpaque);
    EXPECT_TRUE(near(pixel(400, 300), 0x00ff00u));
    EXPECT_TRUE(near(pixel(250, 300), c_background));
}

TEST_F(StandardMeshGLTest, FadingBlocksDrawInTheTranslucentPassFadedByDistance)
{
    ASSERT_TRUE(m_ready);
    ITexture* white = texture(0xffffffffu, 0xffffffffu);
    struct Case {
        float measure;
        uint32_t wanted;
    };
    // Alpha measure / (D x D): 0 shows the background, D x D the block.
    for (const Case& c : {Case{0.0f, c_background}, Case{40000.0f, 0xffffffu}, Case{20000.0f, 0x7f7fffu}}) {
        beginScene();
        // Their materials take the alpha from the fade ("textureFade").
        m_lods.push_back({quad(shader(white, {{"lighting", false}, {"textureFade", true}}), 10.0f, 2.0f, false,
                               c_meshBlockFading)});
        standardMeshDrawState.passMode = SMPTranslucent;
        MeshLodDraw request;
        request.lod = &m_lods.back();
        request.world = &m_world;
        request.builder = m_builder;
        request.measure = c.measure;
        request.textureFadeMaxDist = 200.0f;
        request.alphaLodDistance = 1000.0f;
        // An opaque instance: its opaque blocks were drawn in the opaque pass.
        m_builder->beginRendering(m_view, false);
        drawMeshLod(request);
        m_builder->endRendering();
        States::restoreStates();
        EXPECT_TRUE(near(pixel(400, 300), c.wanted, 4)) << c.measure;
    }
}

TEST_F(StandardMeshGLTest, EnvironmentMapsShowWhereTheTextureLetsThemUnlessSwitchedOff)
{
    ASSERT_TRUE(m_ready);
    // The shader manager's texture "envmap", green all over. (A flat one:
    // the GL device's fixed-function stages sample flat textures only.)
    auto* manager = static_cast<IShaderManager*>(createClassInstance<ShaderManager>(IShaderManager::c_iid, nullptr));
    IShaderManager* previous = shaderManager;
    shaderManager = manager;
    manager->setTextureParam(manager->getHandle("envmap"), texture(0xff00ff00u, 0xff00ff00u));
    // Half the red texture's alpha lets the reflection through.
    RefPtr<IShader> chrome = shader(texture(0x80ff0000u, 0x80ff0000u), {{"lighting", false}, {"envmap", true}});
    struct Case {
        bool enabled;
        uint32_t wanted;
    };
    for (const Case& c : {Case{true, 0x7f8000u}, Case{false, 0xff0000u}, Case{true, 0x7f8000u}}) {
        setEnvironmentMapsEnabled(c.enabled);
        beginScene();
        draw({quad(chrome, 10.0f, 2.0f)}, SMPOpaque);
        EXPECT_TRUE(near(pixel(400, 300), c.wanted, 4)) << "enabled " << c.enabled;
    }
    m_lods.clear();
    chrome.reset();
    shaderManager = previous;
    manager->release();
}

// A block whose shader no handler loads gets the default shader: its solid
// colour, set from the console's components, fills the block on screen.
TEST_F(StandardMeshGLTest, ABlockWithoutItsShaderShowsTheDefaultShadersSolidColour)
{
    ASSERT_TRUE(m_ready);
    auto* manager = static_cast<IShaderManager*>(createClassInstance<ShaderManager>(IShaderManager::c_iid, nullptr));
    ASSERT_TRUE(manager->setDefaultShaderSolidColor(1.0f, 0.5f, 0.0f));
    RefPtr<IShader> fallback(manager->load("Shaders/Missing/None"));
    ASSERT_NE(fallback.get(), nullptr);
    beginScene();
    draw({quad(fallback, 10.0f, 2.0f)}, SMPOpaque);
    EXPECT_TRUE(near(pixel(400, 300), 0xff7f00u, 2));
    EXPECT_TRUE(near(pixel(20, 20), c_background, 2)) << "only the block";
    ASSERT_TRUE(manager->setDefaultShaderSolidColor(0.0f, 0.25f, 1.0f));
    beginScene();
    draw({quad(fallback, 10.0f, 2.0f)}, SMPOpaque);
    EXPECT_TRUE(near(pixel(400, 300), 0x003fffu, 2));
    m_lods.clear();
    fallback.reset();
    manager->release();
}

} // namespace standardmeshgltest
