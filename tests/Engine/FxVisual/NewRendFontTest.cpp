// The renderer font: its description file (values, glyph texture
// coordinates and the files it refuses), text widths, and the quads one
// draw writes into the block all fonts share, with the states they draw in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/FxVisual/NewRendFont.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using fx::FontVertex;
using fx::NewRendFont;
using halvo::test::MessageCapture;
using rend::States;

namespace {

// A block in memory that refuses locks past its end and counts them.
class FontTestBlock : public RefCounted<rend::VertexBlock> {
public:
    // Sized at 28 bytes a vertex: x, y, z, rhw, colour, u and v at 4 bytes each. vertices() reads
    // the bytes back as FontVertex, so this number, getStride() and getVertexCount() have to
    // change together with that type.
    FontTestBlock(uint32_t format, uint32_t count) : m_format(format), m_bytes(size_t(count) * 28) {}
    // Gives out a pointer into the block's own memory. The end of the request is recorded before
    // the check, so a refused lock shows up in largestLock too.
    bool lock(void** data, uint32_t offset, uint32_t size) override
    {
        largestLock = std::max(largestLock, offset + size);
        if (failLock || size_t(offset) + size > m_bytes.size())
            return false;
        *data = m_bytes.data() + offset;
        return true;
    }
    bool unlock(bool) override { return !failUnlock; }
    // Fails on purpose: vertices reach this block through lock() and unlock() only.
    bool write(const void*, uint32_t, uint32_t) override { return false; }
    uint32_t getVertexFormat() override { return m_format; }
    uint32_t getFlags() override { return rend::BLDynamic; }
    uint32_t getStride() override { return 28; }
    uint32_t getSizeBytes() override { return uint32_t(m_bytes.size()); }
    uint32_t getVertexCount() override { return uint32_t(m_bytes.size() / 28); }
    const FontVertex* vertices() const { return reinterpret_cast<const FontVertex*>(m_bytes.data()); }

    // The furthest byte a lock asked for, counted from the start of the block, not the size of the
    // longest lock.
    uint32_t largestLock = 0;
    bool failLock = false;
    bool failUnlock = false;

private:
    uint32_t m_format;
    std::vector<uint8_t> m_bytes;
};

// Hands out the font's block and writes down each draw with the states of
// the top frame.
class FontRecorder : public halvo::test::TestRenderer {
public:
    // Keeps no reference of its own. The block belongs to the fonts, and the pointer stored here
    // is good only as long as one of them holds it.
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        created.push_back({flags, format, count});
        block = new FontTestBlock(format, count);
        return block;
    }
    // Remembers stream 0 alone; a call for another stream clears the binding, and the next draw is
    // then recorded without vertices.
    void setVertexBlock(rend::VertexBlock* b, int32_t stream) override { bound = stream == 0 ? b : nullptr; }
    void setDrawEnable(bool enable) override { drawEnabled = enable; }
    bool getDrawEnable() override { return drawEnabled; }
    // Copies vertices and states at the moment of the call. Both are reused afterwards: the next
    // piece of a long text overwrites the same block, and the state frame is popped by the test.
    void drawPrimitive(int32_t type, int32_t first, int32_t count) override
    {
        Draw draw{type, first, count, drawEnabled, {}, {}};
        // Takes count * 3 vertices from the start of the block, whatever first says, so the copy
        // matches a draw only when first is 0. Another block bound in between leaves the list
        // empty.
        if (bound == block && block != nullptr)
            draw.vertices.assign(block->vertices(), block->vertices() + count * 3);
        // The frame is looked up at draw time, which is why the tests push a frame before they
        // draw.
        const rend::StateFrame& top = *States::getTopFrame();
        for (uint32_t s : {rend::SDepthBufferMode, rend::SAlphaBlendEnable, rend::SAlphaTestEnable,
                           rend::SAlphaTestFunc, rend::SAlphaTestRef})
            draw.states.push_back(top.m_dirtyStates[s] != 0 ? top.m_words[s] : 99);
        // The colour and alpha operations are read as they stand, without a check that they were
        // set; the 99 marker applies to the other values.
        draw.states.push_back(top.m_colorOp[0][0]);
        draw.states.push_back(top.m_colorOp[0][1]);
        draw.states.push_back(top.m_colorOp[0][2]);
        draw.states.push_back(top.m_alphaOp[0][0]);
        draw.states.push_back(top.m_dirtyStates[rend::SBlendMode] != 0 ? top.m_blendSource : 99);
        draw.states.push_back(top.m_dirtyStates[rend::SBlendMode] != 0 ? top.m_blendDestination : 99);
        draws.push_back(draw);
    }

