/*
 * Runs console command lines through a Console and compares the text that comes back with exact
 * expected strings. The fixture registers the bindings and sends lines through executeLine with
 * c_totalAccess, so parsing, command lookup and result formatting are checked together. Where
 * output, history or the console's own access level matters, tests call execute with flags
 * instead. Some commands depend on surrounding state: a DiskFileManager must exist before
 * fileManager methods are found, and script names are resolved against the working folder. The
 * last test asks the introspection functions directly, without a console.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/ConsoleIntrospection.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace {

// GoogleTest builds a new fixture object for each test, so settings changed on m_console in one
// test do not reach the next.
class ConsoleCommandsTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so the registration has to tolerate being repeated
    // within one process.
    void SetUp() override { halvo::test::registerIoBindings(); }

    // Runs one line as a script line; the outcome's text (result or error).
    std::string line(const std::string& text, LineOutcome expected = LOResult)
    {
        // The outcome is checked here and the text is handed back, so callers compare only the
        // text. A wrong outcome is recorded without ending the test, and the message names the
        // line that caused it.
        std::string result;
        EXPECT_EQ(m_console.executeLine(text, result, c_totalAccess), expected) << text;
        return result;
    }

    Console m_console{true};
};

struct CommandCase {
    const char* line;
    const char* result;
};

TEST_F(ConsoleCommandsTest, ResultsOfCommands)
{
    const char* notFound = "ERROR: Objectname or/and functionname are invalide";
    // Rows share one console and run in order, so moving a row can break later ones:
    // "Console.echo" reads 1, "Console.echo 0" changes it, and getEcho then reads 0. The same
    // command reads without an argument and sets with one, a set giving empty text. Setting
    // maxLineSize to 200 reads back as 126, so the value is limited rather than stored as given.
    // Object and function names match in any case, as the "console LISTVARIABLES" row shows.
    const CommandCase cases[] = {
        {"Console.echo", "1"},
        {"Console.echo 0", ""},
        {"Console.getEcho", "0"},
        {"Console.setEcho 1", ""},
        {"Console.echoErrors", "1"},
        {"Console.access", "2"},
        {"Console.maxLineSize", "77"},
        {"Console.maxLineSize 200", ""},
        {"Console.maxLineSize", "126"},
        {"Console.maxHistorySize", "1024"},
        {"Console.maxCommandHistorySize", "10"},
        {"Console.useRelativePaths", "0"},
        {"Console.workingPath Objects/", ""},
        {"Console.workingPath", "Objects/"},
        {"Console.bindKeyToConsoleScript 12 keys/f12", "1"},
        {"Console.bindKeyToConsoleScript 13 keys/f13", "0"},
        {"Console.getArgumentTypes Console bindKeyToConsoleScript", "int std::string"},
        {"Console.getArgumentTypes Console run", "std::string std::string std::string std::string std::string"},
        {"Console.getArgumentTypes Console getEcho", "bool"},
        {"Console.getArgumentTypes Utils modI", "int int"},
        {"Console.getArgumentTypes Console getArgumentTypes", "std::string std::string"},
        {"Console.getArgumentTypes No such", notFound},
        {"Console.getReturnType console LISTVARIABLES", "std::string"},
        {"Console.getReturnType Console bindKeyToConsoleScript", "bool"},
        {"Console.getReturnType Console nothing", notFound},
        {"Console.isDynamic Console echo", "0"},
        {"Console.isDynamic fileManager fileExists", notFound}, // inactive without a file manager
        {"Console.getActiveMethods nothing", ""},
        {"Console.listConstants", ""},
    };
    for (const CommandCase& c : cases)
        EXPECT_EQ(line(c.line), c.result) << c.line;

    // Must be created after the table has run, because a row there expects the fileManager lookup
    // to fail. The same line now finds the method.
    halvo::test::DiskFileManager files;
    EXPECT_EQ(line("Console.isDynamic fileManager fileExists"), "1");
}

TEST_F(ConsoleCommandsTest, ActiveMethodsOfConsole)
{
    // The expected text fixes the order of the names as well as the set, with a newline after each
    // one, including the last.
    EXPECT_EQ(line("Console.getActiveMethods console"),
              "workingPath\naccess\nrun\necho\nechoErrors\nlistVariables\nlistConstants\nbindKeyToConsoleScript\n"
              "getArgumentTypes\ngetReturnType\nisDynamic\ngetActiveMethods\nmaxLineSize\nmaxHistorySize\n"
              "maxCommandHistorySize\nuseRelativePaths\n");
    EXPECT_EQ(io::getActiveMethods("CONSOLE"), io::getActiveMethods("console"));
}

TEST_F(ConsoleCommandsTest, ListingsDefaultToTheirPrefix)
{
    // Defined out of order, v_b before v_A, so the expected listing shows sorted names and not the
    // order of definition.
    m_console.defineVariable("v_b", "2");
    m_console.defineVariable("v_A", "1");
    m_console.defineConstant("c_k", "7");
    // Variables defined after this belong to level 1, which the listing shows as "(1)" after the
    // value of v_c; those of the base level carry no suffix.
    m_console.pushLevel();
    m_console.defineVariable("v_c", "3");
    EXPECT_EQ(line("Console.listVariables"), "v_A 1\nv_b 2\nv_c 3 (1)\n");
    // A "v_" token would be replaced by its value; a shorter prefix works.
    EXPECT_EQ(line("Console.listVariables V"), "v_A 1\nv_b 2\nv_c 3 (1)\n");
    // A prefix that matches nothing is still a normal result with empty text, not an error.
    EXPECT_EQ(line("Console.listVariables x"), "");
    EXPECT_EQ(line("Console.listConstants"), "c_k 7\n");
}

TEST_F(ConsoleCommandsTest, HistoryLimitsDropOldestLines)
{
    std::string discarded;
    for (int i = 0; i < 5; ++i)
        m_console.print("out " + std::to_string(i));
    // Five lines cut to three lose "out 0" and "out 1". With EFNone the command adds no output
    // line of its own, which would otherwise push out "out 2" as well.
    m_console.execute("Console.maxHistorySize 3\n", discarded, EFNone);
    EXPECT_EQ(halvo::test::outputOf(m_console), (std::vector<std::string>{"out 2", "out 3", "out 4"}));

    for (const char* l : {"rem a", "rem b", "rem c"})
        m_console.execute(std::string(l) + "\n", discarded, EFAddToHistory);
    // This line is recorded in the history it shortens: four entries are cut to two, leaving "rem
    // c" and the command itself, stored without its newline.
    m_console.execute("Console.maxCommandHistorySize 2\n", discarded, EFAddToHistory);
    EXPECT_EQ(std::vector<std::string>(m_console.getCommandHistory().begin(), m_console.getCommandHistory().end()),
              (std::vector<std::string>{"rem c", "Console.maxCommandHistorySize 2"}));
}

TEST_F(ConsoleCommandsTest, EchoSettingAndRun)
{
    // Declared first so that it is destroyed last, after the working folder and file manager
    // objects that are set up on top of it.
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder folder(dir.path());
    halvo::test::DiskFileManager files;
    // The access level 3 serves as a mark that the script has run. Its last line sets v_result,
    // yet Console.run still answers "1".
    dir.writeFile("s.con", "Console.access 3\nv_result = ignored");
    line("Console.echo 0");
    // Counted after echo is switched off, so only the echo line run from a file can change the
    // number.
    size_t before = m_console.copyOutputLines().size();
    std::string discarded;
    m_console.execute("echo hidden\n", discarded, EFFromFile);
    EXPECT_EQ(m_console.copyOutputLines().size(), before);

    // The script name and four more words make five arguments, the most that Console.run accepts;
    // the last check of this test passes six.
    EXPECT_EQ(line("Console.run s.con a b c d"), "1");
    EXPECT_EQ(m_console.getAccess(), 3);
    EXPECT_EQ(line("Console.run missing"), "0");
    // Names on console lines keep to the working folder.
    m_console.setAccess(c_fullAccess);
    // The absolute path names the same file that ran above. Access was reset just before, so
    // finding it unchanged afterwards proves that the script did not run.
    EXPECT_EQ(line("Console.run " + dir.path() + "/s.con"), "0");
    EXPECT_EQ(m_console.getAccess(), c_fullAccess);
    EXPECT_EQ(line("Console.bindKeyToConsoleScript 1 ../s"), "0");
    line("Console.workingPath Scripts/");
    // A refused path leaves the earlier value in place, so "Scripts/" is still read back.
    line("Console.workingPath /etc/");
    EXPECT_EQ(m_console.getWorkingPath(), "Scripts/");
    // Comparing rfind at position 0 with 0 tests for a prefix, as the rest of the message may vary
    // with the temporary directory. Unlike Console.run, which answers "0", a refused include is an
    // error outcome.
    EXPECT_EQ(line("include " + dir.path() + "/s.con", LOError).rfind("include: refused path", 0), 0u);
    EXPECT_EQ(line("Console.run a b c d e f", LOError), "Too many arguments, the max no of arguments is 5!");
}

TEST_F(ConsoleCommandsTest, CommandsActOnTheExecutingConsole)
{
    // A second console shows that a command changes the console executing it, and neither the
    // fixture's console nor io::mainConsole.
    Console other(true);
    std::string result;
    ASSERT_EQ(other.executeLine("Console.echo 0", result, c_totalAccess), LOResult);
    EXPECT_FALSE(other.getEcho());
    EXPECT_TRUE(m_console.getEcho());
    EXPECT_TRUE(io::mainConsole->getEcho());

    // Typed lines of a console without full access cannot reach them.
    other.setAccess(c_endUserAccess);
    // No access level is passed to execute, so the console's own level decides. Even with
    // EFQuietErrors the refusal ends up as the last output line, with "Error: " in front.
    other.execute("Console.echo 1\n", result, EFPrintResults | EFQuietErrors);
    EXPECT_FALSE(other.getEcho());
    EXPECT_EQ(other.copyOutputLines().back(), "Error: Unauthorised method!");
}

TEST(ConsoleIntrospection, AnswersFromTheRegistry)
{
    halvo::test::registerIoBindings();
    EXPECT_EQ(io::getArgumentTypes("utils", "MODI"), "int int");
    EXPECT_EQ(io::getArgumentTypes("Console", "getActiveMethods"), "std::string");
    // The listed types include arguments that may be left out: echoErrors shows bool here, though
    // it is also called without any argument above.
    EXPECT_EQ(io::getArgumentTypes("Console", "echoErrors"), "bool");
    EXPECT_EQ(io::getReturnType("Utils", "expr"), "bool");
    EXPECT_EQ(io::isDynamic("Console", "run"), "0");
    // An empty function or object name gives the same text as an unknown one.
    EXPECT_EQ(io::getReturnType("Utils", ""), "ERROR: Objectname or/and functionname are invalide");
    EXPECT_EQ(io::isDynamic("", "run"), "ERROR: Objectname or/and functionname are invalide");
}

} // namespace
