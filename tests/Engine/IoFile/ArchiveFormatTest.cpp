// The archive formats on byte buffers: names, mount paths, the flat
// archive's table and LZO blocks, and the ZIP central directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/ArchiveNames.h"
#include "Engine/IoFile/FlatArchiveFormat.h"
#include "Engine/IoFile/ZipFormat.h"
#include "ZipBuilder.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;

namespace {

// Text that LZO compresses some but not entirely.
std::string sampleText(size_t size, unsigned seed = 1)
{
    // The count of words must stay at eight, since the index below is taken modulo 8.
    static const char* const words[] = {"tank", "rifle", "bridge", "smoke", "radio", "convoy", "ridge", "bunker"};
    std::string out;
    unsigned state = seed;
    while (out.size() < size) {
        // A fixed generator in place of a library one: the same seed gives the same text on every
        // run. Unsigned arithmetic wraps on overflow, which the sequence relies on.
        state = state * 1103515245u + 12345u;
        out += words[(state >> 16) % 8];
        out += static_cast<char>('0' + (state >> 8) % 10);
        out += ' ';
    }
    // The loop adds whole words and overshoots, so the text is cut to the exact size, perhaps in
    // the middle of a word. A size of 0 gives an empty text.
    out.resize(size);
    return out;
}

} // namespace

// An element followed by ".." is dropped only if more of the path comes after: "a/.." stays as it
// is, and so does a leading ".." that has no parent. "a//b/..//../c" first becomes "a/b/../../c",
// then "a/../c", then "c". Single dots and letter case are left alone.
TEST(ArchiveNames, NormalizeFoldsSeparatorsAndParents)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\\b.txt", "a/b.txt"}, {"/a//b.txt", "a/b.txt"},   {"a/b/../c", "a/c"},   {"a/../c", "c"},
        {"./a", "./a"},           {"../a", "../a"},           {"a/..", "a/.."},      {"A/B.TXT", "A/B.TXT"},
        {"x/y/../../z", "z"},     {"a//b/..//../c", "c"},
    };
    for (const auto& c : cases) {
        // The name is changed in place, so each case works on a copy.
        std::string name = c.in;
        normalizeArchiveName(name);
        EXPECT_EQ(name, c.out) << c.in;
    }
}

// Refused are absolute paths, elements that are empty, "." or "..", control characters, and a
// colon in the first element. "c:x" and "temp:/a" therefore fail while "a/b:c" passes. A backslash
// counts as a separator here, which is why "a\\..\\b" is refused.
TEST(ArchiveNames, SafeNamesAreRelativePlainPaths)
{
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"Objects/Tanks/m1.con", true}, {"a.txt", true},       {"dir.v2/file", true},  {"/etc/passwd", false},
        {"\\x", false},                 {"C:/x", false},       {"c:x", false},         {"temp:/a", false},
        {"a/../b", false},              {"../b", false},       {"a/./b", false},       {".", false},
        {"a//b", false},                {"a/", false},         {"", false},            {"a\\..\\b", false},
        {"a/b\x01", false},             {"a/\x7f", false},     {"a/b:c", true},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(isSafeArchiveName(c.name, reason), c.safe) << c.name;
        // A reason is given exactly when the name is refused.
        EXPECT_EQ(reason.empty(), c.safe) << c.name;
    }
}

