/*
 * Loads menu fonts of two kinds and answers the menus' requests to draw and measure glyphs.
 * loadMenuFont finds the file, first in the language's folder, and picks the loader by extension:
 * ".font" is a text table parsed by readTableFont, ".dif" is read by DifFont and paired with a
 * ".tga" picture of the same stem. Both kinds own their picture and draw a glyph as a textured
 * rectangle of it. Rectangles are kept inside the picture, so a faulty font file cannot make a
 * glyph reach beyond it.
 */
#include "Engine/GameMenu/MenuFont.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "Engine/Core/StringUtil.h"
#include "Engine/GameMenu/MenuStreams.h"
#include "Engine/GameMenu/MenuTexture.h"
#include "Engine/IoFile/IFileManager.h"

namespace tovi::kov2::menu {

namespace {
namespace menuFontLocal {

constexpr int c_spaceCode = 32;
constexpr size_t c_maxTokenLength = 255;

// A character above 127 arrives negative when it was held in a signed char: -23 becomes 233. Codes
// from 0 up pass unchanged, also those above 255.
int byteCode(int code) { return code < 0 ? code & 0xFF : code; }

bool fileExists(const std::string& path) { return io::fileManager != nullptr && io::fileManager->exists(path); }

// "Font/<language>/<name>", else "Font/<name>"; empty when neither exists.
std::string findFontFile(const std::string& name)
{
    // The language is looked at only while loading. Kov2System::getFont then keeps the font under
    // its bare name, so a change of language reaches it once all Systems have released it and it
    // is loaded anew.
    std::string path = "Font/" + menuFontLanguage() + "/" + name;
    if (fileExists(path))
        return path;
    path = "Font/" + name;
    return fileExists(path) ? path : std::string();
}

std::string readText(const std::string& path)
{
    MenuFileInputStream stream(path);
    std::string text(size_t(stream.bytesLeft()), '\0');
    // Cut to the number of bytes actually read, so that no zero bytes are left at the end of the
    // text.
    if (!text.empty())
        text.resize(size_t(stream.readBytes(text.data(), int(text.size()))));
    return text;
}

// The leading decimal number of a token ("12px" gives 12), 0 when there is none.
int32_t leadingInt(std::string_view token)
{
    const char* begin = token.data();
    const char* end = begin + token.size();
    // std::from_chars takes a minus sign but no plus, so a plus is stepped over by hand.
    if (begin != end && *begin == '+')
        ++begin;
    int32_t value = 0;
    // A number too large for 32 bits leaves the value untouched, so it gives 0 like a token
    // without digits.
    std::from_chars(begin, end, value);
    return value;
}

// Tokens of a ".font" file: runs of characters above code 32.
class TableTokens {
public:
    explicit TableTokens(std::string_view text) : m_text(text) {}

