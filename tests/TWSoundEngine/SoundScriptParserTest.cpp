/*
 * Tests the script parser as a whole: preprocessor lines, includes, template levels, limits and
 * the loader installed for object templates. Scripts are put on a memory disk and parsed into a
 * container, whose sample names samples() joins into one string that shows which lines survived
 * and in which patch. Dropped or refused lines are checked through the captured reports. Template
 * level and run-time directories belong to the parser class rather than to a container, so they
 * carry over from one parse to the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TWSoundEngine/SoundScriptFiles.h"

using namespace tovi::tw::sound;
using halvo::test::assertReports;
using halvo::test::MessageCapture;
using halvo::test::recordCount;
using halvo::test::ScriptFiles;

namespace {

// Sample names of every patch, "|" between patches.
std::string samples(const SoundPatchContainer& container)
{
    // Two patches with samples a, b and c read "a,b|c". An empty patch still gets its separator,
    // so a stray newPatch is visible.
    std::string text;
    for (int p = 0; p < container.getPatchCount(); ++p) {
        if (p > 0)
            text += "|";
        for (int i = 0; const SoundPatchTemplateData* d = container.getPatch(p)->getData(i); ++i)
            text += (i > 0 ? "," : "") + d->name;
    }
    return text;
}

// Sets the global template level for one scope. The destructor restores it even when an ASSERT
// leaves the test early.
class LevelScope {
public:
    // The old level is saved in the initializer list, before the body replaces it.
    explicit LevelScope(const std::string& level) : m_saved(SoundScriptParser::getTemplateLevel())
    {
        SoundScriptParser::setTemplateLevel(level);
    }
    ~LevelScope() { SoundScriptParser::setTemplateLevel(m_saved); }

private:
    std::string m_saved;
};

// The preprocessor's line forms, each as a small script and the samples it leaves.
TEST(SoundScriptParser, PreprocessorLineForms)
{
    struct Case {
        const char* name;
        std::string script, samples;
    };
    // A map gives its entries numbers from 0 in line order, so Small is 0, Large is 1 and "a#map
    // <Size::Large>" becomes "a1". For the repeated block "0 1" proves that the first one holds;
    // the second would give "1 0". In the comment over lines neither a nor d loads, because the
    // lines where it opens and closes are dropped whole. A newPatch inside a map block is just an
    // entry; as a patch it would put a "|" before "a".
    const std::vector<Case> cases = {
        {"last line without line feed", "newPatch\nload a.wav\r\nload b.wav", "a.wav,b.wav"},
        {"indented keyword", "newPatch\n   load a.wav\n\t\tload b.wav", "a.wav,b.wav"},
        {"comment over lines", "newPatch\nload a /* x\nload b\nload c */ load d\nload e", "e"},
        {"one-line comment", "newPatch\nload a.wav\nvolume 0.5 /* half */\nload b.wav", "a.wav,b.wav"},
        {"skip block", "newPatch\nbeginSkip\nload a\nendSkip\nload b", "b"},
        {"indented beginSkip is a keyword line", "newPatch\n beginSkip\nload a\nendSkip\nload b", "a,b"},
        {"star-slash ends a skip block", "newPatch\nbeginSkip\nload a\n*/\nload b", "b"},
        {"newPatch ignores its rest", "newPatch x\nload a\nnewPatch\nload b", "a|b"},
        {"blank lines", "\n  \nnewPatch\n\n\t\nload a", "a"},
        {"map block", "#beginMap Size\nSmall\n  Large extra\n#endMap\nnewPatch\nload a#map <Size::Large>", "a1"},
        {"map lines inside a block are consumed", "#beginMap T\nnewPatch\n#include x\n#endMap\nnewPatch\nload a",
         "a"},
        {"second map block of a type is ignored",
         "#beginMap T\nA\nB\n#endMap\n#beginMap T\nB\nA\n#endMap\nnewPatch\nload #map <T::A> #map <T::B>", "0 1"},
        {"newPatch through a map is no patch",
         "#beginMap K\nX\n#endMap\nnewPatch\nload a\nnewPatch #map <K::X>\nload b", "a,b"},
    };
    ScriptFiles files;
    for (const Case& c : cases) {
        MessageCapture capture;
        auto container = files.parseText(c.script);
        ASSERT_NE(container, nullptr) << c.name;
        EXPECT_EQ(samples(*container), c.samples) << c.name;
        // None of these forms is an error, so even the ignored second map block must stay silent.
        EXPECT_EQ(assertReports(capture), std::vector<std::string>{}) << c.name;
        // The expanded line reads "newPatch 0" and makes no patch, although "newPatch x" written
        // out does. Both loads therefore land in patch 0.
        if (std::string(c.name) == "newPatch through a map is no patch") {
            EXPECT_EQ(container->getPatchCount(), 1);
        }
    }
}

