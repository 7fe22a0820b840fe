/*
 * Runs the file functions on real temporary folders: lookup that ignores case, folding of paths,
 * listing and opening. The folders must be on a file system that tells case apart, since Twin.txt
 * and twin.txt lie side by side. resolvePath depends on what is on disk, while fullPath works on
 * the text and the working folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "Platform/PlatformFile.h"
#include "support/DiskFiles.h"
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
    // Backslashes become slashes, doubled slashes shrink to one, and a slash at the end stays.
    // "Twin.txt" is the smaller name because capitals sort before small letters. ".." is kept
    // here, unlike in fullPath.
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
    // None of these paths has to exist. ".." at the root stays at the root, and a slash at the end
    // is kept.
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b/../c", "/a/c"}, {"/a/./b/", "/a/b/"}, {"\\x\\y", "/x/y"}, {"/..", "/"}, {"/a//b", "/a/b"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(fullPath(in), out) << in;
    EXPECT_EQ(fullPath("rel/x"), currentDirectory() + "/rel/x");
    EXPECT_EQ(fullPath(""), currentDirectory());
}

TEST(PlatformFile, CaseInsensitiveLookupsSeeDirectoryChanges)
{
    halvo::test::TempDir dir;
    dir.writeFile("Data/File.txt", "x");
    const std::string root = dir.path();
    EXPECT_EQ(resolvePath(root + "/data/file.TXT"), root + "/Data/File.txt");
    // Entries made, removed and folders replaced after a lookup are seen by the next one.
    dir.writeFile("Data/Other.TXT", "y");
    EXPECT_EQ(resolvePath(root + "/data/other.txt"), root + "/Data/Other.TXT");
    ASSERT_EQ(std::remove((root + "/Data/Other.TXT").c_str()), 0);
    // The file is gone, so its name comes back as asked for, while the folder that still exists is
    // corrected to "Data".
    EXPECT_EQ(resolvePath(root + "/data/OTHER.txt"), root + "/Data/OTHER.txt");
    // After the rename "data" may only match the new "DATA"; an answer remembered from before
    // would still say "Data".
    ASSERT_EQ(std::rename((root + "/Data").c_str(), (root + "/Old").c_str()), 0);
    dir.writeFile("DATA/Third.txt", "z");
    EXPECT_EQ(resolvePath(root + "/data/third.TXT"), root + "/DATA/Third.txt");
    EXPECT_EQ(resolvePath(root + "/old/FILE.txt"), root + "/Old/File.txt");

    // A relative name follows the working folder.
    halvo::test::TempDir other;
    other.writeFile("data/Fourth.txt", "w");
    {
        // The same prefix "Data" must give "DATA" in this folder and "data" in the other, so
        // nothing may be kept for a relative name alone.
        halvo::test::WorkingFolder folder(root);
        EXPECT_EQ(resolvePath("Data/THIRD.TXT"), "DATA/Third.txt");
    }
    halvo::test::WorkingFolder folder(other.path());
    EXPECT_EQ(resolvePath("Data/fourth.TXT"), "data/Fourth.txt");
}

TEST(PlatformFile, ListingMarksLinksAndLeavesOutDanglingOnes)
{
    halvo::test::TempDir dir;
    dir.writeFile("d/file.txt", "12345");
    const std::string d = dir.path() + "/d";
    // Link targets are relative to d: fileLink leads to the file beside it, dirLink to d itself.
    ASSERT_EQ(::symlink("file.txt", (d + "/fileLink").c_str()), 0);
    ASSERT_EQ(::symlink(".", (d + "/dirLink").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (d + "/dangling").c_str()), 0);
    std::vector<DirectoryEntry> entries;
    ASSERT_TRUE(listDirectoryEntries(d, entries));
    // file.txt, fileLink and dirLink; "." and ".." are not listed either.
    ASSERT_EQ(entries.size(), 3u);
    for (const DirectoryEntry& e : entries) {
        SCOPED_TRACE(e.name);
        // isLink describes the entry itself, stat what it leads to: fileLink has the 5 bytes of
        // the file, not the 8 of its target's name.
        EXPECT_EQ(e.isLink, e.name != "file.txt");
        EXPECT_EQ(e.stat.isDirectory, e.name == "dirLink");
        if (!e.stat.isDirectory) {
            EXPECT_EQ(e.stat.size, 5u);
        }
    }
}

TEST(PlatformFile, OnlyRegularFilesOpen)
{
    halvo::test::TempDir dir;
    dir.writeFile("sub/plain.txt", "x");
    const std::string fifo = dir.path() + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO without a peer would block an open for reading or writing.
    const struct {
        FileDisposition disposition;
        bool read;
        bool write;
    } opens[] = {{FileDisposition::OpenExisting, true, false},
                 {FileDisposition::OpenExisting, false, true},
                 {FileDisposition::CreateAlways, true, true},
                 {FileDisposition::OpenAlways, false, true}};
    for (const auto& o : opens) {
        EXPECT_EQ(openFile(fifo, o.disposition, o.read, o.write), c_invalidFile);
        EXPECT_EQ(openFile(dir.path() + "/sub", o.disposition, o.read, o.write), c_invalidFile);
    }
    // Opened afresh for reading, so that lastError belongs to this call and not to one of the
    // loop's.
    EXPECT_EQ(openFile(dir.path() + "/sub", FileDisposition::OpenExisting, true, false), c_invalidFile);
    EXPECT_EQ(lastError(), EISDIR);
    // A FIFO is refused as the source and, in the next call, as the destination.
    EXPECT_FALSE(copyFile(fifo, dir.path() + "/copy", false));
    EXPECT_FALSE(copyFile(dir.path() + "/sub/plain.txt", fifo, false));
    FileHandle plain = openFile(dir.path() + "/sub/plain.txt", FileDisposition::OpenExisting, true, false);
    ASSERT_NE(plain, c_invalidFile);
    char c = 0;
    EXPECT_EQ(readFile(plain, &c, 1), 1); // the open's non-blocking mode is gone again
    closeFile(plain);
}
