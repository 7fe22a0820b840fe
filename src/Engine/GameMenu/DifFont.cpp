/*
 * Turns the text of a ".dif" file into glyph and kerning tables, then derives a second glyph table
 * whose metrics fit the pixel grid of a screen width. The constructor finds the file and hands its
 * bytes to parse, which walks them with one Reader and ends by calling setResolution. Glyph
 * lookups read the derived table, so what parse adds is found only once setResolution has rebuilt
 * it. The size factors are shared by the whole process and take effect at that rebuild, not at
 * lookup.
 */
#include "Engine/GameMenu/DifFont.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/GameMenu/MenuStreams.h"

namespace tovi::kov2::menu {

namespace {
namespace difFontLocal {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Values that are no number (inf, nan) would size and place glyphs: 0.
float finiteOr0(float value) { return std::isfinite(value) ? value : 0.0f; }

// Snaps a reference length to the screen's pixels: v x factor rounded half
// up to a whole pixel, expressed back in 800-wide units.
float snap(float v, float factor, float back)
{
    // At 1024 wide a length of 10 with factor 1.25 gives 12.5, so 13 pixels, and 13 x 0.78125 =
    // 10.15625 units.
    float w = v * factor;
    float pixels = std::floor(w) + (std::fmod(w, 1.0f) >= 0.5f ? 1.0f : 0.0f);
    return pixels * back;
}

std::vector<uint8_t> readWholeFile(const std::string& path)
{
    MenuFileInputStream stream(path);
    std::vector<uint8_t> bytes(size_t(stream.bytesLeft()));
    // Cut to the count that readBytes reports, so that parse does not take an unfilled tail for
    // text.
    if (!bytes.empty())
        bytes.resize(size_t(stream.readBytes(bytes.data(), int(bytes.size()))));
    return bytes;
}

} // namespace difFontLocal
} // namespace

using namespace difFontLocal;

DifFontSizeFactors& difFontSizeFactors()
{
    static DifFontSizeFactors factors;
    return factors;
}

float fontSizeFactorAt(const DifFontSizeFactors& factors, int width)
{
    // These groups must match the switch in setResolution, or the factor reported here would
    // differ from the one the glyphs were snapped with.
    switch (width) {
    case 640: return factors.at640;
    case 1024: return factors.at1024;
    case 1152:
    case 1920:
    case 2048: return factors.at1152;
    case 1280: return factors.at1280;
    default: return 1.0f;
    }
}

bool setFontSizeFactorAt(DifFontSizeFactors& factors, int width, float value)
{
    // The wide modes share the factor of 1152, set there alone.
    float* factor = width == 640    ? &factors.at640
                    : width == 1024 ? &factors.at1024
                    : width == 1152 ? &factors.at1152
                    : width == 1280 ? &factors.at1280
                                    : nullptr;
    if (factor == nullptr)
        return false;
    *factor = value;
    return true;
}

std::string menuFontLanguage()
{
    int language = Locale::instance().getLanguage();
    std::string name = language != Locale::c_noLanguage ? languageName(language) : std::string();
    return name.empty() ? std::string("English") : name;
}

std::string fontStem(const std::string& name)
{
    // Folders go first, so that a dot in a folder's name is not taken for the extension:
    // "menu.v2/Title" gives "Title".
    size_t slash = name.find_last_of("/\\");
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// Words and numbers of the C locale, one at a time from memory.
class DifFont::Reader {
public:
    Reader(const char* data, size_t size) : m_at(data), m_end(data + size) {}

    void skipBlanks()
    {
        while (m_at < m_end && isBlank(*m_at))
            ++m_at;
    }
    bool word(std::string_view& out)
    {
        skipBlanks();
        const char* start = m_at;
        while (m_at < m_end && !isBlank(*m_at))
            ++m_at;
        out = std::string_view(start, size_t(m_at - start));
        return !out.empty();
    }
    // As "%u": an optional sign, decimal digits, taken modulo 2^32.
    bool unsignedValue(uint32_t& out)
    {
        skipBlanks();
        bool negative = sign();
        uint64_t value = 0;
        auto [next, error] = std::from_chars(m_at, m_end, value);
        if (next == m_at)
            return false;
        m_at = next;
        // On overflow from_chars passes the digits but leaves value untouched, so the limit is put
        // in here. A number that fits 64 bits keeps its low 32: 4294967297 reads as 1.
        if (error == std::errc::result_out_of_range)
            value = UINT32_MAX;
        out = negative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
        return true;
    }
    bool intValue(int32_t& out)
    {
        uint32_t value = 0;
        if (!unsignedValue(value))
            return false;
        // "-3" arrives as 4294967293 and turns back into -3 here.
        out = int32_t(value);
        return true;
    }
    bool floatValue(float& out)
    {
        skipBlanks();
        bool negative = sign();
        float value = 0;
        auto [next, error] = std::from_chars(m_at, m_end, value);
        if (next == m_at)
            return false;
        m_at = next;
        // The digits are passed over all the same, so the next field still reads from its proper
        // place.
        if (error == std::errc::result_out_of_range)
            value = 0;
        out = finiteOr0(negative ? -value : value);
        return true;
    }
    // The rest of the line after the blanks (line ends included) before it,
    // at most max characters; the line's remainder is passed over.
    std::string restOfLine(size_t max)
    {
        skipBlanks();
        const char* start = m_at;
        while (m_at < m_end && *m_at != '\n')
            ++m_at;
        std::string_view line(start, size_t(m_at - start));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return std::string(line.substr(0, max));
    }

private:
    // Steps over a sign and is true only for a minus. from_chars accepts no plus, and no minus for
    // unsigned values, so the sign must be gone before the digits are read.
    bool sign()
    {
        if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
            return *m_at++ == '-';
        return false;
    }

    // Both point into the caller's buffer, which must outlive the Reader and the words taken from
    // it. The end is one past the last byte, so no terminating zero is needed.
    const char* m_at;
    const char* m_end;
};

DifFont::DifFont(const std::string& fileName) : m_stem(fontStem(fileName))
{
    // A language file that yields no bytes counts as missing. If the second path yields none
    // either, parse gets size 0 and the font has no glyphs.
    std::vector<uint8_t> bytes = readWholeFile("font/" + menuFontLanguage() + "/" + m_stem + ".dif");
    if (bytes.empty())
        bytes = readWholeFile("font/" + m_stem + ".dif");
    parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void DifFont::parse(const char* data, size_t size)
{
    Reader reader(data, size);
    std::string_view word;
    // A section that could not read a number ends the whole parse.
    bool going = true;
    // Sections may come in any order and more than once; a word that names none of them is passed
    // over.
    while (going && reader.word(word)) {
        if (word == "header")
            going = readHeader(reader);
        else if (word == "kerning")
            going = readKerning(reader);
        else if (word == "glyphs")
            going = readGlyphs(reader);
    }
    m_resolutionIndex = 0;
    setResolution(800, true);
}

bool DifFont::readHeader(Reader& reader)
{
    if (!reader.unsignedValue(m_version))
        return false;
    m_fontName += reader.restOfLine(c_maxNameLength);
    if (!reader.unsignedValue(m_sizeA))
        return false;
    m_sizeB = m_sizeA;
    // Reading a second size for version 1 would swallow the height and shift all that follows.
    if (m_version > 1 && !reader.unsignedValue(m_sizeB))
        return false;
    return reader.floatValue(m_height);
}

bool DifFont::readKerning(Reader& reader)
{
    uint32_t count = 0;
    if (!reader.unsignedValue(count))
        return false;
    // The count is the file's word: the data ends the loop as well.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t first = 0, second = 0;
        float amount = 0;
        // A count larger than the data fails here at the first absent number; the pairs read
        // before it stay.
        if (!reader.unsignedValue(first) || !reader.unsignedValue(second) || !reader.floatValue(amount))
            return false;
        // The first code fills the low 16 bits and the second the high 16, as getKerning builds
        // its key: 65 then 86 gives 65 + 86 x 65536 = 5636161. When a pair comes twice, emplace
        // keeps the earlier amount.
        m_kerning.emplace(uint32_t(uint16_t(first)) | uint32_t(uint16_t(second)) << 16, amount);
    }
    return true;
}

bool DifFont::readGlyphs(Reader& reader)
{
    uint32_t count = 0;
    if (!reader.unsignedValue(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t code = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int32_t yOffset = 0;
        DifGlyph glyph;
        if (!reader.unsignedValue(code) || !reader.floatValue(glyph.before) || !reader.floatValue(glyph.width) ||
            !reader.floatValue(glyph.after) || !reader.intValue(yOffset) || !reader.unsignedValue(x0) ||
            !reader.unsignedValue(y0) || !reader.unsignedValue(x1) || !reader.unsignedValue(y1))
            return false;
        glyph.yOffset = float(yOffset);
        glyph.x0 = uint16_t(x0);
        glyph.y0 = uint16_t(y0);
        glyph.x1 = uint16_t(x1);
        glyph.y1 = uint16_t(y1);
        glyph.height = float(int(glyph.y1) - int(glyph.y0));
        // The first glyph of a code wins, even over one from a later parse, since m_glyphs is not
        // cleared.
        m_glyphs.emplace(uint16_t(code), glyph);
    }
    return true;
}

void DifFont::setResolution(int screenWidth, bool force)
{
    static const int c_widths[8] = {640, 800, 1024, 1152, 1280, 1600, 1920, 2048};
    int index = 0;
    for (int i = 0; i < 8; ++i)
        if (c_widths[i] == screenWidth)
            index = i + 1;
    // Index 0 means the width is not in the list, as matches count from 1.
    if (index == 0) {
        index = 2;
        screenWidth = 800;
    }
    // Force is for changed size factors: the width is the same, yet the snapped metrics are out of
    // date.
    if (!force && index == m_resolutionIndex)
        return;
    m_resolutionIndex = index;
    // 0.00125 is 1/800, so 1024 gives 1.28. The scale follows the real width even for 1920 and
    // 2048, which snap on the 1152 grid below.
    m_scale = float(screenWidth) * 0.00125f;

    const DifFontSizeFactors& factors = difFontSizeFactors();
    float factor = 1.0f, back = 1.0f;
    switch (index) {
    // back is 800 over the grid's width, here 800 / 640 = 1.25. It only undoes the change of unit,
    // while the factor may also make glyphs larger or smaller.
    case 1: factor = factors.at640; back = 1.25f; break;
    case 3: factor = factors.at1024; back = 0.78125f; break;
    case 4:
    case 7:
    case 8: factor = factors.at1152; back = 0.6944444f; break;
    case 5: factor = factors.at1280; back = 0.625f; break;
    default: break;
    }
    bool unchanged = index == 2 || index == 6;
    // This ends the life of every pointer that findGlyph has returned; callers must look their
    // glyphs up again.
    m_snappedGlyphs.clear();
    for (const auto& [code, glyph] : m_glyphs) {
        // Starting from the metrics as read, not the last snapped ones, keeps rounding from piling
        // up over several changes of width. The copy also carries the texture corners, which are
        // not snapped.
        DifGlyph snapped = glyph;
        if (!unchanged) {
            snapped.before = snap(glyph.before, factor, back);
            snapped.width = snap(glyph.width, factor, back);
            snapped.after = snap(glyph.after, factor, back);
            snapped.yOffset = snap(glyph.yOffset, factor, back);
            snapped.height = snap(float(int(glyph.y1) - int(glyph.y0)), factor, back);
        }
        m_snappedGlyphs.emplace(code, snapped);
    }
}

const DifGlyph* DifFont::findGlyph(int code) const
{
    // A character held in a signed char may arrive negative: -23 becomes 233.
    if (code < 0)
        code &= 0xFF;
    // Without this test the cast below would wrap a large code onto another glyph: 65601 would
    // find 65.
    if (code > 0xFFFF)
        return nullptr;
    auto found = m_snappedGlyphs.find(uint16_t(code));
    return found != m_snappedGlyphs.end() ? &found->second : nullptr;
}

float DifFont::getKerning(int first, int second) const
{
    auto found = m_kerning.find(uint32_t(uint16_t(first)) | uint32_t(uint16_t(second)) << 16);
    return found != m_kerning.end() ? found->second : 0.0f;
}

} // namespace tovi::kov2::menu
