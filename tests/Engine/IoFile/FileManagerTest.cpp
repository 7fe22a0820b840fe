/*
 * Exercises the file manager with real files in a temporary folder and a small text archive
 * format. The fixture gives the manager a disk file system and one archive handler; tests then
 * write loose files and archives, mount the archives, and ask for names through the manager. Each
 * archived file contains the name of its archive, so what is read back tells who answered. The
 * handler and its archives also record the paths and names they were asked for, which shows when
 * an archive was passed over. Reference counts are checked as well, because manager, archives and
 * handlers hold each other.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/LoadStat.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "IoFileTestSupport.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace {

// A stand-in archive format: a text file of "name:content" lines. Names
// compare ignoring case and separators, like the real formats.
class StubArchive final : public RefCounted<IArchive> {
public:
    StubArchive(IArchiveHandler* handler, std::string path) : m_handler(handler), m_path(std::move(path))
    {
        // Each archive holds a reference to its handler until it is destroyed, so a handler taken
        // off the manager lives on while one of its archives is mounted.
        m_handler->addRef();
    }
    ~StubArchive() override { m_handler->release(); }

    // Gives the form in which names are compared: forward slashes, one leading slash dropped,
    // lower case. "\Objects\A.con" becomes "objects/a.con".
    static std::string key(std::string name)
    {
        for (char& c : name)
            if (c == '\\')
                c = '/';
        if (!name.empty() && name[0] == '/')
            name.erase(0, 1);
        return toLowerCopy(name);
    }
    // Maps each key to the name as written and its content. The split is at the first colon, so
    // content may contain more of them; a repeated name replaces the earlier one. A line without a
    // colon fails the whole archive, while empty text gives an archive without files.
    bool load(const std::string& text)
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            size_t colon = line.find(':');
            if (colon == std::string::npos)
                return false;
            m_files[key(line.substr(0, colon))] = {line.substr(0, colon), line.substr(colon + 1)};
        }
        return true;
    }

    INonlinearStream* open(const std::string& name, int mode, int, uint32_t) override
    {
        // Recorded before any check, so a request that fails counts as well. Tests use this to
        // prove that an archive was not asked at all.
        opens.push_back(name);
        auto it = m_files.find(key(name));
        if (mode != 2 || it == m_files.end())
            return nullptr;
        MemStream* s = new MemStream;
        s->write(it->second.second.data(), uint32_t(it->second.second.size()));
        // Back to the start, or the reader would begin behind the content just written. The stream
        // goes out with its single reference, which the caller releases.
        s->seek(0, 0);
        return s;
    }
    bool exists(const std::string& name) override { return m_files.count(key(name)) != 0; }
    bool deleteFile(const std::string&) override { return false; }
    bool moveFile(const std::string&, const std::string&) override { return false; }
    bool copyFile(const std::string&, const std::string&, bool) override { return false; }
    // The comma sets the count to zero and then yields false.
    bool readFile(const std::string&, void*, uint32_t, uint32_t& n) override { return (n = 0), false; }
    bool writeFile(const std::string&, const void*, uint32_t, bool) override { return false; }
    uint32_t listDirectory(const std::string& directory, bool, std::vector<FileInfo>& list) override
    {
        std::string d = key(directory);
        // Matches by prefix and cuts it off the name as written, so files in deeper folders are
        // listed too: "Objects/Tanks/m1.con" under "Objects/" gives "Tanks/m1.con". A directory
        // needs its trailing slash, or the names would begin with one.
        for (const auto& [k, file] : m_files)
            if (k.compare(0, d.size(), d) == 0)
                list.push_back(FileInfo{file.first.substr(d.size()), false, uint32_t(file.second.size()), 0, 0, 0});
        return uint32_t(list.size());
    }
    bool getFileInfo(const std::string& name, FileInfo& info) override
    {
        auto it = m_files.find(key(name));
        if (it == m_files.end())
            return false;
        // The fixed name "inner" never appears in what the tests expect: it shows that the manager
        // puts the requested name in its place.
        info = FileInfo{"inner", false, uint32_t(it->second.second.size()), 0, 0, 0};
        return true;
    }
    bool getFullPath(std::string& name) override { return (name = m_path), true; }
    void update() override {}
    IArchiveHandler* getHandler() override { return m_handler; }

    std::vector<std::string> opens;

private:
    IArchiveHandler* m_handler;
    std::string m_path;
    std::map<std::string, std::pair<std::string, std::string>> m_files;
};

class StubHandler final : public RefCounted<IArchiveHandler> {
public:
    explicit StubHandler(std::string extensions) : m_extensions(std::move(extensions)) {}
    // Reads the archive through the file system it is given, whole and at once. The path is
    // recorded first, so failed attempts appear in paths too.
    IArchive* openArchive(const std::string& path, IFileSystem* base, bool) override
    {
        paths.push_back(path);
        INonlinearStream* s = base->open(path, 2, 0, 0);
        if (s == nullptr)
            return nullptr;
        std::string text(s->getSize(), '\0');
        s->read(text.data(), uint32_t(text.size()));
        s->release();
        StubArchive* archive = new StubArchive(this, path);
        if (!archive->load(text)) {
            // Destroys the half-loaded archive and with it the reference it took on the handler.
            archive->release();
            return nullptr;
        }
        archives.push_back(archive);
        return archive;
    }
    const std::string& getExtensions() override { return m_extensions; }

    std::vector<std::string> paths;
    std::vector<StubArchive*> archives; // not held: the file manager holds them

private:
    std::string m_extensions;
};

// The reference count, seen through addRef and release.
int refs(IBase* object)
{
    // The two calls cancel out, and release returns the count that is left, so the object keeps
    // its count.
    object->addRef();
    return object->release();
}

// Takes over the caller's reference and releases the stream, so it can wrap a call to open
// directly. The stream must not be null.
std::string readAll(INonlinearStream* s)
{
    std::string out(s->getSize(), '\0');
    out.resize(s->read(out.data(), uint32_t(out.size())));
    s->release();
    return out;
}

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvo::test::registerIoFileClasses();
        // Base and handler start with one reference each. It is released once the manager holds
        // its own, so both pointers are borrowed and valid only while the manager keeps the
        // objects.
        base = new Win32FileSystem;
        manager->setBaseSystem(base);
        base->release();
        handler = new StubHandler("stb");
        manager->addArchiveHandler(handler);
        handler->release();
    }

    // Writes a stub archive holding the given names.
    void archive(const std::string& file, std::initializer_list<std::string> names)
    {
        // The content of every name is the archive's file name, so reading "Texture/t.dds" can
        // give "Mods/X/Texture_001.stb".
        std::string text;
        for (const std::string& n : names)
            text += n + ":" + file + "\n";
        dir.writeFile(file, text);
    }

    // The order of these members matters: the working folder needs the path of dir, and
    // destruction runs backwards, so the manager goes first and dir last.
    halvo::test::TempDir dir;
    // Names below are relative to the test folder, as the game's are to its own.
    halvo::test::WorkingFolder workingFolder{dir.path()};
    RefPtr<FileManager> manager{new FileManager};
    Win32FileSystem* base;
    StubHandler* handler;
};

} // namespace

TEST(FileManagerPaths, Normalize)
{
    // A ".." takes the folder before it away only when something follows: "a/b/c/../../d" loses c,
    // then b, and ends as "a/d", while "a/.." stays. A ".." with no folder before it stays too.
    const std::pair<const char*, const char*> cases[] = {
        {"a//b/../c", "a/c"}, {"b/../c", "c"}, {"/x/y", "x/y"},   {"../a", "../a"},
        {"a/..", "a/.."},     {"", ""},        {"///a", "a"},     {"a/b/c/../../d", "a/d"},
        {"a/b/../../c", "c"},
    };
    for (const auto& [in, out] : cases) {
        std::string s = in;
        FileManager::normalizePath(s);
        EXPECT_EQ(s, out) << in;
    }
}

TEST(FileManagerPaths, DirectoryAndMountKeys)
{
    // The key runs up to and including the last separator and keeps its case; a bare file name has
    // an empty key.
    EXPECT_EQ(FileManager::directoryKey("Objects\\Tanks/m1.con"), "Objects/Tanks/");
    EXPECT_EQ(FileManager::directoryKey("m1.con"), "");
    EXPECT_EQ(FileManager::directoryKey("/x.con"), "/");
    // An underscore followed by a digit ends the key, whatever comes after: "Menu_2x.rfa" gives
    // "Menu", and "Maps_2/Berlin.rfa" gives just "Maps". "Menu_x.rfa" has no digit there and loses
    // only its extension. This is how numbered archives come to share the directory of the
    // unnumbered one.
    const std::pair<const char*, const char*> keys[] = {
        {"Texture.rfa", "Texture"},   {"Texture_001.rfa", "Texture"},   {"Levels/Berlin.rfa", "Levels/Berlin"},
        {"StandardMesh_001.rfa", "StandardMesh"}, {"Menu_2x.rfa", "Menu"}, {"Ai.rfa", "Ai"},
        {"Maps_2/Berlin.rfa", "Maps"}, {"Sub\\a.rfa", "Sub/a"},          {"Menu_x.rfa", "Menu_x"},
    };
    for (const auto& [in, out] : keys)
        EXPECT_EQ(FileManager::mountKey(in), out) << in;
}

TEST_F(FileManagerTest, LooseFileFirstThenArchive)
{
    archive("Objects.stb", {"Objects/Tanks/m1.con"});
    ASSERT_TRUE(manager->mountArchive("", "Objects.stb"));
    EXPECT_EQ(handler->paths, std::vector<std::string>{"Objects.stb"});

    // Neither the separators nor the case match the archived name, and it is found all the same.
    INonlinearStream* s = manager->open("Objects\\TANKS\\m1.con", 2, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(io::wasOpenedFromArchive);
    EXPECT_EQ(readAll(s), "Objects.stb");

    // The archive stays mounted, but the loose file is now found first, again in a different case.
    // The flag has to change back with this open.
    dir.writeFile("objects/tanks/M1.con", "loose");
    s = manager->open("Objects\\TANKS\\m1.CON", 2, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(io::wasOpenedFromArchive);
    EXPECT_EQ(readAll(s), "loose");
}

TEST_F(FileManagerTest, LongestMountedDirectoryWinsInMountOrder)
{
    archive("Objects.stb", {"Objects/Tanks/m1.con", "Objects/Tanks/m2.con"});
    archive("Objects/Tanks_001.stb", {"Objects/Tanks/m3.con"});
    archive("Objects/Tanks.stb", {"Objects/Tanks/m3.con", "Objects/Tanks/m4.con"});
    ASSERT_TRUE(manager->mountArchive("", "Objects.stb"));
    ASSERT_FALSE(manager->open("Objects/Tanks/m3.con", 2, 0, 0)); // nothing under Objects/Tanks yet
    // Objects.stb has been asked for m3.con by now. The count must not grow after the longer
    // directory is mounted.
    size_t objectsAsked = handler->archives[0]->opens.size();
    // "Objects/Tanks_001.stb" and "Objects\Tanks.stb" both get the key "Objects/Tanks", so they
    // form one list in the order of mounting.
    ASSERT_TRUE(manager->mountArchive("", "Objects/Tanks_001.stb"));
    ASSERT_TRUE(manager->mountArchive("", "Objects\\Tanks.stb"));
    ASSERT_EQ(manager->getMounted("objects/tanks")->size(), 2u);

    // Only the Objects/Tanks archives are asked, the first mounted first.
    EXPECT_EQ(manager->open("Objects/Tanks/m1.con", 2, 0, 0), nullptr);
    // Objects.stb does hold m1.con, but there is no falling back from the longest mounted
    // directory to a shorter one.
    EXPECT_FALSE(manager->exists("Objects/Tanks/m1.con"));
    // Both archives hold m3.con and the first mounted answers; m4.con is only in the second, which
    // is asked once the first has failed.
    EXPECT_EQ(readAll(manager->open("Objects/Tanks/m3.con", 2, 0, 0)), "Objects/Tanks_001.stb");
    EXPECT_EQ(readAll(manager->open("Objects/Tanks/m4.con", 2, 0, 0)), "Objects/Tanks.stb");
    EXPECT_TRUE(manager->exists("objects/tanks/M4.con"));
    EXPECT_EQ(handler->archives[0]->opens.size(), objectsAsked);

    // A name in the root directory never reaches an archive.
    EXPECT_EQ(manager->open("/m1.con", 2, 0, 0), nullptr);
    // A leading slash does no harm as long as a mounted directory follows it.
    EXPECT_TRUE(manager->exists("/Objects/Tanks/m4.con"));

    manager->unmountAll();
    EXPECT_EQ(manager->open("Objects/Tanks/m4.con", 2, 0, 0), nullptr);
}

TEST_F(FileManagerTest, WritesNeverGoToArchives)
{
    archive("Objects.stb", {"Objects/x.con"});
    ASSERT_TRUE(manager->mountArchive("", "Objects.stb"));
    // Mode 0 creates a loose file although the archive holds the same name. Nothing is written to
    // it, so it ends up empty on disk.
    INonlinearStream* s = manager->open("Objects/x.con", 0, 2, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(io::wasOpenedFromArchive);
    s->release();
    EXPECT_EQ(dir.readFile("Objects/x.con"), "");
    EXPECT_TRUE(handler->archives[0]->opens.empty());
}

TEST_F(FileManagerTest, SearchPaths)
{
    dir.writeFile("Levels/Berlin/Init.con", "init");
    EXPECT_FALSE(manager->exists("Init.con"));
    // A search path that does not exist is passed over, and the search goes on with the next one.
    manager->addSearchPath("Nowhere");
    manager->addSearchPath("levels/BERLIN");
    EXPECT_TRUE(manager->exists("Init.con"));
    FileInfo info;
    EXPECT_FALSE(manager->getFileInfo("Init.con", info)); // no search paths here
    EXPECT_EQ(readAll(manager->open("init.con", 2, 0, 0)), "init");
    EXPECT_EQ(manager->open("", 2, 0, 0), nullptr);

    // Replaces the whole list: the two paths added above are gone and one remains.
    manager->setSearchPaths({"Levels/Berlin"});
    EXPECT_EQ(manager->getSearchPaths().size(), 1u);
}

TEST_F(FileManagerTest, LoadStatisticsSeeEveryCandidate)
{
    LoadStat stats;
    // stats is a local object, so the global pointer must be put back before the test ends.
    LoadStat* saved = loadStat;
    loadStat = &stats;
    stats.setOutputEnabled(true);
    halvo::test::MessageCapture capture;
    // With this path set, exists tries "x.con" first and "A/x.con" next; neither file exists, so
    // both candidates are reached.
    manager->addSearchPath("A");
    manager->exists("x.con");
    std::vector<FileInfo> list;
    manager->listDirectory("A", false, list);
    loadStat = saved;
    EXPECT_EQ(stats.getFileExists(), 3u);
    // The file manager and the disk each report the name.
    EXPECT_EQ(capture.texts(DTInfo),
              (std::vector<std::string>{"Open:x.con", "Open:x.con", "Open:A/x.con", "Open:A/x.con"}));
}

TEST_F(FileManagerTest, FileInfoFromDiskOrArchive)
{
    archive("Objects.stb", {"Objects/a.con"});
    manager->mountArchive("", "Objects.stb");
    FileInfo info;
    // Only the archive has the file, and the name comes back exactly as asked, not as the archive
    // reports it.
    ASSERT_TRUE(manager->getFileInfo("OBJECTS\\A.con", info));
    EXPECT_EQ(info.name, "OBJECTS\\A.con");
    EXPECT_FALSE(manager->getFileInfo("Objects/b.con", info));
    // Now the loose file answers before the archive, with its bare file name and its size of 1;
    // the archived content is 11 bytes long.
    dir.writeFile("Objects/a.con", "1");
    ASSERT_TRUE(manager->getFileInfo("Objects/a.con", info));
    EXPECT_EQ(info.name, "a.con");
    EXPECT_EQ(info.size, 1u);
}

TEST_F(FileManagerTest, ListingMergesDiskAndArchives)
{
    dir.writeFile("Objects/a.con", "1");
    archive("Objects.stb", {"Objects/a.con", "Objects/b.con"});
    archive("Arch/Objects/Tanks.stb", {"Objects/Tanks/m1.con"});
    manager->mountArchive("", "Objects.stb");
    manager->mountArchive("Arch", "Objects/Tanks.stb");
    // Starts with three entries to show that a listing replaces what the list held.
    std::vector<FileInfo> list(3);
    // Three names: a.con from the disk, listed once although Objects.stb has it too, then b.con,
    // then the file of the archive mounted deeper down. With the archive's entry for a.con the
    // size would be 11.
    EXPECT_EQ(manager->listDirectory("Objects\\", false, list), 3u);
    EXPECT_EQ(list[0].name, "a.con");
    EXPECT_EQ(list[0].size, 1u); // the disk's entry first
    EXPECT_EQ(list[1].name, "b.con");
    EXPECT_EQ(list[2].name, "Tanks/m1.con");
    std::vector<FileInfo> untouched(2);
    // An empty directory name is not listed at all: the result is zero and the caller's list keeps
    // its two entries.
    EXPECT_EQ(manager->listDirectory("", false, untouched), 0u);
    EXPECT_EQ(untouched.size(), 2u);
}

TEST_F(FileManagerTest, MountingRules)
{
    archive("Sound.stb", {"Sound/a.wav"});
    archive("a.zip", {"a"});
    archive("a.r", {"a"});
    // Extensions are turned to upper case, each followed by a space.
    EXPECT_EQ(manager->getExtensionList(), "STB ");
    EXPECT_TRUE(manager->mountArchive("", "Sound.stb"));
    EXPECT_NE(manager->getMounted("SOUND"), nullptr);
    // Four ways to fail: two extensions without a handler, a file that does not exist, and a name
    // that is nothing but an extension.
    EXPECT_FALSE(manager->mountArchive("", "a.zip"));
    EXPECT_FALSE(manager->mountArchive("", "a.r"));
    EXPECT_FALSE(manager->mountArchive("", "missing.stb"));
    EXPECT_FALSE(manager->mountArchive("", ".stb"));

    // The directory finds the file; the file name alone makes the key.
    archive("Mods/X/Texture_001.stb", {"Texture/t.dds"});
    archive("Mods/X/Texture.stb", {"Texture/t.dds"});
    EXPECT_TRUE(manager->mountArchive("Mods\\X", "Texture_001.stb"));
    EXPECT_TRUE(manager->mountArchive("Mods/X/", "Texture.stb"));
    // "Mods\X" and "Mods/X/" are joined to the file name with exactly one forward slash.
    EXPECT_EQ(handler->paths.back(), "Mods/X/Texture.stb");
    ASSERT_EQ(manager->getMounted("texture")->size(), 2u);
    // Mount order decides, not the number in the name: Texture_001.stb came first and so answers
    // for a file both contain.
    EXPECT_EQ(readAll(manager->open("Texture/t.dds", 2, 0, 0)), "Mods/X/Texture_001.stb");

    // One handler can take several extensions, separated by spaces. The same a.zip that was
    // refused above now mounts.
    RefPtr<StubHandler> second(new StubHandler("ZIP PK3"));
    manager->addArchiveHandler(second.get());
    EXPECT_EQ(manager->getExtensionList(), "STB ZIP PK3 ");
    EXPECT_TRUE(manager->mountArchive("", "a.zip"));
    // Affects the choice of handler for later mounts only; the archive mounted through it stays
    // and keeps it alive.
    manager->removeArchiveHandler(second.get());
    EXPECT_EQ(manager->getExtensionList(), "STB ");
    EXPECT_EQ(second->getRefCount(), 2); // ours and the mounted archive's
}

TEST_F(FileManagerTest, MergeDirectoriesWithFilter)
{
    archive("Mods/M/Levels/Berlin.stb", {"Levels/Berlin/a.con"});
    archive("Mods/M/Levels/berlin_001.stb", {"Levels/Berlin/b.con"});
    archive("Mods/M/Levels/Tobruk.stb", {"Levels/Tobruk/a.con"});
    archive("Mods/M/Levels/OldBerlin.stb", {"Levels/OldBerlin/a.con"});
    halvo::test::MessageCapture capture;
    // The filter's own extension is ".rfa"; with the stub format only names
    // starting with filter + "_00" pass.
    EXPECT_TRUE(manager->addMergeDirectory("Mods/M", "Levels/", "Berlin"));
    EXPECT_TRUE(capture.contains(DTDebug, "vuq: addMergeDirectory filters: berlin.rfa and berlin_00"));
    EXPECT_TRUE(capture.contains(DTDebug, "vuq: filter skipping file tobruk.stb"));
    EXPECT_TRUE(capture.contains(DTDebug, "vuq: including file berlin_001.stb"));
    // The filter is compared in lower case, so "berlin_001.stb" passes as it starts with
    // "berlin_00". The mod's folder is left out of the key, which is why the archive is found
    // under "Levels/berlin".
    EXPECT_NE(manager->getMounted("Levels/berlin"), nullptr);
    EXPECT_EQ(manager->getMounted("Levels/Tobruk"), nullptr);

    // An empty filter lets every archive of the folder in, the skipped ones included.
    EXPECT_TRUE(manager->addMergeDirectory("Mods/M", "Levels/", ""));
    EXPECT_NE(manager->getMounted("Levels/Tobruk"), nullptr);
    EXPECT_NE(manager->getMounted("Levels/OldBerlin"), nullptr);
    EXPECT_TRUE(manager->exists("Levels/Tobruk/a.con"));
}

// The overload table is bounded in entries and bytes; a removed overload
// gives its room back.
TEST_F(FileManagerTest, PathOverloadTableIsBounded)
{
    halvo::test::MessageCapture capture;
    // Every overload gets a different path, so the table fills to its limit entry by entry.
    for (size_t i = 0; i < FileManager::c_maxPathOverloads; ++i)
        ASSERT_TRUE(manager->addPathOverload("Levels/" + std::to_string(i), "x/")) << i;
    EXPECT_FALSE(manager->addPathOverload("Levels/more", "x/"));
    EXPECT_EQ(manager->getPathOverloads().size(), FileManager::c_maxPathOverloads);
    ASSERT_FALSE(capture.texts(DTWarning).empty());
    EXPECT_NE(capture.texts(DTWarning).back().find("Path overload of \"Levels/more\" not added"), std::string::npos);
    EXPECT_TRUE(manager->removePathOverload("Levels/0", "x/"));
    EXPECT_TRUE(manager->addPathOverload("Levels/more", "x/"));

    FileManager bytes;
    // Two such halves, together with their one-letter paths, come to more than the limit in bytes,
    // while the number of entries stays far below its own.
    const std::string half(FileManager::c_maxPathOverloadBytes / 2, 'p');
    EXPECT_TRUE(bytes.addPathOverload("a", half));
    EXPECT_FALSE(bytes.addPathOverload("b", half));
    EXPECT_EQ(bytes.getPathOverloads().size(), 1u);
}

TEST_F(FileManagerTest, PathOverloadsAndForwarding)
{
    // The trailing slash of the path makes no difference, yet the table keeps both entries, so an
    // equal overload can be added twice and has to be removed twice.
    EXPECT_TRUE(manager->addPathOverload("A/B/", "c/"));
    EXPECT_TRUE(manager->addPathOverload("A/B", "c/"));
    EXPECT_EQ(manager->getPathOverloads().size(), 2u);
    EXPECT_TRUE(manager->removePathOverload("a\\b", "c/"));
    EXPECT_TRUE(manager->removePathOverload("a\\b\\", "C\\"));
    // Nothing is left to find: two entries went in and the two calls above took them out, each
    // ignoring case and separators.
    EXPECT_FALSE(manager->removePathOverload("a\\b", "c"));
    // A lone slash becomes the empty path.
    EXPECT_TRUE(manager->addPathOverload("/", "x"));
    EXPECT_EQ(manager->getPathOverloads().begin()->first, "");

    EXPECT_TRUE(manager->writeFile("w/f.txt", "abc", 3, true));
    EXPECT_TRUE(manager->copyFile("w/f.txt", "w/g.txt", true));
    EXPECT_TRUE(manager->moveFile("w/g.txt", "w/h.txt"));
    EXPECT_TRUE(manager->deleteFile("W/H.TXT"));
    char buf[8];
    uint32_t n = 0;
    // The buffer has room for 8 bytes, and n reports the 3 that were read.
    EXPECT_TRUE(manager->readFile("w/f.txt", buf, 8, n));
    EXPECT_EQ(n, 3u);
    std::string full = "w/f.txt";
    EXPECT_TRUE(manager->getFullPath(full));
    EXPECT_EQ(full[0], '/');
}

TEST_F(FileManagerTest, WithoutBaseSystem)
{
    halvo::test::MessageCapture capture;
    RefPtr<FileManager> bare(new FileManager);
    // With one search path, open and exists try two candidates each, "x" and "p/x", and deleteFile
    // tries one. Each attempt without a base system asserts, which gives the five counted below.
    bare->addSearchPath("p");
    EXPECT_EQ(bare->open("x", 2, 0, 0), nullptr);
    EXPECT_FALSE(bare->exists("x"));
    EXPECT_FALSE(bare->deleteFile("x"));
    int asserts = 0;
    for (const auto& m : capture.messages())
        asserts += m.type == DTAssert && m.expression == "m_baseSystem != 0";
    EXPECT_EQ(asserts, 5);
    bare->update(); // nothing to do
    EXPECT_EQ(bare->getBaseSystem(), nullptr);
}

TEST_F(FileManagerTest, ReleasesHeldObjects)
{
    RefPtr<Win32FileSystem> other(new Win32FileSystem);
    {
        RefPtr<FileManager> m(new FileManager);
        m->setBaseSystem(other.get());
        EXPECT_EQ(refs(static_cast<IFileSystem*>(other.get())), 2);
        // Setting the same object again must neither lose a reference nor take a second one.
        m->setBaseSystem(other.get());
        EXPECT_EQ(refs(static_cast<IFileSystem*>(other.get())), 2);
        RefPtr<StubHandler> h(new StubHandler("STB"));
        m->addArchiveHandler(h.get());
        archive("Objects.stb", {"Objects/x"});
        ASSERT_TRUE(m->mountArchive("", "Objects.stb"));
        EXPECT_EQ(h->getRefCount(), 3); // ours, the manager's, the archive's
    }
    // Destroying the manager gave back its reference to the base system, leaving the one held
    // here.
    EXPECT_EQ(refs(static_cast<IFileSystem*>(other.get())), 1);
}

TEST_F(FileManagerTest, SingletonCreatedThroughRegistry)
{
    // Created by class id, which works because the fixture has registered the classes. The file
    // manager also answers for IFileSystem with the same object, and gives null for an id it does
    // not know.
    InterfacePtr<IFileManager> fm;
    ASSERT_TRUE(fm.createInstance(FileManager::c_classId));
    EXPECT_EQ(queryInterfaceAs<IFileSystem>(fm.get()), static_cast<IFileSystem*>(fm.get()));
    EXPECT_EQ(fm->queryInterface(0x12345678), nullptr);
}
