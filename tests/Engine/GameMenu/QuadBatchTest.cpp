// The menu back end on the recording renderer: pictures and their extents,
// the batch's grouping, clipping, states and its guard, and the captured
// text of the output cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GameMenu/MenuTexture.h"
#include "Engine/GameMenu/QuadBatch.h"
#include "Engine/GameMenu/QuadOutputCache.h"
#include "Engine/Rend/States.h"
#include "MenuTestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::menu;
namespace lumo = tovi::lumo;
using rend::States;

namespace {

class MenuBackEnd : public menutest::MenuFixture {
protected:
    // A picture of that size below Menu/Texture, loaded now.
    std::unique_ptr<MenuTexture> picture(const std::string& name, int width, int height)
    {
        folder.writeFile("menu/Texture/" + name, menutest::targa(width, height));
        std::unique_ptr<MenuTexture> record(MenuTexture::create(name.c_str(), "Menu/Texture/", false));
        EXPECT_NE(record, nullptr) << name;
        return record;
    }
    std::vector<menutest::MenuRenderer::UserDraw>& draws() { return m_renderer->userDraws; }
    bool called(const std::string& call) const
    {
        const std::vector<std::string>& calls = m_renderer->device.calls;
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

lumo::Quad quadAt(float x, float y, float w = 10, float h = 10, lumo::Rect* clip = nullptr)
{
    return lumo::Quad(lumo::Rect(x, y, w, h, 0.5f), clip);
}

TEST_F(MenuBackEnd, APictureKnowsThePartOfItsTextureItCovers)
{
    EXPECT_EQ(MenuTexture::create("", "Menu/Texture/", false), nullptr);
    EXPECT_EQ(MenuTexture::create(nullptr, "Menu/Texture/", true), nullptr);
    EXPECT_EQ(MenuTexture::create("missing.tga", "Menu/Texture/", false), nullptr);

    std::unique_ptr<MenuTexture> title = picture("Title.tga", 300, 200);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->path, "Menu/Texture/Title.tga");
    EXPECT_EQ(title->textureWidth, 512);
    EXPECT_EQ(title->textureHeight, 256);
    EXPECT_EQ(title->imageWidth, 300);
    EXPECT_FLOAT_EQ(title->uMax, 0.5859375f);
    EXPECT_FLOAT_EQ(title->vMax, 0.78125f);
    EXPECT_FALSE(title->isVideo);
    EXPECT_FALSE(title->needsLoad);
    // The texture manager's own settings are put back after the load.
    EXPECT_TRUE(rend::textureManager->getMipmaps());

    // The whole picture, a quarter texel in.
    drawTexturedQuad(title.get(), quadAt(0, 0));
    batch().flush();
    ASSERT_EQ(draws().size(), 1u);
    const std::vector<BatchVertex>& v = draws()[0].vertices;
    EXPECT_FLOAT_EQ(v[1].u, 0.25f / 512.0f);
    EXPECT_FLOAT_EQ(v[1].v, 0.25f / 256.0f);
    EXPECT_FLOAT_EQ(v[4].u, 0.5859375f + 0.25f / 512.0f);
    EXPECT_FLOAT_EQ(v[4].v, 0.78125f + 0.25f / 256.0f);
    // Linear filtering moves half a texel.
    batch().setSmoothFiltering(true);
    drawTexturedQuad(nullptr, quadAt(0, 0));
    drawTexturedQuad(title.get(), quadAt(0, 0));
    batch().flush();
    EXPECT_FLOAT_EQ(draws().back().vertices[1].u, 0.5f / 512.0f);

    // Released, the record keeps its sizes and loads again when drawn.
    EXPECT_EQ(title->releaseTexture(), 1);
    EXPECT_EQ(title->getTexture(), nullptr);
    EXPECT_EQ(title->releaseTexture(), 0);
    title->ensureLoaded();
    ASSERT_NE(title->getTexture(), nullptr);
    EXPECT_FLOAT_EQ(title->uMax, 0.5859375f);

    // A deferred record loads on its first draw.
    folder.writeFile("menu/Texture/later.tga", menutest::targa(64, 64));
    std::unique_ptr<MenuTexture> later(MenuTexture::create("later.tga", "Menu/Texture/", true));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getTexture(), nullptr);
    EXPECT_TRUE(later->needsLoad);
    drawTexturedQuad(later.get(), quadAt(0, 0));
    batch().flush();
    EXPECT_NE(later->getTexture(), nullptr);
    EXPECT_FLOAT_EQ(later->uMax, 1.0f);
}

TEST_F(MenuBackEnd, QuadsOfOneTextureAndSettingsDrawAsOneList)
{
    std::unique_ptr<MenuTexture> a = picture("a.tga", 16, 16);
    lumo::Quad red = quadAt(0, 0);
    red.setColor({1, 0, 0, 0.5f});
    drawTexturedQuad(a.get(), red);
    drawTexturedQuad(a.get(), quadAt(20, 0));
    EXPECT_TRUE(draws().empty());
    lumo::Quad added = quadAt(40, 0);
    added.srcBlend = 2;
    drawTexturedQuad(a.get(), added);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].type, rend::PTTriangleList);
    EXPECT_EQ(draws()[0].count, 4);
    EXPECT_EQ(draws()[0].format, c_batchVertexFormat);
    // Corners 3, 0, 1 then 1, 2, 3; colour as ARGB bytes (0.5 x 255 is 127).
    const std::vector<BatchVertex>& v = draws()[0].vertices;
    const float xs[6] = {0, 0, 10, 10, 10, 0};
    const float ys[6] = {10, 0, 0, 0, 10, 10};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[size_t(i)].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(v[size_t(i)].y, ys[i]) << i;
        EXPECT_FLOAT_EQ(v[size_t(i)].z, 0.5f) << i;
    }
    EXPECT_EQ(v[0].colour, 0x7FFF0000u);
    EXPECT_EQ(v[6].colour, 0xFFFFFFFFu);
    // The third quad waits with its settings: one blend, source one.
    EXPECT_EQ(batch().vertexCount, 6);
    batch().flush();
    EXPECT_TRUE(called("rs 19=2"));
    EXPECT_TRUE(called("rs 20=6"));
}