    struct Created {
        uint32_t flags, format, count;
    };
    // One drawPrimitive call. count is in triangles, so vertices holds three times as many
    // entries.
    struct Draw {
        int32_t type, first, count;
        bool enabled;
        std::vector<FontVertex> vertices;
        // depth mode, blend, test, test func, test ref, colour op, its args,
        // alpha op, blend source, blend destination (99: not set)
        std::vector<uint32_t> states;
    };
    std::vector<Created> created;
    std::vector<Draw> draws;
    FontTestBlock* block = nullptr;
    rend::VertexBlock* bound = nullptr;
    bool drawEnabled = false;
};

// Ends each glyph line with a newline. With no glyphs the text is the bare header.
std::string fontFile(const std::string& header, const std::vector<std::string>& glyphs)
{
    std::string text = header;
    for (const std::string& g : glyphs)
        text += g + "\n";
    return text;
}

// Builds the eight named lines in the order the parser expects them, then a ninth line that it
// skips; glyphs begin on the tenth. The defaults describe a valid 256 x 128 texture, so a test
// changes just the value it is about.
std::string header(int width = 256, int height = 128, int between = 1, int space = 4, int line = 12, int test = 1,
                   int blend = 0)
{
    return "Texture = font/test.tga\nTextureWidth = " + std::to_string(width) + "\nTextureHeight = " +
           std::to_string(height) + "\nBetweenWidth = " + std::to_string(between) + "\nSpaceWidth = " +
           std::to_string(space) + "\nHeight = " + std::to_string(line) + "\nAlphaTest = " + std::to_string(test) +
           "\nAlphaBlend = " + std::to_string(blend) + "\nglyphs:\n";
}

class NewRendFontTest : public ::testing::Test {
protected:
    // m_scope takes the recorder, so m_recorder has to be declared before it. The texture manager
    // is taken away for the test, which makes the fonts do without a texture.
    NewRendFontTest() : m_recorder(new FontRecorder), m_scope(m_recorder)
    {
        States::bindDevice();
        m_previousTextures = rend::textureManager;
        rend::textureManager = nullptr;
    }
    // The body runs before the members are destroyed, so the States let go of the recorder while
    // m_scope still exists.
    ~NewRendFontTest() override
    {
        rend::textureManager = m_previousTextures;
        States::unbindRenderer(m_recorder);
    }

    // A font with the description loaded (no texture manager: no texture).
    NewRendFont* loaded(const std::string& text)
    {
        auto* font = new NewRendFont();
        // The result is ignored: without a texture the call returns false although the values were
        // taken over.
        font->loadDescription("font/test.font", text);
        return font;
    }

    FontRecorder* m_recorder;
    halvo::test::ScopedRenderer m_scope;
    rend::ITextureManager* m_previousTextures = nullptr;
};

} // namespace

TEST(FontDescription, ReadsTheHeaderAndTheGlyphs)
{
    // Also used by the second half of the test, where the values left from the first parse matter.
    fx::FontDescription d;
    std::string why;
    // Blanks around '=' optional, CR before LF harmless, a second line for A wins.
    const std::string text = "Texture=font/x.tga\r\nTextureWidth =256\nTextureHeight= 128\nBetweenWidth = -1\n"
                             "SpaceWidth = 5\nHeight = 12\nAlphaTest = 0\nAlphaBlend = 3\nanything\n"
                             "A 1 2 3\r\nA 10 20 17\nB 0 0 9.5\n\nC 0 0 1\n";
    ASSERT_TRUE(fx::parseFontDescription(text, d, why)) << why;
    EXPECT_EQ(d.texture, "font/x.tga");
    EXPECT_EQ(d.textureWidth, 256);
    EXPECT_EQ(d.textureHeight, 128);
    EXPECT_EQ(d.betweenWidth, -1);
    EXPECT_EQ(d.spaceWidth, 5);
    EXPECT_EQ(d.height, 12);
    EXPECT_FALSE(d.alphaTest);
    // AlphaBlend was given as 3: a value other than 0 switches the flag on, not just 1.
    EXPECT_TRUE(d.alphaBlend);
    // The right edge belongs to the glyph: 17 - 10 + 1 = 8. The first line for A would have given
    // 3 - 1 + 1 = 3.
    EXPECT_FLOAT_EQ(d.glyphs['A'].width, 8.0f);
    // Texture coordinates point at the middle of a texel, hence 10 + 0.5 over the width and 20 +
    // 0.5 over the height.
    EXPECT_FLOAT_EQ(d.glyphs['A'].u, 10.5f / 256.0f);
    EXPECT_FLOAT_EQ(d.glyphs['A'].v, 20.5f / 128.0f);
    // Fractions survive: 9.5 - 0 + 1 = 10.5.
    EXPECT_FLOAT_EQ(d.glyphs['B'].width, 10.5f);
    // The empty line ended the glyphs.
    EXPECT_EQ(d.glyphs['C'].width, 0.0f);

    // An empty tenth line: no glyphs at all; a line that is no glyph ends them too.
    for (const char* tail : {"\nA 10 20 17\n", "A x 1 2\nB 0 0 3\n", ""}) {
        // The parse succeeds in all three rounds, as glyphs are optional. d still held A with a
        // width of 8 before the first of them, so the zeros also show that a parse starts with an
        // empty glyph table.
        ASSERT_TRUE(fx::parseFontDescription(header() + tail, d, why)) << why;
        EXPECT_EQ(d.glyphs['A'].width, 0.0f) << tail;
        EXPECT_EQ(d.glyphs['B'].width, 0.0f) << tail;
    }
}

