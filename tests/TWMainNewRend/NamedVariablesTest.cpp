// The named variables of the "Vars" object: one table, bounded in entries
// and bytes.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/DebugMessage.h"
#include "TWMainNewRend/NamedVariables.h"
#include "support/TestSupport.h"

using namespace tovi::tw;

// Past a bound a set stores nothing and says so; a missing name read then is
// not kept; replacing a value within the bounds goes on.
TEST(NamedVariables, TheTableIsBounded)
{
    halvo::test::MessageCapture capture;
    const std::string mebibyte(size_t(1) << 20, 'x');
    size_t stored = 0;
    while (stored < 20 && setVariable("big" + std::to_string(stored), mebibyte))
        ++stored;
    EXPECT_EQ(stored, 15u); // the names take bytes too
    ASSERT_EQ(capture.texts(tovi::kov2::DTWarning).size(), 1u);
    EXPECT_EQ(capture.texts(tovi::kov2::DTWarning)[0],
              "Vars.set: too many variables, the max is 8192 variables of 16777216 characters in all; \"big15\" not "
              "stored");
    EXPECT_EQ(getVariable("big15", "none"), "none");
    EXPECT_TRUE(setVariable("big0", "small")); // gives its bytes back
    EXPECT_TRUE(setVariable("big15", mebibyte));

    for (size_t i = 0; i < c_maxNamedVariables; ++i)
        setVariable("n" + std::to_string(i), "1");
    EXPECT_FALSE(setVariable("one more", "1"));
    EXPECT_EQ(getVariable("one more", "default"), "default");
    EXPECT_EQ(listVariables().find("one more"), std::string::npos);
    EXPECT_TRUE(setVariable("n0", "2")); // an existing name takes its new value
    EXPECT_EQ(getVariable("n0", ""), "2");
}
