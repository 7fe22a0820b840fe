// Lexicon files and the locale: loading one language column, lookups in
// every language, list order, language changes and malformed files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/StringUtil.h"
#include "support/DiskFiles.h"
#include "support/Generator.h"
#include "Engine/Tool/ExcelLexicon.h"
#include "LexiconFile.h"
#include "support/TestSupport.h"

namespace tovi::kov2 {
// Hands the caller a reference of its own: both callers register the module and then release() it,
// and the class manager can still create lexicons from it afterwards.
IModule* createModule_Engine_Tool();
}

using namespace tovi::kov2;

namespace {

using Table = halvo::test::LexiconTable;
using halvo::test::lexiconFile;
using halvo::test::putLexiconInt32;

// Indexed like languageName(): entry i is the text expected for language i, for example 2 for
// French and 7 for Korean. Every entry differs, so a load that picks a neighbouring column fails
// the comparison.
const std::u16string c_okTexts[c_languageCount] = {
    u"OK", u"Ja", u"D'accord", u"Va bene", u"Vale", u"Okej", u"\u4e86\u89e3", u"\ud655\uc778", u"\u786e\u5b9a",
};

// Key column, the nine languages (header cells in mixed case), two keys.
Table allLanguages()
{
    Table t;
    t.push_back({u"Key", u"english", u"GERMAN", u"French", u"Italian", u"Spanish", u"Swedish", u"Japanese",
                 u"Korean", u"Chinese"});
    std::vector<std::u16string> ok = {u"MENU_OK"};
    std::vector<std::u16string> quit = {u"Menu_Quit"};
    // Cells are appended in language index order, so language i lands in column i + 1, behind the
    // key. The header row above must list the languages in that same order.
    for (int i = 0; i < c_languageCount; ++i) {
        ok.push_back(c_okTexts[i]);
        quit.push_back(u"quit-" + widenString(languageName(i)));
    }
    t.push_back(ok);
    t.push_back(quit);
    return t;
}

// Encodes each UTF-16 unit by itself, so it is meant for texts without surrogate pairs, which
// c_okTexts satisfies. U+4E86, for example, takes the last branch and becomes the bytes e4 ba 86.
std::string utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t ch : text) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else if (ch < 0x800) {
            out += static_cast<char>(0xc0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3f));
        } else {
            out += static_cast<char>(0xe0 | (ch >> 12));
            out += static_cast<char>(0x80 | ((ch >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (ch & 0x3f));
        }
    }
    return out;
}

class LexiconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string name;
        // The class manager is shared by all tests of the process while SetUp runs before each
        // one, so the module is registered only when the lexicon class is not yet known.
        if (!classManager->getClassName(c_classIdExcelLexicon, name)) {
            IModule* tool = createModule_Engine_Tool();
            classManager->registerModule(tool);
            tool->release();
        }
    }

    // Returns the full path for load(). Writing the same name again replaces the content, which
    // the truncation and malformed-file loops rely on.
    std::string write(const std::string& name, const std::string& bytes)
    {
        dir.writeFile(name, bytes);
        return dir.path() + "/" + name;
    }

    // The object is asked for by ILexicon's interface id, which is what makes the cast from IBase
    // valid. Each call gives a new lexicon with nothing loaded.
    RefPtr<ILexicon> create()
    {
        IBase* object = classManager->createInstance(c_classIdExcelLexicon, ILexicon::c_iid, nullptr);
        return RefPtr<ILexicon>(static_cast<ILexicon*>(object));
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    halvo::test::MessageCapture messages;
    halvo::test::TempDir dir;
    halvo::test::DiskFileManager files;
};

