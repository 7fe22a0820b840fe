/*
 * Reads a bitmap font's text description and draws strings with it as textured quads in screen
 * pixels. load bounds the file's size and passes its text to loadDescription, which parses it and
 * then fetches the texture; text that fails to parse leaves the font as it was. draw cuts a string
 * into pieces, and drawPiece fills the shared vertex block, moves the pen and issues one triangle
 * list. The block lives in a file-level pointer and is reference counted by the fonts that hold
 * it. Without a block or a renderer, drawing does nothing.
 */
#include "Engine/FxVisual/NewRendFont.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/FileUtil.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/StageValues.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::fx {

using namespace rend::stage;

namespace {

const char* const c_newRendFontSource = "Engine\\FxVisual\\NewRendFont";

// drawPiece writes these structs straight into the vertex block, so the layout must match the
// vertex format: 16 bytes of position, 4 of colour and 8 of texture coordinates. Padding or a new
// field would shift every vertex after the first.
static_assert(sizeof(FontVertex) == 28, "a font vertex is x, y, z, rhw, colour, u, v");

// The alpha test keeps texels above half coverage.
constexpr uint32_t c_fontAlphaRef = 127;

// The block all fonts share, and how many fonts hold it.
rend::VertexBlock* s_fontVertexBlock = nullptr;

bool isFontBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Only narrows the view, so the result still points into the caller's text. A text of blanks comes
// back empty.
std::string_view trimFontBlanks(std::string_view text)
{
    while (!text.empty() && isFontBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isFontBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// "Key = value" with the blanks around the equals sign optional; the value
// trimmed, or false when the line is not of that form.
bool fontHeaderValue(std::string_view line, std::string_view key, std::string_view& value)
{
    // The key is compared as a prefix, and the equals sign must come next. That keeps
    // "TextureWidth = 256" from passing for the key "Texture": what is left starts with W.
    line = trimFontBlanks(line);
    if (line.substr(0, key.size()) != key)
        return false;
    line = trimFontBlanks(line.substr(key.size()));
    if (line.empty() || line.front() != '=')
        return false;
    // May be empty, as for "Height =", so callers test for that themselves.
    value = trimFontBlanks(line.substr(1));
    return true;
}

bool fontHeaderInt(std::string_view line, std::string_view key, int32_t lowest, int32_t highest, int32_t& out,
                   std::string& why)
{
    std::string_view value;
    if (!fontHeaderValue(line, key, value)) {
        why = "the line for " + std::string(key) + " is missing or not of the form \"" + std::string(key) +
              " = <number>\"";
        return false;
    }
    // from_chars takes a minus sign but not a plus, so a plus is dropped first.
    if (!value.empty() && value.front() == '+')
        value.remove_prefix(1);
    // Read as 64 bits so that 3000000000 is reported as out of range instead of failing as a
    // number.
    int64_t number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must be used up: "12px" stops at the p and is refused.
    if (error != std::errc() || end != value.data() + value.size() || value.empty()) {
        why = std::string(key) + " is not a whole number";
        return false;
    }
    if (number < lowest || number > highest) {
        why = std::string(key) + " " + std::to_string(number) + " is outside " + std::to_string(lowest) + " to " +
              std::to_string(highest);
        return false;
    }
    out = int32_t(number);
    return true;
}

// Skips blanks, then one number as "%f" reads it; false when none is there.
bool fontGlyphNumber(std::string_view& rest, float& out)
{
    while (!rest.empty() && (isFontBlank(rest.front()) || rest.front() == '\n'))
        rest.remove_prefix(1);
    if (!rest.empty() && rest.front() == '+')
        rest.remove_prefix(1);
    // from_chars also accepts "inf" and "nan"; parseFontDescription turns those away. Text
    // straight after the number is left in rest for the next call.
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), out);
    if (error != std::errc())
        return false;
    rest.remove_prefix(size_t(end - rest.data()));
    return true;
}

// Character, left, top and right of a glyph line; false ends the glyph list.
bool fontGlyphLine(std::string_view line, unsigned char& c, float& left, float& top, float& right)
{
    if (line.empty())
        return false;
    // The character is the line's first byte, taken untrimmed, so "5 10 20 17" describes the digit
    // 5. The unsigned cast maps bytes above 127 to table entries 128 to 255 and not to negative
    // indexes.
    c = static_cast<unsigned char>(line.front());
    std::string_view rest = line.substr(1);
    return fontGlyphNumber(rest, left) && fontGlyphNumber(rest, top) && fontGlyphNumber(rest, right);
}

} // namespace