TEST(SoundScriptParser, TemplateLevelsAgainstTheGlobalLevel)
{
    // Must precede the parse. Lines before the first #templateLevel belong to no level and are
    // kept, as are those after one without a name.
    LevelScope high("HIGH");
    ScriptFiles files;
    auto container = files.parseText("newPatch\n"
                                     "load a\n"
                                     "#templateLevel LOW\n"
                                     "newPatch\n"
                                     "load low\n"
                                     "#templateLevel HIGH\n"
                                     "load high\n"
                                     "#templateLevel\n"
                                     "load any\n"
                                     "#templateLevel high\n" // exact comparison
                                     "load lower\n");
    ASSERT_NE(container, nullptr);
    // The dropped newPatch leaves the kept lines on the first patch.
    EXPECT_EQ(samples(*container), "a,high,any");
}

TEST(SoundScriptParser, IncludesResolveAgainstTheIncludingFilesFolder)
{
    LevelScope high("HIGH");
    ScriptFiles files;
    // The missing include is skipped without a report, which the empty list below confirms.
    files.put("sound/car/engine.ssc", "newPatch\nload start\n#include inc.ssc\nload after\n#include missing.ssc\n");
    // A level, a map and an open comment of an included file: the level ends
    // with the file, the map and the comment go on.
    files.put("sound/car/inc.ssc", "load inc\n#include parts/deep.ssc\n#beginMap Gear\nLow\nHigh\n#endMap\n"
                                   "#templateLevel LOW\nload dropped\n");
    // The folder is that of the file holding the #include: more.ssc is looked for in
    // sound/car/parts.
    files.put("sound/car/parts/deep.ssc", "load deep\n#include more.ssc");
    files.put("sound/car/parts/more.ssc", "load more");
    // Would be picked up if the include in deep.ssc resolved against the folder of the outer
    // files.
    files.put("sound/car/more.ssc", "load wrong");
    MessageCapture capture;
    // Backslashes in the name must reach the same file as slashes, and its folder must still be
    // found for the includes.
    auto container = files.parse("sound\\car\\engine.ssc");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(samples(*container), "start,inc,deep,more,after");
    EXPECT_EQ(assertReports(capture), std::vector<std::string>{});

    // inc.ssc comes before the first newPatch, so its loads have no patch to go to and leave no
    // sample. Its map stays known after the file ends: Low is 0, High is 1, hence "gear1".
    files.put("sound/car/maps.ssc", "#include inc.ssc\nnewPatch\nload gear#map <Gear::High>\n");
    container = files.parse("sound/car/maps.ssc");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(samples(*container), "gear1");

    // Map types of one parse are gone in the next.
    files.put("sound/car/late.ssc", "newPatch\nload gear#map <Gear::High>\nload b\n");
    // The parse of maps.ssc left reports behind; without clearing them the count below would be
    // wrong.
    capture.clear();
    container = files.parse("sound/car/late.ssc");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(samples(*container), "b");
    // The one report is for the unknown map type, whose line is dropped while "load b" goes on.
    EXPECT_EQ(assertReports(capture).size(), 1u);
}