TEST_F(LexiconTest, LoadsEachLanguageColumn)
{
    std::string path = write("lexicon.dat", lexiconFile(allLanguages()));
    for (int i = 0; i < c_languageCount; ++i) {
        SCOPED_TRACE(languageName(i));
        RefPtr<ILexicon> lexicon = create();
        ASSERT_TRUE(lexicon);
        ASSERT_TRUE(lexicon->load(path, languageName(i)));
        // The reported name is the one passed to load(), whatever the case of the header cell that
        // matched it.
        EXPECT_EQ(static_cast<ExcelLexicon*>(lexicon.get())->getLanguageName(), languageName(i));

        std::u16string wide;
        ASSERT_TRUE(lexicon->getWString("menu_ok", wide)); // keys ignore case
        EXPECT_EQ(wide, c_okTexts[i]);
        ASSERT_TRUE(lexicon->getWString("MENU_QUIT", wide));
        EXPECT_EQ(wide, u"quit-" + widenString(languageName(i)));
        std::string narrow;
        ASSERT_TRUE(lexicon->getString("Menu_Ok", narrow));
        EXPECT_EQ(narrow, utf8(c_okTexts[i]));
        // A stored key that is only the beginning of the requested one is no match, and an empty
        // key finds nothing.
        EXPECT_FALSE(lexicon->getWString("MENU_OKAY", wide));
        EXPECT_FALSE(lexicon->getWString("", wide));
    }
}

TEST_F(LexiconTest, KeysKeepLowBytesAndTheFirstDuplicateWins)
{
    // The second row's key is read as "KAY", which equals "kay" once case is ignored, so rows two
    // and three compete for one key. The empty cell above the keys does no harm.
    Table t = {{u"", u"English"},
               {u"K\u0141Y", u"first"}, // U+0141 is stored as its low byte 0x41, 'A'
               {u"kay", u"second"},
               {u"empty", u""}};
    RefPtr<ILexicon> lexicon = create();
    ASSERT_TRUE(lexicon->load(write("keys.dat", lexiconFile(t)), "English"));
    std::u16string text;
    ASSERT_TRUE(lexicon->getWString("KAY", text));
    EXPECT_EQ(text, u"first");
    // A key with an empty text counts as found: the call returns true and gives "", unlike a
    // missing key.
    ASSERT_TRUE(lexicon->getWString("EMPTY", text));
    EXPECT_EQ(text, u"");

    std::u16string characters;
    ASSERT_TRUE(lexicon->getCharacterSet(characters));
    // Each character of the texts once, in ascending order, with none from the keys. The letters
    // of "second" are included although its duplicate key can never be looked up.
    EXPECT_EQ(characters, u"cdefinorst");
}

TEST_F(LexiconTest, MultibyteTextsAreCutAtWholeCharactersAndUnpairedSurrogatesFail)
{
    // 600 characters need 1200 bytes, more than getString() gives out, so the text is shortened
    // instead of failing. A cut at 1023 bytes would split the 512th character, hence 1022.
    std::u16string longText(600, u'\u00e9'); // two bytes each in UTF-8
    Table t = {{u"Key", u"English"}, {u"LONG", longText}, {u"BROKEN", u"a\xd800z"}, {u"PAIR", u"\xd83d\xde00"}};
    RefPtr<ILexicon> lexicon = create();
    ASSERT_TRUE(lexicon->load(write("mb.dat", lexiconFile(t)), "English"));
    std::string text;
    ASSERT_TRUE(lexicon->getString("LONG", text));
    EXPECT_EQ(text.size(), 1022u); // 511 whole characters fit in 1023 bytes
    EXPECT_FALSE(lexicon->getString("BROKEN", text));
    ASSERT_TRUE(lexicon->getString("PAIR", text));
    EXPECT_EQ(text, "\xf0\x9f\x98\x80");
}

TEST_F(LexiconTest, LookupsInAnEmptyLexiconAssert)
{
    RefPtr<ILexicon> lexicon = create();
    std::u16string text;
    // Nothing has been loaded, so the lookup reports an assertion and still returns false.
    EXPECT_FALSE(lexicon->getWString("KEY", text));
    bool asserted = false;
    // The comparison is with the text of the asserted condition, so renaming that member in the
    // lexicon means changing the string here too.
    for (const auto& m : messages.messages())
        asserted |= m.type == DTAssert && m.expression == "mLexiconMemory != 0";
    EXPECT_TRUE(asserted);
}

