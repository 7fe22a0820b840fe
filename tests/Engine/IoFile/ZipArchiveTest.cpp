// ZIP archives: a fixture made by the system's zip tool reads back byte for
// byte, and the archive's IFileSystem operations over a small archive of our
// own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/ZipArchive.h"
#include "IoFileTestSupport.h"
#include "MemoryFileSystem.h"
#include "ZipBuilder.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::MemoryFileSystem;

namespace {

// Yields the same bytes for the same seed. Output is taken from bit 16 upwards because the low
// bits of such a generator repeat quickly. Compressible output uses just the letters a to f, which
// deflate packs well; otherwise bytes span the full range and hardly shrink.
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

using halvo::test::readAll;

// Gives an empty string when the file cannot be opened, so callers check for emptiness.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each test gets a fresh memory disk and handler. open() stores the given bytes under a fixed name
// and opens them through the handler; it returns null when the archive is refused, and otherwise
// the test must release the result.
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
    // Changing into the folder first makes the entry names start with "content/". The -X switch
    // leaves out extra file attributes.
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
        // An empty entry exists and is listed, but it has no stream, so the loop moves on before
        // the read check.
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
    // Recursion counts the five files, the empty one included. The folder entries that zip -r also
    // stores are not counted.
    EXPECT_EQ(archive->listDirectory("content", true, list), files.size());
    archive->release();
}

