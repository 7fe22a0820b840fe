/*
 * Implements the string, path and text-cleaning helpers, nearly all of them free of shared state
 * and working on bytes. Two routes do the case-blind comparing: compareFolded treats the end of a
 * string as a 0 byte, while equalsNoCase and lessNoCase take lengths into account. Cleaning text
 * for display runs each character through decodeUtf8 and then through the control and format
 * character tests. The path helpers look for the last separator or the last dot and cut there,
 * without asking the file system.
 */
#include "Engine/Core/StringUtil.h"

#include "Engine/Core/DebugMessage.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>

namespace tovi::kov2 {

namespace {

inline unsigned char foldLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
inline unsigned char foldUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }
inline bool isSeparator(char c) { return c == '/' || c == '\\'; }

size_t lastSeparator(const std::string& s) { return s.find_last_of("/\\"); }

// Compares up to limit characters, a shorter string ending where it ends
// (its terminator counts as 0, as in the C library).
int compareFolded(const std::string& a, const std::string& b, size_t limit)
{
    for (size_t i = 0; i < limit; ++i) {
        // Past its end a string reads as 0, so "ab" against "abc" compares 0 with 99 at index 2
        // and gives -99.
        int ca = i < a.size() ? foldLower(static_cast<unsigned char>(a[i])) : 0;
        int cb = i < b.size() ? foldLower(static_cast<unsigned char>(b[i])) : 0;
        if (ca != cb)
            return ca - cb;
        // Stops only when both have ended. A NUL byte inside one string matches the end of the
        // other, so "a" and "a" followed by NUL compare equal.
        if (i >= a.size() && i >= b.size())
            return 0;
    }
    return 0;
}

// Latin-1: every entry equals its index.
struct WideTable {
    char16_t units[256];
    constexpr WideTable() : units()
    {
        for (int i = 0; i < 256; ++i)
            units[i] = static_cast<char16_t>(i);
    }
};
constexpr WideTable c_wideTable;

// A name's position is the index languageName takes, so reordering the table changes what callers'
// numbers mean.
const char* const c_languageNames[c_languageCount] = {
    "English", "German", "French", "Italian", "Spanish", "Swedish", "Japanese", "Korean", "Chinese",
};


// Decodes the character at text[at] into code; its length in bytes. An
// ill-formed sequence gives false and the length of its longest prefix
// that could begin a character (at least one byte), so that one
// replacement stands for it and the next byte is read afresh.
bool decodeUtf8(std::string_view text, size_t at, uint32_t& code, size_t& length)
{
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(at);
    length = 1;
    if (lead < 0x80) {
        code = lead;
        return true;
    }
    // The second byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
    size_t trail = 0;
    unsigned char low = 0x80, high = 0xbf;
    // The lead byte gives the number of trailing bytes and the top bits of the code. For e2 82 ac,
    // code goes from 0x2 to 0x82 to 0x20ac.
    if (lead >= 0xc2 && lead <= 0xdf) {
        trail = 1;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        trail = 2;
        code = lead & 0x0fu;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        trail = 3;
        code = lead & 0x07u;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        // Trailing bytes without a lead, c0, c1 and f5 upward end here, with length still 1.
        return false;
    }
    // length counts the bytes accepted so far. For e2 82 41 it stops at 2, so the caller replaces
    // two bytes with one mark and reads 0x41 as a character of its own.
    for (; length <= trail; ++length) {
        if (at + length >= text.size())
            return false;
        const unsigned char next = byteAt(at + length);
        // Only the second byte has the narrowed range; later ones may be anything from 0x80 to
        // 0xbf.
        if (next < (length == 1 ? low : 0x80) || next > (length == 1 ? high : 0xbf))
            return false;
        code = (code << 6) | (next & 0x3fu);
    }
    return true;
}

// Format characters show nothing themselves but reorder or hide the text
// around them, so that one peer could pose as another or turn a log line.
bool isFormatCharacter(uint32_t code)
{
    struct Range {
        uint32_t first, last;
    };
    // Both ends of a range are included, and the search tries the ranges one after another, so
    // their order does not affect the result.
    static constexpr Range c_format[] = {
        {0x00ad, 0x00ad},   {0x0600, 0x0605},   {0x061c, 0x061c},   {0x06dd, 0x06dd},   {0x070f, 0x070f},
        {0x0890, 0x0891},   {0x08e2, 0x08e2},   {0x180e, 0x180e},   {0x200b, 0x200f},   {0x2028, 0x202e},
        {0x2060, 0x2064},   {0x2066, 0x206f},   {0xfeff, 0xfeff},   {0xfff9, 0xfffb},   {0x110bd, 0x110bd},
        {0x110cd, 0x110cd}, {0x13430, 0x1343f}, {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0001, 0xe0001},
        {0xe0020, 0xe007f},
    };
    return std::any_of(std::begin(c_format), std::end(c_format),
                       [code](const Range& range) { return code >= range.first && code <= range.last; });
}

} // namespace

std::string formatString(const char* format, ...)
{
    char buffer[c_formatStringMaxLength + 1];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // Takes in a formatting error (negative) as well as empty output.
    if (length <= 0)
        return std::string();
    // vsnprintf returns the length the whole text would have had, not what it wrote: for 300
    // characters the buffer holds 255, and 255 are kept.
    size_t kept = static_cast<size_t>(length) < c_formatStringMaxLength ? static_cast<size_t>(length)
                                                                         : c_formatStringMaxLength;
    return std::string(buffer, kept);
}

int compareNoCase(const std::string& a, const std::string& b)
{
    size_t longest = a.size() > b.size() ? a.size() : b.size();
    return compareFolded(a, b, longest + 1);
}

int compareNoCaseN(const std::string& a, const std::string& b, size_t n) { return compareFolded(a, b, n); }

