// The console interpreter: lines, tokens, variables, aliases, commands,
// access, output and the two process consoles.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ConsoleTestSupport.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace {

// GoogleTest builds a new fixture object for each test, so `console` starts empty every time.
// `io::mainConsole` and `io::secondaryConsole` belong to the process instead and keep their lines
// from test to test, which is why the tests that use them compare only the tail of their output.
class ConsoleTest : public ::testing::Test {
protected:
    // Runs before every test, so the bindings (`Probe`, `Secret`, `Full` and the others) are
    // registered repeatedly in one process and are there before the first line is executed.
    void SetUp() override { halvo::test::registerConsoleTestBindings(); }

    // Goes straight to `executeLine`, so there is no splitting at newlines and none of the
    // `ExecuteFlags` reporting that `execute` does. The outcome and `result` are what a test
    // checks here. Rights default to `c_totalAccess`, so a test about refusal must pass `access`
    // itself.
    LineOutcome line(const std::string& text, std::string& result, int access = c_totalAccess)
    {
        return console.executeLine(text, result, access);
    }

    // Runs lines one by one (access 7), failing the test on an error.
    void prepare(const std::vector<std::string>& lines)
    {
        // A fatal assertion returns only from `prepare`, and only a function returning void may
        // hold one. The calling test is marked as failed but carries on with the remaining set-up
        // lines not run, so the first failure reported is the one to read.
        for (const std::string& l : lines) {
            std::string result;
            ASSERT_NE(line(l, result), LOError) << l << ": " << result;
        }
    }

    // Copies the deque into a vector so that it can be compared with a vector literal. Each call
    // takes a new snapshot, so a result held from before a later print does not change.
    std::vector<std::string> output() const
    {
        const std::deque<std::string> lines = console.copyOutputLines();
        return std::vector<std::string>(lines.begin(), lines.end());
    }

    Console console{true};
};

// One row of a table for `runCases`. `access` comes last and has a default, so rows may leave it
// out. It applies to `line` alone: the `setup` lines run with `c_totalAccess` whatever it says.
struct LineCase {
    std::vector<std::string> setup;
    std::string line;
    LineOutcome outcome;
    std::string result;
    int access = c_totalAccess;
};

// Each case runs in a fresh console after its set-up lines (which may fail
// on purpose: a failed line keeps its effects).
void runCases(const std::vector<LineCase>& cases)
{
    // A new console for each case keeps variables, constants and aliases from leaking between
    // rows, so their order does not matter for those. State behind the bindings, such as
    // `g_probeValue`, is not reset here.
    for (const LineCase& c : cases) {
        Console fresh(true);
        for (const std::string& l : c.setup) {
            std::string r;
            fresh.executeLine(l, r, c_totalAccess);
        }
        // Starts with text that no case expects, so a row expecting an empty result proves that
        // `executeLine` clears the string and does not merely leave it alone.
        std::string result = "stale";
        EXPECT_EQ(fresh.executeLine(c.line, result, c.access), c.outcome) << c.line << " -> " << result;
        EXPECT_EQ(result, c.result) << c.line;
    }
}

TEST_F(ConsoleTest, TokensQuotingAndSubstitution)
{
    // `echo` joins its tokens without a separator, so it cannot show where one token ends: `ab"c
    // d"ef` prints the same as one token or two. The `Probe.join` rows settle it, since each
    // argument is followed by `|`: `abc d|ef|` means two tokens. In the thirteen-token rows, 1 to
    // 9 and a to d make up the thirteen, and an unclosed quote after them raises no error because
    // the text there is not examined.
    std::vector<LineCase> cases = {
        {{}, "echo Hello World", LOEcho, "HelloWorld"},
        {{}, "echo \"Hello World\"", LOEcho, "Hello World"},
        {{}, "echo ab\"c d\"ef", LOEcho, "abc def"},      // quotes join; a closing quote ends the token
        {{}, "Probe.join ab\"c d\"ef", LOResult, "abc d|ef|"},
        {{}, "Probe.join \"\" x", LOResult, "|x|"},        // an empty quoted pair is a token
        {{}, "Probe.join a\tb", LOResult, "a|b|"},
        {{}, "echo \"open", LOError, "no closing '\"'!"},
        {{}, "  echo   spaced   ", LOEcho, "spaced"},
        {{"var v_a = 5"}, "echo v_a", LOEcho, "5"},
        {{"var v_a = 5"}, "echo \"v_a\"", LOEcho, "5"},    // quoting does not stop substitution
        {{"var v_a = 5"}, "echo V_A", LOEcho, "5"},
        {{}, "var v_a = v_b", LOError, "Unknown variable v_b!"},
        {{}, "echo v_missing", LOError, "Unknown variable v_missing!"},
        {{}, "echo c_missing", LOError, "Unknown constant c_missing!"},
        {{"var v_x = 1"}, "echo v_x/2", LOError, "Unknown variable v_x/2!"}, // the whole token is the name
        {{"const c_k = 3"}, "echo c_K", LOEcho, "3"},
        // Thirteen argument tokens at most: the rest of the line is ignored.
        {{}, "echo 1 2 3 4 5 6 7 8 9 a b c d e f", LOEcho, "123456789abcd"},
        {{}, "echo 1 2 3 4 5 6 7 8 9 a b c d \"unclosed", LOEcho, "123456789abcd"},
        {{}, "var \"v_q\" = 1", LOError, "'\"' not allowed in arg 0!"},
        {{}, "rem anything \"at all", LONone, ""},
        {{}, "   ", LONone, ""},
    };
    runCases(cases);
}

