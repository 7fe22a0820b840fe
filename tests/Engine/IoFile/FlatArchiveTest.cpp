// Flat archives over an in-memory file system: the exact bytes written, raw
// and LZO files read back at any position, the listing, alignment, the free
// list, the mount-path name check, and damaged archives.
#include <gtest/gtest.h>

#include <lzo/lzo1x.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FlatArchive.h"
#include "Engine/IoFile/FlatArchiveFormat.h"
#include "IoFileTestSupport.h"
#include "MemoryFileSystem.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::MemoryFileSystem;

namespace {

// Text from eight words and random letters: LZO can shrink it, but not to almost nothing. The same
// size and seed give the same bytes everywhere, as unsigned arithmetic wraps in a defined way.
// Only higher bits of the state are used, because the low bits of such a generator repeat quickly.
std::string patterned(size_t size, unsigned seed)
{
    static const char* const words[] = {"armor", "hill", "flag", "crate", "sniper", "jeep", "trench", "depot"};
    std::string out;
    unsigned state = seed;
    while (out.size() < size) {
        state = state * 1664525u + 1013904223u;
        out += words[(state >> 20) % 8];
        out += static_cast<char>('a' + (state >> 10) % 26);
    }
    out.resize(size);
    return out;
}

std::string le32(uint32_t v)
{
    std::string s(4, '\0');
    io::writeLE32(reinterpret_cast<uint8_t*>(s.data()), v);
    return s;
}

// Does no range check: s must hold at least four bytes from at on.
uint32_t u32At(const std::string& s, size_t at) { return io::readLE32(reinterpret_cast<const uint8_t*>(s.data() + at)); }

// Builds one file record: name length, name, stored size, full size, offset, then three zero
// fields. "objects/a.con" takes 4 + 13 + 24 = 41 bytes.
std::string tableEntry(const std::string& name, uint32_t stored, uint32_t size, uint32_t offset)
{
    return le32(static_cast<uint32_t>(name.size())) + name + le32(stored) + le32(size) + le32(offset) + le32(0) +
           le32(0) + le32(0);
}

// Leaves the stream open for the caller to release. It reads from the current position, so it
// gives the whole content only when the stream stands at its start.
std::string readAll(INonlinearStream* stream)
{
    std::string out(stream->getSize(), '\0');
    uint32_t got = out.empty() ? 0 : stream->read(out.data(), static_cast<uint32_t>(out.size()));
    out.resize(got);
    return out;
}

class FlatArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvo::test::registerIoFileClasses();
        m_disk.reset(new MemoryFileSystem());
        m_handler.reset(new FlatArchiveHandler());
    }

    // Opens an archive for writing and returns it with one reference. Releasing that one finishes
    // the file, so tests look at the bytes on the disk only afterwards.
    IFlatArchive* create(const std::string& path, uint32_t compression = 0)
    {
        IArchive* archive = m_handler->openArchive(path, m_disk.get(), true);
        IFlatArchive* flat = queryInterfaceAs<IFlatArchive>(archive);
        if (flat != nullptr)
            flat->setCompression(compression);
        return flat;
    }
    IArchive* reopen(const std::string& path) { return m_handler->openArchive(path, m_disk.get(), false); }

    RefPtr<MemoryFileSystem> m_disk;
    RefPtr<FlatArchiveHandler> m_handler;
};

} // namespace

TEST_F(FlatArchiveTest, EmptyArchiveIsHeaderAndEmptyTables)
{
    create("Game/archive/objects.rfa")->release();
    std::string file = m_disk->get("Game/archive/objects.rfa");
    // 156 bytes of header, then a zero count of files and a zero count of free records, 4 bytes
    // each.
    ASSERT_EQ(file.size(), 164u);
    // The first header field gives the offset of the file table, which follows the header directly
    // when nothing is stored; the second is the compression.
    EXPECT_EQ(u32At(file, 0), 156u);
    EXPECT_EQ(u32At(file, 4), 0u);
    EXPECT_EQ(file.substr(151, 5), std::string(5, '\0'));
    EXPECT_EQ(file.substr(156), le32(0) + le32(0));
    EXPECT_EQ(m_disk->get("Game/archive/objects.lst"), "File List:\n=====================================\n");
}

