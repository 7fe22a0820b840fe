// Blend factors as the console reads and writes them: names in any letter
// case or numbers; an unknown word leaves the argument as it was.
#include <gtest/gtest.h>

#include "Engine/Rend/BlendMode.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;

namespace {

TEST(BlendModeTest, NamesAndNumbersRead)
{
    struct Case {
        const char* text;
        bool read;
        int32_t value;
    } cases[] = {
        {"BMOne", true, BMOne},   {"bmone", true, BMOne},   {" BMInvSourceAlpha", true, BMInvSourceAlpha},
        {"11", true, 11},         {"42", true, 42},         {"BMNothing", false, BMDestColor},
        {"", false, BMDestColor},
    };
    for (const Case& c : cases) {
        BlendMode mode = BMDestColor;
        EXPECT_EQ(ConsoleType<BlendMode>::parse(c.text, mode), c.read) << c.text;
        EXPECT_EQ(mode, c.value) << c.text;
    }
}

TEST(BlendModeTest, ValuesOutsideTheFactorsPrintNothing)
{
    std::string out;
    ConsoleType<BlendMode>::format(out, BMSourceAlphaSaturate);
    EXPECT_EQ(out, "BMSourceAlphaSaturate");
    out.clear();
    ConsoleType<BlendMode>::format(out, static_cast<BlendMode>(0));
    EXPECT_EQ(out, "");
}

} // namespace