TEST_F(ConsoleTest, SubstitutedValuesAreNotSubstitutedAgain)
{
    // Set through the API because the line `var v_b = v_c` would itself be substituted and fail on
    // the unknown `v_c`. `v_a` then receives the text `v_c`; a second round of substitution would
    // make the echo fail with an unknown variable instead of printing that text.
    console.defineVariable("v_b", "v_c");
    prepare({"var v_a = v_b"});
    std::string result;
    EXPECT_EQ(line("echo v_a", result), LOEcho);
    EXPECT_EQ(result, "v_c");
}

TEST_F(ConsoleTest, VariablesAndConstants)
{
    // Names match without regard to case, while error messages repeat the spelling that was typed.
    // Redefinition is an error for both kinds but has different effects: after `var v_a = 1` and
    // `var v_a = 2` the value is 2, whereas after the same two lines with `const` it is still 1. A
    // plain `v_a = 7` needs an existing variable and never creates one.
    std::vector<LineCase> cases = {
        {{}, "var", LOError, "\"var\" syntax: (variableName [= initValue])!"},
        {{}, "var v_a 1", LOError, "\"var\" syntax: (variableName [= initValue])!"},
        {{}, "var v_a == 1", LOError, "\"var\" syntax: (variableName [= initValue])!"},
        {{}, "var v_a = 1 2", LOError, "\"var\" syntax: (variableName [= initValue])!"},
        {{}, "var a = 1", LOError, "The variable name must begin with \"v_\"!"},
        {{"var v_a = 1"}, "var V_A = 2", LOError, "Variable redefinition \"V_A\"!"},
        {{"var v_a = 1", "var v_a = 2"}, "v_a", LOResult, "2"}, // a failed redefinition still sets the value
        {{"var v_x"}, "v_x", LOResult, ""},
        {{"Var v_A = 1"}, "V_a", LOResult, "1"},
        {{"var v_y = 1", "var v_x = v_y", "v_y = 2"}, "v_x", LOResult, "1"}, // copied at that moment
        {{"var v_a = 1"}, "v_a = 7", LONone, ""},
        {{"var v_a = 1", "v_a = \"x y\""}, "v_a", LOResult, "x y"},
        {{"var v_a = 1"}, "v_a 7", LOError, "Wrong syntax!"},
        {{"var v_a = 1"}, "v_a = 7 8", LOError, "Wrong syntax!"},
        {{}, "v_none", LOError, "Unknown variable v_none!"},
        {{}, "v_none = 1", LOError, "Unknown variable v_none!"},
        {{}, "const c_a", LOError, "\"const\" syntax: (constName = value)!"},
        {{}, "const c_a = 1 2", LOError, "\"const\" syntax: (constName = value)!"},
        {{}, "const a = 1", LOError, "The constant name must begin with \"c_\"!"},
        {{"const c_a = 1"}, "const C_a = 2", LOError, "Constant redefinition \"C_a\"!"},
        {{"const c_a = 1", "const c_a = 2"}, "c_A", LOResult, "1"}, // a constant keeps its value
        {{"const c_a = 1"}, "c_a 2", LOError, "Wrong syntax!"},
        {{}, "c_none", LOError, "Unknown constant c_none!"},
    };
    runCases(cases);
}

TEST_F(ConsoleTest, Aliases)
{
    // Alias names are lowered before they are checked and stored, so `Bad-Name` is reported as
    // `bad-name` and `LL` finds `Ll`. Defining a name again leaves the first text in place. The
    // expansion replaces only the first word and the other tokens follow it: `Greet there all`
    // becomes `echo hi there all` and gives `hithereall`. An alias whose text starts with another
    // alias is refused.
    std::vector<LineCase> cases = {
        {{}, "alias", LOError, "Wrong syntax!: most have 2 arg."},
        {{}, "alias a b c", LOError, "Wrong syntax!: most have 2 arg."},
        {{}, "alias Quit x", LOError, "Wrong syntax!: \"exit\" not allowed as alias."},
        {{}, "alias exit x", LOError, "Wrong syntax!: \"exit\" not allowed as alias."},
        {{}, "alias RUN x", LOError, "Wrong syntax!: \"run\" not allowed as alias."},
        {{}, "alias include x", LOError, "Wrong syntax!: \"include\" not allowed as alias."},
        {{}, "alias alias x", LOError, "Wrong syntax!: \"alias\" not allowed as alias."},
        {{}, "alias unalias x", LOError, "Wrong syntax!: \"unalias\" not allowed as alias."},
        {{}, "alias ListAlias x", LOError, "Wrong syntax!: \"unalias\" not allowed as alias."},
        {{}, "alias Bad-Name x", LOError, "Wrong syntax!: \"bad-name\" not allowed as alias."},
        {{"alias Ll listalias"}, "alias LL", LOResult, "Alias: ll = \"listalias\""},
        {{"alias ll listalias", "alias ll echo"}, "alias ll", LOResult, "Alias: ll = \"listalias\""},
        {{}, "alias none", LONone, ""},
        {{}, "listalias x", LOError, "Wrong syntax!"},
        {{}, "unalias", LOError, "Wrong syntax!: most have 1 arg."},
        {{}, "unalias nothing", LONone, ""},
        {{"alias greet \"echo hi\"", "unalias GREET"}, "greet", LOError, "Wrong syntax!"},
        {{"alias greet \"echo hi\""}, "Greet there all", LOEcho, "hithereall"},
        {{"alias greet \"echo hi\""}, "greet", LOEcho, "hi"},
        {{"alias inner \"echo x\"", "alias outer inner"}, "outer", LOError,
         "Alias Error: Max alias depth has been reached!"},
        {{"alias e echo", "var v_n = 3"}, "e v_n -> v_m", LOResult, "3"},
    };
    runCases(cases);
}

