/*
 * Checks the File reader and writer and the CRC-32 functions against real files in a temporary
 * folder. The file tests write known bytes, open them through the engine's file manager and
 * compare what comes back, including the results of failed calls. The checksum tests compare the
 * fast routine with fixed values and with a slow bitwise version, and the file checksum is then
 * compared with the one computed in memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Crc32.h"
#include "Engine/Io/FileUtil.h"
#include "Engine/IoFile/FileManager.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace {

// io::fileManager over the disk, relative to a temporary folder.
class FileFixture : public ::testing::Test {
protected:
    // Order matters: the working folder needs the path of the directory built before it, and is
    // destroyed first, before the directory goes.
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder workingFolder{dir.path()};
    halvo::test::DiskFileManager files;
};

uint32_t crcOf(const std::string& text)
{
    // A new checksum starts from 0. Passing an earlier result instead continues it.
    uint32_t crc = 0;
    updateCrc32(crc, text.data(), int32_t(text.size()));
    return crc;
}

// One bit at a time, straight from the definition, to check the tables.
uint32_t bitwiseCrc(const std::string& text)
{
    // This form takes the highest bit first: each byte enters at the top and the register shifts
    // left, with all ones at the start and a complement at the end. Its values differ from those
    // of the common reflected CRC-32.
    uint32_t r = 0xFFFFFFFF;
    for (unsigned char c : text) {
        r ^= uint32_t(c) << 24;
        for (int i = 0; i < 8; ++i)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
    }
    return ~r;
}

} // namespace

using FileTest = FileFixture;

TEST_F(FileTest, ReadLineCases)
{
    // A blank line gives false just as the end of the data does, and the call still moves past the
    // separator. A loop that stops at the first false would therefore miss the "b" in the last
    // case.
    struct Case {
        std::string bytes;
        std::vector<std::string> lines; // each call's line; "!" marks a false result
    };
    const Case cases[] = {
        {"ab\ncd", {"ab", "cd", "!"}},
        {"\nx", {"!", "x", "!"}},
        {"", {"!"}},
        {"a\n\nb\n", {"a", "!", "b", "!"}},
    };
    for (const Case& c : cases) {
        dir.writeFile("lines.txt", c.bytes);
        File file("lines.txt", 2, 0);
        ASSERT_TRUE(file.isOpen());
        for (const std::string& expected : c.lines) {
            // The marker text shows that a false result leaves the caller's string untouched.
            std::string line = "unchanged";
            bool ok = file.readLine(line, '\n');
            EXPECT_EQ(ok, expected != "!") << c.bytes;
            EXPECT_EQ(line, ok ? expected : "unchanged") << c.bytes;
        }
    }
}

TEST_F(FileTest, LongLinesComeInPieces)
{
    // One call returns at most 4096 characters, so 5000 arrive as 4096 and 904, and the line break
    // ends the second piece.
    dir.writeFile("long.txt", std::string(5000, 'x') + "\ny");
    File file("long.txt", 2, 0);
    std::string line;
    ASSERT_TRUE(file.readLine(line, '\n'));
    EXPECT_EQ(line.size(), 4096u);
    ASSERT_TRUE(file.readLine(line, '\n'));
    EXPECT_EQ(line.size(), 904u);
    ASSERT_TRUE(file.readLine(line, '\n'));
    EXPECT_EQ(line, "y");
}

TEST_F(FileTest, RawValuesAndWideLines)
{
    {
        // The inner block closes the file before its bytes are read back.
        File out("raw.bin", 0, 2);
        ASSERT_TRUE(out.isOpen());
        EXPECT_TRUE(out.writeInt32(-5));
        EXPECT_TRUE(out.writeInt16(300));
        EXPECT_TRUE(out.writeFloat(2.5f));
        EXPECT_TRUE(out.writeString("ab"));
        EXPECT_TRUE(out.writeWString(u"q\nr"));
    }
    // Values are stored low byte first: 300 is 0x012C, so 2C 01. The length of 18 is given because
    // the text contains zero bytes, and the literal is split because "ab" would otherwise be read
    // as part of the hex escape.
    EXPECT_EQ(dir.readFile("raw.bin"), std::string("\xFB\xFF\xFF\xFF\x2C\x01\x00\x00\x20\x40"
                                                   "ab"
                                                   "q\0\n\0r\0",
                                                   18));
    File in("raw.bin", 2, 0);
    int32_t i = 0;
    int16_t h = 0;
    float f = 0;
    EXPECT_TRUE(in.readInt32(i));
    EXPECT_TRUE(in.readInt16(h));
    EXPECT_TRUE(in.readFloat(f));
    EXPECT_EQ(i, -5);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(f, 2.5f);
    // The numbers take 4 + 2 + 4 = 10 bytes and "ab" two more, so the wide text starts at 12.
    EXPECT_TRUE(in.seek(0, 12));
    std::u16string wide;
    EXPECT_TRUE(in.readLine(wide, u'\n'));
    EXPECT_EQ(wide, u"q");
    EXPECT_TRUE(in.readLine(wide, u'\n'));
    EXPECT_EQ(wide, u"r");
    EXPECT_EQ(in.getBytesLeft(), 0u);
    int64_t big;
    EXPECT_FALSE(in.readInt64(big));
}

TEST_F(FileTest, ClosedFileReports)
{
    halvo::test::MessageCapture capture;
    File file;
    char c;
    EXPECT_FALSE(file.open("missing.txt", 2, 0));
    EXPECT_EQ(file.read(&c, 1), 0u);
    EXPECT_EQ(file.getSize(), 0u);
    std::string line;
    EXPECT_FALSE(file.readLine(line, '\n'));
    // The three calls on the closed file report one message each; the failed open adds none.
    EXPECT_EQ(capture.messages().size(), 3u);
    EXPECT_EQ(capture.messages()[0].expression, "mStream != 0");
    EXPECT_EQ(file.close(), 0);
}

TEST(Crc32, KnownValues)
{
    EXPECT_EQ(crcOf("123456789"), 0xFC891918u);
    EXPECT_EQ(crcOf("abc"), 0x648CBB73u);
    uint32_t crc = crcOf("ab");
    updateCrc32(crc, "c", 1);
    EXPECT_EQ(crc, 0x648CBB73u);
    // Zero and negative lengths leave the checksum as it was.
    updateCrc32(crc, "x", 0);
    updateCrc32(crc, "x", -1);
    EXPECT_EQ(crc, 0x648CBB73u);
    EXPECT_EQ(crc32OfIntPair(1, 2), 0x7140B0B5u);
    EXPECT_EQ(crcOf(""), 0u);
}

TEST(Crc32, MatchesTheBitwiseDefinition)
{
    // Every length around the 16-byte blocks and the 4096-byte pieces, and
    // splits of a buffer.
    std::string data;
    // The i / 256 term keeps the pattern from repeating every 256 bytes, so mixed-up blocks would
    // show.
    for (int i = 0; i < 9000; ++i)
        data += char(i * 37 + 11 + i / 256);
    for (size_t n : {0, 1, 7, 15, 16, 17, 31, 33, 40, 4095, 4096, 4097, 8191, 8193})
        EXPECT_EQ(crcOf(data.substr(0, n)), bitwiseCrc(data.substr(0, n))) << n;
    EXPECT_EQ(crcOf(data), bitwiseCrc(data));
    // 997 is not a multiple of 16, so the splits fall at different places within a block.
    for (size_t split = 0; split <= data.size(); split += 997) {
        uint32_t crc = crcOf(data.substr(0, split));
        updateCrc32(crc, data.data() + split, int32_t(data.size() - split));
        EXPECT_EQ(crc, bitwiseCrc(data)) << split;
    }
}

TEST_F(FileTest, FileCrc)
{
    std::string content;
    for (int i = 0; i < 10000; ++i)
        content += char(i * 13);
    dir.writeFile("data/crc.bin", content);
    uint32_t crc = 0;
    // The path differs from the written one in case only and must find the same file. The last two
    // arguments are offset and length, and a length of 0 means up to the end.
    ASSERT_TRUE(computeFileCrc32("Data/CRC.bin", crc, 0, 0));
    EXPECT_EQ(crc, crcOf(content));
    ASSERT_TRUE(computeFileCrc32("data/crc.bin", crc, 100, 50));
    EXPECT_EQ(crc, crcOf(content.substr(100, 50)));
    ASSERT_TRUE(computeFileCrc32("data/crc.bin", crc, 9990, 500)); // past the end: the rest
    EXPECT_EQ(crc, crcOf(content.substr(9990)));
    ASSERT_TRUE(computeFileCrc32("data/crc.bin", crc, 10, 0));
    EXPECT_EQ(crc, crcOf(content.substr(10)));

    halvo::test::MessageCapture capture;
    crc = 123;
    EXPECT_FALSE(computeFileCrc32("nothing.bin", crc, 0, 0));
    EXPECT_EQ(crc, 123u);
    EXPECT_TRUE(capture.contains(DTWarning, "Failed to open file:nothing.bin"));
}
