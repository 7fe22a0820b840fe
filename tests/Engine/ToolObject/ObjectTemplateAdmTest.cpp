// Folders packed into flat archives and written back as loose files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/FlatArchive.h"
#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace {

// An archive format whose entries are given by the test, names unchecked:
// what a reader without name rules would hand over.
class ListedArchive : public RefCounted<IArchive> {
public:
    // The handler is kept as a plain pointer without a reference, so it has to outlive the
    // archive.
    ListedArchive(IArchiveHandler* handler, std::vector<std::pair<std::string, std::string>> entries)
        : m_handler(handler), m_entries(std::move(entries))
    {
    }
    // Only listing, looking up and reading work; the other operations report failure, so a restore
    // has to get by with listDirectory() and readFile().
    INonlinearStream* open(const std::string&, int, int, uint32_t) override { return nullptr; }
    bool exists(const std::string& name) override { return find(name) != nullptr; }
    bool deleteFile(const std::string&) override { return false; }
    bool moveFile(const std::string&, const std::string&) override { return false; }
    bool copyFile(const std::string&, const std::string&, bool) override { return false; }
    // Copies at most the buffer's size and reports how much: "good" read into ten bytes gives 4,
    // into two bytes gives 2. An empty entry succeeds with 0 bytes, while an unknown name fails
    // and leaves the count untouched.
    bool readFile(const std::string& name, void* buffer, uint32_t size, uint32_t& read) override
    {
        const std::string* data = find(name);
        if (data == nullptr)
            return false;
        read = uint32_t(std::min<size_t>(size, data->size()));
        std::copy_n(data->data(), read, static_cast<char*>(buffer));
        return true;
    }
    bool writeFile(const std::string&, const void*, uint32_t, bool) override { return false; }
    // Ignores the folder and the recursion flag and appends each entry under its full name. The
    // number returned is the length of the whole list, including whatever the caller had in it
    // before.
    uint32_t listDirectory(const std::string&, bool, std::vector<FileInfo>& list) override
    {
        for (const auto& [name, data] : m_entries) {
            FileInfo info;
            info.name = name;
            info.size = uint32_t(data.size());
            list.push_back(info);
        }
        return uint32_t(list.size());
    }
    bool getFileInfo(const std::string&, FileInfo&) override { return false; }
    bool getFullPath(std::string&) override { return false; }
    void update() override {}
    IArchiveHandler* getHandler() override { return m_handler; }

private:
    // Compares names exactly and returns the first match, so a repeated name always reads the
    // earlier entry. The pointer leads into m_entries and is good only while the archive lives.
    const std::string* find(const std::string& name) const
    {
        for (const auto& [entryName, data] : m_entries)
            if (entryName == name)
                return &data;
        return nullptr;
    }

    IArchiveHandler* m_handler;
    std::vector<std::pair<std::string, std::string>> m_entries;
};

class ListedArchiveHandler : public RefCounted<IArchiveHandler> {
public:
    explicit ListedArchiveHandler(std::vector<std::pair<std::string, std::string>> entries)
        : m_entries(std::move(entries))
    {
    }
    // The path is not looked at, so "x.lst" can be opened without such a file on disk. Each
    // archive gets its own copy of the entries.
    IArchive* openArchive(const std::string&, IFileSystem*, bool) override
    {
        return new ListedArchive(this, m_entries);
    }
    const std::string& getExtensions() override { return m_extensions; }

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
    // Written in capitals, yet the tests reach this handler with "x.lst".
    std::string m_extensions = "LST";
};

class ObjectTemplateAdmTest : public ::testing::Test {
protected:
    // The tests use relative names such as "Objects", which resolve inside the temporary folder
    // because it is made the working folder first.
    ObjectTemplateAdmTest() : m_folder(m_dir.path())
    {
        RefPtr<FlatArchiveHandler> flat(new FlatArchiveHandler());
        m_files.manager()->addArchiveHandler(flat.get());
    }

    halvo::test::TempDir m_dir;
    // Must stay below m_dir: it is built from that path, and is destroyed before the folder it
    // refers to.
    halvo::test::WorkingFolder m_folder;
    halvo::test::DiskFileManager m_files;
};

} // namespace

TEST_F(ObjectTemplateAdmTest, PackedFolderComesBackByteForByte)
{
    // 70000 bytes that repeat every 251, zero bytes and values above 127 included. The period
    // divides no power-of-two block size, so a block written back at the wrong place shows up as a
    // difference.
    std::string binary;
    for (int i = 0; i < 70000; ++i)
        binary += char(i * 7 % 251);
    // The entry to be left out has to stay last, as the loop that reads the files back covers just
    // the first four.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Objects/crate.con", "ObjectTemplate.create SimpleObject crate\n"},
        {"Objects/Tanks/m1.bin", binary},
        {"Objects/Tanks/Parts/Wheel.con", "wheel\n"},
        {"Objects/.hidden", "dot files are files too\n"},
        {"Objects/.svn/entries", "left out: dot folders\n"},
    };
    for (const auto& [name, data] : files)
        m_dir.writeFile(name, data);
    EXPECT_EQ(objectTemplateAdm().saveFolderToArchive("Objects", true, true), 4);
    ASSERT_TRUE(std::filesystem::exists(m_dir.path() + "/Objects.rfa"));
    // Moves the originals out of the way, so that what is read back can have come only from the
    // archive.
    std::filesystem::rename(m_dir.path() + "/Objects", m_dir.path() + "/Objects.orig");

    EXPECT_EQ(objectTemplateAdm().restoreFolderFromArchive("Objects.rfa"), 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_dir.readFile(files[i].first), files[i].second) << files[i].first;
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() + "/Objects/.svn"));
}