TEST_F(LexiconTest, HeaderOnlyFileLoadsEmpty)
{
    RefPtr<ILexicon> lexicon = create();
    // The header row does not count towards the trailer, so both of its numbers are 0 here, and
    // load() has to accept that.
    EXPECT_TRUE(lexicon->load(write("header.dat", lexiconFile({{u"Key", u"English"}})), "English"));
    std::u16string text;
    EXPECT_FALSE(lexicon->getWString("KEY", text));
}

TEST_F(LexiconTest, LocaleWalksLexiconsFrontToBackAndReloadsOnLanguageChange)
{
    Table common = {{u"Key", u"English", u"French"},
                    {u"SHARED", u"common", u"commun"},
                    {u"ONLY_COMMON", u"plain", u"simple"}};
    Table level = {{u"Key", u"English", u"French"}, {u"SHARED", u"level", u"niveau"}};
    std::string commonPath = write("common.dat", lexiconFile(common));
    std::string levelPath = write("level.dat", lexiconFile(level));

    Locale locale;
    EXPECT_EQ(locale.getLanguage(), Locale::c_noLanguage);
    locale.setLanguage(2); // the first choice only sets the index
    EXPECT_EQ(locale.getLanguage(), 2);
    // The second argument asks the locale to remember the path for reloading, the third puts the
    // lexicon in front of those already loaded. "common" gets neither, "level" gets both.
    locale.loadLexicon(commonPath, false, false);
    locale.loadLexicon(levelPath, true, true);
    ASSERT_EQ(locale.getLexiconCount(), 2u);

    // Both files have SHARED, and the front one answers. ONLY_COMMON is missing there, so the
    // search goes on to the lexicon behind it.
    EXPECT_EQ(locale.getString("shared"), "niveau");
    EXPECT_EQ(locale.getString("ONLY_COMMON"), "simple");
    EXPECT_EQ(locale.getString("MISSING_KEY"), "MISSING_KEY");
    // A missing key is widened byte by byte, not decoded as UTF-8: the byte 0xE9 becomes U+00E9
    // and must not be sign-extended on the way.
    EXPECT_EQ(locale.getWString("MISSING_\xe9"), u"MISSING_\u00e9");

    // A change reloads only the remembered lexicons, in the new language.
    locale.setLanguage(0);
    // "common" was loaded without being remembered, so the change drops it, and ONLY_COMMON now
    // comes back as its own key.
    ASSERT_EQ(locale.getLexiconCount(), 1u);
    EXPECT_EQ(locale.getString("SHARED"), "level");
    EXPECT_EQ(locale.getString("ONLY_COMMON"), "ONLY_COMMON");
    EXPECT_EQ(locale.getRememberedNames().size(), 1u);

    // A language the file lacks: the lexicon is dropped, the key comes back.
    locale.setLanguage(7);
    EXPECT_EQ(locale.getLexiconCount(), 0u);
    EXPECT_EQ(locale.getString("SHARED"), "SHARED");
    EXPECT_TRUE(messages.contains(DTWarning, "Language \"Korean\" not found in lexicon \"" + levelPath + "\""));
    EXPECT_TRUE(messages.contains(DTWarning, "Couldn't find lexicon \"" + levelPath + "\""));
}