TEST_F(FlatArchiveTest, RawArchiveIsByteExact)
{
    IFlatArchive* archive = create("Game/archive/objects.rfa");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(m_disk->lastOptions, static_cast<uint32_t>(OOUnbuffered));
    EXPECT_TRUE(archive->writeFile("objects/a.con", "hello", 5, true));
    EXPECT_TRUE(archive->writeFile("objects\\sub\\b.txt", "0123456789", 10, true));
    archive->release();

    std::string file = m_disk->get("Game/archive/objects.rfa");
    // The table follows the data: 156 + 5 + 10 = 171.
    std::string expected = le32(171) + le32(0);
    expected += file.substr(8, 148); // reserved bytes: the writer's random fill
    expected += "hello" + std::string("0123456789");
    // Raw files have equal stored and full sizes. The second begins where the first ends, at 156 +
    // 5 = 161, and its backslashes are stored as slashes.
    expected += le32(2) + tableEntry("objects/a.con", 5, 5, 156) + tableEntry("objects/sub/b.txt", 10, 10, 161);
    expected += le32(0);
    EXPECT_EQ(file, expected);
    EXPECT_EQ(m_disk->get("Game/archive/objects.lst"), "File List:\n=====================================\n"
                                                       "objects/a.con, 5 bytes\nobjects/sub/b.txt, 10 bytes\n");
}

TEST_F(FlatArchiveTest, LzoArchiveIsByteExact)
{
    // 70000 bytes make three blocks: two full ones of 32768 and a last one of 4464.
    std::string content = patterned(70000, 7);
    IFlatArchive* archive = create("Game/archive/texture_001.rfa", 1);
    ASSERT_TRUE(archive->writeFile("texture/big.dds", content.data(), 70000, true));
    ASSERT_TRUE(archive->writeFile("texture/empty.dds", "", 0, true));
    archive->release();

    // The blocks as LZO1X-999 makes them, one after another.
    std::vector<uint8_t> work(LZO1X_999_MEM_COMPRESS);
    std::string blockTable, blocks;
    for (uint32_t start = 0; start < 70000; start += 32768) {
        uint32_t length = std::min<uint32_t>(32768, 70000 - start);
        std::string out(io::lzoBound(length), '\0');
        lzo_uint outLength = out.size();
        ASSERT_EQ(lzo1x_999_compress(reinterpret_cast<const uint8_t*>(content.data()) + start, length,
                                     reinterpret_cast<uint8_t*>(out.data()), &outLength, work.data()),
                  LZO_E_OK);
        // Each block has three fields: compressed length, raw length, and offset. The offset
        // counts from the first block, not from the start of the file, so the first one is zero.
        blockTable += le32(static_cast<uint32_t>(outLength)) + le32(length) + le32(static_cast<uint32_t>(blocks.size()));
        blocks += out.substr(0, outLength);
    }
    // The block count and three entries of 12 bytes come before the compressed data, 40 bytes in
    // all. They count towards the stored size.
    std::string stored = le32(3) + blockTable + blocks;
    ASSERT_EQ(stored.size(), 4 + 36 + blocks.size());
    uint32_t emptyOffset = 156 + static_cast<uint32_t>(stored.size());

    std::string file = m_disk->get("Game/archive/texture_001.rfa");
    // The empty file still stores a block count of zero, so it takes 4 bytes and the table starts
    // 4 bytes after its offset.
    std::string expected = le32(emptyOffset + 4) + le32(1) + file.substr(8, 148) + stored + le32(0);
    expected += le32(2) + tableEntry("texture/big.dds", static_cast<uint32_t>(stored.size()), 70000, 156) +
                tableEntry("texture/empty.dds", 4, 0, emptyOffset) + le32(0);
    EXPECT_EQ(file, expected);
    // For a compressed archive the listing gives stored and full size, and each line ends with a
    // space.
    EXPECT_EQ(m_disk->get("Game/archive/texture_001.lst"),
              "File List:\n=====================================\ntexture/big.dds, " + std::to_string(stored.size()) +
                  " / 70000 bytes \ntexture/empty.dds, 4 / 0 bytes \n");
}

