/*
 * Checks the string helpers with tables of inputs and results: formatting, comparison without
 * case, case conversion, path splitting, widening and language names. The rows sit mostly at the
 * edges, such as empty text, embedded NULs, bytes above 0x7F and dots in directory names. The
 * results are fixed as they stand, so a changed row means changed behaviour for callers.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;

namespace {
// Comparisons promise only the sign of their result, so it is reduced to -1, 0 or 1 before
// checking.
int signOf(int v) { return (v > 0) - (v < 0); }
} // namespace

TEST(FormatString, FormatsAndCutsAt255Characters)
{
    EXPECT_EQ(formatString("%s-%d-%.2f", "ab", 7, 1.5), "ab-7-1.50");
    EXPECT_EQ(formatString("%s", ""), "");
    std::string long300(300, 'x');
    std::string result = formatString("%s", long300.c_str());
    EXPECT_EQ(result, long300.substr(0, 255));
    // 255 characters pass uncut, so the limit does not count a terminator.
    EXPECT_EQ(formatString("%s", std::string(255, 'y').c_str()).size(), 255u);
    EXPECT_EQ(formatString("%s", std::string(254, 'y').c_str()).size(), 254u);
}

TEST(CompareNoCase, FoldsAsciiLettersOnly)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Hello", "hELLO", 0},
        {"abc", "ABD", -1},
        {"ab", "abc", -1},
        {"abc", "AB", 1},
        {"", "", 0},
        {"_", "a", -1},       // '_' (0x5F) sorts after 'A' but before 'a'
        {"\xC4", "\xE4", -1}, // Latin-1 letters are not folded
    };
    for (const Case& c : cases) {
        // Each pair is compared both ways round, and the equal and less forms have to agree with
        // the sign. A set ordered by lessNoCase needs this.
        EXPECT_EQ(signOf(compareNoCase(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(signOf(compareNoCase(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
        EXPECT_EQ(equalsNoCase(c.a, c.b), c.sign == 0) << c.a << " vs " << c.b;
        EXPECT_EQ(lessNoCase(c.a, c.b), c.sign < 0) << c.a << " vs " << c.b;
    }
    // The length 2 keeps the NUL in the string; without it the constructor would stop at the NUL
    // and both sides would be "a".
    EXPECT_FALSE(equalsNoCase(std::string("a\0", 2), "a"));
    EXPECT_TRUE(lessNoCase("a", std::string("a\0", 2))); // a NUL is an ordinary byte
}

TEST(CompareNoCase, SetOrderKeepsOneSpellingOfEachName)
{
    // "objects/a/X.CON" equals "Objects/A/x.con" without case, so the set drops it and keeps the
    // spelling inserted first.
    std::set<std::string, StringLessNoCase> names{"objects/b.con", "Objects/A/x.con", "objects/a/X.CON", "objects/_.con"};
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
              (std::vector<std::string>{"objects/_.con", "Objects/A/x.con", "objects/b.con"}));
}

// At most n characters count. "ab" and "abc" are equal for n = 2, but for n = 3 the shorter one
// ends and sorts first. With n = 0 any two texts are equal, and an n beyond both ends does no
// harm.
TEST(CompareNoCase, PrefixForms)
{
    struct Case {
        const char* a;
        const char* b;
        size_t n;
        int sign;
    } cases[] = {
        {"ObjectTemplate.create", "objecttemplate", 14, 0},
        {"ab", "abc", 2, 0},
        {"ab", "abc", 3, -1},
        {"abx", "aby", 2, 0},
        {"abx", "aby", 3, -1},
        {"abc", "abc", 10, 0},
        {"x", "y", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(signOf(compareNoCaseN(c.a, c.b, c.n)), c.sign) << c.a << " vs " << c.b << " n " << c.n;
        EXPECT_EQ(startsWithNoCase(c.a, c.b, c.n), c.sign == 0) << c.a << " vs " << c.b << " n " << c.n;
    }
    EXPECT_TRUE(startsWithNoCase("ObjectTemplate.create", "objectTEMPLATE"));
    EXPECT_TRUE(startsWithNoCase("x", ""));
    EXPECT_FALSE(startsWithNoCase("ab", "abc"));
    EXPECT_FALSE(startsWithNoCase("v_a", "c_"));
}

TEST(CaseConversion, AsciiOnly)
{
    std::string s = "Mixed Case 123 \xE4\xFF";
    toUpper(s);
    EXPECT_EQ(s, "MIXED CASE 123 \xE4\xFF");
    toLower(s);
    EXPECT_EQ(s, "mixed case 123 \xE4\xFF");
    // The characters '[', '{', '@' and '`' lie directly beside the letter ranges, so a range check
    // that is off by one would change them.
    EXPECT_EQ(toUpperCopy("a[z]{"), "A[Z]{");
    EXPECT_EQ(toLowerCopy("A@Z`"), "a@z`");
}

// The extension starts after the last dot of the whole path, even if a separator follows:
// "Textures.old/rock" gives "old/rock", and stripping it leaves "Textures". Name and base name
// look at the part after the last separator, so they give "rock". Stripping also turns backslashes
// into slashes.
TEST(PathHelpers, Table)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* name;
        const char* pathSlash;
        const char* baseName;
        const char* stripped;
    } cases[] = {
        {"Textures.old/rock", "old/rock", "rock", "Textures.old/", "rock", "Textures"},
        {"file.", "", "file.", "", "file", "file"},
        {".con", "con", ".con", "", "", ""},
        {"a\\b/c.txt", "txt", "c.txt", "a\\b/", "c", "a/b/c"},
        {"a\\b\\c.txt", "txt", "c.txt", "a\\b/", "c", "a/b/c"},
        {"c.txt", "txt", "c.txt", "", "c", "c"},
        {"Levels/Map.rfa", "rfa", "Map.rfa", "Levels/", "Map", "Levels/Map"},
        {"Levels\\Map.rfa", "rfa", "Map.rfa", "Levels/", "Map", "Levels/Map"},
        {"dir.x\\file", "x\\file", "file", "dir.x/", "file", "dir"},
        {"dir/", "", "", "dir/", "", "dir/"},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extractFileExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(extractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(extractFilePath(c.path, '/'), c.pathSlash) << c.path;
        EXPECT_EQ(extractFileBaseName(c.path), c.baseName) << c.path;
        EXPECT_EQ(stripFileExtension(c.path), c.stripped) << c.path;
    }
    // Only the final separator takes the requested form; those before it stay as they were.
    EXPECT_EQ(extractFilePath("a/b/c", '\\'), "a/b\\");
}

TEST(PathHelpers, SeparatorsAndTrailingSeparator)
{
    EXPECT_EQ(replaceSeparatorsCopy("a/b\\c", '\\'), "a\\b\\c");
    std::string s = "x\\y/z";
    replaceSeparators(s, '/');
    EXPECT_EQ(s, "x/y/z");

    // All separators are converted, and one is added unless the text already ends in one. Empty
    // text stays empty, since a lone separator would turn it into the root.
    struct Case {
        const char* in;
        char separator;
        const char* out;
    } cases[] = {
        {"Cache", '/', "Cache/"},
        {"Cache\\", '/', "Cache/"},
        {"Cache/", '/', "Cache/"},
        {"a\\b", '/', "a/b/"},
        {"a/b", '\\', "a\\b\\"},
        {"", '/', ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withTrailingSeparator(c.in, c.separator), c.out) << c.in;
        // The version that changes its argument has to give the same result as the one that
        // returns a copy.
        std::string inPlace = c.in;
        addTrailingSeparator(inPlace, c.separator);
        EXPECT_EQ(inPlace, c.out) << c.in;
    }
}

TEST(WideText, BytesWidenAsLatin1)
{
    EXPECT_EQ(widenChar('A'), u'A');
    EXPECT_EQ(widenChar(0xE4), char16_t(0xE4));
    EXPECT_EQ(widenChar(0xFF), char16_t(0xFF));
    // Has a byte above 0x7F and a NUL inside. The byte must not be sign-extended, which would make
    // 0xE9 into 0xFFE9, and the NUL must not end the text.
    std::u16string w = widenString(std::string("a\xE9\0z", 4));
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w, std::u16string(u"a\u00E9\0z", 4));
}

// Valid indexes run from 0 to 8. The first one past the end and a negative one both give an empty
// name and one warning each.
TEST(LanguageName, TableAndBadIndex)
{
    EXPECT_EQ(languageName(0), "English");
    EXPECT_EQ(languageName(4), "Spanish");
    EXPECT_EQ(languageName(8), "Chinese");
    MessageCapture capture;
    EXPECT_EQ(languageName(9), "");
    EXPECT_EQ(languageName(-1), "");
    EXPECT_EQ(capture.texts(DTWarning).size(), 2u);
}