TEST_F(ConsoleTest, AliasExpansionIsPrintedAndEndsAfterAFailure)
{
    prepare({"alias inner \"echo x\"", "alias outer inner", "alias ll listalias"});
    std::string result;
    EXPECT_EQ(line("outer", result), LOError);
    // The depth is back at 0: the next alias expands.
    EXPECT_EQ(line("ll", result), LONone);
    // `inner` is there because the expansion of `outer` is printed before the nested alias is
    // refused, and `listalias` is the expansion of `ll`. The listing is sorted by name, not by
    // definition: `ll` was defined last but comes before `outer`. It goes to the output, which is
    // why the line's own outcome is `LONone`.
    EXPECT_EQ(output(), (std::vector<std::string>{"inner", "listalias", "Alias: inner = \"echo x\"",
                                                  "Alias: ll = \"listalias\"", "Alias: outer = \"inner\""}));
}

TEST_F(ConsoleTest, CommandsAndTheirErrors)
{
    // The value behind `Probe.value` is a global shared by all consoles, so the fresh console of
    // each case does not reset it.
    halvo::test::g_probeValue = 0;
    // A property is read when it gets no argument and set when it gets one; the `set` and `get`
    // prefixes reach the same property. Capturing with `->` turns an echo into a result: `echo a b
    // -> v_e` gives `LOResult` where a plain `echo` gives `LOEcho`. `run` adds `.con` and
    // `include` adds `.inc` to a bare name, while the path with a dot in its directory gets
    // nothing added and has its backslash turned into a slash.
    std::vector<LineCase> cases = {
        {{}, "nodot", LOError, "Wrong syntax!"},
        {{}, "Nobody.nothing", LOError, "Unknown object or method!"},
        {{}, "probe.JOIN a", LOResult, "a||"},
        {{}, "Probe.join", LOError, "Too few arguments, the min no of arguments is 1!"},
        {{}, "Probe.join a b c d", LOError, "Too many arguments, the max no of arguments is 3!"},
        {{}, "Probe.readOnly", LOResult, "1"},
        {{}, "Probe.readOnly 2", LOError, "Property is only readable!"},
        {{}, "Probe.setReadOnly 2", LOError, "Property is only readable!"},
        {{}, "Probe.getReadOnly", LOError, "Unknown object or method!"},
        {{}, "Probe.sink", LOError, "Property is only setable!"},
        {{}, "Probe.sink 1 2", LOError, "Properties only takes one argument!"},
        {{}, "Probe.value 1 2", LOError, "Properties only takes one argument!"},
        {{}, "Probe.setValue 12", LOResult, ""},
        {{"Probe.value 4"}, "Probe.getValue", LOResult, "4"},
        {{}, "Probe.join a->", LOResult, "a->||"}, // "->" must stand alone as a token
        {{}, "Probe.join a ->", LOError, "A variable is required after \"->\"!"},
        {{}, "Probe.join a -> v_b v_c", LOError, "There can only be one variable after \"->\"!"},
        {{}, "Probe.join a -> b", LOError, "The variable after \"->\" must have a name that begins with \"v_\"!"},
        {{}, "Probe.join a b -> v_new", LOResult, "a|b|"},
        {{"Probe.join a b -> v_new"}, "v_new", LOResult, "a|b|"},
        {{}, "echo a b -> v_e", LOResult, "ab"},
        {{"echo a b -> v_e"}, "echo v_e", LOEcho, "ab"},
        {{}, "Probe.join a -> v_x -> v_y", LOError, "There can only be one variable after \"->\"!"},
        {{}, "quit now", LOResult, "*** Game will exit! ***"},
        {{}, "EXIT", LOResult, "*** Game will exit! ***"},
        {{}, "run", LOError, "\"run/include\" requires atleast 1 argument (filename [arg1 arg2 arg3 arg4])!"},
        {{}, "include", LOError, "\"run/include\" requires atleast 1 argument (filename [arg1 arg2 arg3 arg4])!"},
        {{}, "run a 1 2 3 4 5 6 7 8 9", LOError, ""},
        {{}, "run tools", LOError, "Could not open file: tools.con!"},
        {{}, "include Cfg\\data.old/file", LOError, "Could not open file: Cfg/data.old/file!"},
        {{}, "run tools", LONone, "", c_endUserAccess}, // run needs full access: ignored silently
        {{}, "include tools", LOError, "Could not open file: tools.inc!", c_endUserAccess},
    };
    halvo::test::MessageCapture capture;
    runCases(cases);
}

TEST_F(ConsoleTest, ResultCaptureAssignsTheInnermostDefinitionOrDefinesInTheCurrentLevel)
{
    // `v_outer` is defined at level 0 before the push. The first capture finds it there and
    // replaces its value, while `v_inner` exists nowhere and is created at level 1, marked `(1)`
    // in the listing. Popping the level therefore drops `v_inner` but leaves the new value of
    // `v_outer`.
    prepare({"var v_outer = 1"});
    ASSERT_TRUE(console.pushLevel());
    prepare({"Probe.join x -> v_outer", "Probe.join y -> v_inner"});
    EXPECT_EQ(console.listVariables("v_"), "v_outer x||\nv_inner y|| (1)\n");
    ASSERT_TRUE(console.popLevel());
    EXPECT_EQ(console.listVariables(""), "v_outer x||\n");
}