TEST_F(FlatArchiveTest, ReopenedArchivesReadAtAnyPosition)
{
    std::string big = patterned(100000, 3);
    // Raw and compressed files must behave alike to the reader, so the same checks run for both.
    for (uint32_t compression : {0u, 1u}) {
        IFlatArchive* archive = create("mods/Halvo//Objects.rfa", compression);
        ASSERT_TRUE(archive->writeFile("Objects/Tanks/m1.con", big.data(), 100000, true));
        ASSERT_TRUE(archive->writeFile("Objects/zero.con", "", 0, true));
        archive->release();

        IArchive* reopened = reopen("mods/Halvo//Objects.rfa");
        ASSERT_NE(reopened, nullptr) << compression;
        // Asked for with other separators and another case than it was written with.
        INonlinearStream* stream = reopened->open("objects\\tanks\\M1.CON", OMOpenExisting, OARead, 0);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->getSize(), 100000u);
        EXPECT_EQ(readAll(stream), big);
        // Reads crossing block borders, backwards and forwards.
        for (uint32_t position : {32760u, 0u, 65530u, 99990u, 40000u, 32768u}) {
            ASSERT_TRUE(stream->seek(SOBegin, static_cast<int32_t>(position)));
            char piece[20] = {};
            uint32_t got = stream->read(piece, 20);
            // A read at 32760 takes 8 bytes from the first block and 12 from the second; one at
            // 99990 gets just the 10 that are left.
            EXPECT_EQ(got, std::min<uint32_t>(20, 100000 - position));
            EXPECT_EQ(std::string(piece, got), big.substr(position, got)) << position;
        }
        // A position may be at most the size itself; one byte beyond is refused.
        EXPECT_FALSE(stream->seek(SOBegin, 100001));
        ASSERT_TRUE(stream->seek(SOEnd, -5));
        // From 99995 only 5 bytes remain. The skip reports failure but still moves to the end, at
        // 100000.
        EXPECT_FALSE(stream->skip(10));
        EXPECT_EQ(stream->getPosition(), 100000u);
        stream->release();

        INonlinearStream* zero = reopened->open("Objects/zero.con", OMOpenExisting, OARead, 0);
        ASSERT_NE(zero, nullptr);
        char c;
        EXPECT_EQ(zero->read(&c, 1), 0u);
        zero->release();

        std::vector<char> buffer(200000);
        uint32_t got = 0;
        // The buffer may be larger than the file; got tells how much of it was filled.
        EXPECT_TRUE(reopened->readFile("Objects/Tanks/m1.con", buffer.data(), 200000, got));
        EXPECT_EQ(got, 100000u);
        FileInfo info;
        ASSERT_TRUE(reopened->getFileInfo("Objects/Tanks/m1.con", info));
        EXPECT_EQ(info.size, 100000u);
        reopened->release();
    }
}

TEST_F(FlatArchiveTest, AlignmentPadsWithDE)
{
    IFlatArchive* archive = create("a/b/pad.rfa");
    archive->setAlignment(2048);
    ASSERT_TRUE(archive->writeFile("pad/one", "1", 1, true));
    ASSERT_TRUE(archive->writeFile("pad/two", "22", 2, true));
    archive->release();
    std::string file = m_disk->get("a/b/pad.rfa");
    // Asked for 2048, the archive puts files at multiples of 4096. The first is preceded by 4096 -
    // 156 = 3940 fill bytes, the second by 4095 after the single byte at 4096.
    EXPECT_EQ(file.substr(156, 3940), std::string(3940, '\xDE'));
    EXPECT_EQ(file.substr(4096, 1), "1");
    EXPECT_EQ(file.substr(4097, 4095), std::string(4095, '\xDE'));
    EXPECT_EQ(file.substr(8192, 2), "22");
    // The table itself is not aligned: it follows the two bytes at 8192.
    EXPECT_EQ(u32At(file, 0), 8194u);
}