bool parseFontDescription(std::string_view text, FontDescription& description, std::string& why)
{
    // Checked here as well as in load, because loadDescription can be called with text that came
    // from elsewhere.
    if (text.size() > c_fontMaxFileBytes) {
        why = "the file is larger than " + std::to_string(c_fontMaxFileBytes) + " bytes";
        return false;
    }
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    // Eight values and a line of free text. This test is what makes the fixed indexes below valid.
    if (lines.size() < 9) {
        why = "it has " + std::to_string(lines.size()) + " lines, fewer than the nine of its header";
        return false;
    }

    // Filled in locally and copied out at the end, so a refused text leaves the caller's
    // description unchanged.
    FontDescription parsed;
    std::string_view name;
    if (!fontHeaderValue(lines[0], "Texture", name) || name.empty()) {
        why = "the first line is not \"Texture = <name>\"";
        return false;
    }
    // One word, as the texture's name.
    parsed.texture = std::string(name.substr(0, name.find_first_of(" \t")));
    int32_t alphaTest = 0;
    int32_t alphaBlend = 0;
    // The chain stops at the first bad line, so why describes that one. The order matters: Height
    // is limited by the textureHeight read before it. BetweenWidth may be negative, which pulls
    // glyphs closer together.
    if (!fontHeaderInt(lines[1], "TextureWidth", 1, c_fontMaxTexels, parsed.textureWidth, why) ||
        !fontHeaderInt(lines[2], "TextureHeight", 1, c_fontMaxTexels, parsed.textureHeight, why) ||
        !fontHeaderInt(lines[3], "BetweenWidth", -c_fontMaxTexels, c_fontMaxTexels, parsed.betweenWidth, why) ||
        !fontHeaderInt(lines[4], "SpaceWidth", 0, c_fontMaxTexels, parsed.spaceWidth, why) ||
        !fontHeaderInt(lines[5], "Height", 1, parsed.textureHeight, parsed.height, why) ||
        !fontHeaderInt(lines[6], "AlphaTest", INT32_MIN, INT32_MAX, alphaTest, why) ||
        !fontHeaderInt(lines[7], "AlphaBlend", INT32_MIN, INT32_MAX, alphaBlend, why))
        return false;
    parsed.alphaTest = alphaTest != 0;
    parsed.alphaBlend = alphaBlend != 0;

    // Line 9 is free text.
    for (size_t i = 9; i < lines.size(); ++i) {
        unsigned char c = 0;
        float left = 0.0f, top = 0.0f, right = 0.0f;
        // The first line that is not a glyph ends the list without an error, so notes may follow
        // the glyphs.
        if (!fontGlyphLine(lines[i], c, left, top, right))
            break;
        // The glyph's texels, a line high, must lie inside the texture: a
        // glyph past it would draw whatever the texture wraps to.
        const float width = right - left + 1.0f;
        // Right is inclusive, hence the + 1. With a 256 x 128 texture and height 12, "A 10 20 17"
        // has width 8, ends at 18 of 256 across and at 32 of 128 down, and passes. The isfinite
        // tests are needed because comparisons with NaN are false and would let it through.
        if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || left < 0.0f || top < 0.0f ||
            width < 0.0f || right + 1.0f > float(parsed.textureWidth) ||
            top + float(parsed.height) > float(parsed.textureHeight)) {
            why = "glyph line " + std::to_string(i + 1) + " lies past the " + std::to_string(parsed.textureWidth) +
                  " x " + std::to_string(parsed.textureHeight) + " texture";
            return false;
        }
        // Half a texel is added to point at texel centres: the example gives u = 10.5 / 256 and v
        // = 20.5 / 128. A character listed twice keeps its last line.
        parsed.glyphs[c] = {(left + 0.5f) / float(parsed.textureWidth), (top + 0.5f) / float(parsed.textureHeight), width};
    }
    description = parsed;
    return true;
}

NewRendFont::NewRendFont()
{
    // A block already exists: this font takes one reference to it, which the destructor gives
    // back.
    if (s_fontVertexBlock != nullptr) {
        s_fontVertexBlock->addRef();
        m_holdsBlock = true;
        return;
    }
    if (rend::renderer != nullptr) {
        rend::renderer->beginBlockCluster("", 0, 0, "");
        s_fontVertexBlock = rend::renderer->createVertexBlock(rend::BLDynamic, c_fontVertexFormat, c_fontBlockVertices);
        rend::renderer->endBlockCluster();
    }
    // The reference that comes with creation belongs to this font. Without a renderer the flag
    // stays false, and the font can still parse and measure.
    m_holdsBlock = s_fontVertexBlock != nullptr;
    KOV2_ASSERT_MSG(c_newRendFontSource, s_fontVertexBlock != nullptr, "sVertexBlock != 0");
}

