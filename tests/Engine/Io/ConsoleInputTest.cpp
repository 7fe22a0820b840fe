/*
 * Drives a Console through its key interfaces and compares the input line, command history,
 * printed lines and display rows with literal expectations. Keys arrive through handleKey,
 * typeCharacter, a GameInput or bound script keys, and their effect is read back from the
 * console's getters. The test commands gather in one list during static initialization, and the
 * fixture registers that list with the process-wide registry before its first test body runs.
 * Registered methods then stay for the whole process, while the Console itself is new for each
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/Input.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace {

// Objects for completion: "sound" and "soundMixer", and one full-access command.
ConsoleMethodList& inputTestMethods()
{
    // A function-local static is built on first use, so the definitions below can already add to
    // it during static initialization.
    static ConsoleMethodList list;
    return list;
}
int g_volume = 0;
// The order from here to s_secret matters: a scope gives its object name and access to the
// commands defined after it, until the next scope. Defined above s_secretScope, "secret" would
// land on soundMixer with end-user access.
ConsoleObjectScope s_soundScope("sound", c_endUserAccess);
auto s_volume = consoleVariable(inputTestMethods(), "volume", &g_volume);
// The default covers the trailing int, which is why Completion expects the signature "string
// [int]".
auto s_play = consoleCommand(inputTestMethods(), "play", [](const std::string&, int) {}, consoleDefaults(0));
ConsoleObjectScope s_mixerScope("soundMixer", c_endUserAccess);
auto s_mute = consoleCommand(inputTestMethods(), "mute", [] {});
ConsoleObjectScope s_secretScope("sound", c_fullAccess);
auto s_secret = consoleCommand(inputTestMethods(), "secret", [] {});

enum : unsigned char { PageBack = 2, PageForward = 6, Backspace = 8, Tab = 9, Enter = 13, Next = 14, Previous = 16, Clear = 127 };

class ConsoleInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvo::test::registerIoBindings();
        // SetUp runs before every test, but a static is initialized once, so the list is
        // registered a single time per process.
        static bool registered = ConsoleMethodRegistry::instance().registerMethods(inputTestMethods());
        (void)registered;
    }

    void typeText(const std::string& text)
    {
        // Where char is signed, the cast keeps characters above 127 from turning into negative key
        // codes.
        for (char c : text)
            m_console.handleKey(static_cast<unsigned char>(c));
    }
    std::string input() const { return m_console.getInputLine(); }
    void enter(const std::string& line)
    {
        m_console.handleKey(Clear);
        typeText(line);
        m_console.handleKey(Enter);
    }
    // The lines printed while f runs.
    template <class F>
    std::vector<std::string> printedBy(F f)
    {
        // The new lines are found by position, which holds only while the console drops no old
        // output during f.
        size_t before = m_console.copyOutputLines().size();
        f();
        const auto& lines = m_console.copyOutputLines();
        return {lines.begin() + static_cast<long>(before), lines.end()};
    }
    std::vector<std::string> display(int rows)
    {
        std::vector<std::string> lines;
        m_console.getDisplayLines(rows, lines);
        return lines;
    }

    Console m_console{true};
};

TEST_F(ConsoleInputTest, EditingKeys)
{
    // The input line stops growing at 77 characters, so the last three of the 80 are dropped and
    // one Backspace leaves 76.
    typeText(std::string(80, 'a'));
    EXPECT_EQ(input(), std::string(77, 'a'));
    m_console.handleKey(Backspace);
    EXPECT_EQ(input(), std::string(76, 'a'));
    m_console.handleKey(Clear);
    EXPECT_EQ(input(), "");
    m_console.handleKey(Backspace); // nothing to remove
    m_console.handleKey(0);
    EXPECT_EQ(input(), "");
    typeText("\x01x");
    EXPECT_EQ(input(), "\x01x"); // other control characters are inserted

    // Enter runs the line with echo, printed result and history, then empties it.
    m_console.handleKey(Clear);
    std::vector<std::string> lines = printedBy([&] {
        typeText("echo hi");
        m_console.handleKey(Enter);
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"> echo hi", "Echo: hi"}));
    EXPECT_EQ(input(), "");
    EXPECT_EQ(m_console.getCommandHistory().back(), "echo hi");
}

struct HistoryCase {
    std::vector<unsigned char> keys;
    std::vector<std::string> shown; // the input line after each key
};

TEST_F(ConsoleInputTest, HistoryBrowsing)
{
    for (const char* line : {"rem one", "rem two", "rem three", "rem four"})
        enter(line);
    // Browsing behaves like an index that starts at the oldest entry and wraps. With four entries
    // Previous goes from 0 to 3 ("rem four") and then down, while a first Next goes from 0 to 1
    // and so shows "rem two", not "rem one". Previous followed by Next goes 0, 3, 0.
    const HistoryCase cases[] = {
        {{Previous, Previous, Previous, Previous, Previous}, {"rem four", "rem three", "rem two", "rem one", "rem four"}},
        {{Next}, {"rem two"}},
        {{Next, Next, Next, Next}, {"rem two", "rem three", "rem four", "rem one"}},
        {{Previous, Next}, {"rem four", "rem one"}},
    };
    for (const HistoryCase& c : cases) {
        m_console.handleKey(Clear); // any other key starts browsing anew
        std::vector<std::string> shown;
        for (unsigned char key : c.keys) {
            m_console.handleKey(key);
            shown.push_back(input());
        }
        EXPECT_EQ(shown, c.shown);
    }

    // Repeats are stored once; the limit drops the oldest entries.
    enter("rem four");
    // Repeating the newest line leaves the count at four, so the limit of two set next has exactly
    // "rem one" and "rem two" to drop.
    EXPECT_EQ(m_console.getCommandHistory().size(), 4u);
    m_console.setMaxCommandHistorySize(2);
    EXPECT_EQ(std::vector<std::string>(m_console.getCommandHistory().begin(), m_console.getCommandHistory().end()),
              (std::vector<std::string>{"rem three", "rem four"}));

    Console empty(true);
    // With no history there is no entry to step to, and the input line must stay empty.
    empty.handleKey(Previous);
    EXPECT_STREQ(empty.getInputLine(), "");
}

struct PagingCase {
    int outputLines;
    std::vector<unsigned char> keys;
    std::vector<std::string> expected; // display of 10 rows
};

// The prompt takes one of the 10 rows, so 20 lines show 11 to 19. Once scrolled back, the row of
// plus signs takes another and eight output lines remain.
TEST_F(ConsoleInputTest, PagingAndDisplay)
{
    auto numbered = [](int from, int to) {
        std::vector<std::string> v;
        for (int i = from; i <= to; ++i)
            v.push_back("line " + std::to_string(i));
        return v;
    };
    auto with = [](std::vector<std::string> v, std::initializer_list<std::string> more) {
        v.insert(v.end(), more);
        return v;
    };
    const std::string plus(60, '+');
    // With 40 lines the top row moves from 31 to 15 in two PageBacks, eight lines a key. With 20
    // lines three PageBacks only get from 11 to 3, since scrolling stops before a whole further
    // page is missing. Seven lines fit the window, so PageBack changes nothing there, and typing
    // 'x' jumps back to the newest output.
    const PagingCase cases[] = {
        {20, {}, with(numbered(11, 19), {"> "})},
        {20, {PageBack, PageBack, PageBack}, with(numbered(3, 10), {plus, "> "})},
        {20, {PageBack, PageForward}, with(numbered(11, 19), {"> "})},
        {20, {PageBack, 'x'}, with(numbered(11, 19), {"> x"})},
        {7, {PageBack}, with(numbered(0, 6), {"> "})},
        {9, {}, with(numbered(0, 8), {"> "})},
        {40, {PageBack, PageBack}, with(numbered(15, 22), {plus, "> "})},
    };
    for (const PagingCase& c : cases) {
        Console console(true);
        for (int i = 0; i < c.outputLines; ++i)
            console.print("line " + std::to_string(i));
        for (unsigned char key : c.keys)
            console.handleKey(key);
        std::vector<std::string> lines;
        console.getDisplayLines(10, lines);
        EXPECT_EQ(lines, c.expected) << c.outputLines << " lines, " << c.keys.size() << " keys";
    }

    // Printing does not reset the scroll position.
    Console console(true);
    for (int i = 0; i < 20; ++i)
        console.print("line " + std::to_string(i));
    console.handleKey(PageBack);
    console.print("line 20");
    std::vector<std::string> lines;
    console.getDisplayLines(10, lines);
    // The second row from the end sits directly above the prompt, where the plus signs stand while
    // the view is scrolled back.
    EXPECT_EQ(lines[lines.size() - 2], plus);
    lines.clear();
    // Even with no rows to fill, the scroll marker and the prompt are still delivered.
    console.getDisplayLines(0, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{plus, "> "}));
}

struct CompletionCase {
    int access;
    const char* typed;
    int tabs;
    const char* completed;
    std::vector<std::string> printed;
};

// The first Tab extends the input to the longest prefix its candidates share, in their registered
// spelling: "so" fits sound and soundMixer and becomes "sound", while a single match also gets its
// "." or space. The second Tab echoes the input and lists the candidates, and a third lists
// signatures when they are methods. The registry is shared by the process, so registering another
// object that begins with "so" would change these results.
TEST_F(ConsoleInputTest, Completion)
{
    // Access 2 sees sound.secret and access 1 does not, so for the latter "sound.s" has no
    // candidate and stays as typed.
    const CompletionCase cases[] = {
        {2, "so", 1, "sound", {}},
        {2, "so", 2, "sound", {"> sound", "sound.", "soundMixer."}},
        {2, "so", 3, "sound", {"> sound", "sound.", "soundMixer."}},
        {2, "SOUNDm", 1, "soundMixer.", {}},
        {2, "sound.vo", 1, "sound.volume ", {}},
        {2, "Sound.PL", 1, "sound.play ", {}},
        {2, "sound.", 1, "sound.", {}},
        {2, "sound.", 2, "sound.", {"> sound.", "sound.volume ", "sound.play ", "sound.secret "}},
        {2, "sound.", 3, "sound.",
         {"> sound.", "sound.volume ", "sound.play ", "sound.secret ", "> sound.", "sound.volume [int] -> int",
          "sound.play string [int] -> void", "sound.secret -> void"}},
        {1, "sound.s", 1, "sound.s", {}},
        {1, "sound.", 2, "sound.", {"> sound.", "sound.volume ", "sound.play "}},
        {2, "sound.play x", 1, "sound.play x", {}},
        {2, "nothingLikeThis", 2, "nothingLikeThis", {"> nothingLikeThis"}},
    };
    for (const CompletionCase& c : cases) {
        // A new console per case makes the Tab count start from nothing.
        Console console(true);
        console.setAccess(c.access);
        console.setInputLine(c.typed);
        size_t before = console.copyOutputLines().size();
        for (int i = 0; i < c.tabs; ++i)
            console.handleKey(Tab);
        EXPECT_STREQ(console.getInputLine(), c.completed) << c.typed << " x" << c.tabs;
        const std::deque<std::string> lines = console.copyOutputLines();
        std::vector<std::string> printed(lines.begin() + static_cast<long>(before), lines.end());
        EXPECT_EQ(printed, c.printed) << c.typed << " x" << c.tabs;
    }
}

TEST_F(ConsoleInputTest, TypeCharacterReportsInputAndNewLines)
{
    std::string line = "unchanged";
    std::vector<std::string> added;
    // The line argument is overwritten with the current input, and added receives just the lines
    // printed by that call, none while characters are merely typed.
    m_console.typeCharacter('a', line, added);
    m_console.typeCharacter('b', line, added);
    EXPECT_EQ(line, "ab");
    EXPECT_TRUE(added.empty());

    m_console.typeCharacter('\r', line, added);
    EXPECT_EQ(line, "");
    EXPECT_EQ(added, (std::vector<std::string>{"> ab", "Error  (0): ab", "Error : Wrong syntax!"}));
    added.clear();
    m_console.typeCharacter('c', line, added);
    EXPECT_TRUE(added.empty());

    // 0xE0 then "H" is cursor up: the newest history entry.
    line = "unchanged";
    // The prefix alone must leave line untouched, hence the marker text "unchanged" set before it.
    m_console.typeCharacter(static_cast<char>(0xE0), line, added);
    EXPECT_EQ(line, "unchanged");
    m_console.typeCharacter('H', line, added);
    EXPECT_EQ(line, "ab");
    m_console.typeCharacter(static_cast<char>(0xE0), line, added);
    // "P" after the prefix is cursor down; with one history entry, stepping on wraps to the same
    // "ab".
    m_console.typeCharacter('P', line, added);
    EXPECT_EQ(line, "ab");
    m_console.typeCharacter('H', line, added); // a plain letter without the prefix
    EXPECT_EQ(line, "abH");
}

TEST_F(ConsoleInputTest, NavigationInput)
{
    enter("rem one");
    enter("rem two");
    io::GameInput keys;
    m_console.handleNavigationInput(keys);
    EXPECT_EQ(input(), "");
    // A key counts as pressed only with both its bit and its value set.
    keys.setInputBit(io::GIUp, true);
    keys.setInput(io::GIUp, true);
    keys.setInputBit(io::GIDown, true);
    keys.setInput(io::GIDown, true);
    m_console.handleNavigationInput(keys); // up wins
    EXPECT_EQ(input(), "rem two");
    // Up keeps its bit but loses its value, so Down acts now and wraps from the newest of the two
    // entries to the oldest.
    keys.setInput(io::GIUp, false);
    m_console.handleNavigationInput(keys);
    EXPECT_EQ(input(), "rem one");

    for (int i = 0; i < 20; ++i)
        m_console.print("x");
    io::GameInput page;
    page.setInputBit(io::GIPageUp, true);
    page.setInput(io::GIPageUp, true);
    m_console.handleNavigationInput(page);
    // Index 8 of the 10 rows is the one above the prompt.
    EXPECT_EQ(display(10)[8], std::string(60, '+'));
}

TEST_F(ConsoleInputTest, ScriptKeys)
{
    halvo::test::TempDir dir;
    halvo::test::DiskFileManager files;
    halvo::test::MessageCapture capture;
    turnOnAllDebug(DTDebug);
    dir.writeFile("k2.con", "v_hit = two\nConsole.echo 0");
    dir.writeFile("k6.con", "v_hit = six");
    // Key numbers 0 and 13 are refused, while 2, 6 and 12 are accepted below.
    EXPECT_FALSE(m_console.bindKeyToConsoleScript(0, "x"));
    EXPECT_FALSE(m_console.bindKeyToConsoleScript(13, "x"));
    ASSERT_TRUE(m_console.bindKeyToConsoleScript(2, dir.path() + "/k2.con"));
    ASSERT_TRUE(m_console.bindKeyToConsoleScript(6, dir.path() + "/k6.con"));
    // Binding does not look for the file, so a missing script is noticed only when its key is
    // pressed.
    ASSERT_TRUE(m_console.bindKeyToConsoleScript(12, dir.path() + "/missing.con"));
    m_console.defineVariable("v_hit", "none");
    m_console.setAccess(c_endUserAccess); // script keys still run as script files

    auto press = [&](io::GameInputMap key) {
        io::GameInput input;
        input.setInputBit(static_cast<uint32_t>(key), true);
        input.setInput(key, true);
        m_console.handleScriptKeys(input);
    };
    press(io::GIScript1); // unbound
    EXPECT_EQ(*m_console.findVariable("v_hit"), "none");
    press(io::GIScript2);
    EXPECT_EQ(*m_console.findVariable("v_hit"), "two");
    EXPECT_FALSE(m_console.getEcho());
    press(io::GIScript6);
    EXPECT_EQ(*m_console.findVariable("v_hit"), "six");
    EXPECT_TRUE(capture.contains(DTDebug, "Yo F6 is pressed"));

    size_t printedBefore = m_console.copyOutputLines().size();
    press(io::GIScript12);
    // The failure goes out as a debug warning and adds nothing to the console output.
    EXPECT_EQ(m_console.copyOutputLines().size(), printedBefore);
    EXPECT_TRUE(capture.contains(DTWarning, "Couldn't open console script \"" + dir.path() + "/missing.con\""));

    // An empty name removes the binding.
    ASSERT_TRUE(m_console.bindKeyToConsoleScript(6, ""));
    // Resetting the variable makes a run of k6.con visible, as it would put "six" back.
    m_console.defineVariable("v_hit", "none");
    press(io::GIScript6);
    EXPECT_EQ(*m_console.findVariable("v_hit"), "none");
}

} // namespace