TEST_F(FlatArchiveTest, DeletedSpaceIsReusedAndListed)
{
    IFlatArchive* archive = create("a/b/del.rfa");
    ASSERT_TRUE(archive->writeFile("del/a", "aaaa", 4, true));
    ASSERT_TRUE(archive->writeFile("del/b", "bbbbbbbb", 8, true));
    EXPECT_TRUE(archive->deleteFile("DEL/B"));
    EXPECT_FALSE(archive->deleteFile("del/b"));
    ASSERT_TRUE(archive->writeFile("del/c", "cc", 2, true));
    archive->release();
    std::string file = m_disk->get("a/b/del.rfa");
    // The file del/a keeps 156 to 159, and del/c lands at 160, where del/b was.
    EXPECT_EQ(file.substr(156, 6), "aaaacc");
    size_t table = u32At(file, 0);
    // The table follows the last stored byte, 160 + 2 = 162, although the deleted file had reached
    // up to 168.
    EXPECT_EQ(table, 162u);
    std::string expectedTable = le32(2) + tableEntry("del/a", 4, 4, 156) + tableEntry("del/c", 2, 2, 160) + le32(1) +
                                le32(8) + le32(8) + le32(160) + le32(0) + le32(0) + le32(0);
    EXPECT_EQ(file.substr(table, expectedTable.size()), expectedTable);
}

TEST_F(FlatArchiveTest, NamesFoldCaseAndSeparators)
{
    IFlatArchive* archive = create("a/b/n.rfa");
    ASSERT_TRUE(archive->writeFile("n/b.txt", "first", 5, true));
    // To the archive this is the same file, so the content is replaced and no second entry
    // appears.
    ASSERT_TRUE(archive->writeFile("N/B.TXT", "second", 6, true));
    EXPECT_TRUE(archive->exists("n\\b.txt"));
    EXPECT_TRUE(archive->exists("/n//b.txt"));
    std::vector<FileInfo> list;
    EXPECT_EQ(archive->listDirectory("n/", false, list), 1u);
    EXPECT_EQ(list[0].name, "b.txt"); // the first name stays
    uint32_t got = 0;
    char buffer[16];
    ASSERT_TRUE(archive->readFile("n/b.txt", buffer, sizeof buffer, got));
    EXPECT_EQ(std::string(buffer, got), "second");
    EXPECT_TRUE(archive->setFileTime("n\\B.txt", 7, 9));
    FileInfo info;
    ASSERT_TRUE(archive->getFileInfo("n/b.txt", info));
    // The first argument of setFileTime is the low half of the 64-bit time, the second the high
    // half.
    EXPECT_EQ(info.lastWriteTime, (uint64_t(9) << 32) | 7);
    EXPECT_EQ(info.lastAccessTime, 0u);
    archive->release();
}

TEST_F(FlatArchiveTest, ListDirectory)
{
    IFlatArchive* archive = create("a/b/l.rfa", 1);
    for (const char* name : {"l/a.con", "l/sub/b.con", "l/sub/c.con", "l/sub/deep/d.con", "other/x"})
        ASSERT_TRUE(archive->writeFile(name, "abc", 3, true));
    std::vector<FileInfo> list;
    // Without recursion, everything below "l/sub/" shrinks to one directory entry, and "other/x"
    // lies outside the folder.
    ASSERT_EQ(archive->listDirectory("l/", false, list), 2u);
    EXPECT_EQ(list[0].name, "a.con");
    EXPECT_FALSE(list[0].isDirectory);
    // The size is that of the content, not of the stored blocks.
    EXPECT_EQ(list[0].size, 3u);
    EXPECT_EQ(list[1].name, "sub");
    EXPECT_TRUE(list[1].isDirectory);
    // With recursion only files are listed, named relative to the folder: b.con, c.con and
    // deep/d.con, with no entry for "deep" itself.
    ASSERT_EQ(archive->listDirectory("L/SUB/", true, list), 3u);
    EXPECT_EQ(list[2].name, "deep/d.con");
    archive->release();
}