// The mount path leaves out the folders that lead to the archives, the extension, and what follows
// an underscore in the archive's name: "texture_001.rfa" mounts at "texture/". Folders below the
// mod folder stay, as in "Levels/Berlin/client/", and so does the letter case.
TEST(FlatArchiveFormat, MountPathDropsTheModFolderByElements)
{
    const struct {
        const char* path;
        const char* mount;
    } cases[] = {
        {"Game/archive/objects.rfa", "objects/"},
        {"Game/archive/texture_001.rfa", "texture/"},
        {"Game/archive/Game/levels/Area.rfa", "Game/levels/Area/"},
        {"Mods/Meadow//Objects.rfa", "Objects/"},
        {"x.rfa", "x/"},
        // Any mod folder name works, with or without the doubled separator.
        {"mods/Halvo//Objects.rfa", "Objects/"},
        {"mods/Halvo/Objects.rfa", "Objects/"},
        {"mods/LongModName//Texture_001.rfa", "Texture/"},
        {"mods/Halvo//Levels/Berlin/client.rfa", "Levels/Berlin/client/"},
        {"./mods/Halvo//Menu_2x.rfa", "Menu/"},
        {"Mods/x.rfa", "x/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(flatArchiveMountPath(c.path), c.mount) << c.path;
}

// Encodes two files and one free range, reads them back, and then cuts or damages the bytes to see
// how far the reader gets.
TEST(FlatArchiveFormat, TableRoundTripsAndStopsAtDamage)
{
    FlatFileMap files;
    // The first three numbers of a record are the stored size, the full size and the offset; the
    // fifth is timeHigh, which is checked after reading.
    files["b/two.txt"] = FileRecord{7, 7, 161, 1, 2, 0};
    files["A/one.txt"] = FileRecord{5, 5, 156, 0, 0, 0};
    std::vector<FileRecord> freeList{FileRecord{3, 3, 168, 0, 0, 0}};
    std::vector<uint8_t> bytes;
    encodeFlatTable(files, freeList, bytes);
    // Four bytes of count, then for each file a four-byte name length, nine characters and a
    // 24-byte record; after them the free list with its own count and one record. That makes 4 +
    // 74 + 4 + 24 = 106.
    ASSERT_EQ(bytes.size(), 4 + (4 + 9 + 24) * 2 + 4 + 24u);

    MemorySource source(bytes.data(), bytes.size());
    FlatTable table;
    ASSERT_TRUE(readFlatTable(source, 0, table));
    ASSERT_EQ(table.files.size(), 2u);
    EXPECT_EQ(table.files[0].name, "A/one.txt"); // ordered ignoring case
    EXPECT_EQ(table.files[1].record.timeHigh, 2u);
    ASSERT_EQ(table.freeList.size(), 1u);
    EXPECT_EQ(table.freeList[0].offset, 168u);

    // Every truncation keeps the entries before the cut and fails.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        MemorySource shortSource(bytes.data(), cut);
        FlatTable partial;
        EXPECT_FALSE(readFlatTable(shortSource, 0, partial)) << cut;
        // An entry takes 37 bytes after the four of the count, so a cut at 40 keeps none, at 41
        // one and at 78 both. Later cuts lose only part of the free list, yet the read still
        // fails.
        EXPECT_EQ(partial.files.size(), cut >= 4 + 37 * 2 ? 2u : cut >= 4 + 37 ? 1u : 0u) << cut;
    }

    // A name length out of range stops the table.
    std::vector<uint8_t> bad = bytes;
    // Offset 4 is the name length of the first entry, directly behind the count.
    writeLE32(bad.data() + 4, 0xffffffffu);
    MemorySource badSource(bad.data(), bad.size());
    FlatTable none;
    EXPECT_FALSE(readFlatTable(badSource, 0, none));
    EXPECT_TRUE(none.files.empty());
}

// The checks take a record, whether the archive is compressed, and the end of the data the record
// may use. File data starts at offset 156, so anything before that is refused.
TEST(FlatArchiveFormat, RecordChecks)
{
    std::string reason;
    // Five bytes at 156 end exactly at 161, which is allowed; the six bytes of the next record go
    // one past it.
    EXPECT_TRUE(checkFlatRecord(FileRecord{5, 5, 156, 0, 0, 0}, 0, 161, reason));
    EXPECT_FALSE(checkFlatRecord(FileRecord{6, 6, 156, 0, 0, 0}, 0, 161, reason));
    EXPECT_FALSE(checkFlatRecord(FileRecord{5, 5, 100, 0, 0, 0}, 0, 161, reason));
    // Without compression the stored size and the full size must agree.
    EXPECT_FALSE(checkFlatRecord(FileRecord{5, 4, 156, 0, 0, 0}, 0, 161, reason));
    // Offset plus size does not fit in 32 bits here, and the record must still be found out of
    // range.
    EXPECT_FALSE(checkFlatRecord(FileRecord{0xffffffffu, 0xffffffffu, 0xffffff00u, 0, 0, 0}, 0, 161, reason));
    // A compressed file holds at least its four-byte block count, even with no content, so a
    // stored size of 4 passes and 3 does not.
    EXPECT_TRUE(checkFlatRecord(FileRecord{4, 0, 156, 0, 0, 0}, 1, 160, reason));
    EXPECT_FALSE(checkFlatRecord(FileRecord{3, 0, 156, 0, 0, 0}, 1, 160, reason));
}

TEST(FlatArchiveFormat, LzoBlocksRoundTrip)
{
    // No block, one tiny block, exactly one full block, and two full blocks with a shorter third.
    for (uint32_t size : {0u, 1u, 32768u, 70000u}) {
        std::string content = sampleText(size, size);
        std::vector<uint8_t> stored;
        ASSERT_TRUE(compressFlatFile(reinterpret_cast<const uint8_t*>(content.data()), size, stored));
        // Rounds up to whole blocks of 32768: 0 gives 0, 1 and 32768 both give 1, and 70000 gives
        // 3.
        uint32_t blockCount = (size + 32767) / 32768;
        ASSERT_EQ(readLE32(stored.data()), blockCount);

        // Put the stored form at offset 156 of a file, as an archive would.
        std::vector<uint8_t> file(156, 0);
        file.insert(file.end(), stored.begin(), stored.end());
        // The stored size covers the block table and the compressed data; the second number is the
        // size after decompression.
        FileRecord record{static_cast<uint32_t>(stored.size()), size, 156, 0, 0, 0};
        MemorySource source(file.data(), file.size());
        std::vector<BlockRecord> blocks;
        std::vector<uint32_t> starts;
        std::string reason;
        ASSERT_TRUE(readBlockTable(source, record, blocks, starts, reason)) << reason;
        ASSERT_EQ(blocks.size(), blockCount);

        uint32_t compressedTotal = 0;
        std::string back;
        for (size_t i = 0; i < blocks.size(); ++i) {
            // Offsets count from the end of the block table, and the blocks follow each other
            // without gaps, so each offset is the sum of the compressed sizes before it.
            EXPECT_EQ(blocks[i].offset, compressedTotal);
            EXPECT_EQ(starts[i], i * 32768);
            compressedTotal += blocks[i].compressedSize;
            std::vector<uint8_t> out(c_flatBlockBufferSize);
            uint32_t length = 0;
            // Adds up the record's offset, the length of the block table and the block's own
            // offset, since the block knows only the last of these.
            const uint8_t* in = file.data() + blockDataOffset(record, blocks.size(), blocks[i]);
            ASSERT_EQ(decompressFlatBlock(in, blocks[i].compressedSize, out.data(), c_flatBlockBufferSize, length), 0);
            ASSERT_EQ(length, blocks[i].size);
            back.append(reinterpret_cast<char*>(out.data()), length);
        }
        // The stored form is the four-byte count, twelve bytes for each block and the compressed
        // data, with nothing else in between.
        EXPECT_EQ(stored.size(), 4 + 12 * blockCount + compressedTotal);
        EXPECT_EQ(back, content);
        if (size == 70000) {
            // Two full blocks hold 65536 bytes, which leaves 4464 of the 70000.
            EXPECT_EQ(blocks[2].size, 4464u);
        }
    }
}

// Each case changes one 32-bit word of a valid stored file or the size its record claims, and the
// table must be refused with a reason.
TEST(FlatArchiveFormat, BlockTablesThatDoNotFitAreRefused)
{
    std::string content = sampleText(70000);
    std::vector<uint8_t> stored;
    ASSERT_TRUE(compressFlatFile(reinterpret_cast<const uint8_t*>(content.data()), 70000, stored));
    // After the count, each block has twelve bytes: compressed size, size, offset. So 4 + 12 + 8
    // is the offset of the second block and 4 + 24 + 4 the size of the third. With 4000 there, the
    // sizes add up to 69536, not 70000. The last case writes the count it already had and differs
    // only in the file size.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        uint32_t fileSize;
    } cases[] = {
        {"count larger than the stored size", 0, 0x7fffffff, 70000},
        {"negative count", 0, 0x80000000u, 70000},
        {"block larger than 32 KB", 4 + 4, 40000, 70000},
        {"compressed size past LZO's bound", 4, 60000, 70000},
        {"block offset past the data", 4 + 8, 0xfffffff0u, 70000},
        {"block sharing the bytes of the one before", 4 + 12 + 8, 0, 70000},
        {"block starting inside the one before", 4 + 12 + 8, 1, 70000},
        {"sizes short of the file size", 4 + 24 + 4, 4000, 70000},
        {"file size larger than the blocks", 0, 3, 70001},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that the changes do not add up.
        std::vector<uint8_t> file(156, 0);
        file.insert(file.end(), stored.begin(), stored.end());
        writeLE32(file.data() + 156 + c.at, c.value);
        FileRecord record{static_cast<uint32_t>(stored.size()), c.fileSize, 156, 0, 0, 0};
        MemorySource source(file.data(), file.size());
        std::vector<BlockRecord> blocks;
        std::vector<uint32_t> starts;
        std::string reason;
        EXPECT_FALSE(readBlockTable(source, record, blocks, starts, reason)) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
    }
}