TEST_F(NewRendFontTest, RefusesFilesThatAreNoFontDescriptionAndKeepsItsValues)
{
    // Supplies the good values that each refused file below has to leave untouched.
    NewRendFont* font = loaded(fontFile(header(), {"A 10 20 17"}));
    // Most entries damage one thing in an otherwise valid file. The edge cases sit just past the
    // limit: a right edge of 256 where 255 is the last texel, a top of 117 with 12 lines reaching
    // 129 of 128, and a line height of 17 in a texture of 16. A right edge of 2 with a left of 9
    // gives 2 - 9 + 1 = -6. nan needs a check of its own, since comparing it with a limit is
    // always false.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"a header line of another name", "Texture = a\nTextureWidht = 256\n" + header().substr(header().find("TextureHeight"))},
        {"a header value that is no number", "Texture = a\nTextureWidth = wide\n" + header().substr(header().find("TextureHeight"))},
        {"a missing texture name", "Texture =\n" + header().substr(header().find("TextureWidth"))},
        {"eight lines only", header().substr(0, header().find("glyphs:"))},
        {"an empty file", ""},
        {"a huge width", header(2147483647)},
        {"a width past 64 bits", "Texture = a\nTextureWidth = 99999999999999999999999\n" +
                                     header().substr(header().find("TextureHeight"))},
        {"a texture of no texels", header(0)},
        {"a line higher than the texture", header(256, 16, 1, 4, 17)},
        {"a glyph right of the texture", fontFile(header(), {"A 250 20 256"})},
        {"a glyph below the texture", fontFile(header(), {"A 0 117 8"})},
        {"a glyph left of the texture", fontFile(header(), {"A -1 0 8"})},
        {"a glyph of a huge number", fontFile(header(), {"A 0 1e30 8"})},
        {"a glyph of no number", fontFile(header(), {"A nan 0 8"})},
        {"a glyph narrower than nothing", fontFile(header(), {"A 9 0 2"})},
    };
    for (const Case& c : cases) {
        MessageCapture capture;
        // False alone proves little here, because a good file returns false too when there is no
        // texture. The debug message and the unchanged values below tell a refusal apart.
        EXPECT_FALSE(font->loadDescription("font/bad.font", c.text)) << c.what;
        const auto debug = capture.texts(DTDebug);
        ASSERT_EQ(debug.size(), 1u) << c.what;
        // rfind with start position 0 can match only at the beginning, so this tests for a prefix;
        // the reason after it is left open.
        EXPECT_EQ(debug[0].rfind("Font file \"font/bad.font\" refused: ", 0), 0u) << debug[0];
        EXPECT_FLOAT_EQ(font->getDescription().glyphs['A'].width, 8.0f) << c.what;
        EXPECT_EQ(font->getDescription().textureWidth, 256) << c.what;
    }
    font->release();
}