TEST_F(ConsoleTest, AccessOfBindingsAgainstTheRightsOfTheLine)
{
    // Rights are a bit mask. While the archive flag is set, `View` with rights 5 (binary 101) is
    // refused because the bit of value 2 is missing, although the bit of value 4 is there; 6 (110)
    // and 7 (111) pass. The flag does not touch every binding: `EndUser` with rights 1 is allowed
    // either way, while `Total` with rights 1 is allowed only without it.
    struct Case {
        const char* object;
        int access;
        bool fromArchive;
        bool allowed;
    } cases[] = {
        {"EndUser", 1, false, true},  {"EndUser", 7, false, true},  {"EndUser", 2, false, false},
        {"Full", 1, false, false},    {"Full", 7, false, true},     {"Full", 2, false, true},
        // Mask 4 needs bit 2 in the line's rights; while the last script came
        // from an archive a line without bit 1 is refused it as well.
        {"View", 1, false, false},    {"View", 7, false, true},     {"View", 4, false, true},
        {"View", 5, true, false},     {"View", 7, true, true},      {"View", 6, true, true},
        {"View", 1, true, false},
        {"Total", 1, false, true},    {"Total", 1, true, false},    {"Total", 7, true, true},
        {"EndUser", 1, true, true},   {"Full", 2, true, true},
    };
    for (const Case& c : cases) {
        // The flag stays on the console until it is set again, and all rows share one console, so
        // it must be set for each row.
        console.setFromArchive(c.fromArchive);
        std::string result;
        LineOutcome outcome = line(std::string(c.object) + ".ping", result, c.access);
        if (c.allowed) {
            EXPECT_EQ(outcome, LOResult) << c.object << " " << c.access << " " << c.fromArchive;
            EXPECT_EQ(result, "pong");
        } else {
            EXPECT_EQ(outcome, LOError) << c.object << " " << c.access << " " << c.fromArchive;
            EXPECT_EQ(result, "Unauthorised method!");
        }
    }
}

TEST_F(ConsoleTest, TypedLinesRunWithTheConsoleAccessSettingAndFileLinesWithAll)
{
    // The setting is not used as the line's mask as it stands. `EndUser.ping` answers under
    // settings 2 and 0 too, although a line run with rights 2 is refused it in the test above.
    // What the rows vary is whether full access is added: 2 and 7 give it, while 0, 1 and 5 do
    // not. Lines from a file have it even with setting 0 or 1.
    struct Case {
        int setting;
        bool fromFile;
        bool fullAllowed;
    } cases[] = {{2, false, true}, {7, false, true}, {1, false, false}, {0, false, false}, {5, false, false},
                 {1, true, true},  {0, true, true}};
    for (const Case& c : cases) {
        Console fresh(true);
        fresh.setAccess(c.setting);
        std::string result;
        // `execute` appends the result of each line without a separator, hence `pongpong`.
        // `EFQuietErrors` keeps an error from being reported, but its text still lands in
        // `result`, and the line after a failed one still runs.
        fresh.execute("Full.ping\nEndUser.ping\n", result, EFQuietErrors | (c.fromFile ? EFFromFile : EFNone));
        EXPECT_EQ(result, c.fullAllowed ? "pongpong" : "Unauthorised method!pong") << c.setting;
    }
}

TEST_F(ConsoleTest, QuitCallsTheCallbackAndTheLinesGoOn)
{
    int calls = 0;
    // The lambda refers to the local `calls`, which is destroyed before the fixture's console, so
    // no `quit` line may run on this console once the test body has ended.
    console.setQuitCallback([&] { ++calls; });
    std::string result;
    console.execute("quit\nexit 1 2\necho after\n", result, EFPrintResults);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(output(), (std::vector<std::string>{"*** Game will exit! ***", "*** Game will exit! ***", "Echo: after"}));
}

TEST_F(ConsoleTest, CommandsActOnTheConsoleThatRunsThem)
{
    // The line size serves as a marker: `Probe.current` reads it from the console it finds as the
    // current one, so 50 shows that it reached this console and not another. `getCurrent` still
    // names this console after the line has finished.
    console.setMaxLineSize(50);
    std::string result;
    EXPECT_EQ(line("Probe.current", result), LOResult);
    EXPECT_EQ(result, "50");
    EXPECT_EQ(Console::getCurrent(), &console);
}

TEST_F(ConsoleTest, ExecuteReportsEachOutcome)
{
    // The rows pin down two rules. An error gets the full two-line report when `echoErrors` is on
    // and the call is not quiet; otherwise it gets one `Error:` line if results are printed, and
    // nothing if not. An echo is printed when results are printed, or when the `echo` setting is
    // on and the call is not quiet. An outcome of `LONone` prints nothing.
    struct Case {
        const char* text;
        bool printResults, quietErrors, echoErrors, echo;
        std::vector<std::string> printed;
    } cases[] = {
        {"Probe.join a\n", true, false, true, true, {"a||"}},
        {"Probe.join a\n", false, false, true, true, {}},
        {"Nobody.x\n", false, false, true, true, {"Error  (0): Nobody.x", "Error : Unknown object or method!"}},
        {"Nobody.x\n", true, true, true, true, {"Error: Unknown object or method!"}},
        {"Nobody.x\n", true, false, false, true, {"Error: Unknown object or method!"}},
        {"Nobody.x\n", false, true, true, true, {}},
        {"echo hi\n", false, false, true, true, {"Echo: hi"}},
        {"echo hi\n", false, false, true, false, {}},
        {"echo hi\n", true, false, true, false, {"Echo: hi"}},
        {"echo hi\n", false, true, true, true, {}},
        {"var v_a = 1\n", true, false, true, true, {}},
    };
    for (const Case& c : cases) {
        Console fresh(true);
        fresh.setEchoErrors(c.echoErrors);
        fresh.setEcho(c.echo);
        halvo::test::MessageCapture capture;
        std::string result;
        fresh.execute(c.text, result, (c.printResults ? EFPrintResults : EFNone) | (c.quietErrors ? EFQuietErrors : EFNone));
        const std::deque<std::string> lines = fresh.copyOutputLines();
        std::vector<std::string> printed(lines.begin(), lines.end());
        EXPECT_EQ(printed, c.printed) << c.text;
        // The full report is the only one with two lines, so the number of expected lines tells
        // the cases apart. It alone is also sent as warnings, one for each line; the short
        // `Error:` form stays in the console.
        bool fullReport = c.printed.size() == 2;
        EXPECT_EQ(capture.texts(DTWarning).size(), fullReport ? 2u : 0u) << c.text;
    }
}

