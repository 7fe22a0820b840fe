/*
 * Runs console scripts from real files in a temporary folder and checks their results, error
 * texts, rights and limits. A test writes scripts with write, starts them through run, include,
 * runSettingsScript or typed lines, and reads v_result, the printed lines or captured debug
 * messages. Errors inside a script are printed and do not make the run fail; failure is reported
 * when the named file itself cannot be opened or read. After a script ends, its levels must be
 * unwound, which many tests check through a depth of 0 or by typing another line. One Console
 * serves a whole test, so settings such as access and echo carry over between its steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptTestSupport.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/Crc32.h"
#include "Engine/IoFile/ZipArchive.h"
#include "Engine/IoFile/IoFileTestSupport.h"
#include "Engine/IoFile/ZipBuilder.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::printed;

namespace {

// A command for the archive rule: mask 5 holds the end-user bit and bit 2.
int g_viewSetting = 0;
ConsoleMethodList& scriptTestMethods()
{
    // Built on first use, so it is ready when the namespace-scope definitions below add to it
    // during static initialization.
    static ConsoleMethodList list;
    return list;
}
// Must stand before s_viewSetting, which takes its object name and access mask from the scope in
// force.
ConsoleObjectScope s_scriptTestScope("ScriptTestView", c_endUserAccess | c_viewAccess);
auto s_viewSetting = consoleVariable(scriptTestMethods(), "setting", &g_viewSetting);

// Scripts are written into a temporary folder that is the working folder
// while the test runs, so names in error reports stay short.
class ConsoleScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvo::test::registerIoBindings();
        // The static initializer runs once although SetUp runs for every test, so the methods are
        // not registered again.
        static bool registered = ConsoleMethodRegistry::instance().registerMethods(scriptTestMethods());
        (void)registered;
        m_console.setMaxLineSize(Console::c_maxLineSizeLimit);
    }

    void write(const std::string& name, const std::string& text) { m_dir.writeFile(name, text); }

    // Runs the script text as "t.con" and answers its result.
    std::string runText(const std::string& text, bool expectSuccess = true)
    {
        // Each call overwrites the same t.con, and run adds the ".con" to "t". A script full of
        // errors still counts as success, which is why the malformed scripts below pass with the
        // default expectation.
        write("t.con", text);
        std::string result;
        EXPECT_EQ(m_console.run("t", {}, result), expectSuccess) << result;
        return result;
    }

    // Executes typed lines (echoed, results printed).
    std::string type(const std::string& lines)
    {
        std::string result;
        // The answer is the result of the last line, so a test can type a variable's name to read
        // its value.
        m_console.execute(lines, result, EFEchoInput | EFPrintResults | EFAddToHistory);
        return result;
    }

    // The declaration order counts: m_workingFolder is built from the path of m_dir, and as
    // members are destroyed in reverse, m_dir goes after it.
    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    Console m_console{true};
};

struct ScriptCase {
    const char* what;
    const char* text;
    // The expected v_result of the script.
    const char* result;
};

// Covers which lines run inside if, while, rem and dry-run blocks. A dry run leaves out commands
// and the storing of their results but still performs plain assignments. A return inside a while
// ends just that pass: v_i still reaches 3, while the assignment after the return never happens,
// giving "3/0".
TEST_F(ConsoleScriptTest, KeywordsControlWhichLinesRun)
{
    // In the nested while, the inner loop runs twice in each of three outer passes, so v_n ends at
    // 6. This works because v_j is declared anew in each pass: variables made in a block vanish
    // with it.
    const ScriptCase cases[] = {
        {"inactive branch skips nested if", "var v_r = a\nif 0\nif 1\nelse\nendIf\nv_r = b\nendIf\nv_result = v_r", "a"},
        {"if taken", "if 1\nv_result = yes\nendIf", "yes"},
        {"elseIf chain", "var v_a = 2\nif v_a = 1\nv_result = one\nelseIf v_a = 2\nv_result = two\nelse\nv_result = z\nendIf",
         "two"},
        {"elseIf after taken branch", "if 1\nv_result = one\nelseIf 1\nv_result = two\nendIf", "one"},
        {"else taken", "if v_noArg\nv_result = args\nelse\nv_result = none\nendIf", "none"},
        {"keywords without case", "IF 1\nV_RESULT = up\nENDIF", "up"},
        {"variables of an if vanish", "if 1\nvar v_inner = 1\nendIf\nvar v_inner = 2\nv_result = v_inner", "2"},
        {"while counts", "var v_i = 0\nwhile v_i < 5\nUtils.mathExprI v_i + 1 -> v_i\nendWhile\nv_result = v_i", "5"},
        {"nested while",
         "var v_i = 0\nvar v_n = 0\nwhile v_i < 3\nUtils.mathExprI v_i + 1 -> v_i\nvar v_j = 0\nwhile v_j < 2\n"
         "Utils.mathExprI v_j + 1 -> v_j\nUtils.mathExprI v_n + 1 -> v_n\nendWhile\nendWhile\nv_result = v_n",
         "6"},
        {"body var each pass", "var v_i = 0\nwhile v_i < 3\nvar v_t = x\nUtils.mathExprI v_i + 1 -> v_i\nendWhile\nv_result = v_i",
         "3"},
        {"false while runs nothing", "var v_r = a\nwhile 0\nv_r = b\nendWhile\nv_result = v_r", "a"},
        {"return ends one pass",
         "var v_i = 0\nvar v_n = 0\nwhile v_i < 3\nUtils.mathExprI v_i + 1 -> v_i\nreturn\nv_n = 9\nendWhile\n"
         "echo v_i / v_n -> v_result",
         "3/0"},
        {"return ends script", "v_result = a\nreturn\nv_result = b", "a"},
        {"return in if skips endIf", "v_result = a\nif 1\nreturn\nendIf\nv_result = b", "a"},
        {"nested rem blocks", "var v_r = a\nbeginRem\nbeginRem\nendRem\nv_r = x\nendRem\nv_result = v_r", "a"},
        {"rem hides keywords", "var v_r = a\nbeginRem\nif 1\nendWhile\nendRem\nv_result = v_r", "a"},
        {"dry run keeps variables", "var v_r = a\nbeginNoExecution\nUtils.mathExprI 1 + 1 -> v_r\nendNoExecution\nv_result = v_r",
         "a"},
        {"dry run still assigns", "var v_r = a\nbeginNoExecution\nv_r = b\nendNoExecution\nv_result = v_r", "b"},
        {"rem line", "rem v_result = x\nv_result = y", "y"},
    };
    for (const ScriptCase& c : cases) {
        EXPECT_EQ(runText(c.text), c.result) << c.what;
        // Holds even where return leaves an open if, so ending a script must also close its
        // blocks.
        EXPECT_EQ(m_console.getDepth(), 0) << c.what;
    }
}

struct ErrorCase {
    const char* text;
    // The text after the "Error name: " prefix; the name is the script's file, or empty for typed
    // lines.
    const char* message;
};

TEST_F(ConsoleScriptTest, MalformedBlocksReportAndLeaveConsoleUsable)
{
    // A missing right side is reported ahead of an unknown operator: "5 => 3" complains about
    // "=>", while "5 =>" is a plain syntax error like "5 >". A missing file in an inner run or
    // include is an error of that line, and the outer script still succeeds.
    const ErrorCase cases[] = {
        {"endRem", "Can not have a \"endRem\" without a \"beginRem\"!"},
        {"endNoExecution", "Can not have a \"endNoExecution\" without a \"beginNoExecution\"!"},
        {"if", "\"if\" requires a expression!"},
        {"if 1 = 1 1\nendIf", "Syntax error in boolean expression!"},
        {"if 5 => 3", "Error: Unknown operand in expression \"=>\"!"},
        {"if 5 >", "Error: Syntax error in expression!"},
        {"if v_missing", "Unknown variable v_missing!"},
        {"else", "Can not have an \"else\" without an \"if\"!"},
        {"if 1\nelse\nelse\nendIf", "Can not have an \"else\" after an \"else\"!"},
        {"if 1\nelse\nelseIf 1\nendIf", "Can not have an \"elseIf\" after an \"else\"!"},
        {"elseIf 1", "Can not have an \"elseIf\" without an \"if\"!"},
        {"if 0\nelseIf\nendIf", "\"elseIf\" requires a expression!"},
        {"if 0\nelseIf 1 = 1 1\nendIf", "Syntax error in boolean expression!"},
        {"endIf", "Can not have an \"endIf\" without an \"if\"!"},
        {"if 1\nendIf x\nendIf", "\"endIf\" takes no arguments!"},
        {"if 1\nelse x\nendIf", "\"else\" takes no arguments!"},
        {"while", "\"while\" requires a expression!"},
        {"while 1 = 1 1", "Syntax error in boolean expression!"},
        {"while 5 =>", "Error: Syntax error in expression!"},
        {"while v_missing < 3", "Unknown variable v_missing!"},
        {"endWhile", "Can not have a \"endWhile\" without a \"while\"!"},
        {"while 0\nendWhile x\nendWhile", "\"endWhile\" takes no arguments!"},
        {"beginNoExecution\nUtils.modI 1 2 3\nendNoExecution", "Too many arguments, the max no of arguments is 2!"},
        {"frobnicate now", "Wrong syntax!"},
        {"Nothing.here", "Unknown object or method!"},
        {"run missing", "Could not open file: missing.con!"},
        {"include missing", "Could not open file: missing.inc!"},
    };
    for (const ErrorCase& c : cases) {
        runText(c.text);
        EXPECT_TRUE(printed(m_console, std::string("Error t.con: ") + c.message)) << c.text;
        EXPECT_EQ(m_console.getDepth(), 0) << c.text;
    }
    // Declaring, assigning and reading a variable shows that no block from the failed scripts
    // still swallows lines.
    EXPECT_EQ(type("var v_alive = 1\nv_alive = 2\nv_alive"), "2");
}

TEST_F(ConsoleScriptTest, BlockDepthLimits)
{
    std::string rems, dryRuns;
    // Eleven openings without an end exceed the depth allowed for either kind of block.
    for (int i = 0; i < 11; ++i) {
        rems += "beginRem\n";
        dryRuns += "beginNoExecution\n";
    }
    runText(rems);
    EXPECT_TRUE(printed(m_console, "Error t.con: \"beginRem\" max depth has been reached!"));
    runText(dryRuns);
    EXPECT_TRUE(printed(m_console, "Error t.con: \"beginNoExecution\" max depth has been reached!"));
    // Blocks opened in a run script end with it.
    EXPECT_EQ(type("var v_x = 1\nv_x"), "1");
}

TEST_F(ConsoleScriptTest, WhileStopsAfterThousandPasses)
{
    // The counter rises once per pass, so 1000 is the number of passes made. The loop is then
    // broken off and the script goes on with its next line, which is how v_result gets set.
    EXPECT_EQ(runText("var v_i = 0\nwhile 1\nUtils.mathExprI v_i + 1 -> v_i\nendWhile\nv_result = v_i"), "1000");
    EXPECT_TRUE(printed(m_console, "Error t.con: Number of loops in while loop exceeded 1000, breaking!!"));
    EXPECT_TRUE(printed(m_console, "Error t.con (3)"));
}

// A loop that doubles a value ends with the bound's error on every pass
// past it, not with the process out of memory.
TEST_F(ConsoleScriptTest, DoublingLoopEndsWithTheValueBound)
{
    halvo::test::MessageCapture capture;
    // The echo joins its words without spaces, so the length doubles from 2. Pass 19 reaches 2^20
    // = 1048576, which is still allowed, and passes 20 to 24 are refused. The counter reaching 24
    // shows that the error ends the line and not the loop.
    std::string result = runText("var v_a = ab\nvar v_i = 0\nwhile v_i < 24\necho v_a v_a -> v_a\n"
                                 "Utils.mathExprI v_i + 1 -> v_i\nendWhile\nv_result = v_i");
    EXPECT_EQ(result, "24");
    EXPECT_TRUE(printed(m_console, "Error t.con: Value too long, the max no of characters is 1048576!"));
    EXPECT_EQ(m_console.getDepth(), 0);
}

// Blocks and return need a level of their own, which run opens for a script but a typed line does
// not have.
TEST_F(ConsoleScriptTest, KeywordsRefusedOnTopLevel)
{
    const ErrorCase cases[] = {
        {"if 1", "\"if\" not allowed on the highest level!"},
        {"while 1", "\"while\" not allowed on the highest level!"},
        {"beginRem", "\"beginRem\" not allowed on the highest level!"},
        {"beginNoExecution", "\"beginNoExecution\" not allowed on the highest level!"},
        {"return", "\"return\" not allowed on the highest level!"},
    };
    for (const ErrorCase& c : cases) {
        type(std::string(c.text) + "\n");
        EXPECT_TRUE(printed(m_console, std::string("Error : ") + c.message)) << c.text;
    }
    // An included script runs on the level of the typed line.
    write("top.inc", "if 1\nreturn\n");
    type("include top one\n");
    EXPECT_TRUE(printed(m_console, "Error top.inc: \"if\" not allowed on the highest level!"));
    EXPECT_TRUE(printed(m_console, "Error top.inc: \"return\" not allowed on the highest level!"));
    // Since the include shared the typed line's level, its argument is still there for the next
    // line.
    EXPECT_EQ(type("v_arg1"), "one");
}

TEST_F(ConsoleScriptTest, ArgumentsAndResults)
{
    // echo joins the values without spaces. With "a", "" and "c" v_noArg is 3, as the empty
    // argument counts too, and the unset v_arg8 prints as nothing: "3:a,,".
    write("args.con", "echo v_noArg : v_arg1 , v_arg2 , v_arg8 -> v_result");
    std::string result;
    ASSERT_TRUE(m_console.run("args", {"a", "", "c"}, result));
    EXPECT_EQ(result, "3:a,,");

    // Listing the variables of a running script (none on level 0 yet).
    write("list.con", "Console.listVariables -> v_result");
    ASSERT_TRUE(m_console.run("list", {"p"}, result));
    EXPECT_EQ(result, "v_arg1 p (1)\nv_arg2  (1)\nv_arg3  (1)\nv_arg4  (1)\nv_arg5  (1)\nv_arg6  (1)\nv_arg7  (1)\n"
                      "v_arg8  (1)\nv_noArg 1 (1)\nv_result  (1)\n");

    // The caller's result of a run line is the script's v_result.
    type("run args x y -> v_r\n");
    EXPECT_EQ(type("v_r\n"), "2:x,y,");

    // An include works in the includer's level and overwrites its arguments.
    write("inc.inc", "v_result = fromInclude\nvar v_shared = s");
    // The include replaces v_arg1 "o" with "z" and leaves v_result and v_shared behind for the
    // includer, hence "z" + "fromInclude" + "s".
    write("outer.con", "include inc z\necho v_arg1 v_result v_shared -> v_result");
    ASSERT_TRUE(m_console.run("outer", {"o"}, result));
    EXPECT_EQ(result, "zfromIncludes");
    // v_shared belonged to the level of outer.con and went away with it.
    EXPECT_EQ(m_console.findVariable("v_shared"), nullptr);

    // An empty script runs nothing and leaves the caller's result alone.
    write("empty.con", "");
    result = "kept";
    EXPECT_TRUE(m_console.run("empty", {}, result));
    EXPECT_EQ(result, "kept");

    // A name holding a dot gets no extension.
    write("data.old/file", "v_result = plain");
    // The dot in the folder name is enough, so the file is opened as "file" and not "file.con".
    ASSERT_TRUE(m_console.run("data.old/file", {}, result));
    EXPECT_EQ(result, "plain");

}

TEST_F(ConsoleScriptTest, MissingFileFailsTheLine)
{
    halvo::test::MessageCapture capture;
    std::string result;
    EXPECT_FALSE(m_console.run("tools", {}, result));
    // On failure the result carries the error text instead of a script result; the same text is
    // printed when a typed line started the run.
    EXPECT_EQ(result, "Could not open file: tools.con!");
    EXPECT_TRUE(capture.contains(DTWarning, "Couldn't open console script \"tools.con\""));
    type("run tools -> v_r\n");
    EXPECT_TRUE(printed(m_console, "Error : Could not open file: tools.con!"));
}

TEST_F(ConsoleScriptTest, RelativePaths)
{
    write("Objects/Tanks/Tank.con", "run Gun -> v_result");
    write("Objects/Tanks/Gun.con", "Console.workingPath -> v_result");
    m_console.setUseRelativePaths(true);
    std::string result;
    // The leading slash is dropped and the backslash counts as a separator. Tank.con then finds
    // "Gun" beside itself, because the working path follows the folder of the running script.
    ASSERT_TRUE(m_console.run("/Objects\\Tanks/Tank", {}, result));
    EXPECT_EQ(result, "Objects/Tanks/");
    // The working path is put back once the outer script ends.
    EXPECT_EQ(m_console.getWorkingPath(), "");

    EXPECT_FALSE(m_console.run("/Settings/x.con", {}, result));
    // The run error repeats the path as given, while the include error below shows it without the
    // leading slash.
    EXPECT_EQ(result, "Could not open file: /Settings/x.con!");
    EXPECT_FALSE(m_console.include("/Settings/x.con", {}, result));
    EXPECT_EQ(result, "Could not open file: Settings/x.con!");
}

TEST_F(ConsoleScriptTest, ScriptCrcTrace)
{
    halvo::test::MessageCapture capture;
    turnOnAllDebug(DTDebug);
    const std::string a = "var v_a = 1\n";
    const std::string b = "var v_b = 2";
    write("a.con", a);
    write("b.inc", b);
    m_console.setCrcEnabled(true);
    // The sum runs on across scripts, so it has to start from a known value.
    m_console.resetCrc();
    std::string result;
    ASSERT_TRUE(m_console.run("a", {}, result));
    ASSERT_TRUE(m_console.include("b", {}, result));
    uint32_t expected = 0;
    // A newline is added after each file, even after one that already ends with it: a.con
    // contributes "var v_a = 1" and two newlines, b.inc one.
    std::string read = a + "\n" + b + "\n";
    updateCrc32(expected, read.data(), static_cast<int32_t>(read.size()));
    EXPECT_EQ(m_console.getCrc(), expected);
    EXPECT_TRUE(capture.contains(DTDebug, "CRC32: (run) a"));
    EXPECT_TRUE(capture.contains(DTDebug, "CRC32: (include) b"));

    m_console.setCrcEnabled(false);
    ASSERT_TRUE(m_console.run("a", {}, result));
    // Switching the sum off keeps its last value, so running a.con again must not change it.
    EXPECT_EQ(m_console.getCrc(), expected);
}

TEST_F(ConsoleScriptTest, ScriptStartedFromLineHasAtMostItsRights)
{
    // Switches echo off directly and errors off through a nested run, so both flags together show
    // whether the rights reach further scripts.
    write("admin.inc", "Console.echo 0\nrun other\nConsole.access -> v_result");
    write("other.con", "Console.echoErrors 0");
    m_console.setAccess(c_endUserAccess);

    // A typed include runs the script with the typist's end-user rights.
    type("include admin\n");
    EXPECT_TRUE(m_console.getEcho());
    EXPECT_TRUE(m_console.getEchoErrors());
    EXPECT_TRUE(printed(m_console, "Error admin.inc: Unauthorised method!"));
    // A typed run is ignored without full access.
    type("run admin\n");
    EXPECT_TRUE(m_console.getEcho());

    // The program itself runs scripts with the rights of script files.
    std::string result;
    ASSERT_TRUE(m_console.include("admin", {}, result));
    // Console.access still answers the console's own end-user value 1, although the script's lines
    // ran with the rights of script files.
    EXPECT_EQ(result, "1");
    EXPECT_FALSE(m_console.getEcho());
    EXPECT_FALSE(m_console.getEchoErrors());

    // The limit ends with the line: later typed lines are as before.
    m_console.setAccess(c_fullAccess);
    type("Console.echo 1\n");
    EXPECT_TRUE(m_console.getEcho());
}

// A settings script runs the commands its caller names, "rem" lines, comment
// blocks and "run" of further scripts, which are read the same way; every
// other line is refused as an error of its line. Afterwards the console
// runs scripts as ever.
TEST_F(ConsoleScriptTest, ASettingsScriptRunsOnlyItsSettings)
{
    int quits = 0;
    m_console.setQuitCallback([&] { ++quits; });
    write("settings.con", "rem a profile\nProbe.value 5\nbeginRem\nProbe.value 6\nendRem\n"
                          "var v_x = 1\nalias q quit\nquit\nexit\ninclude other\necho hi\nConsole.echo 0\n"
                          "v_result = 3\nrun nested\n");
    write("nested.con", "Probe.sink 7\nConsole.echoErrors 0\n");
    write("other.inc", "Probe.value 9\n");
    // The predicate is asked about a line's command word, so any name beginning with "Probe." is
    // admitted.
    const auto isSetting = [](std::string_view word) { return word.starts_with("Probe."); };
    std::string result;
    ASSERT_TRUE(m_console.runSettingsScript("settings", isSetting, result));
    // Probe.value first sets 5, and Probe.sink in the nested script sets 7 last, which shows that
    // the run line was followed.
    EXPECT_EQ(halvo::test::g_probeValue, 7);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(m_console.getEcho());
    EXPECT_TRUE(m_console.getEchoErrors());
    const std::vector<std::string> lines = halvo::test::outputOf(m_console);
    // The eight are var, alias, quit, exit, include, echo, Console.echo and the v_result
    // assignment. The rem line, the comment block and the run line are not counted.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Error settings.con: Not a setting!"), 8);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Error nested.con: Not a setting!"), 1);
    // The same script run as a script does it all.
    ASSERT_TRUE(m_console.run("nested", {}, result));
    // Console.echoErrors was refused in nested.con before and works now, so the restriction ended
    // with the settings script.
    EXPECT_FALSE(m_console.getEchoErrors());
}

TEST_F(ConsoleScriptTest, OversizedScriptIsRefused)
{
    // One byte over the limit of 8388608, the smallest size that must be refused.
    write("big.con", std::string(Console::c_maxScriptFileSize + 1, '\n'));
    halvo::test::MessageCapture capture;
    std::string result;
    EXPECT_FALSE(m_console.run("big", {}, result));
    EXPECT_EQ(result, "Could not read file: big.con!");
    ASSERT_EQ(capture.texts(DTError).size(), 1u);
    // The printed result names just the file; the size limit appears in the debug error.
    EXPECT_NE(capture.texts(DTError)[0].find("more than the 8388608"), std::string::npos);
}

TEST_F(ConsoleScriptTest, RecursiveScriptsStop)
{
    // Each file names itself with no end condition, so only the console's own nesting bound stops
    // them.
    write("self.con", "run self");
    write("self.inc", "include self");
    std::string result;
    // Success, because the outermost file was opened; the refusal happens in a line deep inside.
    EXPECT_TRUE(m_console.run("self", {}, result));
    EXPECT_TRUE(m_console.include("self", {}, result));
    EXPECT_EQ(m_console.getDepth(), 0);
    EXPECT_FALSE(m_console.run("missingToo", {}, result));
    EXPECT_EQ(type("echo ok\n"), "ok");
}

// A script that runs itself twice would open 2^32 files before the nesting
// bound: the files opened under one script are bounded, each bound is
// reported once, and the next script starts with the whole allowance again.
TEST_F(ConsoleScriptTest, AScriptRunningItselfTwiceEnds)
{
    write("twice.con", "run twice\nrun twice");
    write("once.con", "run leaf");
    write("leaf.con", "var v_x = 1");
    halvo::test::MessageCapture capture;
    std::string result;
    EXPECT_TRUE(m_console.run("twice", {}, result));
    const std::vector<std::string> warnings = capture.texts(DTWarning);
    // The first line of each copy nests until the depth bound. Unwinding then runs the second
    // lines, which keep opening files until 16384 is reached. Both bounds are hit many times, so a
    // count of 1 proves that repeats stay silent.
    for (const char* bound : {"Could not run file: twice.con, max 16384", "Could not run file: twice.con, max script depth"})
        EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                                [bound](const std::string& w) { return w.starts_with(bound); }),
                  1)
            << bound;
    EXPECT_EQ(m_console.getDepth(), 0);
    capture.clear();
    EXPECT_TRUE(m_console.run("once", {}, result));
    // once.con opens a further file, which would bring a warning if the used-up allowance had
    // carried over.
    EXPECT_TRUE(capture.texts(DTWarning).empty());
}

TEST_F(ConsoleScriptTest, ArchiveScriptsRestrictViewCommandsForEndUsers)
{
    halvo::test::registerIoFileClasses(); // archives make their streams through the class registry
    halvo::test::ZipBuilder zip;
    zip.add("pack/view.con", "ScriptTestView.setting 3");
    write("pack.zip", zip.finish());
    write("disk.con", "rem");
    ZipArchiveHandler* handler = new ZipArchiveHandler;
    m_files.manager()->addArchiveHandler(handler);
    // Gives up the test's own reference; the file manager still has the handler for the mount that
    // follows.
    handler->release();
    ASSERT_TRUE(m_files.manager()->mountArchive("", "pack.zip"));

    m_console.setAccess(c_endUserAccess);
    type("ScriptTestView.setting 1\n");
    // Before any archive script has run, the end-user bit in the mask is enough for a typed line.
    EXPECT_EQ(g_viewSetting, 1);

    std::string result;
    ASSERT_TRUE(m_console.run("pack/view", {}, result));
    EXPECT_TRUE(m_console.getFromArchive());
    EXPECT_EQ(g_viewSetting, 3); // script lines have full access
    type("ScriptTestView.setting 2\n");
    // Still 3: after the archive run the view bit in the mask makes the command off limits for the
    // end user, though the end-user bit is set as well.
    EXPECT_EQ(g_viewSetting, 3);
    EXPECT_TRUE(printed(m_console, "Error : Unauthorised method!"));

    // An include does not change the record; a run from disk clears it.
    ASSERT_TRUE(m_console.include("disk.con", {}, result));
    EXPECT_TRUE(m_console.getFromArchive());
    ASSERT_TRUE(m_console.run("disk", {}, result));
    EXPECT_FALSE(m_console.getFromArchive());
    type("ScriptTestView.setting 2\n");
    EXPECT_EQ(g_viewSetting, 2);
}

TEST_F(ConsoleScriptTest, LongLinesAndFullLevelStack)
{
    // Ten nested ifs fill the ten levels; the script still ends cleanly.
    std::string deep = "var v_r = start\n";
    // v_r is declared outside the ifs, so the assignment on the innermost level changes that
    // variable and its value outlives all ten endIfs.
    for (int i = 0; i < 10; ++i)
        deep += "if 1\n";
    deep += "v_r = inner\n";
    for (int i = 0; i < 10; ++i)
        deep += "endIf\n";
    deep += "v_result = v_r\n";
    // A line of over 2000 characters comes after v_result is set and must not disturb it.
    deep += "echo " + std::string(2000, 'x') + "\n";
    EXPECT_EQ(runText(deep), "inner");
    EXPECT_EQ(m_console.getDepth(), 0);
    EXPECT_EQ(type("echo fine\n"), "fine");
}

} // namespace