// The demo's base lexicon and the mod's, as the generator writes them: the
// mod's file goes in front, so its wording of a key wins, and a key that
// neither has shows itself.
TEST_F(LexiconTest, TheDemosLexiconsLoadWithTheModsInFront)
{
    std::string base = halvo::test::generatorBytes("data = make_demo.settings_files()[make_demo.BASE_LEXICON]");
    std::string mod = halvo::test::generatorBytes("data = make_demo.settings_files()[make_demo.MOD + 'lexiconAll.dat']");
    // Without generated bytes the test stops here, rather than failing later in lookups that would
    // hide the cause.
    ASSERT_FALSE(base.empty());
    ASSERT_FALSE(mod.empty());
    Locale locale;
    locale.setLanguage(0);
    locale.loadLexicon(write("LexiconAll.dat", base), false, false);
    locale.loadLexicon(write("ModLexiconAll.dat", mod), false, true);
    ASSERT_EQ(locale.getLexiconCount(), 2u);
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"GAMEGALLERY_MOD_TEXT", "Mod text"}, {"menu_quit", "Leave"}, {"MENU_OK", "OK"},
        {"GAMEGALLERY_TITLE", "Game gallery"}, {"NOT_A_KEY", "NOT_A_KEY"},
        // The spawn screen's and the debriefing's texts, looked up by their code.
        {"DEBRIEFING_DRAW", "Draw"}, {"RESPAWN_SPAWN_POINT_NOT_SELECTED", "Pick a spawn point on the map"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(locale.getString(c.key), c.text) << c.key;
    // Looking up NOT_A_KEY above gave no warning either: a missing key is silent.
    EXPECT_TRUE(messages.texts(DTWarning).empty());
}

TEST_F(LexiconTest, LocaleSkipsATextThatCannotBeConverted)
{
    // A lone low surrogate has no UTF-8 form. getString() therefore passes over the front lexicon
    // and takes "fine" from the one behind, while getWString() converts nothing and returns the
    // front text as it is. One key can thus be answered by two different lexicons.
    Table front = {{u"Key", u"English"}, {u"TEXT", u"\xdc00"}};
    Table back = {{u"Key", u"English"}, {u"TEXT", u"fine"}};
    Locale locale;
    locale.setLanguage(0);
    locale.loadLexicon(write("back.dat", lexiconFile(back)), false, false);
    locale.loadLexicon(write("front.dat", lexiconFile(front)), false, true);
    EXPECT_EQ(locale.getString("TEXT"), "fine");
    EXPECT_EQ(locale.getWString("TEXT"), u"\xdc00");
}

TEST_F(LexiconTest, EveryTruncationFailsAndTheKeyIsReturned)
{
    std::string full = lexiconFile(allLanguages());
    Locale locale;
    locale.setLanguage(0);
    // Tries every length from 0 to one byte short of the whole file. The trailer stands last, so
    // even the final cut, which leaves all cells intact, must fail.
    for (size_t size = 0; size < full.size(); ++size) {
        SCOPED_TRACE(size);
        std::string path = write("cut.dat", full.substr(0, size));
        RefPtr<ILexicon> lexicon = create();
        EXPECT_FALSE(lexicon->load(path, "English"));
        locale.loadLexicon(path, false, false);
        // The same locale serves all rounds, so a single cut file that got into its list would
        // show here.
        EXPECT_EQ(locale.getLexiconCount(), 0u);
        EXPECT_EQ(locale.getString("MENU_OK"), "MENU_OK");
    }
    // The control: the uncut bytes do load, so the failures above come from the cutting.
    RefPtr<ILexicon> lexicon = create();
    EXPECT_TRUE(lexicon->load(write("whole.dat", full), "English"));
}

// With an empty message a case only requires that some Error was reported.
struct MalformedCase {
    const char* name;
    std::string bytes;
    std::string message; // expected text of an Error message, when given
};

// Overwrites four bytes in place and keeps the length, so the other offsets stay valid. Offset 0
// holds the row count and 4 the column count; the key and text counts stand at the trailer and
// four bytes after it.
std::string withInt32At(std::string bytes, size_t offset, int32_t value)
{
    std::string v;
    putLexiconInt32(v, value);
    bytes.replace(offset, 4, v);
    return bytes;
}

