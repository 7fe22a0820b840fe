/*
 * Feeds raw command-line text to the parser and checks the id and value pairs it returns. Most
 * tests use the program's own option table, so they depend on its names and ids as well as on the
 * splitting. Besides the full parse they cover the quiet lookup of a single option and the masking
 * of passwords for the log.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "TWMainNewRend/CommandLine.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/SimpleParser.h"
#include "support/TestSupport.h"

using namespace tovi::tw;
// Test bodies see gtest's own member named Setup.
using AppSetup = tovi::tw::Setup;
using Option = SimpleParser::Option;

namespace {

SimpleParser commandLineParser()
{
    SimpleParser parser('+');
    addCommandLineOptions(parser);
    return parser;
}

} // namespace

TEST(SimpleParser, SplitsTheCommandLine)
{
    struct Case {
        std::string text;
        std::vector<Option> expected;
    };
    const std::string longest(255, 'n');
    // Either kind of quote closes a quoted value. One that is never closed drops its option, and
    // the text inside is read again, so the +dedicated within it counts. A tab does not separate a
    // name from its value but does end a bare value. At 255 characters a value is kept; at 256
    // only that option is lost.
    const Case cases[] = {
        {"+playerName 'x +dedicated 1 '", {{AppSetup::CLPlayerName, "x +dedicated 1 "}, {AppSetup::CLDedicated, "1"}}},
        {"+playerName \"Bob Smith'", {{AppSetup::CLPlayerName, "Bob Smith"}}},
        {"+playerName 'Bob Smith\" +dedicated 1", {{AppSetup::CLPlayerName, "Bob Smith"}, {AppSetup::CLDedicated, "1"}}},
        {"+playerName 'Bob +dedicated 1", {{AppSetup::CLDedicated, "1"}}}, // never closed: dropped
        {"+dedicated 1 +restart", {{AppSetup::CLDedicated, "1"}}},
        {"+dedicated yes +unknown 1", {{AppSetup::CLDedicated, "yes"}}},
        {"+dedicated\t1", {}},
        {"+game redaz1 +makeArchive Objects", {{AppSetup::CLGame, "redaz1"}, {AppSetup::CLMakeArchive, "Objects"}}},
        {"+gamePlayMode objm", {{AppSetup::CLGamePlayMode, "objm"}}},
        {"+mergeTerrainShadows \"Ridgeway 1 2\"", {{AppSetup::CLMergeTerrainShadows, "Ridgeway 1 2"}}},
        {"x +level a\tb", {{AppSetup::CLLevel, "a"}}},
        {"+playerName " + longest, {{AppSetup::CLPlayerName, longest}}},
        {"+playerName " + longest + "n +restart 1", {{AppSetup::CLRestart, "1"}}},
        {"+playerName ", {{AppSetup::CLPlayerName, ""}}},
    };
    SimpleParser parser = commandLineParser();
    for (const Case& c : cases) {
        // The stale entry must be gone afterwards, which shows that the parser empties the list
        // before filling it.
        std::list<Option> out = {{99, "stale"}};
        EXPECT_TRUE(parser.parseString(c.text, out)) << c.text;
        EXPECT_EQ(std::vector<Option>(out.begin(), out.end()), c.expected) << c.text;
    }
}

TEST(SimpleParser, NoSeparatorNoOptions)
{
    SimpleParser parser = commandLineParser();
    std::list<Option> out = {{99, "stale"}};
    EXPECT_FALSE(parser.parseString("dedicated 1", out));
    EXPECT_TRUE(out.empty());
    // The result tells whether the prefix character was found, not whether an option came out:
    // +restart without a value gives true and an empty list.
    EXPECT_TRUE(parser.parseString("+restart", out));
    EXPECT_TRUE(out.empty());
}

// The start-up's look at one option, before anything may be logged.
TEST(SimpleParser, FindsAnOptionsLastKeptValueQuietly)
{
    halvo::test::MessageCapture capture;
    SimpleParser parser = commandLineParser();
    std::string value = "stale";
    EXPECT_TRUE(parser.findLastValue("+game a +dedicated 1 +game 'b c'", AppSetup::CLGame, value));
    EXPECT_EQ(value, "b c");
    // The later +game is never closed and so is dropped, which leaves the earlier a as the last
    // kept value.
    EXPECT_TRUE(parser.findLastValue("+game a +game 'never closed", AppSetup::CLGame, value));
    EXPECT_EQ(value, "a") << "a dropped occurrence does not count";
    value = "stale";
    EXPECT_FALSE(parser.findLastValue("+dedicated 1", AppSetup::CLGame, value));
    // When the option is missing, the caller's string stays untouched, so a default put there
    // beforehand survives.
    EXPECT_EQ(value, "stale");
    EXPECT_TRUE(capture.messages().empty());
}

TEST(SimpleParser, FirstRegistrationOfAnIdWins)
{
    SimpleParser parser('-');
    parser.addOption(1, "a");
    // The second name for id 1 is not registered at all: -b 2 is skipped like any unknown option
    // and does not come out under id 1.
    parser.addOption(1, "b");
    std::list<Option> out;
    parser.parseString("-a 1 -b 2", out);
    EXPECT_EQ(std::vector<Option>(out.begin(), out.end()), (std::vector<Option>{{1, "1"}}));
}

TEST(SimpleParser, MasksPasswordValues)
{
    // The mask is four stars whatever the value's length, so it does not give the length away. An
    // unclosed password is masked to the end of the text, and one that sits inside another
    // option's quoted value is masked as well.
    const std::pair<std::string, std::string> cases[] = {
        {"+password abc +dedicated 1", "+password **** +dedicated 1"},
        {"+password \"a b\" +dedicated 1", "+password **** +dedicated 1"},
        {"+password 'open to the end", "+password ****"},
        {"+reconnectPassword r +password p", "+reconnectPassword **** +password ****"},
        {"+playerName 'a +password s b'", "+playerName 'a +password **** b'"},
        {"+password \"x +password y\"", "+password ****"},
        {"+password " + std::string(300, 's'), "+password ****"},
        {"+password", "+password"},
        {"+dedicated 1", "+dedicated 1"},
    };
    SimpleParser parser = commandLineParser();
    for (const auto& [text, masked] : cases)
        EXPECT_EQ(parser.maskSecrets(text), masked) << text;
}

TEST(SimpleParser, LogsTheMaskedTextAndOverLongValues)
{
    halvo::test::MessageCapture capture;
    SimpleParser parser = commandLineParser();
    std::list<Option> out;
    // Only the log is masked; the list still receives hunter2 as typed. The level is one character
    // too long, so it appears in full in the debug line, is named in the warning and is missing
    // from the result.
    parser.parseString("+password hunter2 +level " + std::string(256, 'l'), out);
    EXPECT_EQ(capture.texts(tovi::kov2::DTDebug),
              std::vector<std::string>{"parseString +password **** +level " + std::string(256, 'l')});
    EXPECT_EQ(capture.texts(tovi::kov2::DTWarning),
              std::vector<std::string>{"Value of option 'level' is longer than 255 characters, option dropped"});
    EXPECT_EQ(std::vector<Option>(out.begin(), out.end()), (std::vector<Option>{{AppSetup::CLPassword, "hunter2"}}));
}