TEST(SoundScriptParser, CyclicAndDeepIncludesAreRefused)
{
    ScriptFiles files;
    files.put("s/a.ssc", "newPatch\nload a1\n#include b.ssc\nload a2\n");
    // The differing case checks that an open file is recognised whatever the case of its name. A
    // refused include costs only its own line, so b2 and a2 still load.
    files.put("s/b.ssc", "load b1\n#include A.SSC\nload b2\n");
    MessageCapture capture;
    auto container = files.parse("s/a.ssc");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(samples(*container), "a1,b1,b2,a2");
    EXPECT_EQ(assertReports(capture),
              std::vector<std::string>{"!isOpen(file)|#include of a file that is already open: s/A.SSC"});

    // Includes stay below the game folder.
    files.put("u/main.ssc", "newPatch\n#include ../../etc/x.ssc\n#include ..\\s\\b.ssc\nload end\n");
    capture.clear();
    container = files.parse("u/main.ssc");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(samples(*container), "end");
    EXPECT_EQ(assertReports(capture),
              (std::vector<std::string>{
                  "isConsoleSafePath(file)|#include of a file outside the game folder refused: u/../../etc/x.ssc",
                  "isConsoleSafePath(file)|#include of a file outside the game folder refused: u/..\\s\\b.ssc"}));

    // A chain of twenty files: the sixteenth open file includes no further.
    for (int i = 0; i < 20; ++i)
        files.put("d/f" + std::to_string(i) + ".ssc",
                  "load " + std::to_string(i) + "\n#include f" + std::to_string(i + 1) + ".ssc\n");
    files.put("d/main.ssc", "newPatch\n#include f0.ssc\n");
    capture.clear();
    container = files.parse("d/main.ssc");
    ASSERT_NE(container, nullptr);
    // main.ssc is the first open file and f0 to f14 are the next 15, which makes 16. Each of the
    // 15 loads one sample, and f15 is refused.
    EXPECT_EQ(recordCount(*container, 0), 15);
    EXPECT_EQ(assertReports(capture),
              std::vector<std::string>{"depth < c_maxOpenFiles|#include nested deeper than 16 files: d/f15.ssc"});

    // Fan-out: a hundred includes of a file that includes three: the first
    // 256 files open (64 of the hundred with their three), the rest are refused.
    std::string hundred;
    // Including the same file repeatedly is allowed, because each one is closed again before the
    // next is opened.
    for (int i = 0; i < 100; ++i)
        hundred += "#include next.ssc\n";
    files.put("w/main.ssc", "newPatch\n" + hundred);
    files.put("w/next.ssc", "#include leaf.ssc\n#include leaf.ssc\n#include leaf.ssc\n");
    files.put("w/leaf.ssc", "load x\n");
    capture.clear();
    container = files.parse("w/main.ssc");
    ASSERT_NE(container, nullptr);
    // Each next.ssc costs 4 includes, itself and three leaves, so 256 are used up after 64 of
    // them. That leaves 64 * 3 = 192 records.
    EXPECT_EQ(recordCount(*container, 0), 64 * 3);
    // The other 100 - 64 = 36 includes are refused in main.ssc. Since those files never open,
    // their leaves add no reports.
    ASSERT_EQ(assertReports(capture).size(), 36u);
    EXPECT_EQ(assertReports(capture)[0], "includes < c_maxIncludes|#include of more than 256 files in one script: w/next.ssc");
}

TEST(SoundScriptParser, MapExpressionReportsDropTheLine)
{
    struct Case {
        std::string expression, report;
    };
    // One case for each check, in the order in which an expression can fail: opening bracket,
    // closing bracket, separator, type, entry. The blank before "<" is accepted, as the later
    // cases show.
    const std::vector<Case> cases = {
        {"#map(T::A)", "leftPos == 0|#map keyword must be directly followed by a '<' character."},
        {"#map <T::A", "rightPos == (word.size() - 1)|#map expression must end with a '>' character."},
        {"#map <T:A>", "colonPos != std::string::npos|#map expression without separating '::' characters."},
        {"#map <U::A>", "mapTypeIter != m_preprocessorMap.end()|Map expression: <U::A>\n Unknown type: U"},
        {"#map <T::C>",
         "mapTypeParamIter != mapTypeIter->second.end()|Map expression: <T::C>\n Unknown 'T' type parameter: C"},
    };
    ScriptFiles files;
    for (const Case& c : cases) {
        MessageCapture capture;
        auto container = files.parseText("#beginMap T\nA\nB\n#endMap\nnewPatch\nload a\nvolume " + c.expression +
                                         "\nload b\n");
        ASSERT_NE(container, nullptr);
        // The volume keeps its default of 1, so the line was dropped whole. Had it run without a
        // number, the volume would be 0.
        EXPECT_EQ(halvo::test::record(*container, 0, 0).volume, 1.0f) << c.expression;
        EXPECT_EQ(samples(*container), "a,b");
        EXPECT_EQ(assertReports(capture), std::vector<std::string>{c.report});
    }
}