TEST_F(ConsoleTest, ErrorReportsNameTheFileLineAndSendWarnings)
{
    halvo::test::MessageCapture capture;
    std::string result;
    console.execute("var v_a = 1\r\n\n   \nNobody.x\n", result, EFFromFile);
    // The count starts at 0 and passes over blank lines: the `var` line is 0, the two empty ones
    // are not counted, and `Nobody.x` is 1. With `EFFromFile` the report leaves out the text of
    // the line.
    EXPECT_EQ(output(), (std::vector<std::string>{"Error  (1)", "Error : Unknown object or method!"}));
    EXPECT_EQ(capture.texts(DTWarning), (std::vector<std::string>{"Error  (1)", "Error : Unknown object or method!"}));
    // Fatal, because the next line indexes the first message and must not run on an empty list.
    ASSERT_FALSE(capture.messages().empty());
    EXPECT_EQ(capture.messages()[0].sourcePath, "Engine\\Io\\Console");
    EXPECT_EQ(result, "Unknown object or method!");

    // A typed line reaches the log as one printable line.
    capture.clear();
    // The explicit length is needed because the text holds a null character, at which a plain C
    // string would end. The 22 characters stop after `z`, so the last line of a text runs without
    // a closing newline as well. The escape, the carriage return and the null each turn into `?`,
    // and the carriage return does not split the line. The number 2 carries on from the two lines
    // counted in the call before.
    console.execute(std::string("Nobody.y \x1b[2J\rforged\0z\n", 22), result, EFNone);
    EXPECT_EQ(capture.texts(DTWarning),
              (std::vector<std::string>{"Error  (2): Nobody.y ?[2J?forged?z", "Error : Unknown object or method!"}));
}

// Secret arguments show as "****" in echoes, error reports and logs, typed
// lines holding them stay out of the history, and failed lines of a file
// are named by file and line number alone.
TEST_F(ConsoleTest, SecretArgumentsAreNeverShown)
{
    const std::string password = "Pw0rdXyz";
    halvo::test::MessageCapture capture;
    std::string result;
    const ExecuteFlags typed = EFEchoInput | EFPrintResults | EFAddToHistory;
    console.execute("Secret.set admin " + password + "\n", result, typed);
    console.execute("  secret.set admin " + password + " extraArgZ\n", result, typed);
    // The alias must not open a way round the hiding: the typed line, its printed expansion and
    // the history are all checked for a secret reached through the name `s`.
    console.execute("alias s Secret.set\ns admin " + password + "\n", result, typed);
    console.setAccess(c_endUserAccess);
    console.execute("Secret.set admin " + password + "\n", result, typed);
    // Full access has to come back here, or the lines that follow would stop at `Unauthorised
    // method!` and never reach the argument checks and the property.
    console.setAccess(c_fullAccess);
    console.execute("Secret.set\n", result, typed);
    // Four lines in one call. The first read shows `****`, then the value is set to an empty
    // string, and the second read prints nothing. The echo of `Secret.value ""` is masked all the
    // same, so it does not tell that the argument was empty.
    console.execute("Secret.value\nSecret.value \"\"\nSecret.value\nSecret.value " + password + "\n", result, typed);
    console.execute("Secret.setValue " + password + "\nsecret.absent " + password + "\n", result, typed);
    std::vector<std::string> expected = {
        "> Secret.set ****",
        ">   secret.set ****",
        "Error  (0):   secret.set ****",
        "Error : Too many arguments, the max no of arguments is 2!",
        "> alias s Secret.set",
        "> s ****",
        "Secret.set ****",
        "> Secret.set ****",
        "Error  (0): Secret.set ****",
        "Error : Unauthorised method!",
        "> Secret.set",
        "Error  (0): Secret.set",
        "Error : Too few arguments, the min no of arguments is 2!",
        "> Secret.value",
        "****", // read back: hidden, but whether one is set shows
        "> Secret.value ****",
        "> Secret.value",
        "> Secret.value ****",
        "> Secret.setValue ****",
        "> secret.absent ****", // no active binding: hidden all the same
        "Error  (0): secret.absent ****",
        "Error : Unknown object or method!",
    };
    EXPECT_EQ(output(), expected);
    // Only the line that defines the alias is kept. The lines without a secret in them,
    // `Secret.set` and `Secret.value` alone, stay out too, as does `s admin ...`, whose first word
    // is merely an alias.
    EXPECT_EQ(std::vector<std::string>(console.getCommandHistory().begin(), console.getCommandHistory().end()),
              (std::vector<std::string>{"alias s Secret.set"}));

    // A failed line of a settings file: by number only.
    console.execute("rem settings\nSecret.set admin " + password + "\nSecret.set admin " + password + " extraArgZ\n",
                    result, EFFromFile);
    EXPECT_EQ(output()[output().size() - 2], "Error  (2)");
    // A sweep over everything logged and printed during the test, including text that the exact
    // comparisons above do not cover. The capture has to live from the first secret line to here
    // for this to mean anything.
    for (const auto& m : capture.messages())
        EXPECT_EQ(m.text.find(password), std::string::npos) << m.text;
    for (const std::string& printedLine : output())
        EXPECT_EQ(printedLine.find(password), std::string::npos) << printedLine;
}