NewRendFont::~NewRendFont()
{
    // A font built while there was no block must not release one that a later font created, hence
    // the flag.
    if (m_holdsBlock && s_fontVertexBlock != nullptr) {
        const int left = s_fontVertexBlock->release();
        if (left > 0)
            DebugMessage(DTDebug, c_newRendFontSource, __LINE__) << "Font releaseCnt " << left;
        else
            s_fontVertexBlock = nullptr;
    }
    if (m_texture != nullptr)
        m_texture->release();
}

// The count starts at 1 for the creator, and the object deletes itself at zero. The destructor is
// private, so this is the way to end a font.
int NewRendFont::release()
{
    const int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

// Adds no reference; a caller that keeps the pointer must call addRef.
IBase* NewRendFont::queryInterface(uint32_t iid)
{
    if (iid == IBase::c_iid || iid == IFont::c_iid)
        return this;
    return nullptr;
}

rend::VertexBlock* NewRendFont::getSharedBlock() { return s_fontVertexBlock; }

bool NewRendFont::load(const std::string& fileName)
{
    File file;
    if (!file.open(fileName, 2, 0)) {
        DebugMessage(DTDebug, c_newRendFontSource, __LINE__) << "Unable to open font file \"" << fileName << "\"";
        return false;
    }
    const uint32_t size = file.getSize();
    // Tested before the buffer is allocated, so the file's size cannot demand a huge one.
    if (size > c_fontMaxFileBytes) {
        DebugMessage(DTDebug, c_newRendFontSource, __LINE__)
            << "Font file " << quotedText(fileName) << " refused: it is larger than " << c_fontMaxFileBytes
            << " bytes";
        return false;
    }
    std::string text(size, '\0');
    // The read may deliver fewer bytes than asked for; the text is cut to what arrived.
    text.resize(file.read(text.data(), size));
    return loadDescription(fileName, text);
}

bool NewRendFont::loadDescription(const std::string& fileName, std::string_view text)
{
    FontDescription description;
    std::string why;
    if (!parseFontDescription(text, description, why)) {
        DebugMessage(DTDebug, c_newRendFontSource, __LINE__)
            << "Font file " << quotedText(fileName) << " refused: " << why;
        return false;
    }
    m_description = description;
    rend::ITexture* texture =
        rend::textureManager != nullptr ? rend::textureManager->getTexture(m_description.texture) : nullptr;
    if (texture == nullptr) {
        DebugMessage(DTWarning, c_newRendFontSource, __LINE__)
            << "The font texture " << quotedText(m_description.texture) << " couldn't be loaded!";
        return false;
    }
    // The old texture is released only once the new one is in hand, so a failed fetch keeps the
    // old one.
    if (m_texture != nullptr) {
        m_texture->release();
        m_texture = nullptr;
    }
    auto* texture2D = queryInterfaceAs<rend::ITexture2D>(texture);
    if (texture2D == nullptr) {
        DebugMessage(DTWarning, c_newRendFontSource, __LINE__)
            << "The font texture " << quotedText(m_description.texture) << " isn't a 2D texture!";
        texture->release();
        return true;
    }
    // Takes over the reference from getTexture; the destructor or the next load releases it.
    m_texture = texture2D;
    return true;
}

int32_t NewRendFont::getCharWidth(char c)
{
    // A space gets no betweenWidth, just as in drawPiece. With the header's sample values "A A"
    // measures 9 + 4 + 9 = 22. A character without a glyph has width 0 and adds betweenWidth
    // alone.
    if (c == ' ')
        return m_description.spaceWidth;
    return int32_t(m_description.glyphs[static_cast<unsigned char>(c)].width) + m_description.betweenWidth;
}

int32_t NewRendFont::getTextWidth(const std::string& text)
{
    int32_t width = 0;
    for (char c : text)
        width += getCharWidth(c);
    return width;
}

void NewRendFont::draw(float x, float y, const std::string& text)
{
    // The block holds 1024 glyphs: a longer text goes in pieces of that many.
    float penX = x;
    std::string_view rest(text);
    while (!rest.empty()) {
        // Pieces are counted in characters, spaces included: 2500 characters go as 1024, 1024 and
        // 452. The pen is passed by reference, so each piece starts where the last one ended.
        const std::string_view piece = rest.substr(0, c_fontGlyphsPerDraw);
        rest.remove_prefix(piece.size());
        drawPiece(penX, y, piece);
    }
}

void NewRendFont::drawPiece(float& penX, float y, std::string_view piece)
{
    rend::VertexBlock* block = s_fontVertexBlock;
    if (block == nullptr || rend::renderer == nullptr)
        return;
    // Sized as if every character had a quad: 6 vertices of 28 bytes, 168 a character. A full
    // piece of 1024 takes 172032 bytes, exactly the block.
    const uint32_t bytes = uint32_t(piece.size() * 6 * sizeof(FontVertex));
    void* data = nullptr;
    if (!block->lock(&data, 0, bytes) || data == nullptr) {
        DebugMessage(DTDebug, c_newRendFontSource, __LINE__) << "Couldn't lock font vertexblock";
        return;
    }
    std::memset(data, 0, bytes);
    auto* vertex = static_cast<FontVertex*>(data);
    const FontDescription& d = m_description;
    const float lineHeight = float(d.height);
    uint32_t glyphs = 0;
    for (char c : piece) {
        // A space moves the pen but writes no vertices, so the quads stay packed from the start of
        // the block.
        if (c == ' ') {
            penX += float(d.spaceWidth) * m_scaleX;
            continue;
        }
        const FontGlyph& g = d.glyphs[static_cast<unsigned char>(c)];
        // The scale changes the size on the screen only; the texture coordinates below use the
        // unscaled width and height.
        const float qx = penX + g.width * m_scaleX;
        const float qy = y + lineHeight * m_scaleY;
        const float su = g.u + g.width / float(d.textureWidth);
        const float sv = g.v + lineHeight / float(d.textureHeight);
        // The corners are already in screen pixels, so rhw is 1. Each quad becomes two triangles
        // sharing the diagonal from top left to bottom right.
        const FontVertex topLeft{penX, y, m_depth, 1.0f, m_colour, g.u, g.v};
        const FontVertex topRight{qx, y, m_depth, 1.0f, m_colour, su, g.v};
        const FontVertex bottomRight{qx, qy, m_depth, 1.0f, m_colour, su, sv};
        const FontVertex bottomLeft{penX, qy, m_depth, 1.0f, m_colour, g.u, sv};
        *vertex++ = topLeft;
        *vertex++ = topRight;
        *vertex++ = bottomRight;
        *vertex++ = topLeft;
        *vertex++ = bottomRight;
        *vertex++ = bottomLeft;
        ++glyphs;
        // At scale 2, a glyph 8 wide with betweenWidth 1 moves the pen by 18 pixels.
        penX += (g.width + float(d.betweenWidth)) * m_scaleX;
    }
    if (!block->unlock(false)) {
        DebugMessage(DTDebug, c_newRendFontSource, __LINE__) << "Couldn't unlock font vertexblock";
        return;
    }
    // A count of 0 would draw the whole block: a text of blanks draws nothing.
    if (glyphs == 0)
        return;
    // Decided once, so that the push here and the pop at the end stay paired. With nothing on the
    // state stack, the font's own states are not set and the current ones apply.
    const bool framed = rend::States::getStackDepth() > 0;
    if (framed) {
        rend::States::pushStates();
        setDrawStates();
    }
    rend::renderer->setVertexBlock(block, 0);
    // Drawing is switched on for this call and then put back as the caller had it.
    const bool wasEnabled = rend::renderer->getDrawEnable();
    rend::renderer->setDrawEnable(true);
    // The count is in triangles, two a glyph: five glyphs make 10.
    rend::renderer->drawPrimitive(rend::PTTriangleList, 0, int32_t(glyphs * 2));
    rend::renderer->setDrawEnable(wasEnabled);
    if (framed)
        rend::States::popStates();
}

void NewRendFont::setDrawStates()
{
    using rend::States;
    States::setDepthBufferMode(0);
    // The texture is multiplied by the vertex colour, which is how setColor tints the text; white
    // leaves the texels as they are.
    States::setColorCombine(0, c_opModulate, c_argTexture, c_argDiffuse);
    States::setAlphaCombine(0, c_opModulate, c_argTexture, c_argDiffuse);
    States::setTexture(0, m_texture);
    States::setAlphaBlendEnable(m_description.alphaBlend);
    States::setAlphaTestEnable(m_description.alphaTest);
    // Blending is looked at first, so a font with both flags gets the blend mode. With neither
    // flag the alpha combine is turned off, and with the test alone an alpha of 128 is drawn and
    // 127 is dropped.
    if (m_description.alphaBlend) {
        States::setBlendMode(c_blendSourceAlpha, c_blendInvSourceAlpha);
    } else if (!m_description.alphaTest) {
        States::setAlphaCombine(0, c_opDisable, c_argTexture, c_argDiffuse);
    } else {
        States::setAlphaTestFunc(c_compareGreater);
        States::setAlphaTestRef(c_fontAlphaRef);
    }
}

} // namespace tovi::kov2::fx