TEST_F(ObjectTemplateAdmTest, FlatFoldersAndNothingToPack)
{
    m_dir.writeFile("Flat/a.con", "a");
    m_dir.writeFile("Flat/Sub/b.con", "b");
    // Without recursion only a.con is packed; b.con in the subfolder is not counted.
    EXPECT_EQ(objectTemplateAdm().saveFolderToArchive("Flat", false, false), 1);
    std::filesystem::create_directories(m_dir.path() + "/Empty/Sub");
    // Folders alone do not make an archive: the count is 0 and no file appears. A missing folder
    // or archive also gives 0.
    EXPECT_EQ(objectTemplateAdm().saveFolderToArchive("Empty", true, true), 0);
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() + "/Empty.rfa"));
    EXPECT_EQ(objectTemplateAdm().saveFolderToArchive("Missing", true, true), 0);
    EXPECT_EQ(objectTemplateAdm().restoreFolderFromArchive("Missing.rfa"), 0);
}

TEST_F(ObjectTemplateAdmTest, PackingDoesNotFollowFolderLinks)
{
    m_dir.writeFile("Objects/a.con", "a");
    // The link leads to the folder that holds Objects. Following it would come back to Objects
    // through "up" and find a.con again, so a count of 1 shows that it was left alone.
    std::filesystem::create_directory_symlink("..", m_dir.path() + "/Objects/up");
    EXPECT_EQ(objectTemplateAdm().saveFolderToArchive("Objects", true, true), 1);
}

// Links planted in the game folder send nothing outside it: a linked folder
// on the way is refused, a link at a file's name is replaced.
TEST_F(ObjectTemplateAdmTest, RestoringFollowsNoLink)
{
    RefPtr<ListedArchiveHandler> listed(new ListedArchiveHandler(
        {{"Objects/good.con", "good"}, {"Linked/bad.con", "bad"}, {"Objects/named.con", "replaced"}}));
    m_files.manager()->addArchiveHandler(listed.get());
    m_dir.writeFile("outside/victim.con", "keep");
    std::filesystem::create_directory(m_dir.path() + "/inner");
    std::filesystem::create_directory(m_dir.path() + "/inner/Objects");
    // An entry below Linked would be written into "outside" if this link were followed.
    std::filesystem::create_directory_symlink(m_dir.path() + "/outside", m_dir.path() + "/inner/Linked");
    std::filesystem::create_symlink(m_dir.path() + "/outside/victim.con", m_dir.path() + "/inner/Objects/named.con");
    // Replaces the fixture's working folder until the test ends; the links now lie inside the
    // folder being restored to, and their targets outside it.
    halvo::test::WorkingFolder inner(m_dir.path() + "/inner");
    halvo::test::MessageCapture capture;
    // good.con and named.con are counted, Linked/bad.con is not.
    EXPECT_EQ(objectTemplateAdm().restoreFolderFromArchive("x.lst"), 2);
    // named.con was a link to this file. It is removed and a plain file takes its place, so the
    // target keeps its text.
    EXPECT_EQ(m_dir.readFile("outside/victim.con"), "keep");
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() + "/outside/bad.con"));
    EXPECT_EQ(m_dir.readFile("inner/Objects/named.con"), "replaced");
    EXPECT_FALSE(std::filesystem::is_symlink(m_dir.path() + "/inner/Objects/named.con"));
    EXPECT_EQ(m_dir.readFile("inner/Objects/good.con"), "good");
    EXPECT_TRUE(capture.contains(DTWarning, "Archive \"x.lst\": entry \"Linked/bad.con\" not restored: it cannot be "
                                            "written there without passing a link"));
}

TEST_F(ObjectTemplateAdmTest, EntriesThatWouldLeaveTheFolderAreNotRestored)
{
    // Four ways out: a leading "..", an absolute path, a drive letter, and a path that enters a
    // folder and then climbs two levels. The two plain names must still be restored beside them.
    RefPtr<ListedArchiveHandler> listed(new ListedArchiveHandler(
        {{"Objects/good.con", "good"}, {"../escaped.con", "bad"}, {"/tmp/absolute.con", "bad"},
         {"C:/drive.con", "bad"}, {"Objects/../../up.con", "bad"}, {"Objects/empty.con", ""}}));
    m_files.manager()->addArchiveHandler(listed.get());
    // The restore runs one level down, so a name that climbs one level too far lands in the
    // temporary folder, where the checks below can see it.
    std::filesystem::create_directory(m_dir.path() + "/inner");
    halvo::test::WorkingFolder inner(m_dir.path() + "/inner");
    halvo::test::MessageCapture capture;
    // Six entries less the four refused; the empty file counts as restored.
    EXPECT_EQ(objectTemplateAdm().restoreFolderFromArchive("x.lst"), 2);
    EXPECT_EQ(m_dir.readFile("inner/Objects/good.con"), "good");
    EXPECT_EQ(m_dir.readFile("inner/Objects/empty.con"), "");
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() + "/escaped.con"));
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() + "/up.con"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/absolute.con"));
    // One warning for each refused entry, and none for the other two.
    EXPECT_EQ(capture.texts(DTWarning).size(), 4u);
}