TEST_F(ConsoleTest, EchoedInputAndCommandHistory)
{
    std::string result;
    // Blank lines are echoed as `> ` but are not added to the history, and the second `echo a` is
    // not stored again. The carriage return before the newline is dropped from the last line.
    console.execute("echo a\n\n  \necho a\necho b\r\n", result, EFEchoInput | EFPrintResults | EFAddToHistory);
    EXPECT_EQ(output(), (std::vector<std::string>{"> echo a", "Echo: a", "> ", "> ", "> echo a", "Echo: a", "> echo b",
                                                  "Echo: b"}));
    EXPECT_EQ(std::vector<std::string>(console.getCommandHistory().begin(), console.getCommandHistory().end()),
              (std::vector<std::string>{"echo a", "echo b"}));
    for (int i = 0; i < 15; ++i)
        console.execute("echo " + std::to_string(i) + "\n", result, EFAddToHistory);
    // Two old entries and fifteen new ones make 17, of which the newest 10 stay: `echo 5` to `echo
    // 14`. Lowering the limit to 3 trims at once and leaves `echo 12` to `echo 14`.
    ASSERT_EQ(console.getCommandHistory().size(), 10u);
    EXPECT_EQ(console.getCommandHistory().front(), "echo 5");
    console.setMaxCommandHistorySize(3);
    EXPECT_EQ(console.getCommandHistory().front(), "echo 12");
}

TEST_F(ConsoleTest, LineLengthLimits)
{
    // `echo ` takes 5 characters, so a token of 1017 makes a line of exactly 1022. The line ending
    // does not count towards the limit.
    std::string token(1017, 'x');
    std::string result;
    console.execute("echo " + token + "\r\n", result, EFNone);
    EXPECT_EQ(result, token); // 1022 characters run whole
    result.clear();
    halvo::test::MessageCapture capture;
    console.execute("echo " + token + "y\nEcho z\n", result, EFNone);
    // One character more makes 1023, and the whole line is refused rather than cut. The next line
    // still runs, and its `z` is appended directly to the error text.
    EXPECT_EQ(result, "Line too long, the max no of characters is 1022!z");
}

// Typed lines that double a value: past the bound the assignment is refused
// and the value stays as it was.
TEST_F(ConsoleTest, ValuesStopGrowingAtTheirBound)
{
    const std::string tooLong = "Value too long, the max no of characters is 1048576!";
    prepare({"var v_a = ab"});
    std::string result;
    LineOutcome outcome = LOResult;
    int lines = 0;
    // The typed line stays short, since `v_a` is replaced only while it runs, so the line length
    // limit never comes into play. The cap of 40 ends the loop should no error ever come.
    while (outcome != LOError && lines < 40) {
        outcome = line("echo v_a v_a -> v_a", result);
        ++lines;
    }
    EXPECT_EQ(outcome, LOError);
    EXPECT_EQ(result, tooLong);
    // The value starts at 2 characters and has 2 to the power n+1 after n doublings. The 19th
    // gives 1048576, exactly the bound, and the 20th would give twice that and is refused.
    EXPECT_EQ(lines, 20); // ab doubled 19 times is exactly 1 MiB
    ASSERT_NE(console.findVariable("v_a"), nullptr);
    EXPECT_EQ(console.findVariable("v_a")->size(), Console::c_maxValueLength);

    // Nothing else reaches a value past the bound either.
    EXPECT_EQ(line("Probe.join v_a x -> v_b", result), LOError);
    EXPECT_EQ(result, tooLong);
    EXPECT_EQ(console.findVariable("v_b"), nullptr);
    EXPECT_EQ(line("echo v_a -> v_b", result), LOResult); // exactly the bound fits
    EXPECT_EQ(line("v_b = v_a", result), LONone);
}

// Each table is bounded in entries and in bytes over all levels: a line past
// a bound fails and stores nothing, and room given back can be used again.
TEST_F(ConsoleTest, TablesHoldBoundedEntriesAndBytes)
{
    const std::string full = "Too many %, the max is 8192 % of 16777216 characters in all!";
    // The message names the table twice, so each `%` is replaced in turn. The loop ends only
    // because `what` holds no `%` itself.
    auto fullOf = [&](const std::string& what) {
        std::string text = full;
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%'))
            text.replace(at, 1, what);
        return text;
    };
    std::string result;

    // Entries: variables over two levels, constants, aliases.
    for (size_t i = 0; i < Console::c_maxTableEntries; ++i) {
        // Puts `v_0` to `v_99` in level 0 and the rest in level 1, so the entry limit is met by
        // the sum over the levels and not by one level alone. It also means that exactly 100
        // variables remain after the pop further down.
        if (i == 100) {
            ASSERT_TRUE(console.pushLevel());
        }
        const std::string n = std::to_string(i);
        ASSERT_EQ(line("var v_" + n + " = 1", result), LONone) << i;
        ASSERT_EQ(line("const c_" + n + " = 1", result), LONone) << i;
        ASSERT_EQ(line("alias a" + n + " echo", result), LONone) << i;
    }
    // The capture with `->` is listed as well because it creates variables without `var` and has
    // to meet the same bound.
    const struct {
        const char* text;
        const char* what;
    } past[] = {{"var v_x = 1", "variables"},
                {"Probe.join x -> v_x", "variables"},
                {"const c_x = 1", "constants"},
                {"alias ax echo", "aliases"}};
    for (const auto& p : past) {
        EXPECT_EQ(line(p.text, result), LOError) << p.text;
        EXPECT_EQ(result, fullOf(p.what)) << p.text;
    }
    EXPECT_EQ(console.findVariable("v_x"), nullptr);
    EXPECT_EQ(console.findConstant("c_x"), nullptr);
    EXPECT_EQ(line("v_1 = 2", result), LONone); // replacing a value adds no entry
    EXPECT_FALSE(console.defineVariable("v_y", "1"));
    EXPECT_FALSE(console.defineConstant("c_y", "1"));
    prepare({"unalias a1", "alias ax echo"});
    EXPECT_EQ(console.getAliasUse().entries, Console::c_maxTableEntries);
    ASSERT_TRUE(console.popLevel()); // gives back the level's entries
    EXPECT_EQ(console.getVariableUse().entries, 100u);
    prepare({"var v_x = 1"});

    // Bytes: sixteen values of 1 MiB fill the variables.
    Console other(true);
    const std::string mebibyte(Console::c_maxValueLength, 'x');
    size_t stored = 0;
    // The order of the two conditions matters: at 20 the loop stops before another definition is
    // tried. `stored` counts only the successes, so it is also the index of the first name
    // refused.
    while (stored < 20 && other.defineVariable("v_" + std::to_string(stored), mebibyte))
        ++stored;
    // Sixteen values of 1048576 would be exactly 16777216, the whole table, so the bytes of the
    // names push the sixteenth over.
    EXPECT_EQ(stored, 15u); // the names take bytes too
    EXPECT_LE(other.getVariableUse().bytes, Console::c_maxTableBytes);
    // Assigning a value of the same size works in a nearly full table only because the old value's
    // bytes are given back in the sum. Counted on top of the 15 MiB in use, another 1 MiB plus the
    // names would be too much.
    EXPECT_EQ(other.executeLine("v_0 = v_0", result, c_totalAccess), LONone);
    EXPECT_EQ(other.executeLine("var v_small = y", result, c_totalAccess), LONone);
    EXPECT_EQ(other.executeLine("v_small = v_0", result, c_totalAccess), LOError); // a longer value
    EXPECT_EQ(result, fullOf("variables"));
    EXPECT_EQ(*other.findVariable("v_small"), "y");
    // The line fails as a redefinition but still replaces the value, which shrinks `v_1` from 1
    // MiB to one byte. That room is what lets the same assignment that was refused above succeed
    // next.
    EXPECT_EQ(other.executeLine("var v_1 = y", result, c_totalAccess), LOError); // redefinition, value replaced
    EXPECT_EQ(*other.findVariable("v_1"), "y");
    EXPECT_EQ(other.executeLine("v_small = v_0", result, c_totalAccess), LONone); // v_1's bytes came back
}