TEST_F(NewRendFontTest, WidthsAndTheQuadsOfOneDraw)
{
    NewRendFont* font = loaded(fontFile(header(256, 128, 1, 4, 12, 1, 0), {"A 10 20 17", "B 30 20 38.5"}));
    // 9 + 10, whatever the scale.
    font->setScale(2.0f, 3.0f);
    // A counts 8 + 1 = 9. B is 38.5 - 30 + 1 = 9.5 wide, and 9.5 + 1 = 10.5 counts as 10 in whole
    // units.
    EXPECT_EQ(font->getTextWidth("AB"), 19);
    // The blank takes SpaceWidth alone; BetweenWidth is not added to it.
    EXPECT_EQ(font->getCharWidth(' '), 4);
    // Z has no glyph, so its width is 0 and just the BetweenWidth of 1 remains.
    EXPECT_EQ(font->getCharWidth('Z'), 1);
    EXPECT_EQ(font->getHeight(), 12);
    font->setColor(0x80FF0000u);

    // The draw puts its states into the top frame. This frame takes them and is dropped at the end
    // of the test.
    States::pushStates();
    font->draw(5.0f, 7.0f, "A B");
    ASSERT_EQ(m_recorder->draws.size(), 1u);
    const FontRecorder::Draw& draw = m_recorder->draws[0];
    EXPECT_EQ(draw.type, rend::PTTriangleList);
    EXPECT_EQ(draw.first, 0);
    EXPECT_EQ(draw.count, 4) << "two triangles a glyph, none for the blank";
    EXPECT_TRUE(draw.enabled);
    EXPECT_FALSE(m_recorder->drawEnabled) << "the drawing switch is put back";
    ASSERT_EQ(draw.vertices.size(), 12u);
    // A: from x 5 to 5 + 8 x 2, y 7 to 7 + 12 x 3; then the pen moves 9 x 2
    // and the blank 4 x 2: B starts at 31.
    const float u = 10.5f / 256, v = 20.5f / 128, su = u + 8.0f / 256, sv = v + 12.0f / 128;
    // Two triangles a glyph: top left, top right, bottom right, then top left, bottom right,
    // bottom left.
    const float expected[6][4] = {{5, 7, u, v}, {21, 7, su, v}, {21, 43, su, sv},
                                  {5, 7, u, v}, {21, 43, su, sv}, {5, 43, u, sv}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(draw.vertices[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(draw.vertices[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(draw.vertices[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(draw.vertices[i].v, expected[i][3]) << i;
        EXPECT_EQ(draw.vertices[i].z, 0.0f);
        EXPECT_EQ(draw.vertices[i].rhw, 1.0f);
        EXPECT_EQ(draw.vertices[i].colour, 0x80FF0000u);
    }
    // Vertices 0 to 5 belong to A, so 6 is the top left corner of B: 5 + 18 + 8 = 31.
    EXPECT_FLOAT_EQ(draw.vertices[6].x, 31.0f);
    // The quad keeps B's full width of 9.5, although getTextWidth() works in whole units.
    EXPECT_FLOAT_EQ(draw.vertices[7].x, 31.0f + 2 * 9.5f);

    // Blanks alone draw no triangle (a count of 0 would draw the whole block).
    m_recorder->draws.clear();
    font->draw(0.0f, 0.0f, "    ");
    font->draw(0.0f, 0.0f, "");
    EXPECT_TRUE(m_recorder->draws.empty());
    States::popStates();
    font->release();
}

TEST_F(NewRendFontTest, StatesFollowTheAlphaFlags)
{
    // depth mode, blend, test, test func, test ref, colour op + args, alpha op, blend source, destination
    struct Case {
        // The expected states follow the order in which the recorder collects them. The test
        // function and reference are set only for alpha test without blending; the blend factors
        // only with blending. The alpha operation is 1 when both flags are off and 4 otherwise.
        int test, blend;
        std::vector<uint32_t> states;
    } cases[] = {
        {0, 0, {0, 0, 0, 99, 99, 4, 2, 0, 1, 99, 99}},
        {1, 0, {0, 0, 1, 5, 127, 4, 2, 0, 4, 99, 99}},
        {0, 1, {0, 1, 0, 99, 99, 4, 2, 0, 4, 5, 6}},
        {1, 1, {0, 1, 1, 99, 99, 4, 2, 0, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        NewRendFont* font = loaded(fontFile(header(256, 128, 1, 4, 12, c.test, c.blend), {"A 10 20 17"}));
        m_recorder->draws.clear();
        // Compared after the pop, this shows that draw() leaves no frame of its own on the stack.
        const uint32_t depth = States::getStackDepth();
        States::pushStates();
        font->draw(0.0f, 0.0f, "A");
        States::popStates();
        EXPECT_EQ(States::getStackDepth(), depth);
        ASSERT_EQ(m_recorder->draws.size(), 1u);
        EXPECT_EQ(m_recorder->draws[0].states, c.states) << "alpha test " << c.test << ", blend " << c.blend;
        font->release();
    }
}

TEST_F(NewRendFontTest, LongTextsGoInPiecesOfTheBlock)
{
    // BetweenWidth is 0 and the glyph is 1 - 0 + 1 = 2 wide, so the pen moves exactly 2 for each
    // character.
    NewRendFont* font = loaded(fontFile(header(256, 128, 0, 4, 12), {"A 0 0 1"}));
    States::pushStates();
    font->draw(0.0f, 0.0f, std::string(2500, 'A'));
    States::popStates();
    ASSERT_EQ(m_recorder->draws.size(), 3u);
    // The block holds 6144 vertices, 6 a glyph, so 1024 glyphs or 2048 triangles fit. 2500
    // characters make two full pieces and a rest of 452.
    EXPECT_EQ(m_recorder->draws[0].count, 2048);
    EXPECT_EQ(m_recorder->draws[1].count, 2048);
    EXPECT_EQ(m_recorder->draws[2].count, 2 * 452);
    EXPECT_LE(m_recorder->block->largestLock, 6144u * 28u);
    // The pen goes on where the previous piece ended.
    EXPECT_FLOAT_EQ(m_recorder->draws[1].vertices[0].x, 1024 * 2.0f);
    EXPECT_FLOAT_EQ(m_recorder->draws[2].vertices[0].x, 2048 * 2.0f);
    font->release();
}

TEST_F(NewRendFontTest, FontsShareOneBlockAndDrawNothingWhenItFails)
{
    NewRendFont* first = loaded(fontFile(header(), {"A 10 20 17"}));
    NewRendFont* second = new NewRendFont();
    // Two fonts exist by now, but the second one found the shared block and did not create
    // another.
    ASSERT_EQ(m_recorder->created.size(), 1u);
    EXPECT_EQ(m_recorder->created[0].flags, uint32_t(rend::BLDynamic));
    EXPECT_EQ(m_recorder->created[0].format, 1092u);
    EXPECT_EQ(m_recorder->created[0].count, 6144u);
    EXPECT_EQ(NewRendFont::getSharedBlock(), m_recorder->block);

    States::pushStates();
    MessageCapture capture;
    // A block that cannot be locked gives no place for vertices. Unlocking is broken separately
    // below, after the vertices were written; in both cases the draw has to be left out and one
    // message sent.
    m_recorder->block->failLock = true;
    first->draw(0.0f, 0.0f, "A");
    m_recorder->block->failLock = false;
    m_recorder->block->failUnlock = true;
    first->draw(0.0f, 0.0f, "A");
    m_recorder->block->failUnlock = false;
    States::popStates();
    EXPECT_TRUE(m_recorder->draws.empty());
    EXPECT_EQ(capture.texts(DTDebug),
              (std::vector<std::string>{"Couldn't lock font vertexblock", "Couldn't unlock font vertexblock"}));

    capture.clear();
    EXPECT_EQ(first->queryInterface(fx::IFont::c_iid), first);
    EXPECT_EQ(first->queryInterface(IBase::c_iid), first);
    // An interface the font does not offer is answered with a null pointer.
    EXPECT_EQ(first->queryInterface(500005), nullptr);
    first->release();
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"Font releaseCnt 1"});
    // The second font still uses the block, so it must survive the release of the first.
    EXPECT_NE(NewRendFont::getSharedBlock(), nullptr);
    second->release();
    // The last font takes the block with it and clears the shared pointer, so a later font creates
    // a new one.
    EXPECT_EQ(NewRendFont::getSharedBlock(), nullptr);

    // Without a renderer there is no block: the assertion, and nothing drawn.
    capture.clear();
    rend::IRenderer* saved = rend::renderer;
    rend::renderer = nullptr;
    // Works only because no font is alive at this point; otherwise the shared block would already
    // exist and no renderer would be needed.
    NewRendFont* lone = new NewRendFont();
    rend::renderer = saved;
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"sVertexBlock != 0"});
    // The renderer is back but this font has no block, so draw() has to cope with the missing
    // block itself.
    lone->draw(0.0f, 0.0f, "A");
    lone->release();
}

TEST_F(NewRendFontTest, AFileThatCannotBeOpenedIsReported)
{
    MessageCapture capture;
    NewRendFont* font = new NewRendFont();
    EXPECT_FALSE(font->load("font/none.font"));
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"Unable to open font file \"font/none.font\""});
    // Without a texture the values stay and a Warning says so.
    capture.clear();
    EXPECT_FALSE(font->loadDescription("font/test.font", fontFile(header(), {"A 10 20 17"})));
    EXPECT_EQ(capture.texts(DTWarning),
              std::vector<std::string>{"The font texture \"font/test.tga\" couldn't be loaded!"});
    // The height comes from the description, so it was taken over although the call returned
    // false.
    EXPECT_EQ(font->getHeight(), 12);
    font->release();
}