    // False at the end of the text; a longer run is cut at 255 characters.
    bool next(std::string_view& token)
    {
        // The cast to unsigned keeps bytes above 127 as token characters; as signed chars they
        // would be negative and count as blanks.
        while (m_at < m_text.size() && uint8_t(m_text[m_at]) <= 32)
            ++m_at;
        size_t start = m_at;
        while (m_at < m_text.size() && uint8_t(m_text[m_at]) > 32)
            ++m_at;
        // A view into the text, which therefore has to outlive its tokens. The position already
        // stands behind the whole run, so the part cut off does not come back as another token.
        token = m_text.substr(start, std::min(m_at - start, c_maxTokenLength));
        return !token.empty();
    }
    // The second of the next two tokens (the first is the separator).
    bool value(std::string_view& token)
    {
        std::string_view separator;
        // In "CharacterHeight = 24" the "=" is dropped and "24" returned. The separator has to
        // stand apart, with blanks around it.
        return next(separator) && next(token);
    }
    void skipLine()
    {
        // Stops at the line break without passing it. Since next also leaves the blank behind its
        // token unread, a skip after the last token of a line does not swallow the following line.
        while (m_at < m_text.size() && m_text[m_at] != '\n')
            ++m_at;
    }

private:
    std::string_view m_text;
    size_t m_at = 0;
};

// The glyph line's rectangle in picture pixels, kept inside the picture.
TableFontGlyph tableGlyph(const TableFontFile& file, int32_t x, int32_t y, int32_t width)
{
    const TableFontTexture& t = file.texture;
    float left = float(std::clamp(x, 0, std::max(t.imageWidth, 0)));
    float top = float(std::clamp(y, 0, std::max(t.imageHeight, 0)));
    // The width is limited to the room right of the left edge: in a picture 256 wide, x 250 with
    // width 10 gives 6. The height is treated alike.
    float w = std::clamp(float(width), 0.0f, float(t.imageWidth) - left);
    float h = std::clamp(file.characterHeight, 0.0f, float(t.imageHeight) - top);
    // From picture pixels to texture coordinates, by the scales set when the picture was loaded.
    return {left * t.scaleU, top * t.scaleV, w * t.scaleU, h * t.scaleV};
}

bool readGlyphLine(TableTokens& tokens, std::string_view codeToken, TableFontFile& out)
{
    uint32_t code = 0;
    // The caller has checked for "0x", so two characters can be dropped. "0x41" gives code 65.
    std::string_view digits = codeToken.substr(2);
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
    bool numbered = end != digits.data() && error == std::errc();
    std::string_view x, y, width;
    bool complete = tokens.next(x) && tokens.next(y) && tokens.next(width);
    // Done before the checks, so the rest of a refused line is not taken for further tokens.
    tokens.skipLine();
    if (!numbered || !complete || code > 255)
        return false;
    // Uses the character height and texture scales read so far, so those lines belong above the
    // glyph lines. A code listed twice keeps the later rectangle.
    out.table[code] = tableGlyph(out, leadingInt(x), leadingInt(y), leadingInt(width));
    out.present.set(code);
    return true;
}

MenuFont* loadDifFont(const std::string& name)
{
    auto dif = std::make_unique<DifFont>(name);
    std::string folder;
    // The same order as findFontFile, needed again here because the picture is taken from the
    // folder where the font file was found.
    if (fileExists("Font/" + menuFontLanguage() + "/" + name))
        folder = "font/" + menuFontLanguage() + "/";
    else if (fileExists("Font/" + name))
        folder = "font/";
    else
        return nullptr;
    std::unique_ptr<MenuTexture> texture(MenuTexture::create((dif->getStem() + ".tga").c_str(), folder.c_str(), false));
    if (!texture)
        return nullptr;
    texture->alphaMask = true;
    return new DifMenuFont(name, std::move(texture), std::move(dif));
}

MenuFont* loadTableFont(const std::string& name, const std::string& path)
{
    std::unique_ptr<MenuTexture> texture;
    TableFontFile file;
    auto loadTexture = [&texture](const std::string& textureName, TableFontTexture& out) {
        // Loaded at once and not deferred, because the scales below need the size of the image.
        std::unique_ptr<MenuTexture> loaded(MenuTexture::create(textureName.c_str(), "", false));
        if (!loaded)
            return false;
        out.imageWidth = loaded->imageWidth;
        out.imageHeight = loaded->imageHeight;
        // Texture units per picture pixel. An image 200 wide with uMax 0.78125 gives 0.00390625;
        // an empty image gives 0 instead of a division by zero.
        out.scaleU = loaded->imageWidth > 0 ? loaded->uMax / float(loaded->imageWidth) : 0.0f;
        out.scaleV = loaded->imageHeight > 0 ? loaded->vMax / float(loaded->imageHeight) : 0.0f;
        texture = std::move(loaded);
        return true;
    };
    if (!readTableFont(readText(path), file, loadTexture) || !texture)
        return nullptr;
    texture->alphaMask = true;
    return new TableMenuFont(name, std::move(texture), file);
}

} // namespace menuFontLocal
} // namespace

using namespace menuFontLocal;

// Defaults of a font without glyphs: nothing is drawn and measures are 0. The two font kinds
// override what they can answer.
bool MenuFont::drawGlyph(int, const lumo::Quad&) { return false; }
float MenuFont::getHeight() { return 0.0f; }
bool MenuFont::getGlyphMetrics(int, lumo::GlyphMetrics*) { return false; }
float MenuFont::getKerning(int, int) { return 0.0f; }

DifMenuFont::DifMenuFont(std::string name, std::unique_ptr<MenuTexture> texture, std::unique_ptr<DifFont> dif)
    : MenuFont(std::move(name)), m_texture(std::move(texture)), m_dif(std::move(dif))
{
}

DifMenuFont::~DifMenuFont() = default;

bool DifMenuFont::drawGlyph(int code, const lumo::Quad& quad)
{
    const DifGlyph* glyph = m_dif->findGlyph(byteCode(code));
    if (glyph == nullptr)
        return false;
    // A space counts as drawn without sending a quad, provided the font has a glyph for it.
    if (byteCode(code) == c_spaceCode)
        return true;
    // A rectangle past the picture (a font file's word) is kept inside it.
    MenuTexture& t = *m_texture;
    auto inPicture = [](uint16_t value, int32_t size) { return float(std::min<int32_t>(value, std::max(size, 0))); };
    float x0 = inPicture(glyph->x0, t.imageWidth), x1 = inPicture(glyph->x1, t.imageWidth);
    float y0 = inPicture(glyph->y0, t.imageHeight), y1 = inPicture(glyph->y1, t.imageHeight);
    // Divided by the size of the texture, not of the image: x 100 in a texture 256 wide becomes
    // 0.390625. An unnormalised texture takes pixels as they are, and an unknown size divides by
    // 1.
    if (!t.unnormalised) {
        float w = t.textureWidth > 0 ? float(t.textureWidth) : 1.0f;
        float h = t.textureHeight > 0 ? float(t.textureHeight) : 1.0f;
        x0 /= w;
        x1 /= w;
        y0 /= h;
        y1 /= h;
    }
    return t.drawQuad(quad, x0, y0, x1, y1);
}

bool DifMenuFont::getGlyphMetrics(int code, lumo::GlyphMetrics* out)
{
    const DifGlyph* glyph = m_dif->findGlyph(byteCode(code));
    if (glyph == nullptr || out == nullptr)
        return false;
    *out = {glyph->before, glyph->width, glyph->after, glyph->height, glyph->yOffset};
    return true;
}

// Reads the table token by token; words it does not know are passed over. It fails when a texture
// cannot be loaded, when the version is given and is not 1, or when no texture has been named.
// After a failure out may be partly filled.
bool readTableFont(std::string_view text, TableFontFile& out, const TableFontTextureLoader& loadTexture)
{
    TableTokens tokens(text);
    std::string_view token;
    while (tokens.next(token)) {
        if (token.front() == '#') {
            tokens.skipLine();
        } else if (token == "Texture") {
            std::string_view textureName;
            if (!tokens.value(textureName) || !loadTexture(std::string(textureName), out.texture))
                return false;
            out.hasTexture = true;
        } else if (token == "CharacterHeight") {
            std::string_view height;
            if (tokens.value(height))
                out.characterHeight = float(leadingInt(height));
        } else if (token == "Version") {
            std::string_view version;
            if (!tokens.value(version) || leadingInt(version) != 1)
                return false;
        } else if (token.size() >= 2 && token[0] == '0' && token[1] == 'x') {
            // Glyph rectangles are scaled by the picture as they are read, so a glyph ahead of the
            // Texture line fails the whole file.
            if (!out.hasTexture)
                return false;
            // The result is ignored on purpose of the format's tolerance: a malformed glyph line
            // costs that glyph and the font still loads.
            readGlyphLine(tokens, token, out);
        }
    }
    return out.hasTexture;
}

TableMenuFont::TableMenuFont(std::string name, std::unique_ptr<MenuTexture> texture, const TableFontFile& file)
    : MenuFont(std::move(name)), m_texture(std::move(texture)), m_characterHeight(file.characterHeight),
      m_table(file.table), m_present(file.present), m_scaleU(file.texture.scaleU)
{
}

TableMenuFont::~TableMenuFont() = default;

const TableFontGlyph* TableMenuFont::entry(int code) const
{
    // Made non-negative first, then checked against 255, before the code is used as an index.
    code = byteCode(code);
    return code <= 255 && m_present.test(size_t(code)) ? &m_table[size_t(code)] : nullptr;
}

bool TableMenuFont::drawGlyph(int code, const lumo::Quad& quad)
{
    const TableFontGlyph* g = entry(code);
    return g != nullptr && m_texture->drawQuad(quad, g->x, g->y, g->x + g->w, g->y + g->h);
}

bool TableMenuFont::getGlyphMetrics(int code, lumo::GlyphMetrics* out)
{
    const TableFontGlyph* g = entry(code);
    if (g == nullptr || out == nullptr)
        return false;
    *out = {0.0f, m_scaleU > 0 ? g->w / m_scaleU : 0.0f, 0.0f, m_characterHeight, 0.0f};
    return true;
}

MenuFont* loadMenuFont(const std::string& name)
{
    std::string path = findFontFile(name);
    if (path.empty())
        return nullptr;
    size_t dot = path.rfind('.');
    size_t slash = path.find_last_of("/\\");
    // A dot counts only behind the last slash, so for "Font/v1.2/title" the extension is empty and
    // no font is loaded.
    std::string extension = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                ? path.substr(dot + 1)
                                : std::string();
    if (equalsNoCase(extension, "font"))
        return loadTableFont(name, path);
    // Passes the bare name, as loadDifFont looks for the folder itself.
    if (equalsNoCase(extension, "dif"))
        return loadDifFont(name);
    return nullptr;
}

} // namespace tovi::kov2::menu