TEST_F(ConsoleTest, PrintWrapsLongLines)
{
    // The first piece holds one character more than the line size, and each later piece is a
    // one-character prefix followed by up to that many characters. With 10 and 25, the pieces hold
    // 11, 10 and 4 characters of text and so measure 11, 11 and 5. When a later piece comes out
    // exactly full, a piece with the prefix alone follows, as with 155: 78 + 77 uses up the text
    // and leaves the 1. A size of 0 counts as 1 and 500 as 126.
    struct Case {
        int maxLineSize;
        size_t length;
        std::vector<size_t> pieces;
    } cases[] = {
        {77, 100, {78, 23}}, {77, 78, {78}}, {77, 79, {78, 2}}, {77, 155, {78, 78, 1}},
        {10, 25, {11, 11, 5}}, {500, 200, {127, 74}}, {0, 4, {2, 2, 2, 1}},
    };
    for (const Case& c : cases) {
        Console fresh(true);
        fresh.setMaxLineSize(c.maxLineSize);
        std::string text;
        for (size_t i = 0; i < c.length; ++i)
            text += static_cast<char>('a' + i % 26);
        // The second newline must add no empty line, or an extra length of 0 would show up in the
        // list.
        fresh.print(text + "\n\n");
        std::vector<size_t> lengths;
        std::string joined;
        for (const std::string& piece : fresh.copyOutputLines()) {
            lengths.push_back(piece.size());
            // The length was pushed just before, so a size of 1 means the first piece, which has
            // no prefix. Cutting the prefix from the others has to give back the original text
            // with nothing lost or repeated at the breaks.
            joined += lengths.size() == 1 ? piece : piece.substr(1);
        }
        EXPECT_EQ(lengths, c.pieces) << c.maxLineSize << " " << c.length;
        EXPECT_EQ(joined, text);
    }
    Console fresh(true);
    fresh.setMaxLineSize(1000);
    EXPECT_EQ(fresh.getMaxLineSize(), 126);
    fresh.setMaxLineSize(-3);
    EXPECT_EQ(fresh.getMaxLineSize(), 1);
}

TEST_F(ConsoleTest, OutputBufferKeepsTheNewestLines)
{
    console.setMaxHistorySize(3);
    console.print("1\n2\n3\n4\n");
    EXPECT_EQ(output(), (std::vector<std::string>{"2", "3", "4"}));
    // Lowering the limit drops the oldest lines at once, without waiting for the next print.
    console.setMaxHistorySize(1);
    EXPECT_EQ(output(), (std::vector<std::string>{"4"}));
}

TEST_F(ConsoleTest, TheMainConsolesPrintingReachesTheMirrorWithAPrefix)
{
    // The end of a print also ends the line: `b` has no newline, yet `c` from the next call starts
    // a line of its own. The mirror gets its `##` before each line, not once for each call, and
    // what is printed on the mirror itself has none.
    io::mainConsole->print("a\nb");
    io::mainConsole->print("c\n");
    io::secondaryConsole->print("own");
    const auto& main = io::mainConsole->copyOutputLines();
    const auto& mirror = io::secondaryConsole->copyOutputLines();
    EXPECT_EQ(std::vector<std::string>(main.end() - 3, main.end()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(std::vector<std::string>(mirror.end() - 4, mirror.end()),
              (std::vector<std::string>{"##a", "##b", "##c", "own"}));
    // Other consoles forward nothing.
    size_t before = mirror.size();
    console.print("x");
    EXPECT_EQ(mirror.size(), before);
}

// The output listener (a terminal) gets what is printed, but for the lines
// printed off it: those the console's own display scrolls with, and the
// echo of a line the terminal showed as it was typed. The buffer and the
// mirror get them all.
TEST_F(ConsoleTest, LinesPrintedOffTheListenerReachTheBufferAndMirrorOnly)
{
    std::vector<std::string> heard;
    io::mainConsole->setOutputListener([&heard](const std::string& line) { heard.push_back(line); });
    io::mainConsole->print("seen");
    io::mainConsole->printOffListener(" ");
    std::string result;
    // `EFEchoOffListener` holds back only the echo of the input. The listener still hears the
    // result of the same line, and the next call without the flag lets it hear both.
    io::mainConsole->execute("echo typed\n", result, EFEchoInput | EFPrintResults | EFEchoOffListener);
    io::mainConsole->execute("echo shown\n", result, EFEchoInput | EFPrintResults);
    // The listener refers to the local `heard`, while the main console outlives this test, so it
    // must be removed before the test returns.
    io::mainConsole->setOutputListener(nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"seen", "Echo: typed", "> echo shown", "Echo: shown"}));
    const auto& main = io::mainConsole->copyOutputLines();
    EXPECT_EQ(std::vector<std::string>(main.end() - 6, main.end()),
              (std::vector<std::string>{"seen", " ", "> echo typed", "Echo: typed", "> echo shown", "Echo: shown"}));
    const auto& mirror = io::secondaryConsole->copyOutputLines();
    // Takes the first two of the mirror's last six lines, leaving out the four that come from the
    // two `execute` calls. A line printed off the listener thus reaches the mirror with its prefix
    // like any other: a single space becomes `## `.
    EXPECT_EQ(std::vector<std::string>(mirror.end() - 6, mirror.begin() + ptrdiff_t(mirror.size()) - 4),
              (std::vector<std::string>{"##seen", "## "}));
}