TEST_F(MenuBackEnd, AFullBatchIsDrawnBeforeItOverflows)
{
    for (int i = 0; i < c_batchVertices / c_verticesPerBatchQuad + 1; ++i)
        drawTexturedQuad(nullptr, quadAt(float(i % 80), 0));
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].count, c_batchVertices / 3);
    EXPECT_EQ(batch().vertexCount, 6);
}

TEST_F(MenuBackEnd, ClippedQuadsAreCutAndDrawnAtOnce)
{
    struct Case {
        const char* what;
        lumo::Rect clip;
        int corners; // of the fan; 0: nothing drawn
        float left, top, right, bottom;
    } cases[] = {
        {"inside", lumo::Rect(-10, -10, 100, 100), 4, 0, 0, 10, 10},
        {"on its edges", lumo::Rect(0, 0, 10, 10), 4, 0, 0, 10, 10},
        {"outside", lumo::Rect(20, 20, 5, 5), 0, 0, 0, 0, 0},
        {"a corner", lumo::Rect(5, 5, 100, 100), 4, 5, 5, 10, 10},
        {"a band", lumo::Rect(-5, 3, 100, 4), 4, 0, 3, 10, 7},
    };
    for (const Case& c : cases) {
        draws().clear();
        lumo::Rect clip = c.clip;
        drawTexturedQuad(nullptr, quadAt(20, 0)); // batched before: drawn first
        lumo::Quad quad = quadAt(0, 0, 10, 10, &clip);
        quad.setColor({0, 0, 1, 1});
        drawTexturedQuad(nullptr, quad);
        ASSERT_EQ(draws().size(), c.corners > 0 ? 2u : 1u) << c.what;
        EXPECT_EQ(draws()[0].type, rend::PTTriangleList) << c.what;
        if (c.corners == 0)
            continue;
        const menutest::MenuRenderer::UserDraw& fan = draws()[1];
        EXPECT_EQ(fan.type, rend::PTTriangleFan) << c.what;
        ASSERT_EQ(fan.count, c.corners - 2) << c.what;
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (const BatchVertex& v : fan.vertices) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
            EXPECT_EQ(v.colour, 0xFF0000FFu) << c.what;
        }
        EXPECT_FLOAT_EQ(left, c.left) << c.what;
        EXPECT_FLOAT_EQ(top, c.top) << c.what;
        EXPECT_FLOAT_EQ(right, c.right) << c.what;
        EXPECT_FLOAT_EQ(bottom, c.bottom) << c.what;
    }
    // A quad turned 45 degrees, cut by one corner of the clip: at most 8 corners.
    draws().clear();
    lumo::Rect clip(0, 0, 100, 100);
    lumo::Quad diamond = quadAt(0, 0, 10, 10, &clip);
    const float xs[4] = {0, 8, 0, -8}, ys[4] = {-8, 0, 8, 0};
    for (int i = 0; i < 4; ++i) {
        diamond.corners[i].x = xs[i] + 2;
        diamond.corners[i].y = ys[i] + 2;
    }
    drawTexturedQuad(nullptr, diamond);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_LE(draws()[0].vertices.size(), 8u);
    EXPECT_GE(draws()[0].vertices.size(), 3u);
}