TEST_F(FlatArchiveTest, OpenModes)
{
    IFlatArchive* packed = create("a/b/m.rfa", 1);
    ASSERT_TRUE(packed->writeFile("m/x", "xyz", 3, true));
    halvo::test::MessageCapture capture;
    // In a compressed archive an existing file cannot be opened for writing; the raw archive below
    // allows it.
    EXPECT_EQ(packed->open("m/x", OMOpenExisting, OAReadWrite, 0), nullptr);
    EXPECT_TRUE(capture.contains(DTError, "Not supported"));
    EXPECT_EQ(packed->open("m/x", OMOpenAlways, OARead, 0), nullptr);
    EXPECT_EQ(packed->open("m/missing", OMOpenExisting, OARead, 0), nullptr);
    packed->release();

    IFlatArchive* raw = create("a/b/r.rfa");
    ASSERT_TRUE(raw->writeFile("r/x", "xyz", 3, true));
    INonlinearStream* stream = raw->open("r/x", OMOpenExisting, OAReadWrite, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_NE(stream->queryInterface(0xb78360fc), nullptr); // a buffered stream
    EXPECT_EQ(readAll(stream), "xyz");
    stream->release();

    // A mode 0 stream stores its bytes when released.
    INonlinearStream* writer = raw->open("r/new.txt", OMCreate, OAWrite, 0);
    ASSERT_NE(writer, nullptr);
    EXPECT_NE(writer->queryInterface(IAsyncStream::c_iid), nullptr);
    EXPECT_EQ(writer->write("written", 7), 7u);
    // The entry appears only when the writer is released, so a stream still being written cannot
    // be found.
    EXPECT_FALSE(raw->exists("r/new.txt"));
    writer->release();
    EXPECT_TRUE(raw->exists("r/new.txt"));
    // Names that lead out of the archive with ".." are refused, both for new streams and for whole
    // files, and also when the ".." comes after a folder.
    EXPECT_EQ(raw->open("../escape", OMCreate, OAWrite, 0), nullptr);
    EXPECT_FALSE(raw->writeFile("r/../../escape", "x", 1, true));
    raw->release();
}

TEST_F(FlatArchiveTest, OpeningAfterAWriteKeepsTheListing)
{
    IFlatArchive* archive = create("a/b/keep.rfa");
    ASSERT_TRUE(archive->writeFile("keep/a", "a", 1, true));
    INonlinearStream* stream = archive->open("keep/a", OMOpenExisting, OARead, 0);
    ASSERT_NE(stream, nullptr);
    stream->release();
    // With any listing deleted here, the one checked below can only come from the final release,
    // which must still know of the write despite the open in between.
    m_disk->deleteFile("a/b/keep.lst");
    archive->release();
    EXPECT_EQ(m_disk->get("a/b/keep.lst"), "File List:\n=====================================\nkeep/a, 1 bytes\n");
}

TEST_F(FlatArchiveTest, ClosedArchiveFileIsReopenedWithoutLosingData)
{
    IFlatArchive* archive = create("a/b/c.rfa");
    ASSERT_TRUE(archive->writeFile("c/a", "alpha", 5, true));
    INonlinearStream* held = archive->open("c/a", OMOpenExisting, OARead, 0);
    archive->closeArchiveFile(); // pending while the stream lives
    EXPECT_EQ(readAll(held), "alpha");
    held->release();
    // The archive file was closed when the held stream was released, so this open has to open it
    // again by itself.
    INonlinearStream* again = archive->open("c/a", OMOpenExisting, OARead, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(readAll(again), "alpha");
    again->release();
    // Writing after the reopening must extend what is there: both files have to be in the table
    // afterwards.
    ASSERT_TRUE(archive->writeFile("c/b", "beta", 4, true));
    archive->release();

    IArchive* reopened = reopen("a/b/c.rfa");
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->exists("c/a"));
    EXPECT_TRUE(reopened->exists("c/b"));
    reopened->release();
}

TEST_F(FlatArchiveTest, ArchiveWithFilesOutsideItsMountPathIsRefused)
{
    IFlatArchive* archive = create("mods/Halvo//Objects.rfa");
    ASSERT_TRUE(archive->writeFile("Objects/ok.con", "1", 1, true));
    // Writing accepts a name outside the archive's own folder. The check is made on opening, and a
    // single such file refuses the whole archive.
    ASSERT_TRUE(archive->writeFile("Sound/wrong.wav", "2", 1, true));
    archive->release();

    halvo::test::MessageCapture capture;
    EXPECT_EQ(reopen("mods/Halvo//Objects.rfa"), nullptr);
    EXPECT_TRUE(capture.contains(DTError, "QXV: fel!"));
    EXPECT_TRUE(capture.contains(DTError, "QXV: m_archivePath Objects/"));

    // The same archive in another mod folder of any length is fine without the stray file.
    IFlatArchive* clean = create("mods/SomeLongerName/Objects.rfa");
    ASSERT_TRUE(clean->writeFile("Objects/ok.con", "1", 1, true));
    clean->release();
    IArchive* reopened = reopen("mods/SomeLongerName/Objects.rfa");
    ASSERT_NE(reopened, nullptr);
    reopened->release();
}

TEST_F(FlatArchiveTest, HandlerBasics)
{
    EXPECT_EQ(m_handler->getExtensions(), "RFA");
    // The same string object comes back each time, so a caller may keep the reference while the
    // handler lives.
    EXPECT_EQ(&m_handler->getExtensions(), &m_handler->getExtensions());
    // A failed open must not leave a reference to the handler behind.
    int before = m_handler->getRefCount();
    EXPECT_EQ(reopen("missing/x.rfa"), nullptr);
    EXPECT_EQ(m_handler->getRefCount(), before);

    IFlatArchive* archive = create("a/b/h.rfa");
    // Asking for the file system and for the archive interface gives the same pointer.
    IBase* asFileSystem = archive->queryInterface(IFileSystem::c_iid);
    EXPECT_EQ(asFileSystem, archive->queryInterface(IArchive::c_iid));
    EXPECT_EQ(archive->getHandler(), m_handler.get());
    std::string path = "ignored";
    EXPECT_TRUE(archive->getFullPath(path));
    EXPECT_EQ(path, "a/b/h.rfa");
    archive->setAlignment(3000);
    // 3000 is raised to 4096, but 4096 itself becomes 8192: the result is always larger than a
    // nonzero request. Zero stays zero and turns padding off.
    EXPECT_EQ(static_cast<FlatArchive*>(archive)->getAlignment(), 4096u);
    archive->setAlignment(4096);
    EXPECT_EQ(static_cast<FlatArchive*>(archive)->getAlignment(), 8192u);
    archive->setAlignment(0);
    EXPECT_EQ(static_cast<FlatArchive*>(archive)->getAlignment(), 0u);
    archive->release();
}

TEST_F(FlatArchiveTest, OnlyRawAndLzoCompressionAreAccepted)
{
    const std::string content = patterned(50000, 5);
    const struct {
        // The value passed to setCompression, and in kept the value the archive then uses. A
        // request for 2 falls back to raw storage with one error message.
        uint32_t asked;
        uint32_t kept;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        halvo::test::MessageCapture capture;
        IFlatArchive* archive = create("a/b/z.rfa");
        archive->setCompression(c.asked);
        EXPECT_EQ(static_cast<FlatArchive*>(archive)->getCompression(), c.kept);
        EXPECT_EQ(capture.texts(DTError).size(), c.asked > 1 ? 1u : 0u);
        // Never a record without its bytes: the file reads back whole.
        ASSERT_TRUE(archive->writeFile("z/file", content.data(), 50000, true));
        archive->release();
        // The header must name the kept value, not the requested one, or the reader would take raw
        // bytes for blocks.
        EXPECT_EQ(u32At(m_disk->get("a/b/z.rfa"), 4), c.kept);
        IArchive* reopened = reopen("a/b/z.rfa");
        ASSERT_NE(reopened, nullptr);
        std::string back(60000, '\0');
        uint32_t got = 0;
        EXPECT_TRUE(reopened->readFile("z/file", back.data(), 60000, got));
        EXPECT_EQ(back.substr(0, got), content);
        reopened->release();
    }
}

TEST_F(FlatArchiveTest, TableIsWrittenWhenTheArchiveFileCloses)
{
    IFlatArchive* archive = create("a/b/t.rfa");
    ASSERT_TRUE(archive->writeFile("t/a", "alpha", 5, true));
    ASSERT_TRUE(archive->writeFile("t/b", "beta", 4, true));
    EXPECT_EQ(u32At(m_disk->get("a/b/t.rfa"), 0), 0u); // no header yet
    archive->closeArchiveFile();
    std::string file = m_disk->get("a/b/t.rfa");
    // 156 + 5 + 4 = 165: closing the archive file writes table and header without waiting for the
    // archive's release.
    EXPECT_EQ(u32At(file, 0), 165u);
    EXPECT_EQ(file.substr(165), le32(2) + tableEntry("t/a", 5, 5, 156) + tableEntry("t/b", 4, 4, 161) + le32(0));
    // A new stream reopens the file; the last release writes the longer table.
    INonlinearStream* writer = archive->open("t/c", OMCreate, OAWrite, 0);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->write("gamma", 5), 5u);
    writer->release();
    archive->release();
    IArchive* reopened = reopen("a/b/t.rfa");
    ASSERT_NE(reopened, nullptr);
    for (const char* name : {"t/a", "t/b", "t/c"})
        EXPECT_TRUE(reopened->exists(name)) << name;
    reopened->release();
}