std::string firstWord(const std::string& text)
{
    const char* const blanks = " \t\r\n\v\f";
    size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_first_of(blanks, begin);
    // For "  say hello", begin is 2 and end is 5, which gives "say". Without a closing blank the
    // rest of the text is taken.
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool lessNoCase(std::string_view a, std::string_view b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(lowerAscii(a[i]));
        unsigned char cb = static_cast<unsigned char>(lowerAscii(b[i]));
        // The cast to unsigned above puts bytes from 0x80 up after the ASCII ones, whether or not
        // plain char is signed.
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

bool startsWithNoCase(const std::string& a, const std::string& b, size_t n) { return compareNoCaseN(a, b, n) == 0; }

void toUpper(std::string& s)
{
    for (char& c : s)
        c = static_cast<char>(foldUpper(static_cast<unsigned char>(c)));
}

void toLower(std::string& s)
{
    for (char& c : s)
        c = static_cast<char>(foldLower(static_cast<unsigned char>(c)));
}

std::string cleanShownText(std::string_view text, char controlStandIn, std::string_view alsoDropped)
{
    static constexpr const char* c_replacement = "\xef\xbf\xbd"; // U+FFFD
    std::string clean;
    // A starting size, not a limit: one ill-formed byte grows to the three bytes of the
    // replacement.
    clean.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        size_t length = 1;
        if (!decodeUtf8(text, at, code, length)) {
            clean += c_replacement;
        } else if (code < 0x20 || (code >= 0x7f && code <= 0x9f)) {
            if (controlStandIn != '\0')
                clean += controlStandIn;
        } else if (!isFormatCharacter(code) && (code >= 0x80 || alsoDropped.find(char(code)) == std::string_view::npos)) {
            // Bytes are copied from the input, not encoded again. The test on code >= 0x80 keeps
            // larger codes away from alsoDropped, where the cast to char would turn 0x141 into
            // 0x41, an "A".
            clean.append(text, at, length);
        }
        // length is at least 1 even after a failed decode, so the loop moves on each time.
        at += length;
    }
    return clean;
}

std::string cutUtf8(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    // text[length] is the first byte left out. While that is a trailing byte the cut lies inside a
    // character, so it moves back: "a" followed by e2 82 ac with maxBytes 3 steps from 3 to 1 and
    // gives "a".
    size_t length = maxBytes;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80)
        --length;
    return std::string(text.substr(0, length));
}

bool isPrintableText(std::string_view text)
{
    // Without the cast, bytes above 0x7f would be negative where char is signed and count as below
    // 0x20.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool constantTimeEquals(const std::string& received, const std::string& expected)
{
    // Unequal lengths leave bits set from the start. They are needed because a missing byte reads
    // as 0 below, and would otherwise match a NUL in expected.
    size_t diff = received.size() ^ expected.size();
    for (size_t i = 0; i < expected.size(); ++i) {
        uint8_t r = i < received.size() ? static_cast<uint8_t>(received[i]) : 0;
        // Differences are gathered instead of returned at once, so the loop covers all of expected
        // wherever the first mismatch lies.
        diff |= static_cast<uint8_t>(expected[i]) ^ r;
    }
    return diff == 0;
}

std::string toUpperCopy(const std::string& s)
{
    std::string r = s;
    toUpper(r);
    return r;
}

std::string toLowerCopy(const std::string& s)
{
    std::string r = s;
    toLower(r);
    return r;
}

// "dir.d/file" gives "d/file", as the search does not stop at a separator.
std::string extractFileExtension(const std::string& path)
{
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string extractFileName(const std::string& path)
{
    size_t sep = lastSeparator(path);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string extractFilePath(const std::string& path, char separator)
{
    size_t sep = lastSeparator(path);
    if (sep == std::string::npos)
        return std::string();
    return path.substr(0, sep) + separator;
}

std::string extractFileBaseName(const std::string& path)
{
    // Dropping the directory first keeps its dots out of the search: "dir.d/file" gives "file". A
    // name such as ".cfg" gives an empty string.
    std::string name = extractFileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void replaceSeparators(std::string& s, char separator)
{
    for (char& c : s)
        if (isSeparator(c))
            c = separator;
}

std::string replaceSeparatorsCopy(const std::string& s, char separator)
{
    std::string r = s;
    replaceSeparators(r, separator);
    return r;
}

std::string stripFileExtension(const std::string& path)
{
    std::string r = replaceSeparatorsCopy(path, '/');
    size_t dot = r.rfind('.');
    if (dot != std::string::npos)
        r.resize(dot);
    return r;
}

void addTrailingSeparator(std::string& s, char separator)
{
    // An added separator would turn an empty path into the root, and back() below needs at least
    // one character.
    if (s.empty())
        return;
    replaceSeparators(s, separator);
    if (s.back() != separator)
        s += separator;
}

std::string withTrailingSeparator(const std::string& s, char separator)
{
    std::string r = s;
    addTrailingSeparator(r, separator);
    return r;
}

char16_t widenChar(uint8_t c) { return c_wideTable.units[c]; }

std::u16string widenString(const std::string& s)
{
    std::u16string r(s.size(), u'\0');
    // One unit per byte, so a UTF-8 character of two bytes becomes two units. The cast keeps byte
    // 0xe9 at 0x00e9 where char is signed.
    for (size_t i = 0; i < s.size(); ++i)
        r[i] = widenChar(static_cast<uint8_t>(s[i]));
    return r;
}

std::string languageName(int index)
{
    if (index < 0 || index >= c_languageCount) {
        DebugMessage(DTWarning, "Engine\\Core\\StringUtil", __LINE__) << "Invalid language index " << index;
        return std::string();
    }
    return c_languageNames[index];
}

} // namespace tovi::kov2