TEST_F(MenuBackEnd, StatesFollowTheQuadsSettings)
{
    std::unique_ptr<MenuTexture> font = picture("font.tga", 16, 16);
    font->alphaMask = true;
    lumo::Quad tested = quadAt(0, 0);
    tested.alphaFunc = 6;
    tested.alphaRef = 40;
    tested.depthFunc = 4;
    drawTexturedQuad(font.get(), tested);
    batch().flush();
    // A mask: stage 0 adds white to the texture, stage 1 takes the vertex colour.
    EXPECT_TRUE(called("tss 0.1=7"));
    EXPECT_TRUE(called("tss 0.3=3"));
    EXPECT_TRUE(called("tss 1.1=4"));
    EXPECT_EQ(States::getCurrentWord(rend::STextureFactor), 0xFFFFFFFFu);
    // The menu's "greater" is the device's 5.
    EXPECT_EQ(States::getCurrentWord(rend::SAlphaTestEnable), 1u);
    EXPECT_EQ(States::getCurrentWord(rend::SAlphaTestFunc), 5u);
    EXPECT_EQ(States::getCurrentWord(rend::SAlphaTestRef), 40u);
    EXPECT_EQ(States::getCurrentWord(rend::SDepthWriteEnable), 1u);
    EXPECT_EQ(States::getCurrentWord(rend::SDepthBufferMode), 1u);
    EXPECT_EQ(States::getCurrentWord(rend::SDepthFunc), 4u);

    // Without an alpha function the alpha test is left as it was; without a
    // depth function no depth is written and every depth passes.
    drawTexturedQuad(nullptr, quadAt(0, 0));
    batch().flush();
    EXPECT_EQ(States::getCurrentWord(rend::SAlphaTestEnable), 1u);
    EXPECT_EQ(States::getCurrentWord(rend::SAlphaTestFunc), 5u);
    EXPECT_EQ(States::getCurrentWord(rend::SDepthWriteEnable), 0u);
    EXPECT_EQ(States::getCurrentWord(rend::SDepthFunc), 8u);
    EXPECT_TRUE(called("tss 0.1=2"));

    // The frame that pushed before the menus gets all thirteen back.
    States::pushStates();
    batch().markStatesDirty();
    batch().markStatesDirty();
    const rend::StateFrame* top = States::getTopFrame();
    const uint32_t expected[] = {69, 4, 85, 73, 74, 68, 8, 10, 9, 7, 12, 11, 14};
    ASSERT_EQ(top->m_numDirtyStates, 13u);
    for (size_t i = 0; i < 13; ++i)
        EXPECT_EQ(top->m_dirtyStateList[i], expected[i]) << i;
    States::popStates();
}

TEST(MenuColours, PackAsTruncatedBytes)
{
    lumo::Vertex v;
    v.r = 1.0f;
    v.g = 0.999f;
    v.b = 0.0039f;
    v.a = 0.5f;
    EXPECT_EQ(packColour(v), 0x7FFFFE00u);
    // Beyond 0..1 the low byte of the truncated value counts, nothing spills over.
    v.r = 1.5f;
    v.g = -0.5f;
    v.b = 0.0f;
    v.a = 1.0f;
    EXPECT_EQ(packColour(v), 0xFF7E8100u);
    EXPECT_EQ(deviceBlendFactor(5), 9u);
    EXPECT_EQ(deviceBlendFactor(7), 5u);
    EXPECT_EQ(deviceBlendFactor(99), 2u);
    EXPECT_EQ(deviceCompareFunction(5), 6u);
    EXPECT_EQ(deviceCompareFunction(0), 8u);
}

class QuadCaptures : public MenuBackEnd {
protected:
    // Text of n quads into the cache.
    int capture(QuadOutputCache& cache, MenuTexture* texture, int quads)
    {
        cache.beginCapture();
        for (int i = 0; i < quads; ++i)
            texture->drawQuad(quadAt(float(10 * i), 0), 0, 0, 1, 1);
        return cache.endCapture();
    }
};

