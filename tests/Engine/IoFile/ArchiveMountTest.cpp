// Archives on disk mounted through the file manager: mod archives under
// their keys, numbered archives sharing their base name's key, level folders
// merged, ZIP archives beside flat ones; and the Halvo program mounting
// level archives from its console.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/FlatArchive.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Engine/IoFile/ZipArchive.h"
#include "IoFileTestSupport.h"
#include "ZipBuilder.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace {

// Runs the test in a fresh working folder, as the game runs in its own.
class WorkingFolder {
public:
    WorkingFolder()
    {
        if (getcwd(m_previous, sizeof m_previous) == nullptr)
            m_previous[0] = '\0';
        m_ok = chdir(m_dir.path().c_str()) == 0;
    }
    ~WorkingFolder()
    {
        if (m_previous[0] != '\0' && chdir(m_previous) != 0)
            std::perror("chdir");
    }
    const halvo::test::TempDir& dir() const { return m_dir; }
    bool ok() const { return m_ok; }

private:
    halvo::test::TempDir m_dir;
    char m_previous[4096];
    bool m_ok = false;
};

// Writes an archive with the given files through the flat archive handler.
void makeArchive(IFileSystem* disk, const std::string& path, uint32_t compression,
                 const std::vector<std::pair<std::string, std::string>>& files)
{
    RefPtr<FlatArchiveHandler> handler(new FlatArchiveHandler());
    IArchive* archive = handler->openArchive(path, disk, true);
    ASSERT_NE(archive, nullptr) << path;
    queryInterfaceAs<IFlatArchive>(archive)->setCompression(compression);
    for (const auto& [name, content] : files)
        EXPECT_TRUE(archive->writeFile(name, content.data(), static_cast<uint32_t>(content.size()), true)) << name;
    archive->release();
}

std::string readThrough(IFileManager* files, const std::string& name)
{
    INonlinearStream* stream = files->open(name, OMOpenExisting, OARead, 0);
    if (stream == nullptr)
        return "<missing>";
    std::string out(stream->getSize(), '\0');
    uint32_t got = out.empty() ? 0 : stream->read(out.data(), static_cast<uint32_t>(out.size()));
    out.resize(got);
    stream->release();
    return out;
}

class ArchiveMountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvo::test::registerIoFileClasses();
        ASSERT_TRUE(m_work.ok());
        m_disk.reset(new Win32FileSystem());
        m_files.reset(new FileManager());
        m_files->setBaseSystem(m_disk.get());
        RefPtr<FlatArchiveHandler> flat(new FlatArchiveHandler());
        m_files->addArchiveHandler(flat.get());
    }

    WorkingFolder m_work;
    RefPtr<Win32FileSystem> m_disk;
    RefPtr<FileManager> m_files;
};

} // namespace