// ------------------------------------------------------------ damaged input

namespace {

// Two files, the first long enough for two blocks when compressed (32768 + 7232), so that damage
// can hit a block table with several entries. The bytes are fetched after the release, since the
// table is written by then.
std::string goodArchive(MemoryFileSystem& disk, FlatArchiveHandler& handler, uint32_t compression)
{
    IArchive* archive = handler.openArchive("a/b/g.rfa", &disk, true);
    queryInterfaceAs<IFlatArchive>(archive)->setCompression(compression);
    std::string big = patterned(40000, 11);
    archive->writeFile("g/one.txt", big.data(), 40000, true);
    archive->writeFile("g/two.txt", "second file", 11, true);
    archive->release();
    return disk.get("a/b/g.rfa");
}

// Opens the bytes as an archive and reads every file; must not crash.
void exercise(MemoryFileSystem& disk, FlatArchiveHandler& handler, const std::string& bytes)
{
    // A refused archive is as good an outcome as an accepted one. Names listed from the root are
    // complete, so they can be passed to open as they are, and a null stream is simply passed
    // over.
    disk.put("a/b/g.rfa", bytes);
    IArchive* archive = handler.openArchive("a/b/g.rfa", &disk, false);
    if (archive == nullptr)
        return;
    std::vector<FileInfo> list;
    archive->listDirectory("", true, list);
    for (const FileInfo& info : list) {
        INonlinearStream* stream = archive->open(info.name, OMOpenExisting, OARead, 0);
        if (stream != nullptr) {
            readAll(stream);
            stream->release();
        }
    }
    archive->release();
}

} // namespace

