#include <gtest/gtest.h>

#include <string>

#include "Platform/PlatformFile.h"
#include "support/TestSupport.h"

using namespace tovi::platform;

TEST(PlatformFile, ResolvePathMatchesEachComponent)
{
    halvo::test::TempDir dir;
    dir.writeFile("Data/sub/File.TXT", "x");
    dir.writeFile("Data/Twin.txt", "1");
    dir.writeFile("Data/twin.txt", "2");
    const std::string& root = dir.path();
    struct Case {
        std::string name;
        std::string resolved;
    };
    const Case cases[] = {
        {root + "/data/SUB/file.txt", root + "/Data/sub/File.TXT"},
        {root + "\\DATA\\Sub\\FILE.txt", root + "/Data/sub/File.TXT"},
        {root + "/data//sub/", root + "/Data/sub/"},
        {root + "/data/New/Thing.txt", root + "/Data/New/Thing.txt"}, // missing parts keep their case
        {root + "/Data/twin.txt", root + "/Data/twin.txt"},           // exact match first
        {root + "/data/TWIN.TXT", root + "/Data/Twin.txt"},           // else the smallest name
        {root + "/data/../DATA/sub", root + "/Data/../Data/sub"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolvePath(c.name), c.resolved) << c.name;
}

TEST(PlatformFile, FullPathFoldsDots)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b/../c", "/a/c"}, {"/a/./b/", "/a/b/"}, {"\\x\\y", "/x/y"}, {"/..", "/"}, {"/a//b", "/a/b"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(fullPath(in), out) << in;
    EXPECT_EQ(fullPath("rel/x"), currentDirectory() + "/rel/x");
    EXPECT_EQ(fullPath(""), currentDirectory());
}