TEST_F(ArchiveMountTest, ModArchivesMountUnderTheirKeys)
{
    // As the game's start-up mounts a mod: folder + "/", file name.
    const std::string folder = "mods/Halvo/";
    makeArchive(m_disk.get(), folder + "Texture_001.rfa", 1,
                {{"Texture/tanks/m1.dds", "patched m1"}, {"Texture/new.dds", "only in the patch"}});
    makeArchive(m_disk.get(), folder + "Texture.rfa", 0,
                {{"Texture/tanks/m1.dds", "original m1"}, {"Texture/tanks/t34.dds", "t34"}});
    makeArchive(m_disk.get(), folder + "Objects.rfa", 1, {{"Objects/Tanks/m1.con", "ObjectTemplate.create m1"}});
    for (const char* name : {"Texture_001.rfa", "Texture.rfa", "Objects.rfa"})
        ASSERT_TRUE(m_files->mountArchive(folder + "/", name)) << name;
    EXPECT_FALSE(m_files->mountArchive(folder + "/", "Missing.rfa"));

    const auto* texture = m_files->getMounted("texture");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->size(), 2u);

    // The numbered archive was mounted first and is asked first.
    EXPECT_EQ(readThrough(m_files.get(), "Texture/tanks/m1.dds"), "patched m1");
    EXPECT_EQ(readThrough(m_files.get(), "texture\\TANKS\\t34.dds"), "t34");
    EXPECT_EQ(readThrough(m_files.get(), "Objects/Tanks/m1.con"), "ObjectTemplate.create m1");
    EXPECT_TRUE(io::wasOpenedFromArchive);
    EXPECT_TRUE(m_files->exists("Texture/new.dds"));
    FileInfo info;
    ASSERT_TRUE(m_files->getFileInfo("Texture/new.dds", info));
    EXPECT_EQ(info.size, 17u);

    // A loose file wins over the archives.
    m_work.dir().writeFile("Objects/Tanks/m1.con", "loose");
    EXPECT_EQ(readThrough(m_files.get(), "Objects/Tanks/m1.con"), "loose");
    EXPECT_FALSE(io::wasOpenedFromArchive);

    std::vector<FileInfo> list;
    m_files->listDirectory("Texture/tanks/", false, list);
    ASSERT_EQ(list.size(), 2u);

    m_files->unmountAll();
    EXPECT_EQ(readThrough(m_files.get(), "Texture/tanks/t34.dds"), "<missing>");
}

TEST_F(ArchiveMountTest, LevelFoldersMerge)
{
    const std::string folder = "mods/Halvo/";
    makeArchive(m_disk.get(), folder + "Levels/Ridgeway.rfa", 0, {{"Levels/Ridgeway/Init.con", "ridgeway init"}});
    makeArchive(m_disk.get(), folder + "Levels/ridgeway_001.rfa", 1, {{"Levels/ridgeway/Patch.con", "ridgeway patch"}});
    makeArchive(m_disk.get(), folder + "Levels/Dunefield.rfa", 1, {{"Levels/Dunefield/Init.con", "dunefield init"}});
    m_work.dir().writeFile(folder + "Levels/readme.txt", "not an archive");

    // A private file manager that looks at one level only.
    RefPtr<FileManager> level(new FileManager());
    level->setBaseSystem(m_disk.get());
    RefPtr<FlatArchiveHandler> flat(new FlatArchiveHandler());
    level->addArchiveHandler(flat.get());
    EXPECT_TRUE(level->addMergeDirectory(folder + "/", "Levels/", "Ridgeway"));
    EXPECT_TRUE(level->exists("Levels/Ridgeway/Init.con"));
    EXPECT_TRUE(level->exists("Levels/Ridgeway/Patch.con"));
    EXPECT_FALSE(level->exists("Levels/Dunefield/Init.con"));

    EXPECT_TRUE(m_files->addMergeDirectory(folder + "/", "Levels/", ""));
    EXPECT_EQ(readThrough(m_files.get(), "Levels/Ridgeway/Init.con"), "ridgeway init");
    EXPECT_EQ(readThrough(m_files.get(), "Levels/Ridgeway/Patch.con"), "ridgeway patch");
    EXPECT_EQ(readThrough(m_files.get(), "Levels/Dunefield/Init.con"), "dunefield init");
}

TEST_F(ArchiveMountTest, RefusedArchiveLeavesTheRestMounted)
{
    halvo::test::MessageCapture capture;
    makeArchive(m_disk.get(), "mods/Halvo/Sound.rfa", 0, {{"Objects/stray.con", "misplaced"}});
    makeArchive(m_disk.get(), "mods/Halvo/Font.rfa", 0, {{"Font/a.fnt", "font"}});
    EXPECT_FALSE(m_files->mountArchive("mods/Halvo//", "Sound.rfa"));
    EXPECT_TRUE(capture.contains(DTError, "QXV: fel!"));
    EXPECT_TRUE(m_files->mountArchive("mods/Halvo//", "Font.rfa"));
    EXPECT_EQ(readThrough(m_files.get(), "Font/a.fnt"), "font");
}

