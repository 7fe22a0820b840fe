/*
 * String and path helpers on byte strings. Case-insensitive operations fold
 * the ASCII letters only; every other byte compares by its value. Path
 * helpers take both "/" and "\" as separators unless noted, since file
 * system paths, archive names and source paths mix them.
 *
 * Also here: widening byte text (read as Latin-1) to 16-bit text and the
 * table of language names.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovi::kov2 {

// Longest text formatString returns; longer output is cut.
constexpr size_t c_formatStringMaxLength = 255;

// printf-style formatting; at most c_formatStringMaxLength characters.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The ASCII letter in lower case; every other byte as it is.
inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// <0, 0 or >0 like strcasecmp.
int compareNoCase(const std::string& a, const std::string& b);
// Compares at most the first n characters; a shorter string ends there.
int compareNoCaseN(const std::string& a, const std::string& b, size_t n);
bool equalsNoCase(std::string_view a, std::string_view b);
// Whether text begins with prefix, ignoring case.
bool startsWithNoCase(std::string_view text, std::string_view prefix);
// Orders by the folded bytes as unsigned values; a prefix comes before the
// longer text. Unlike compareNoCase, a NUL byte is an ordinary byte.
bool lessNoCase(std::string_view a, std::string_view b);
// lessNoCase as the order of a set or map: names that differ only in case are one key.
struct StringLessNoCase {
    bool operator()(std::string_view a, std::string_view b) const { return lessNoCase(a, b); }
};
// The first n characters of a and b are equal ignoring case ("ab" and "abc"
// differ at n = 3). True for n = 0.
bool startsWithNoCase(const std::string& a, const std::string& b, size_t n);

// The first word of the text: leading blanks skipped, ended by a blank or
// the end; empty when there is none.
std::string firstWord(const std::string& text);

void toUpper(std::string& s);
void toLower(std::string& s);
// Text from a peer or a shared file as UTF-8 that shows what it says: each
// ill-formed byte sequence (the longest prefix of a character that cannot
// go on) becomes U+FFFD; format characters that reorder or hide text
// (direction overrides and isolates, zero-width marks and joiners, the
// byte-order mark, tags, line and paragraph separators) are dropped, and
// so are the ASCII characters of alsoDropped; control characters (C0, DEL,
// C1) become controlStandIn, or are dropped when it is '\0'. Names, server
// rows and chat lines all go through it.
std::string cleanShownText(std::string_view text, char controlStandIn = '\0', std::string_view alsoDropped = {});
// The text's first maxBytes bytes, fewer where that would split a UTF-8 character.
std::string cutUtf8(std::string_view text, size_t maxBytes);
// No control character (bytes below 0x20, and 0x7f); bytes above 0x7f pass:
// what a line a peer sends to be shown or run must be.
bool isPrintableText(std::string_view text);
// Password comparison: the time taken depends on the expected length only,
// not on where the texts differ.
bool constantTimeEquals(const std::string& received, const std::string& expected);
std::string toUpperCopy(const std::string& s);
std::string toLowerCopy(const std::string& s);

// Text after the last "." anywhere in the path (also inside a directory
// name); empty without a dot.
std::string extractFileExtension(const std::string& path);
// Text after the last separator; the whole path without one.
std::string extractFileName(const std::string& path);
// Text before the last separator followed by the given character; empty
// without a separator. Separators inside the kept part stay as they are.
std::string extractFilePath(const std::string& path, char separator);
// extractFileName cut at its last ".".
std::string extractFileBaseName(const std::string& path);
// Every "/" and "\" becomes the given character.
void replaceSeparators(std::string& s, char separator);
std::string replaceSeparatorsCopy(const std::string& s, char separator);
// Separators turned into "/", then cut at the last "." wherever it is.
std::string stripFileExtension(const std::string& path);
// Empty stays empty; else separators become the character and it is
// appended unless already last.
void addTrailingSeparator(std::string& s, char separator);
std::string withTrailingSeparator(const std::string& s, char separator);

// The byte as a 16-bit code unit (Latin-1).
char16_t widenChar(uint8_t c);
std::u16string widenString(const std::string& s);

constexpr int c_languageCount = 9;
// "English", "German", ... "Chinese" for 0 to 8; empty (with a warning) for
// any other index.
std::string languageName(int index);

} // namespace tovi::kov2
