// The rule for file names on console lines: the spelling, and symbolic links
// that would lead out of the working folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

TEST(ConsolePath, SpellingKeepsBelowTheWorkingFolder)
{
    // A ".." is refused only as a whole path part, behind either kind of slash, so "..a/b" passes
    // and "a/.." does not. A leading slash, a colon after a prefix and control characters are
    // refused too. The entry with a null byte needs its length of 3, or the string would end after
    // "a".
    const std::pair<std::string, bool> cases[] = {
        {"a.txt", true},        {"Objects/Tanks/m1.con", true}, {"a\\b.con", true},     {"..a/b", true},
        {"a/..b", true},        {"", false},                    {"/etc/passwd", false}, {"\\x", false},
        {"C:\\x", false},       {"c:x", false},                 {"temp:\\x", false},    {"../x", false},
        {"a/../../x", false},   {"a\\..\\x", false},            {"a/..", false},        {"..", false},
        {"a\nb.con", false},    {"a\rb", false},                {std::string("a\0b", 3), false},
        {"\x1b[2Jx", false},    {"tab\there", false},           {"del\x7f", false},
    };
    for (const auto& [path, ok] : cases) {
        EXPECT_EQ(isConsoleSafePathText(path), ok) << path;
        // The check that also follows links has to agree wherever the spelling alone decides.
        EXPECT_EQ(isConsoleSafePath(path), ok) << path;
    }
}

TEST(ConsolePath, LinksMayNotLeadOut)
{
    halvo::test::TempDir outside;
    outside.writeFile("secret.txt", "x");
    halvo::test::TempDir work;
    work.writeFile("inner/file.txt", "y");
    // The links below are created with relative names, so the working folder has to be set first.
    halvo::test::WorkingFolder folder(work.path());
    ASSERT_EQ(::symlink(outside.path().c_str(), "outDir"), 0);
    ASSERT_EQ(::symlink((outside.path() + "/secret.txt").c_str(), "outFile"), 0);
    // The target does not exist, but writing through the link would create it outside, so the link
    // must be refused as well.
    ASSERT_EQ(::symlink((outside.path() + "/missing.txt").c_str(), "dangling"), 0);
    ASSERT_EQ(::symlink("inner", "innerLink"), 0);
    // Leads from inner back to the working folder itself. A path through it is allowed as long as
    // it ends inside, and refused once it goes on through outDir.
    ASSERT_EQ(::symlink("..", "inner/up"), 0);
    // Names are matched to the disk without regard to case, so "OUTDIR" meets the link outDir.
    // Parts that do not exist yet are allowed.
    const std::pair<const char*, bool> cases[] = {
        {"inner/file.txt", true},      {"INNER/FILE.TXT", true},      {"new/dir/file.txt", true},
        {"innerLink/file.txt", true},  {"InnerLink/new.txt", true},   {"inner/up/inner/file.txt", true},
        {"outDir/secret.txt", false},  {"OUTDIR/new.txt", false},     {"outFile", false},
        {"outdir", false},             {"dangling", false},           {"inner/up/outDir/x", false},
    };
    for (const auto& [path, ok] : cases)
        EXPECT_EQ(isConsoleSafePath(path), ok) << path;
}

TEST(ConsolePath, RefusalIsShownAndLoggedPrintably)
{
    std::string shown;
    // The lambda captures nothing and reaches the local string through this pointer.
    static std::string* s_shown = nullptr;
    s_shown = &shown;
    ConsoleRefusalOutput previous = setConsoleRefusalOutput([](const std::string& text) { *s_shown += text; });
    halvo::test::MessageCapture capture;
    EXPECT_FALSE(refuseConsolePath("x.cmd", "/a\nb\x1b", "Engine\\Core\\Test", 1));
    // Put back before the checks, because the handler writes to a string that ends with this test.
    setConsoleRefusalOutput(previous);
    // rfind from position 0 compares only the start of the text. The line feed and the escape
    // character each show as "?".
    EXPECT_EQ(shown.rfind("Error: x.cmd: refused path \"/a?b?\"", 0), 0u) << shown;
    ASSERT_EQ(capture.texts(DTWarning).size(), 1u);
    EXPECT_EQ(capture.texts(DTWarning)[0].find('\n'), std::string::npos);
}