TEST_F(ArchiveMountTest, ZipArchivesBesideFlatOnes)
{
    RefPtr<ZipArchiveHandler> zip(new ZipArchiveHandler());
    EXPECT_FALSE(m_files->mountArchive("mods/Halvo/", "Extra.pk3")); // no handler for PK3 yet
    m_files->addArchiveHandler(zip.get());
    EXPECT_EQ(m_files->getExtensionList(), "RFA ZIP PK3 ");
    halvo::test::ZipBuilder builder;
    builder.add("Extra/maps/m.txt", "from the pk3");
    m_work.dir().writeFile("mods/Halvo/Extra.pk3", builder.finish());
    ASSERT_TRUE(m_files->mountArchive("mods/Halvo/", "Extra.pk3"));
    EXPECT_EQ(readThrough(m_files.get(), "Extra/maps/m.txt"), "from the pk3");
}

namespace {

// A loopback UDP port free right now: test programs run side by side, and a
// port another server holds ends a server's start.
int freeUdpPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (fd >= 0)
        close(fd);
    return ok ? ntohs(address.sin_port) : 0;
}

} // namespace

TEST(HalvoArchives, ConsoleMountsLevelArchives)
{
    halvo::test::registerIoFileClasses();
    WorkingFolder work;
    ASSERT_TRUE(work.ok());
    work.dir().writeFile("mods/Halvo/init.con", "rem the mod's start script\n");
    // The server it hosts at start is a LAN server: internet games are refused.
    const int port = freeUdpPort();
    ASSERT_NE(port, 0);
    work.dir().writeFile("mods/Halvo/Settings/ServerSettings.con",
                         "game.serverInternet 0\ngame.serverIP 127.0.0.1\ngame.serverPort " + std::to_string(port) + "\n");
    RefPtr<Win32FileSystem> disk(new Win32FileSystem());
    makeArchive(disk.get(), "mods/Halvo/Levels/Ridgeway.rfa", 1,
                {{"Levels/Ridgeway/Init.con", "echo \"hello from the archive\"\nrun Second.con\n"},
                 {"Levels/Ridgeway/Second.con", "echo \"and from a second script\"\n"}});
    makeArchive(disk.get(), "mods/Halvo/Levels/Bad.rfa", 0, {{"Elsewhere/x.con", "x"}});

    // A dedicated server's console; what it printed before the first line and
    // from the final quit on is cut off. The program runs scripts relative to
    // the running script's folder. The refusal of Bad.rfa is an Error, whose
    // report would reach the console too. The per-user settings are the
    // folder's own: a settings file left in the user's would be read first.
    std::string command = std::string("printf '%s\\n' 'Debug.turnOffDebug c_DTError IoFile' 'echo ready' "
                                      "'fileManager.fileExists Levels/Ridgeway/Init.con' "
                                      "'fileManager.addMergeDirectory mods/Halvo/ Levels/' "
                                      "'fileManager.fileExists Levels/Ridgeway/Init.con' "
                                      "'fileManager.fileExists levels/ridgeway/INIT.CON' "
                                      "'run Levels/Ridgeway/Init.con' quit | XDG_DATA_HOME=user-data '") +
                          HALVO_BINARY + "' +dedicated 1 2>/dev/null; echo \"exit $?\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    size_t begin = out.find("Echo: ready\n");
    size_t end = out.find("> quit\n");
    ASSERT_NE(begin, std::string::npos) << out;
    ASSERT_NE(end, std::string::npos) << out;
    EXPECT_EQ(out.substr(begin + 12, end - begin - 12),
              "> fileManager.fileExists Levels/Ridgeway/Init.con\n0\n"
              "> fileManager.addMergeDirectory mods/Halvo/ Levels/\n1\n"
              "> fileManager.fileExists Levels/Ridgeway/Init.con\n1\n"
              "> fileManager.fileExists levels/ridgeway/INIT.CON\n1\n"
              "> run Levels/Ridgeway/Init.con\nEcho: hello from the archive\nEcho: and from a second script\n");
    EXPECT_EQ(out.substr(out.size() - 7), "exit 0\n");
}