TEST(FlatArchiveFormat, GarbledBlockDoesNotDecompress)
{
    std::string content = sampleText(32768);
    std::vector<uint8_t> stored;
    ASSERT_TRUE(compressFlatFile(reinterpret_cast<const uint8_t*>(content.data()), 32768, stored));
    // One full block, so the table is a count and a single twelve-byte record: the compressed size
    // is at 4 and the data starts at 16.
    uint32_t compressed = readLE32(stored.data() + 4);
    std::vector<uint8_t> out(c_flatBlockBufferSize);
    uint32_t length = 0;
    // Cut short: the safe decompressor stops at the end of its input.
    EXPECT_NE(decompressFlatBlock(stored.data() + 16, compressed / 2, out.data(), c_flatBlockBufferSize, length), 0);
    // Less room than the block needs: an overrun, not a write past the buffer.
    EXPECT_NE(decompressFlatBlock(stored.data() + 16, compressed, out.data(), 1000, length), 0);
}

// With 0 the listing shows the stored size only; with 1 it shows the stored and the full size, and
// a blank before the line break.
TEST(FlatArchiveFormat, ListingText)
{
    FlatFileMap files;
    files["a/x.con"] = FileRecord{5, 5, 156, 0, 0, 0};
    files["a/y.dds"] = FileRecord{40, 70000, 161, 0, 0, 0};
    EXPECT_EQ(flatArchiveListing(files, 0), "File List:\n=====================================\n"
                                            "a/x.con, 5 bytes\na/y.dds, 40 bytes\n");
    EXPECT_EQ(flatArchiveListing(files, 1), "File List:\n=====================================\n"
                                            "a/x.con, 5 / 5 bytes \na/y.dds, 40 / 70000 bytes \n");
}