TEST_F(ZipArchiveTest, FileSystemOperations)
{
    halvo::test::ZipBuilder builder;
    std::string grass = pseudoRandom(10000, 4, true);
    builder.add("textures/a.dds", grass);
    // Method 0 stores the bytes as they are, while a.dds above uses the default, deflate.
    builder.add("textures/sub/b.dds", "bee", {0, "", ""});
    builder.add("textures/zero.dds", "", {0, "", ""});
    // The extra field and comment shift what follows them: this entry's data begins 30 + 10 + 2 =
    // 42 bytes after its local header starts, not 40.
    builder.add("Readme.txt", "read me", {0, "ex", "comment"});
    // The archive comment puts 15 bytes after the 22-byte end record, so the record starts 37
    // bytes before the end and has to be searched for.
    IArchive* archive = open(builder.finish("archive comment"));
    ASSERT_NE(archive, nullptr);
    // Both interface ids must lead to the same pointer, so an archive can be used as a file system
    // directly.
    EXPECT_EQ(archive->queryInterface(IFileSystem::c_iid), archive->queryInterface(IArchive::c_iid));
    EXPECT_EQ(archive->getHandler(), m_handler.get());

    EXPECT_TRUE(archive->exists("TEXTURES\\A.DDS"));
    // Folders are not found by exists() here, unlike in the disk file system.
    EXPECT_FALSE(archive->exists("textures"));

    std::vector<char> buffer(10000);
    uint32_t got = 99;
    // A buffer one byte too small fails and reports 0 bytes, where the disk file system would fill
    // it and succeed. Exactly 10000 is enough.
    EXPECT_FALSE(archive->readFile("textures/a.dds", buffer.data(), 9999, got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(archive->readFile("textures/a.dds", buffer.data(), 10000, got));
    EXPECT_EQ(std::string(buffer.data(), got), grass);
    EXPECT_FALSE(archive->readFile("textures/zero.dds", buffer.data(), 10000, got));
    EXPECT_EQ(archive->open("textures/zero.dds", OMOpenExisting, OARead, 0), nullptr);

    // Both creating modes are refused even with read access, as is write access to an existing
    // entry. Open-always works because the entry is there.
    for (int mode : {OMCreate, OMCreateNew})
        EXPECT_EQ(archive->open("Readme.txt", mode, OARead, 0), nullptr);
    EXPECT_EQ(archive->open("Readme.txt", OMOpenExisting, OAWrite, 0), nullptr);
    INonlinearStream* always = archive->open("readme.TXT", OMOpenAlways, OARead, 0);
    ASSERT_NE(always, nullptr);
    EXPECT_EQ(always->getPosition(), 0u);
    EXPECT_EQ(readAll(always), "read me");
    always->release();

    std::vector<FileInfo> list;
    // Without recursion the sub folder is not reported at all, so just the two files directly
    // under textures are found.
    ASSERT_EQ(archive->listDirectory("textures", false, list), 2u);
    EXPECT_EQ(list[0].name, "a.dds");
    EXPECT_EQ(list[0].size, 10000u);
    EXPECT_EQ(list[1].name, "zero.dds");
    // The list is replaced, not appended to: it held two entries before, and index 1 now names
    // sub/b.dds. Entries come sorted, with names relative to the listed folder.
    ASSERT_EQ(archive->listDirectory("textures/", true, list), 3u);
    EXPECT_EQ(list[1].name, "sub/b.dds");
    EXPECT_EQ(archive->listDirectory("", false, list), 1u);

    FileInfo info;
    ASSERT_TRUE(archive->getFileInfo("TEXTURES/SUB/B.DDS", info));
    // getFileInfo() gives the whole path as stored in the archive, unlike the relative names of a
    // listing.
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
    // A failed opening must not leave a reference to the handler behind.
    EXPECT_EQ(m_handler->getRefCount(), before);

    // No end record: an archive without entries.
    IArchive* plain = open("just some bytes");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->exists("anything"));
    plain->release();

    // Only directories: refused.
    halvo::test::ZipBuilder dirs;
    // The trailing slash marks the entry as a folder.
    dirs.add("a/", "", {0, "", ""});
    EXPECT_EQ(open(dirs.finish()), nullptr);
}

TEST_F(ZipArchiveTest, DamagedArchivesFailCleanly)
{
    halvo::test::ZipBuilder builder;
    const std::string a = pseudoRandom(20000, 5, true);
    const std::string b = pseudoRandom(300, 6, false);
    builder.add("a.txt", a);
    builder.add("b.txt", b, {0, "", ""});
    const std::string good = builder.finish();
    // Truncations and single garbled bytes: open and read everything.
    std::vector<std::string> variants;
    // Cuts at every 37th length, starting with an empty archive, so they fall in the data, the
    // headers and the end record.
    for (size_t cut = 0; cut < good.size(); cut += 37)
        variants.push_back(good.substr(0, cut));
    for (size_t at = 0; at < good.size(); at += 13) {
        std::string bytes = good;
        // XOR with a nonzero value always changes the byte, so no variant equals the good archive.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
        variants.push_back(bytes);
    }
    halvo::test::MessageCapture capture; // keep the expected errors quiet
    for (const std::string& bytes : variants) {
        // Refusing a damaged archive is a valid outcome, as is refusing one of its entries below;
        // the test then goes on with the next one.
        IArchive* archive = open(bytes);
        if (archive == nullptr)
            continue;
        for (const auto& [name, content] : {std::pair{"a.txt", &a}, std::pair{"b.txt", &b}}) {
            INonlinearStream* stream = archive->open(name, OMOpenExisting, OARead, 0);
            if (stream != nullptr) {
                // Deflate expands by at most about 1032 to 1, so a garbled size field must not
                // make an entry claim more than 20,640,000 bytes.
                EXPECT_LE(stream->getSize(), 20000u * 1032u);
                // Read to the end, a damaged entry never reads back as whole and sound.
                std::string back = readAll(stream);
                // A short read is an accepted sign of damage, and a changed size is not compared.
                // Content of full and original length must match exactly, since that is the case
                // in which a reader would notice nothing.
                if (back.size() == stream->getSize() && back.size() == content->size()) {
                    EXPECT_TRUE(back == *content) << name;
                }
                stream->release();
            }
        }
        archive->release();
    }
}

namespace {

// Writes a little-endian u32 into a field of the central header at header
// (the offset of its signature).
std::string patchedCentral(std::string bytes, size_t header, size_t field, uint32_t value)
{
    // The field offset counts from just after the 4-byte signature: 12 is the CRC and 20 the
    // uncompressed size. bytes is a copy, so the caller's good archive stays intact for the next
    // case.
    tovi::kov2::io::writeLE32(reinterpret_cast<uint8_t*>(bytes.data()) + header + 4 + field, value);
    return bytes;
}

} // namespace

TEST_F(ZipArchiveTest, EntriesAreCheckedAgainstTheirCrc)
{
    std::string text = pseudoRandom(30000, 7, true);
    halvo::test::ZipBuilder builder;
    builder.add("stored.txt", text, {0, "", ""});
    builder.add("deflated.txt", text);
    const std::string good = builder.finish();
    // Central headers follow the order of add(), so the first match belongs to stored.txt. The
    // next search starts 4 bytes on to avoid finding it again.
    size_t stored = good.find("PK\x01\x02");
    size_t deflated = good.find("PK\x01\x02", stored + 4);
    struct Case {
        const char* what;
        std::string bytes;
        const char* name;
    } cases[] = {
        {"stored byte changed", good, "stored.txt"},
        {"stored CRC changed", patchedCentral(good, stored, 12, 0x12345678), "stored.txt"},
        {"deflated CRC changed", patchedCentral(good, deflated, 12, 0x12345678), "deflated.txt"},
    };
    // This is offset 540 of the archive, and flipping one bit leaves all sizes right, so the CRC
    // alone can reveal it.
    cases[0].bytes[30 + 10 + 500] ^= 0x01; // inside the stored data, after its local header and name
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        halvo::test::MessageCapture capture;
        IArchive* archive = open(c.bytes);
        ASSERT_NE(archive, nullptr);
        std::string buffer(30000, '\0');
        uint32_t got = 99;
        // Reading the whole entry checks the CRC before reporting success: no bytes are counted,
        // and exactly one error is logged.
        EXPECT_FALSE(archive->readFile(c.name, buffer.data(), 30000, got));
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(capture.texts(DTError).size(), 1u);
        // A stream learns of it with the read that reaches the end.
        INonlinearStream* stream = archive->open(c.name, OMOpenExisting, OARead, 0);
        ASSERT_NE(stream, nullptr);
        // The first 20000 of 30000 bytes are handed over because the CRC cannot be judged yet. The
        // second read would return the last 10000, but it reaches the end, finds the mismatch and
        // returns 0, as do later reads.
        EXPECT_EQ(stream->read(buffer.data(), 20000), 20000u);
        EXPECT_EQ(stream->read(buffer.data(), 20000), 0u);
        EXPECT_EQ(stream->read(buffer.data(), 1), 0u);
        stream->release();
        // The other entry is sound.
        const char* other = std::string(c.name) == "stored.txt" ? "deflated.txt" : "stored.txt";
        // Damage stays confined to its entry: the other one still reads in full from the same
        // archive.
        EXPECT_TRUE(archive->readFile(other, buffer.data(), 30000, got));
        EXPECT_EQ(buffer, text);
        archive->release();
    }
}