TEST(SoundScriptParser, ContainersOpensAndLongLines)
{
    ScriptFiles files;
    const std::string script = "newPatch\nload a.wav\nvolume 0.5\nbeginEffect\ncontrolSource Speed\n"
                               "controlDestination Volume\nenvelope Ramp\nparam 0\nparam 20\nendEffect\n"
                               "trigger Volume\nnewPatch\nstream b.wav\n";
    auto first = files.parseText(script);
    auto second = files.parseText(script);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // These are two separate containers, so equality has to compare their content, effects
    // included.
    EXPECT_TRUE(*first == *second);
    EXPECT_EQ(first->getPatchCount(), 2);
    // The extra line changes one field of the last record, which is enough to make the containers
    // differ. It also replaces the text of sound/test.ssc that is parsed again below.
    auto other = files.parseText(script + "volume 0.7\n");
    EXPECT_FALSE(*first == *other);

    // The container is emptied first, also when the file does not open.
    EXPECT_TRUE(SoundScriptParser::parseSoundScript("sound/test.ssc", first.get()));
    // Still 2 and not 4: the patches of the earlier parse are gone before the new ones are added.
    EXPECT_EQ(first->getPatchCount(), 2);
    EXPECT_FALSE(SoundScriptParser::parseSoundScript("sound/none.ssc", first.get()));
    EXPECT_EQ(first->getPatchCount(), 0);
    EXPECT_FALSE(SoundScriptParser::parseSoundScript("sound/test.ssc", nullptr));
    // On an empty container next() gives null at once. On a filled one it returns the patches in
    // order and then null.
    first->rewind();
    EXPECT_EQ(first->next(), nullptr);
    second->rewind();
    EXPECT_EQ(second->next(), second->getPatch(0));
    EXPECT_EQ(second->next(), second->getPatch(1));
    EXPECT_EQ(second->next(), nullptr);

    // A line past the cap keeps its first 64 KiB; the next line reads as usual.
    MessageCapture capture;
    auto longLine = files.parseText("newPatch\nload " + std::string(100000, 'x') + "\nload b\n");
    ASSERT_NE(longLine, nullptr);
    // The cap counts the whole line: "load " takes 5 of the 65536 bytes, which leaves 65531 for
    // the name.
    EXPECT_EQ(halvo::test::record(*longLine, 0, 0).name.size(), SoundScriptParser::c_maxLineLength - 5);
    EXPECT_EQ(halvo::test::record(*longLine, 0, 1).name, "b");
    EXPECT_EQ(assertReports(capture),
              std::vector<std::string>{"line.size() <= c_maxLineLength|Line longer than 65536 bytes in "
                                       "sound/test.ssc: the rest of the line is dropped."});
}