namespace {

// Keeps the archive's bytes beside the directory read from them, because the content of an entry
// is fetched from those bytes later.
struct ZipRead {
    ZipDirectoryResult result;
    std::vector<ZipEntry> entries;
    std::string data;
};

// Reads the directory of an archive held in a string. The error text is dropped; tests look at the
// result and the entries.
ZipRead readZip(const std::string& data)
{
    ZipRead read;
    read.data = data;
    // The source points into the kept copy and is needed only during this call.
    MemorySource source(reinterpret_cast<const uint8_t*>(read.data.data()), read.data.size());
    std::string error;
    read.result = readZipDirectory(source, read.entries, error);
    return read;
}

// Returns the bytes that were really read, which may be fewer than the entry claims; success is
// passed out only if asked for. The index must be that of an existing entry.
std::string entryContent(const ZipRead& zip, size_t index, bool* ok = nullptr)
{
    MemorySource source(reinterpret_cast<const uint8_t*>(zip.data.data()), zip.data.size());
    // One byte more than the entry's size, so that an empty entry has a buffer too.
    std::vector<uint8_t> buffer(zip.entries[index].uncompressedSize() + 1);
    uint32_t got = 0;
    bool success = readZipEntry(source, zip.entries[index], buffer.data(),
                                static_cast<uint32_t>(buffer.size()), got);
    if (ok != nullptr)
        *ok = success;
    return std::string(reinterpret_cast<char*>(buffer.data()), got);
}

} // namespace

