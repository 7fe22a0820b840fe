/*
 * The flat archive (".rfa") file format, apart from any stream or file
 * system: the 156-byte header, the file table and free list at the end of
 * the file, the LZO block layout of compressed files, the mount path derived
 * from an archive's path and the ".lst" listing text.
 *
 * Layout: header | stored files | file table (count, then name length, name
 * and a 24-byte FileRecord per file) | free list (count, then records). A
 * compressed file is stored as a block count, 12-byte BlockRecords and the
 * LZO1X blocks of 32 KB of content each. All numbers are little-endian.
 *
 * Everything read here comes from outside: the readers check each count,
 * size and offset against the file and against each other before use.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/IoFile/ArchiveNames.h"
#include "Engine/IoFile/ArchiveSource.h"

namespace tovi::kov2::io {

constexpr uint32_t c_flatHeaderSize = 156;
constexpr uint32_t c_flatBlockSize = 32768;
// The block stream's decompression buffer: a block plus slack.
constexpr uint32_t c_flatBlockBufferSize = c_flatBlockSize + 4;
constexpr uint32_t c_flatRecordSize = 24;
constexpr uint32_t c_flatBlockRecordSize = 12;
constexpr uint32_t c_lzoWorkMemory = 458752;
// Names of 1000000 bytes or more mark a damaged table.
constexpr int32_t c_flatMaxNameLength = 1000000;

struct FlatHeader {
    uint32_t fileTableOffset = 0;
    uint32_t compression = 0;
};

struct FileRecord {
    uint32_t storedSize = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
    uint32_t timeLow = 0;
    uint32_t timeHigh = 0;
    uint32_t reserved = 0;
};

struct BlockRecord {
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t offset = 0; // from the first byte after the block table
};

struct FlatTableEntry {
    std::string name;
    FileRecord record;
};

struct FlatTable {
    std::vector<FlatTableEntry> files; // in the order stored
    std::vector<FileRecord> freeList;
};

// The archive's file table: names ordered and compared ignoring letter case.
using FlatFileMap = std::map<std::string, FileRecord, ArchiveNameLess>;

// Worst-case LZO1X output for n input bytes.
inline uint32_t lzoBound(uint32_t n) { return n + n / 16 + 64 + 3; }

// Calls lzo_init once for the process; false if the library refuses.
bool initLzo();

// Encodes the header: file-table offset, compression, and the reserved bytes
// 8..150 from rand() % 256 (151..155 zero).
void encodeFlatHeader(const FlatHeader& header, uint8_t out[c_flatHeaderSize]);
void decodeFlatHeader(const uint8_t in[c_flatHeaderSize], FlatHeader& header);

void encodeFileRecord(const FileRecord& record, uint8_t out[c_flatRecordSize]);
void decodeFileRecord(const uint8_t in[c_flatRecordSize], FileRecord& record);

// Reads the file table and free list that start at offset. Stops at the first
// damage (a count below zero, a name length out of range, a field past the end
// of the file) and returns false, keeping the entries read before it.
bool readFlatTable(ArchiveSource& source, uint64_t offset, FlatTable& table);

// Serialises the table and free list as they follow the data area.
void encodeFlatTable(const FlatFileMap& files, const std::vector<FileRecord>& freeList, std::vector<uint8_t>& out);

// Checks a table record against the archive: its stored bytes lie within the
// data area (header end to file-table offset) and its sizes agree with the
// compression. False with the reason otherwise.
bool checkFlatRecord(const FileRecord& record, uint32_t compression, uint32_t fileTableOffset, std::string& reason);

// Reads and checks the block table of a compressed file: count, block sizes
// (each at most 32 KB, adding up to the file's size), compressed sizes within
// LZO's bound, every block starting where the one before ends (the first at
// 0) and within the stored bytes. starts[i] is the content position where
// block i begins.
bool readBlockTable(ArchiveSource& source, const FileRecord& record, std::vector<BlockRecord>& blocks,
                    std::vector<uint32_t>& starts, std::string& reason);

// Archive offset of a block's compressed bytes.
inline uint64_t blockDataOffset(const FileRecord& record, size_t blockCount, const BlockRecord& block)
{
    return static_cast<uint64_t>(record.offset) + 4 + c_flatBlockRecordSize * static_cast<uint64_t>(blockCount) +
           block.offset;
}

// Decompresses one block into out (room for capacity bytes). The result is
// LZO's code; success needs a result of 0 (or -8, input not consumed) and
// exactly expectedSize bytes out.
int decompressFlatBlock(const uint8_t* in, uint32_t compressedSize, uint8_t* out, uint32_t capacity,
                        uint32_t& outLength);

// Compresses data into the stored form of a compressed file (block count,
// block table, blocks). False when LZO reports an error.
bool compressFlatFile(const uint8_t* data, uint32_t size, std::vector<uint8_t>& stored);

// The mount path of an archive path ('/' separated): the path without the
// mod folder (its first two directory elements, empty and "." elements not
// counted), without the extension, cut at a last '_' followed by a digit, and
// with a closing '/'. "Game/archive/texture_001.rfa" gives "texture/".
std::string flatArchiveMountPath(const std::string& archivePath);

// The ".lst" text for the entries in table order.
std::string flatArchiveListing(const FlatFileMap& files, uint32_t compression);

} // namespace tovi::kov2::io