TEST_F(LexiconTest, MalformedFilesFailToLoad)
{
    Table small = {{u"Key", u"English"}, {u"A", u"xy"}, {u"B", u"z"}};
    // Keys take one byte per character and texts two, each with a terminator: "A" and "B" need 2 +
    // 2 = 4, "xy" and "z" need (3 + 2) * 2 = 10. The failure messages below name these 14 bytes
    // first, then the sum the altered trailer gives: 3 + 10 = 13 or 4 + 8 = 12.
    std::string good = lexiconFile(small); // trailer: keys 4 bytes, texts 10 bytes
    // Two columns with a four-byte count each make a trailer of 8 bytes.
    size_t trailer = good.size() - 8;
    Table longCell = {{u"Key", u"English"}, {u"A", std::u16string(8192, u'x')}};

    const MalformedCase cases[] = {
        {"no rows", withInt32At(good, 0, 0), ""},
        {"negative rows", withInt32At(good, 0, -3), ""},
        {"more rows than the file holds", withInt32At(good, 0, 1000000), ""},
        {"huge column count", withInt32At(good, 4, 0x7fffffff), ""},
        {"more columns than cells", withInt32At(good, 4, 3), ""},
        {"key counts too small", withInt32At(good, trailer, 3), "Lexicon memory failure 14 13"},
        {"text counts too small", withInt32At(good, trailer + 4, 8), "Lexicon memory failure 14 12"},
        {"negative count", withInt32At(good, trailer + 4, -1), ""},
        {"counts beyond the file", withInt32At(good, trailer + 4, 0x7ffffff0), ""},
        {"text cell too long", lexiconFile(longCell), ""},
        {"bytes before the trailer", good.substr(0, trailer) + "ab" + good.substr(trailer), ""},
    };
    for (const MalformedCase& mc : cases) {
        SCOPED_TRACE(mc.name);
        // Errors left from the case before would otherwise satisfy the check for this one.
        messages.clear();
        RefPtr<ILexicon> lexicon = create();
        EXPECT_FALSE(lexicon->load(write("bad.dat", mc.bytes), "English"));
        std::u16string text;
        // A failed load leaves no entries behind, not even for a key whose cells were intact.
        EXPECT_FALSE(lexicon->getWString("A", text));
        EXPECT_FALSE(messages.texts(DTError).empty());
        if (!mc.message.empty()) {
            EXPECT_TRUE(messages.contains(DTError, mc.message));
        }
    }

    // The longest text cell the reader takes.
    longCell[1][1].pop_back();
    // One character less than the failing case: 8191, or 8192 with the terminator.
    RefPtr<ILexicon> lexicon = create();
    EXPECT_TRUE(lexicon->load(write("long.dat", lexiconFile(longCell)), "English"));
}

TEST_F(LexiconTest, MissingFileFails)
{
    RefPtr<ILexicon> lexicon = create();
    EXPECT_FALSE(lexicon->load(dir.path() + "/none.dat", "English"));
    Locale locale;
    // Remembering is asked for, but a file that fails to load is not remembered.
    locale.loadLexicon(dir.path() + "/none.dat", true, false);
    EXPECT_EQ(locale.getLexiconCount(), 0u);
    EXPECT_TRUE(locale.getRememberedNames().empty());
}

} // namespace

namespace {

TEST(ToolModule, RegistersTheLexiconClass)
{
    // A registry of its own, so the result does not depend on what the fixture put into the shared
    // class manager.
    ClassManager registry;
    IModule* tool = createModule_Engine_Tool();
    registry.registerModule(tool);
    tool->release();
    std::string name;
    ASSERT_TRUE(registry.getClassName(c_classIdExcelLexicon, name));
    EXPECT_EQ(name, "tovi.kov2.tool.Lexicon.Excel");

    ExcelLexicon outer;
    // The class cannot be created as part of an outer object: passing one gives null.
    EXPECT_EQ(registry.createInstance(c_classIdExcelLexicon, ILexicon::c_iid, &outer), nullptr);
    // The class is registered, but it does not offer this interface id, so creation gives null as
    // well.
    EXPECT_EQ(registry.createInstance(c_classIdExcelLexicon, 12345, nullptr), nullptr);
    // Class names are looked up without regard to case. The raw pointer that comes back carries a
    // reference, which the test has to release itself.
    IBase* object = registry.createInstanceByName("TOVI.kov2.tool.lexicon.excel", ILexicon::c_iid, nullptr);
    ASSERT_NE(object, nullptr);
    object->release();
    registry.clear();
}

} // namespace