TEST_F(ConsoleTest, LevelsListingsAndConstantsOfBothConsoles)
{
    prepare({"var v_b = 2", "var v_a = 1", "const c_x = 9"});
    ASSERT_TRUE(console.pushLevel());
    prepare({"var v_a = 3", "var V_c = \"x y\""});
    // The listing goes level by level, by name within each, and marks levels above 0 with their
    // number. Both definitions of `v_a` appear, while reading the name gives the inner 3. The
    // filter is a prefix that ignores case, but names are listed as they were first spelled.
    EXPECT_EQ(console.listVariables("v_"), "v_a 1\nv_b 2\nv_a 3 (1)\nV_c x y (1)\n");
    EXPECT_EQ(console.listVariables("V_C"), "V_c x y (1)\n");
    EXPECT_EQ(console.listConstants("c_"), "c_x 9\n");
    std::string result;
    EXPECT_EQ(line("v_a", result), LOResult);
    EXPECT_EQ(result, "3");
    ASSERT_TRUE(console.popLevel());
    EXPECT_FALSE(console.popLevel());
    EXPECT_EQ(line("v_c", result), LOError);
    // The pop before this brought the console back to level 0, which itself cannot be popped. Nine
    // pushes fit on top of it and the tenth is refused without changing the depth.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(console.pushLevel());
    EXPECT_FALSE(console.pushLevel());
    EXPECT_EQ(console.getDepth(), 9);

    EXPECT_FALSE(Console::defineConsoleConstant("x_bad", "1"));
    // The value lies above the range of a signed 32-bit integer, so a signed conversion on the way
    // to text would show as a negative number. Both process consoles must then hold it, and a
    // second definition that differs only in case is refused.
    EXPECT_TRUE(Console::defineIntConstant("c_TestConstant", 4000000000u));
    EXPECT_FALSE(Console::defineConsoleConstant("C_testconstant", "2"));
    EXPECT_EQ(*io::mainConsole->findConstant("c_testConstant"), "4000000000");
    EXPECT_EQ(*io::secondaryConsole->findConstant("c_testConstant"), "4000000000");
}

TEST_F(ConsoleTest, InputLineAndScriptKeysAreBounded)
{
    // The return value is the number of characters kept, not the number passed in: 300 are cut to
    // 255. A shorter text then replaces the longer one completely, with nothing of the old text
    // left behind it.
    EXPECT_EQ(console.setInputLine(std::string(300, 'q')), 255);
    EXPECT_EQ(std::string(console.getInputLine()), std::string(255, 'q'));
    EXPECT_EQ(console.setInputLine("ab"), 2);
    EXPECT_STREQ(console.getInputLine(), "ab");
    EXPECT_TRUE(console.bindKeyToConsoleScript(12, "s"));
    EXPECT_FALSE(console.bindKeyToConsoleScript(0, "s"));
    EXPECT_FALSE(console.bindKeyToConsoleScript(13, "s"));
}

TEST_F(ConsoleTest, ExecuteLinesGivesOneResultPerLine)
{
    std::vector<std::string> results;
    console.executeLines({"Probe.join a", "echo b", "Nobody.x"}, results, EFNone);
    // The results are the bare texts: no `Echo: ` or `Error: ` as in the printed form, and a
    // failed line fills its own slot with the message, so the positions match those of the input
    // lines.
    EXPECT_EQ(results, (std::vector<std::string>{"a||", "b", "Unknown object or method!"}));
}

} // namespace

// The transport's threads log while the main thread prints: the stored
// lines stay whole and within their limit.
TEST_F(ConsoleTest, LinesPrintedFromTwoThreadsAtOnceAreEachStoredWhole)
{
    // With a limit this small, nearly every one of the 40000 prints must also remove an old line,
    // so both threads keep adding to and trimming the same buffer at once.
    console.setMaxHistorySize(16);
    auto printMany = [this](char mark) {
        for (int i = 0; i < 20000; ++i)
            console.print(std::string(40, mark) + "\n");
    };
    std::thread other(printMany, 'b');
    printMany('a');
    // Joined before the buffer is read, so the check sees the final state. The local `std::thread`
    // also has to be joined before it is destroyed, or the program would be terminated.
    other.join();
    const std::vector<std::string> stored = output();
    ASSERT_EQ(stored.size(), 16u);
    // Which thread's lines survive depends on timing, so either mark is accepted. What must not
    // appear is a line with both marks or of another length.
    for (const std::string& line : stored)
        EXPECT_TRUE(line == std::string(40, 'a') || line == std::string(40, 'b')) << line;
}