TEST(ZipFormat, StoredAndDeflatedEntriesReadBack)
{
    halvo::test::ZipBuilder builder;
    std::string big = sampleText(100000);
    // The number in braces is the ZIP method: 0 is stored as is, 8 is deflated.
    builder.add("textures/a.dds", "stored bytes", {0, "", ""});
    builder.add("textures\\sub\\b.dds", big, {8, std::string(9, 'x'), "a comment"});
    builder.add("textures/", "", {0, "", ""}); // a directory entry
    // 65535 is the longest comment that the format's 16-bit length can give, so the end record
    // lies as far from the end of the file as it ever may.
    ZipRead zip = readZip(builder.finish(std::string(65535, 'c')));
    ASSERT_EQ(zip.result, ZDROk);
    // Three were added, but the directory entry is left out. The name with backslashes comes back
    // with forward slashes.
    ASSERT_EQ(zip.entries.size(), 2u);
    EXPECT_EQ(zip.entries[1].name, "textures/sub/b.dds");
    EXPECT_EQ(entryContent(zip, 0), "stored bytes");
    EXPECT_EQ(entryContent(zip, 1), big);
}

TEST(ZipFormat, EndRecordSearch)
{
    // No end record: an archive without entries.
    EXPECT_EQ(readZip("not a zip at all").result, ZDRNoEndRecord);
    EXPECT_EQ(readZip("").result, ZDRNoEndRecord);
    // A directory of directories only: no entry, the opening fails.
    halvo::test::ZipBuilder dirs;
    dirs.add("a/", "", {0, "", ""});
    // This differs from a missing end record: the record is found here, but no file entry comes
    // from it.
    EXPECT_EQ(readZip(dirs.finish()).result, ZDRFailed);
    // A record further from the end than the largest comment is not looked for.
    halvo::test::ZipBuilder one;
    one.add("a.txt", "abc");
    // 70000 bytes behind the record are more than the 65535 a comment can have.
    std::string tooFar = one.finish() + std::string(70000, 'c');
    EXPECT_EQ(readZip(tooFar).result, ZDRNoEndRecord);
}

// One bad name does not spoil the archive: the five are dropped, each with its own error, and the
// good one remains.
TEST(ZipFormat, BadEntriesAreDroppedWithAnError)
{
    halvo::test::MessageCapture capture;
    halvo::test::ZipBuilder builder;
    builder.add("../evil.txt", "x");
    builder.add("/abs.txt", "x");
    builder.add("C:/drive.txt", "x");
    builder.add("a/./b.txt", "x");
    builder.add("ctl\nFORGED.txt", "x");
    builder.add("good.txt", "fine");
    ZipRead zip = readZip(builder.finish());
    ASSERT_EQ(zip.result, ZDROk);
    ASSERT_EQ(zip.entries.size(), 1u);
    EXPECT_EQ(zip.entries[0].name, "good.txt");
    EXPECT_EQ(capture.texts(DTError).size(), 5u);
    // The line break in the name is shown as a question mark, so the message stays on one line.
    EXPECT_TRUE(capture.contains(DTError, "Dropped zip entry \"ctl?FORGED.txt\": control character in name"));
}

