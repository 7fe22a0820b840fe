// The scripted input's file: which lines it takes, which it refuses, and
// which keys a line holds at which tick.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Platform/PlatformInputScript.h"
#include "support/ScopedEnvironment.h"

using namespace tovi::platform;

TEST(PlatformInputScript, LinesHoldTheirKeyOverTheirTicksAndBadLinesAreRefused)
{
    InputScript script;
    std::string error;
    // Comments, "rem" lines, empty lines, leading blanks and CR LF endings are all accepted. Both
    // ticks are inclusive: 60 to 90 holds the key at 60 and at 90, and 91 to 91 for a single tick.
    ASSERT_TRUE(script.parse("# Bob walks\n60 90 IDKey_W\n\nrem then turns\r\n  91 91 IDKey_A\r\n", error)) << error;
    ASSERT_EQ(script.getLines().size(), 2u);
    EXPECT_FALSE(script.isHeld("IDKey_W", 59));
    EXPECT_TRUE(script.isHeld("IDKey_W", 60));
    EXPECT_TRUE(script.isHeld("IDKey_W", 90));
    EXPECT_FALSE(script.isHeld("IDKey_W", 91));
    EXPECT_TRUE(script.isHeld("IDKey_A", 91));
    EXPECT_FALSE(script.isHeld("IDKey_S", 70));

    // A missing or reversed range, a negative tick, one beyond 32 bits, a word too many, ticks
    // that are no numbers, and no key.
    for (const char* bad : {"60 IDKey_W\n", "90 60 IDKey_W\n", "-1 5 IDKey_W\n", "1 99999999999 IDKey_W\n",
                            "1 2 IDKey_W extra\n", "a b IDKey_W\n", "1 2\n"}) {
        // The good first line shows two things: the error must count lines from 1, and a line
        // already read must be dropped again.
        EXPECT_FALSE(script.parse(std::string("0 1 IDKey_Q\n") + bad, error)) << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_TRUE(script.getLines().empty()) << "nothing is kept from a bad script";
    }
}

TEST(PlatformInputScript, MouseLinesTakeAValueOnlyOnAnAxisAndTextLinesKeepTheirCharacters)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("0 40 IDButton_0\n1 1 IDAxis_0 -1000\n2 5 IDAxis_1 12.5\n"
                             "7 7 TEXT Tide war  2!\r\n8 8 TEXT \t\n",
                             error))
        << error;
    const std::vector<InputScriptLine>& lines = script.getLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].key, "IDButton_0");
    EXPECT_FALSE(lines[0].hasValue);
    EXPECT_TRUE(lines[1].hasValue);
    // Exact comparison is fine, since -1000 and 12.5 have exact float values.
    EXPECT_EQ(lines[1].value, -1000.0f);
    EXPECT_EQ(lines[2].value, 12.5f);
    EXPECT_EQ(lines[2].lastTick, 5u);
    EXPECT_EQ(lines[3].key, c_inputScriptText);
    EXPECT_EQ(lines[3].text, "Tide war  2!") << "blanks inside the text are typed too";
    // One blank after TEXT separates it from the text, so the tab is the text itself.
    EXPECT_EQ(lines[4].text, "\t");

    // An axis needs exactly one finite value that fits a float, which 1e99 does not; buttons and
    // keys take none. TEXT needs at least one character and a single tick, so 3 to 4 is refused.
    for (const char* bad : {"0 1 IDAxis_0\n", "0 1 IDAxis_0 fast\n", "0 1 IDAxis_0 1e99\n", "0 1 IDAxis_0 nan\n",
                            "0 1 IDAxis_0 2 3\n", "0 1 IDButton_0 1\n", "0 1 IDKey_W 0.5\n", "3 3 TEXT\n",
                            "3 3 TEXT \n", "3 4 TEXT ab\n"}) {
        EXPECT_FALSE(script.parse(std::string("0 1 IDKey_Q\n# note\n") + bad, error)) << bad;
        // The note counts as a line. The blank after the 3 keeps a number such as 30 from
        // matching.
        EXPECT_NE(error.find("line 3 "), std::string::npos) << bad << ": " << error;
        EXPECT_TRUE(script.getLines().empty()) << bad;
    }
}

TEST(PlatformInputScript, TheVariableNamesTheFileAndAMissingFileIsAnError)
{
    const std::string path = ::testing::TempDir() + "halvo_input_script.txt";
    // The temporary stream closes at the end of this statement, so the line is on disk before load
    // reads it.
    std::ofstream(path) << "0 10 IDKey_Space\n";
    {
        halvo::test::ScopedEnvironment variable(c_inputScriptVariable, path);
        EXPECT_EQ(inputScriptPath(), path);
    }
    {
        halvo::test::ScopedEnvironment variable(c_inputScriptVariable, std::nullopt);
        EXPECT_EQ(inputScriptPath(), "");
    }
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.load(path, error)) << error;
    EXPECT_TRUE(script.isHeld("IDKey_Space", 10));
    EXPECT_FALSE(script.load(path + ".missing", error));
    EXPECT_NE(error.find("halvo_input_script.txt.missing"), std::string::npos) << error;
    std::remove(path.c_str());
}