TEST_F(FlatArchiveTest, TruncatedArchivesFailCleanly)
{
    halvo::test::MessageCapture capture;
    for (uint32_t compression : {0u, 1u}) {
        std::string good = goodArchive(*m_disk, *m_handler, compression);
        // Cuts at every byte within the first and the last 200, where header and table fields lie,
        // and at every 97th in between to keep the test short. The archives are far longer than
        // 200 bytes, so the subtraction cannot wrap.
        for (size_t cut = 0; cut < good.size(); cut += (cut < 200 || cut > good.size() - 200) ? 1 : 97)
            exercise(*m_disk, *m_handler, good.substr(0, cut));
    }
    m_disk->put("a/b/short.rfa", std::string(100, 'x'));
    capture.clear();
    // 100 bytes cannot hold the 156-byte header. The messages were cleared before, so exactly this
    // failure is counted.
    EXPECT_EQ(m_handler->openArchive("a/b/short.rfa", m_disk.get(), false), nullptr);
    EXPECT_EQ(capture.texts(DTError).size(), 1u);
}

TEST_F(FlatArchiveTest, GarbledFieldsAreChecked)
{
    halvo::test::MessageCapture capture;
    std::string good = goodArchive(*m_disk, *m_handler, 1);
    uint32_t table = u32At(good, 0);
    // The first table entry: name length, "g/one.txt", then its record.
    size_t record = table + 4 + 4 + 9;
    // One damaged field: the byte offset at which value overwrites four bytes, and in opens
    // whether the archive as a whole is still accepted. Of these cases only the unknown
    // compression refuses it. In a record the stored size is at 0, the full size at 4 and the
    // offset at 8. The stored file begins at 156 with its block count; two 12-byte block entries
    // follow, so compressed bytes start at 156 + 4 + 24 = 184.
    struct Patch {
        const char* what;
        size_t at;
        uint32_t value;
        bool opens;
    } patches[] = {
        {"file-table offset past the end", 0, 0xfffffff0u, true},
        {"file-table offset inside the header", 0, 10, true},
        {"compression 7", 4, 7, false},
        {"count far too large", table, 0x7fffffff, true},
        {"negative count", table, 0xffffffffu, true},
        {"name length too large", table + 4, 999999, true},
        {"stored size past the table", record, 0xffffff00u, true},
        {"offset inside the header", record + 8, 0, true},
        {"size disagreeing with the blocks", record + 4, 39999, true},
        {"block count larger than the stored size", 156, 0x10000000u, true},
        {"block size above 32 KB", 156 + 4 + 4, 40000, true},
        {"compressed size past the stored bytes", 156 + 4, 0x7fffffff, true},
        {"garbled compressed bytes", 156 + 4 + 24 + 100, 0xffffffffu, true},
    };
    for (const Patch& p : patches) {
        // Each case starts from the good bytes, so the damage never adds up.
        std::string bytes = good;
        io::writeLE32(reinterpret_cast<uint8_t*>(bytes.data()) + p.at, p.value);
        m_disk->put("a/b/g.rfa", bytes);
        IArchive* archive = m_handler->openArchive("a/b/g.rfa", m_disk.get(), false);
        EXPECT_EQ(archive != nullptr, p.opens) << p.what;

        exercise(*m_disk, *m_handler, bytes);
        if (archive != nullptr) {
            // Whatever survived reads without touching memory it shouldn't.
            INonlinearStream* stream = archive->open("g/one.txt", OMOpenExisting, OARead, 0);
            if (stream != nullptr) {
                std::string content = readAll(stream);
                // The file may be missing, short or garbled, but never longer than its true 40000
                // bytes.
                EXPECT_LE(content.size(), 40000u) << p.what;
                stream->release();
            }
            archive->release();
        }
    }
    EXPECT_FALSE(capture.texts(DTError).empty());
}

