// The bit array: bits across word borders, sizing clears, and a bit past
// the end is reported and touches nothing.
#include <gtest/gtest.h>

#include "AIPathFinding/BitBuffer.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

TEST(BitBuffer, BitsAcrossWordsAndSizingClears)
{
    BitBuffer bits(70);
    bits.set(0);
    bits.set(31);
    bits.set(32);
    bits.set(69);
    EXPECT_TRUE(bits.get(31) && bits.get(32) && bits.get(69));
    EXPECT_FALSE(bits.get(33));
    bits.clear(32);
    EXPECT_FALSE(bits.get(32));
    bits.setSize(70);
    EXPECT_FALSE(bits.get(0));
}

TEST(BitBuffer, ABitPastTheEndIsReported)
{
    MessageCapture capture;
    BitBuffer bits(32);
    bits.set(32);
    EXPECT_FALSE(bits.get(32));
    ASSERT_EQ(capture.messages().size(), 2u);
    EXPECT_EQ(capture.messages()[0].type, DTAssert);
    EXPECT_EQ(capture.messages()[0].expression, "bit < m_size");
    EXPECT_EQ(capture.messages()[0].text, "bit = 32 m_size = 32");
}

} // namespace