TEST_F(QuadCaptures, SlotsGoOutHighestFirstAndComeBackFirst)
{
    std::unique_ptr<MenuTexture> font = picture("font.tga", 16, 16);
    QuadOutputCache cache(16, 3);
    ASSERT_EQ(cache.getLines(), 3);
    EXPECT_EQ(capture(cache, font.get(), 2), 2);
    EXPECT_EQ(capture(cache, font.get(), 1), 1);
    EXPECT_EQ(capture(cache, font.get(), 4), 0);
    EXPECT_TRUE(draws().empty());
    cache.freeSlot(1);
    cache.freeSlot(1);
    cache.freeSlot(7);
    EXPECT_EQ(cache.getFreeSlots(), 1);
    EXPECT_EQ(capture(cache, font.get(), 3), 1);

    cache.draw();
    // One indexed draw a filled slot, in slot order, two triangles a quad.
    const auto& indexed = m_renderer->indexedDraws;
    ASSERT_EQ(indexed.size(), 3u);
    EXPECT_EQ(indexed[0].count, 8);
    EXPECT_EQ(indexed[1].count, 6);
    EXPECT_EQ(indexed[2].count, 4);
    EXPECT_EQ(indexed[0].first, 0);
    EXPECT_NE(indexed[0].vertices, indexed[1].vertices);
    EXPECT_EQ(indexed[0].indexes, indexed[2].indexes);
    // The device got them: no index of the pattern lies past a slot's block.
    ASSERT_EQ(device().draws.size(), 3u);
    EXPECT_TRUE(device().draws[0].indexed);
    EXPECT_EQ(device().draws[0].count, 8u);
    // The captured quads' corners 3, 0, 1, 2 in the slot's block.
    EXPECT_EQ(States::getCurrentWord(rend::SAlphaBlendEnable), 0u);
    EXPECT_EQ(States::getCurrentWord(rend::SDepthFunc), 2u);

    cache.clear();
    EXPECT_EQ(cache.getFreeSlots(), 3);
    m_renderer->indexedDraws.clear();
    cache.draw();
    EXPECT_TRUE(m_renderer->indexedDraws.empty());
}

TEST_F(QuadCaptures, TheSlotHoldsTheQuadsCornersAndTheIndexPattern)
{
    std::unique_ptr<MenuTexture> font = picture("font.tga", 16, 16);
    QuadOutputCache cache(8, 1);
    ASSERT_EQ(cache.getQuadsPerSlot(), 2);
    ASSERT_EQ(capture(cache, font.get(), 2), 0);
    // The slot's block and the pattern block as the device got them.
    const uint8_t* indexBytes = device().lastLocked(2 * 6 * 2);
    ASSERT_NE(indexBytes, nullptr);
    const auto* index = reinterpret_cast<const uint16_t*>(indexBytes);
    const uint16_t pattern[12] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4};
    EXPECT_TRUE(std::equal(pattern, pattern + 12, index));
    const uint8_t* vertexBytes = device().lastLocked(8 * sizeof(BatchVertex));
    ASSERT_NE(vertexBytes, nullptr);
    const auto* v = reinterpret_cast<const BatchVertex*>(vertexBytes);
    const float xs[4] = {10, 10, 20, 20}, ys[4] = {10, 0, 0, 10};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[4 + i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(v[4 + i].y, ys[i]) << i;
    }
}

TEST_F(QuadCaptures, CapturesThatDoNotFitAreDrawnFromTheBatch)
{
    std::unique_ptr<MenuTexture> font = picture("font.tga", 16, 16);
    QuadOutputCache cache(8, 1);
    halvo::test::MessageCapture messages;
    // More quads than a slot holds: drawn, nothing written to the block.
    size_t locks = device().locks.size();
    EXPECT_EQ(capture(cache, font.get(), 3), -1);
    EXPECT_EQ(device().locks.size(), locks);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].count, 6);
    EXPECT_FALSE(batch().capturing);
    EXPECT_EQ(cache.getFreeSlots(), 1);

    // No free slot left: the assertion of the design, and the quads drawn.
    EXPECT_EQ(capture(cache, font.get(), 1), 0);
    EXPECT_EQ(capture(cache, font.get(), 1), -1);
    EXPECT_TRUE(messages.contains(DTAssert, "No more available positions...  Used size: 1"));
    EXPECT_EQ(draws().size(), 2u);
    EXPECT_TRUE(messages.texts(DTError).empty());

    // Untextured quads stay in the batch: they draw at its next flush.
    cache.beginCapture();
    drawTexturedQuad(nullptr, quadAt(0, 0));
    EXPECT_EQ(cache.endCapture(), -1);
    EXPECT_EQ(batch().vertexCount, 6);
    EXPECT_FALSE(batch().capturing);
    batch().flush();
    EXPECT_EQ(draws().size(), 3u);

    // Twice begun, and ended without a begin: logged, and the capture goes on.
    cache.beginCapture();
    cache.beginCapture();
    EXPECT_TRUE(messages.contains(DTError, "beginCapture called twice"));
    EXPECT_EQ(cache.endCapture(), -1);
    EXPECT_EQ(cache.endCapture(), -1);
    EXPECT_TRUE(messages.contains(DTError, "endCapture"));
}

TEST_F(QuadCaptures, WithoutADeviceRendererACacheHasNoSlots)
{
    std::unique_ptr<MenuTexture> font = picture("font.tga", 16, 16);
    halvo::test::ScopedRenderer scope(new rend::NullDRenderer());
    QuadOutputCache cache(8100, 4);
    EXPECT_EQ(cache.getLines(), 0);
    EXPECT_EQ(capture(cache, font.get(), 1), -1);
    cache.draw();
}

} // namespace
