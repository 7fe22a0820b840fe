// ZIP archives: a fixture made by the system's zip tool reads back byte for
// byte, and the archive's IFileSystem operations over a small archive of our
// own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/ZipArchive.h"
#include "IoFileTestSupport.h"
#include "MemoryFileSystem.h"
#include "ZipBuilder.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::MemoryFileSystem;

namespace {

std::string pseudoRandom(size_t size, unsigned seed, bool compressible)
{
    std::string out(size, '\0');
    unsigned state = seed;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        out[i] = compressible ? static_cast<char>('a' + (state >> 16) % 6) : static_cast<char>(state >> 16);
    }
    return out;
}

std::string readAll(INonlinearStream* stream)
{
    std::string out(stream->getSize(), '\0');
    uint32_t got = out.empty() ? 0 : stream->read(out.data(), static_cast<uint32_t>(out.size()));
    out.resize(got);
    return out;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvo::test::registerIoFileClasses();
        m_disk.reset(new MemoryFileSystem());
        m_handler.reset(new ZipArchiveHandler());
    }
    IArchive* open(const std::string& bytes)
    {
        m_disk->put("mods/Halvo/extra.pk3", bytes);
        return m_handler->openArchive("mods/Halvo/extra.pk3", m_disk.get(), false);
    }

    RefPtr<MemoryFileSystem> m_disk;
    RefPtr<ZipArchiveHandler> m_handler;
};

} // namespace

TEST_F(ZipArchiveTest, FixtureFromZipToolReadsBackByteIdentical)
{
    if (std::system("command -v zip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the zip tool is not installed";
    halvo::test::TempDir dir;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"content/readme.txt", "A short text file.\n"},
        {"content/textures/grass.dds", pseudoRandom(200000, 1, true)},
        {"content/textures/noise.raw", pseudoRandom(50000, 2, false)}, // zip stores this
        {"content/sounds/empty.wav", ""},
        {"content/Mixed Case/Name.CON", pseudoRandom(3000, 3, true)},
    };
    for (const auto& [name, content] : files)
        dir.writeFile(name, content);
    std::string command = "cd '" + dir.path() + "' && zip -q -r -X fixture.zip content";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string zipBytes = slurp(dir.path() + "/fixture.zip");
    ASSERT_FALSE(zipBytes.empty());

    IArchive* archive = open(zipBytes);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(archive->exists(name));
        INonlinearStream* stream = archive->open(name, OMOpenExisting, OARead, 0);
        if (content.empty()) {
            EXPECT_EQ(stream, nullptr); // an empty file cannot be opened
            continue;
        }
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(readAll(stream) == content);
        stream->release();
    }
    std::vector<FileInfo> list;
    EXPECT_EQ(archive->listDirectory("content\\textures", false, list), 2u);
    EXPECT_EQ(archive->listDirectory("content", true, list), files.size());
    archive->release();
}

TEST_F(ZipArchiveTest, FileSystemOperations)
{
    halvo::test::ZipBuilder builder;
    std::string grass = pseudoRandom(10000, 4, true);
    builder.add("textures/a.dds", grass);
    builder.add("textures/sub/b.dds", "bee", {0, "", ""});
    builder.add("textures/zero.dds", "", {0, "", ""});
    builder.add("Readme.txt", "read me", {0, "ex", "comment"});
    IArchive* archive = open(builder.finish("archive comment"));
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->queryInterface(IFileSystem::c_iid), archive->queryInterface(IArchive::c_iid));
    EXPECT_EQ(archive->getHandler(), m_handler.get());

    EXPECT_TRUE(archive->exists("TEXTURES\\A.DDS"));
    EXPECT_FALSE(archive->exists("textures"));

    std::vector<char> buffer(10000);
    uint32_t got = 99;
    EXPECT_FALSE(archive->readFile("textures/a.dds", buffer.data(), 9999, got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(archive->readFile("textures/a.dds", buffer.data(), 10000, got));
    EXPECT_EQ(std::string(buffer.data(), got), grass);
    EXPECT_FALSE(archive->readFile("textures/zero.dds", buffer.data(), 10000, got));
    EXPECT_EQ(archive->open("textures/zero.dds", OMOpenExisting, OARead, 0), nullptr);

    for (int mode : {OMCreate, OMCreateNew})
        EXPECT_EQ(archive->open("Readme.txt", mode, OARead, 0), nullptr);
    EXPECT_EQ(archive->open("Readme.txt", OMOpenExisting, OAWrite, 0), nullptr);
    INonlinearStream* always = archive->open("readme.TXT", OMOpenAlways, OARead, 0);
    ASSERT_NE(always, nullptr);
    EXPECT_EQ(always->getPosition(), 0u);
    EXPECT_EQ(readAll(always), "read me");
    always->release();

    std::vector<FileInfo> list;
    ASSERT_EQ(archive->listDirectory("textures", false, list), 2u);
    EXPECT_EQ(list[0].name, "a.dds");
    EXPECT_EQ(list[0].size, 10000u);
    EXPECT_EQ(list[1].name, "zero.dds");
    ASSERT_EQ(archive->listDirectory("textures/", true, list), 3u);
    EXPECT_EQ(list[1].name, "sub/b.dds");
    EXPECT_EQ(archive->listDirectory("", false, list), 1u);

    FileInfo info;
    ASSERT_TRUE(archive->getFileInfo("TEXTURES/SUB/B.DDS", info));
    EXPECT_EQ(info.name, "textures/sub/b.dds");
    EXPECT_EQ(info.size, 3u);
    EXPECT_FALSE(archive->writeFile("x", "y", 1, true));
    EXPECT_FALSE(archive->deleteFile("Readme.txt"));
    std::string path;
    EXPECT_FALSE(archive->getFullPath(path));
    archive->release();
}

TEST_F(ZipArchiveTest, OpeningOutcomes)
{
    EXPECT_EQ(m_handler->getExtensions(), "ZIP PK3");
    int before = m_handler->getRefCount();
    EXPECT_EQ(m_handler->openArchive("missing.zip", m_disk.get(), false), nullptr);
    EXPECT_EQ(m_handler->getRefCount(), before);

    // No end record: an archive without entries.
    IArchive* plain = open("just some bytes");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->exists("anything"));
    plain->release();

    // Only directories: refused.
    halvo::test::ZipBuilder dirs;
    dirs.add("a/", "", {0, "", ""});
    EXPECT_EQ(open(dirs.finish()), nullptr);
}

TEST_F(ZipArchiveTest, DamagedArchivesFailCleanly)
{
    halvo::test::ZipBuilder builder;
    builder.add("a.txt", pseudoRandom(20000, 5, true));
    builder.add("b.txt", pseudoRandom(300, 6, false), {0, "", ""});
    const std::string good = builder.finish();
    // Truncations and single garbled bytes: open and read everything.
    std::vector<std::string> variants;
    for (size_t cut = 0; cut < good.size(); cut += 37)
        variants.push_back(good.substr(0, cut));
    for (size_t at = 0; at < good.size(); at += 13) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
        variants.push_back(bytes);
    }
    halvo::test::MessageCapture capture; // keep the expected errors quiet
    for (const std::string& bytes : variants) {
        IArchive* archive = open(bytes);
        if (archive == nullptr)
            continue;
        for (const char* name : {"a.txt", "b.txt"}) {
            INonlinearStream* stream = archive->open(name, OMOpenExisting, OARead, 0);
            if (stream != nullptr) {
                EXPECT_LE(stream->getSize(), 20000u);
                stream->release();
            }
        }
        archive->release();
    }
}