// A script full of faults is given up after a hundred reports, at once
// however long it is; one fewer leaves it read to its end.
TEST(SoundScriptParser, ReportsAreBoundedAndTheRestIsGivenUp)
{
    const std::string head = "newPatch\nload a\n";
    // Each inner beginEffect is a fault, so the limit is reached within the first few hundred of
    // 200000 lines.
    std::string nested = head;
    for (int i = 0; i < 100000; ++i)
        nested += "beginEffect\n";
    for (int i = 0; i < 100000; ++i)
        nested += "endEffect\n";
    // An endEffect without an open block makes one report each, which allows an exact count on
    // either side of the limit.
    std::string faults = head;
    for (int i = 0; i < 99; ++i)
        faults += "endEffect\n";
    struct Case {
        const char* what;
        std::string script;
        size_t reports;
        bool givenUp;
    };
    const Case cases[] = {
        {"nested effect blocks", nested, SoundScriptParser::c_maxReports, true},
        {"ninety-nine faults", faults + "load end\n", 99, false},
        {"a hundred faults", faults + "endEffect\nload end\n", 100, true},
    };
    ScriptFiles files;
    const std::string gaveUp = "too many errors in sound/test.ssc: the rest of it is not read";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageCapture capture;
        const auto start = std::chrono::steady_clock::now();
        auto container = files.parseText(c.script);
        // The time bound shows that the remaining lines are not worked through after giving up. A
        // steady clock is not moved by changes of the system time.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(assertReports(capture).size(), c.reports);
        // Giving up is a single warning, apart from the Assert reports, so it does not add to the
        // count above.
        EXPECT_EQ(capture.texts(tovi::kov2::DTWarning),
                  c.givenUp ? std::vector<std::string>{gaveUp} : std::vector<std::string>{});
        // The sample loaded before the faults is kept; "end" appears only when the script was read
        // to its last line.
        EXPECT_EQ(samples(*container), c.givenUp ? "a" : "a,end");
    }
}

// What object templates keep: a container of their own, none for a file that does not open.
TEST(SoundScriptParser, TheTemplatesLoaderKeepsAContainerOrNone)
{
    ScriptFiles files;
    files.put("objects/x/sound/a.ssc", "newPatch\nload a\n");
    installSoundScriptLoader();
    tovi::kov2::world::SoundScriptLoader loader = tovi::kov2::world::getSoundScriptLoader();
    // Removed before the first ASSERT, so a failure cannot leave the loader installed for other
    // tests. The fetched pointer can still be called afterwards.
    removeSoundScriptLoader();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(tovi::kov2::world::getSoundScriptLoader(), nullptr);
    // The loader hands over a raw pointer that the caller owns.
    std::unique_ptr<tovi::kov2::world::SoundScript> loaded(loader("objects/x/sound/a.ssc"));
    auto* container = dynamic_cast<SoundPatchContainer*>(loaded.get());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(samples(*container), "a");
    EXPECT_EQ(loader("objects/x/sound/missing.ssc"), nullptr);

    // Names from console lines stay below the game folder.
    files.put("/abs/a.ssc", "newPatch\nload a\n");
    // Starts after the call for the missing file, so the list holds the two refusals and nothing
    // else.
    MessageCapture capture;
    EXPECT_EQ(loader("objects/../../x/sound/a.ssc"), nullptr);
    EXPECT_EQ(loader("/abs/a.ssc"), nullptr);
    EXPECT_EQ(capture.texts(tovi::kov2::DTWarning),
              (std::vector<std::string>{"ObjectTemplate.loadSoundScript: refused path \"objects/../../x/sound/a.ssc\": "
                                        "not a name below the working folder",
                                        "ObjectTemplate.loadSoundScript: refused path \"/abs/a.ssc\": not a name "
                                        "below the working folder"}));
}

TEST(SoundScriptParser, RunTimeDirectoriesLogAndReplace)
{
    MessageCapture capture;
    SoundScriptParser::addRunTimeDirectory("Test", "sound/test/");
    // Registering an id again replaces its directory, and both calls are logged.
    SoundScriptParser::addRunTimeDirectory("Test", "sound/other/");
    EXPECT_EQ(capture.texts(tovi::kov2::DTDebug),
              (std::vector<std::string>{"addRunTimeDirectory - id: Test directory: sound/test/",
                                        "addRunTimeDirectory - id: Test directory: sound/other/"}));
    // The table keeps the id with "@" in front, the form in which scripts write it.
    EXPECT_EQ(SoundScriptParser::getRunTimeDirectories().at("@Test"), "sound/other/");
}

} // namespace