TEST_F(ZipArchiveTest, EntriesClaimingHugeSizesAreDropped)
{
    halvo::test::ZipBuilder builder;
    // Random bytes do not shrink, so about 1.56 MB of deflated data really is in the archive.
    builder.add("bomb.bin", pseudoRandom(1560000, 3, false));
    builder.add("fine.txt", "fine");
    const std::string good = builder.finish();
    // bomb.bin was added first, so this is its header. Claiming 1 GiB there means a ratio of
    // roughly 690 to 1.
    size_t central = good.find("PK\x01\x02");
    // 1 GiB from 1.56 MB of deflated data passes the ratio check, not the size cap.
    std::string bomb = patchedCentral(good, central, 20, 1u << 30);
    halvo::test::MessageCapture capture;
    IArchive* archive = open(bomb);
    ASSERT_NE(archive, nullptr);
    // Just the oversized entry disappears, with a single error that names the limit; the archive
    // opens and its other entry remains.
    EXPECT_FALSE(archive->exists("bomb.bin"));
    EXPECT_TRUE(archive->exists("fine.txt"));
    ASSERT_EQ(capture.texts(DTError).size(), 1u);
    EXPECT_NE(capture.texts(DTError)[0].find("256 MiB"), std::string::npos);
    archive->release();
}

TEST_F(ZipArchiveTest, StreamsReadOnDemand)
{
    const std::string big = pseudoRandom(100000, 9, true);
    halvo::test::ZipBuilder builder;
    builder.add("big.txt", big);
    // The same content stored and deflated goes through the same checks, so both kinds of stream
    // must behave alike.
    builder.add("raw.txt", big, {0, "", ""});
    IArchive* archive = open(builder.finish());
    ASSERT_NE(archive, nullptr);
    for (const char* name : {"big.txt", "raw.txt"}) {
        SCOPED_TRACE(name);
        INonlinearStream* stream = archive->open(name, OMOpenExisting, OARead, 0);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->getSize(), 100000u);
        // Forwards, backwards (starting over), past the end.
        for (uint32_t position : {70000u, 10u, 99990u, 32768u, 0u}) {
            ASSERT_TRUE(stream->seek(SOBegin, static_cast<int32_t>(position)));
            char piece[20] = {};
            uint32_t got = stream->read(piece, 20);
            // At 99990 only 10 bytes are left, so the read is short and the position ends at
            // 100000.
            EXPECT_EQ(got, std::min<uint32_t>(20, 100000 - position));
            EXPECT_EQ(std::string(piece, got), big.substr(position, got)) << position;
            EXPECT_EQ(stream->getPosition(), position + got);
        }
        // Seeking past the end is refused, unlike on disk files, and the position stays at 20,
        // where the last read of the loop left it.
        EXPECT_FALSE(stream->seek(SOBegin, 100001));
        EXPECT_EQ(stream->getBytesLeft(), 100000u - 20u);
        // Moves from 20 to 50020. The second skip would reach 100020, so it reports false but
        // still stops at the end, 100000.
        EXPECT_TRUE(stream->skip(50000));
        EXPECT_FALSE(stream->skip(50000));
        EXPECT_EQ(stream->getPosition(), 100000u);
        EXPECT_EQ(stream->write("x", 1), 0u);
        INonlinearStream* copy = static_cast<INonlinearStream*>(stream->clone());
        ASSERT_NE(copy, nullptr);
        stream->release(); // the copy keeps the archive's file
        EXPECT_EQ(readAll(copy), big);
        copy->release();
    }
    archive->release();
}