TEST_F(FlatArchiveTest, UnsafeStoredNamesAreDropped)
{
    halvo::test::MessageCapture capture;
    // A raw archive made by hand: 8 + 148 = 156 bytes of header, then one byte of data for each of
    // the three files, at 156, 157 and 158.
    std::string file = le32(0) + le32(0) + std::string(148, '\0') + "abc";
    std::string table = le32(3) + tableEntry("x/../../etc", 1, 1, 156) + tableEntry("x/ok", 1, 1, 157) +
                        tableEntry("x/c\nFORGED line", 1, 1, 158) + le32(0);
    // The table offset, 156 + 3 = 159, is filled in once the data is complete.
    io::writeLE32(reinterpret_cast<uint8_t*>(file.data()), static_cast<uint32_t>(file.size()));
    m_disk->put("a/b/x.rfa", file + table);
    IArchive* archive = m_handler->openArchive("a/b/x.rfa", m_disk.get(), false);
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(archive->exists("x/ok"));
    std::vector<FileInfo> list;
    // The bad names cost only their own entries, one error message each; the archive opens and
    // x/ok remains.
    EXPECT_EQ(archive->listDirectory("", true, list), 1u);
    EXPECT_EQ(capture.texts(DTError).size(), 2u);
    // The name from the archive cannot start a log line of its own.
    EXPECT_TRUE(capture.contains(DTError, "Dropped \"x/c?FORGED line\" from \"a/b/x.rfa\": control character in name"));
    archive->release();
}