TEST(ZipFormat, GarbledSizesFailCleanly)
{
    std::string content = sampleText(5000);
    halvo::test::ZipBuilder builder;
    builder.add("s.txt", content, {0, "", ""});
    builder.add("d.txt", content, {8, "", ""});
    const std::string good = builder.finish();
    ZipRead reference = readZip(good);
    ASSERT_EQ(reference.entries.size(), 2u);
    // This is the signature of a central directory header. The second search starts four bytes on,
    // behind the first signature, to find the header of the other entry.
    size_t central = good.find("PK\x01\x02");
    size_t second = good.find("PK\x01\x02", central + 4);
    // Changes one 32-bit field in a fresh copy of the good archive and reads it again. The field
    // is counted from behind the four-byte signature: 16 is the compressed size, 20 the
    // uncompressed size and 38 the offset of the local header.
    auto patched = [&](size_t header, size_t field, uint32_t value) {
        std::string data = good;
        writeLE32(reinterpret_cast<uint8_t*>(data.data()) + header + 4 + field, value);
        return readZip(data);
    };
    // A stored entry claiming more bytes than its size (and buffer) is dropped.
    EXPECT_EQ(patched(central, 16, 6000).entries.size(), 1u);
    // Data past the directory, and absurd uncompressed sizes, are dropped too.
    EXPECT_EQ(patched(second, 38, 0xfffffff0u).entries.size(), 1u);
    // A size this large is refused when the directory is read, before a buffer of that size would
    // be asked for.
    EXPECT_EQ(patched(second, 20, 0xffffffffu).entries.size(), 1u);

    // Inflating into an entry that claims more bytes than the stream holds
    // reads fewer bytes: a failure, not a success.
    ZipRead longer = patched(second, 20, 5001);
    // 5001 is only one more than the real 5000, so the entry passes the directory checks and the
    // mismatch shows only on reading.
    ASSERT_EQ(longer.entries.size(), 2u);
    bool ok = true;
    // No partial content is handed out: the count of bytes stays at zero when the read fails.
    EXPECT_EQ(entryContent(longer, 1, &ok), "");
    EXPECT_FALSE(ok);

    // A truncated file: reading the deflated entry fails, no crash.
    std::string cut = good.substr(0, 100) + good.substr(central);
    // The directory and the end record are whole, but most of the data before them is gone. An
    // entry may be dropped here or fail when it is read; the loop accepts both.
    ZipRead truncated = readZip(cut);
    for (size_t i = 0; i < truncated.entries.size(); ++i) {
        entryContent(truncated, i, &ok);
        EXPECT_FALSE(ok);
    }
}

// Uses one deflated and one stored entry, and cuts the archive at each length short of the whole.
TEST(ZipFormat, EveryTruncationFailsCleanly)
{
    halvo::test::ZipBuilder builder;
    builder.add("a.txt", sampleText(3000), {8, "", ""});
    builder.add("b.txt", "stored", {0, "", ""});
    const std::string good = builder.finish();
    // The whole archive must open first, so that the failures below come from the cuts alone.
    ASSERT_EQ(readZip(good).result, ZDROk);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // The end record is the last thing in the file: without it the
        // archive holds nothing, and nothing can be read from it.
        ZipRead zip = readZip(good.substr(0, cut));
        EXPECT_EQ(zip.result, ZDRNoEndRecord) << cut;
        // Even when the cut leaves the directory headers complete, no entry may be returned.
        EXPECT_TRUE(zip.entries.empty()) << cut;
    }
}
