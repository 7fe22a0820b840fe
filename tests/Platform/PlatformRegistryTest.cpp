/*
 * Checks the registry kept as a text file of NAME=value lines, first as pure parsing and
 * formatting, then through the file itself. The second test points XDG_DATA_HOME at a temporary
 * folder, so reads and writes miss the user's own file, and restores the variable at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "Platform/PlatformRegistry.h"
#include "support/TestSupport.h"

using namespace tovi::platform;

TEST(PlatformRegistry, ParseKeepsWellFormedLinesOnly)
{
    // The literal is split after \x01 because a hex escape would otherwise take the following b as
    // another digit.
    std::string text = "LANGUAGE=German\r\n"
                       "REGSTR=XX0407\n"
                       "no equals sign\n"
                       "=empty name\n"
                       "bad name=x\n"
                       "Ctl=a\x01" "b\n"
                       "Empty=\n"
                       "LANGUAGE=French\n" // a later line wins
                       "Eq=a=b";
    // "Eq=a=b" splits at the first equals sign and needs no line end; an empty value is kept, an
    // empty name is not.
    RegistryValues expected = {{"Empty", ""}, {"Eq", "a=b"}, {"LANGUAGE", "French"}, {"REGSTR", "XX0407"}};
    EXPECT_EQ(parseRegistryText(text), expected);
    EXPECT_EQ(parseRegistryText(formatRegistryText(expected)), expected);
    // Lines come out in name order, whatever order they were given in.
    EXPECT_EQ(formatRegistryText({{"B", "2"}, {"A", "1"}}), "A=1\nB=2\n");
}

TEST(PlatformRegistry, ReadAndWriteInThePerUserFolder)
{
    halvo::test::TempDir dir;
    const char* saved = std::getenv("XDG_DATA_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv; the pointer then
    // only tells unset from empty.
    std::string savedValue = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", (dir.path() + "/data").c_str(), 1);

    EXPECT_EQ(registryFilePath(), dir.path() + "/data/Tidewar Halvo/registry.cfg");
    std::string value = "untouched";
    // A failed read leaves the caller's value alone, so a default can be put there beforehand.
    EXPECT_FALSE(readRegistryValue("LANGUAGE", 40, value));
    EXPECT_EQ(value, "untouched");

    EXPECT_TRUE(writeRegistryValue("LANGUAGE", std::string(50, 'L')));
    EXPECT_TRUE(writeRegistryValue("REGSTR", "XX0409abcdef"));
    EXPECT_TRUE(writeRegistryValue("PatchAvailable", "1"));
    EXPECT_FALSE(writeRegistryValue("bad name", "1"));
    // A line break inside a value would split it into two lines of the file, so the write is
    // refused.
    EXPECT_FALSE(writeRegistryValue("Value", "line\nbreak"));
    ASSERT_TRUE(readRegistryValue("LANGUAGE", 40, value));
    EXPECT_EQ(value, std::string(40, 'L'));
    // The number limits the characters returned: 12 are stored and the first 10 come back.
    ASSERT_TRUE(readRegistryValue("REGSTR", 10, value));
    EXPECT_EQ(value, "XX0409abcd");
    ASSERT_TRUE(readRegistryValue("PatchAvailable", 10, value));
    EXPECT_EQ(value, "1");
    struct stat info = {};
    ASSERT_EQ(::stat(registryFilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A hand-edited file with damage keeps its good lines.
    static const char damaged[] = "\x00\xff garbage\nLANGUAGE=Korean\n";
    // The length is passed explicitly because the text begins with a zero byte, where a C string
    // would end.
    dir.writeFile("data/Tidewar Halvo/registry.cfg", std::string(damaged, sizeof damaged - 1));
    ASSERT_TRUE(readRegistryValue("LANGUAGE", 40, value));
    EXPECT_EQ(value, "Korean");

    if (saved != nullptr)
        ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}
