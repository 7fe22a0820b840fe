/*
 * Turns the archive's header, file table and compressed files into bytes and back. The table
 * readers check counts, lengths and offsets against the bytes at hand before relying on them, and
 * refuse by returning false. Writer and reader must be changed together: readFlatTable expects the
 * order in which encodeFlatTable appends, and readBlockTable accepts only gapless blocks as
 * compressFlatFile lays them down. Two text helpers derive the mount path from an archive's path
 * and build the listing.
 */
#include "Engine/IoFile/FlatArchiveFormat.h"

#include <cstdlib>
#include <cstring>

#include <lzo/lzo1x.h>
#include <lzo/lzoconf.h>

namespace tovi::kov2::io {

bool initLzo()
{
    // Runs lzo_init once, at the first call, and keeps the result: after a failure each later call
    // returns false without a new attempt.
    static const bool ok = lzo_init() == LZO_E_OK;
    return ok;
}

void encodeFlatHeader(const FlatHeader& header, uint8_t out[c_flatHeaderSize])
{
    writeLE32(out, header.fileTableOffset);
    writeLE32(out + 4, header.compression);
    // Bytes 8 to 150 are random filler that decodeFlatHeader ignores, so two archives with the
    // same contents can differ here; do not compare them byte by byte.
    for (uint32_t i = 8; i <= 150; ++i)
        out[i] = static_cast<uint8_t>(std::rand() % 256);
    for (uint32_t i = 151; i < c_flatHeaderSize; ++i)
        out[i] = 0;
}

void decodeFlatHeader(const uint8_t in[c_flatHeaderSize], FlatHeader& header)
{
    header.fileTableOffset = readLE32(in);
    header.compression = readLE32(in + 4);
}

void encodeFileRecord(const FileRecord& record, uint8_t out[c_flatRecordSize])
{
    writeLE32(out, record.storedSize);
    writeLE32(out + 4, record.size);
    writeLE32(out + 8, record.offset);
    writeLE32(out + 12, record.timeLow);
    writeLE32(out + 16, record.timeHigh);
    writeLE32(out + 20, record.reserved);
}

void decodeFileRecord(const uint8_t in[c_flatRecordSize], FileRecord& record)
{
    record.storedSize = readLE32(in);
    record.size = readLE32(in + 4);
    record.offset = readLE32(in + 8);
    record.timeLow = readLE32(in + 12);
    record.timeHigh = readLE32(in + 16);
    record.reserved = readLE32(in + 20);
}

namespace {

bool readRecord(SourceCursor& cursor, FileRecord& record)
{
    uint8_t bytes[c_flatRecordSize];
    if (!cursor.read(bytes, c_flatRecordSize))
        return false;
    decodeFileRecord(bytes, record);
    return true;
}

void appendU32(std::vector<uint8_t>& out, uint32_t value)
{
    size_t at = out.size();
    out.resize(at + 4);
    writeLE32(out.data() + at, value);
}

void appendRecord(std::vector<uint8_t>& out, const FileRecord& record)
{
    size_t at = out.size();
    out.resize(at + c_flatRecordSize);
    encodeFileRecord(record, out.data() + at);
}

} // namespace

bool readFlatTable(ArchiveSource& source, uint64_t offset, FlatTable& table)
{
    SourceCursor cursor(source, offset);
    int32_t count;
    if (!cursor.readI32(count) || count < 0)
        return false;
    // Nothing is reserved from count, so a huge number in a damaged file ends at the first read
    // that fails. Entries read up to then stay in table.
    for (int32_t i = 0; i < count; ++i) {
        int32_t length;
        // The length is held against the bytes left before the name is resized, so a bad value
        // cannot cause a large allocation.
        if (!cursor.readI32(length) || length < 0 || length >= c_flatMaxNameLength ||
            static_cast<uint64_t>(length) > cursor.remaining())
            return false;
        FlatTableEntry entry;
        entry.name.resize(static_cast<size_t>(length));
        if (!cursor.read(entry.name.data(), static_cast<uint32_t>(length)) || !readRecord(cursor, entry.record))
            return false;
        table.files.push_back(std::move(entry));
    }
    int32_t freeCount;
    if (!cursor.readI32(freeCount) || freeCount < 0)
        return false;
    for (int32_t i = 0; i < freeCount; ++i) {
        FileRecord record;
        if (!readRecord(cursor, record))
            return false;
        table.freeList.push_back(record);
    }
    return true;
}

void encodeFlatTable(const FlatFileMap& files, const std::vector<FileRecord>& freeList, std::vector<uint8_t>& out)
{
    out.clear();
    appendU32(out, static_cast<uint32_t>(files.size()));
    for (const auto& [name, record] : files) {
        appendU32(out, static_cast<uint32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        appendRecord(out, record);
    }
    appendU32(out, static_cast<uint32_t>(freeList.size()));
    for (const FileRecord& record : freeList)
        appendRecord(out, record);
}

bool checkFlatRecord(const FileRecord& record, uint32_t compression, uint32_t fileTableOffset, std::string& reason)
{
    // Summed in 64 bits: an offset of 0xFFFFFFF0 with 0x20 stored bytes would wrap to 0x10 in 32
    // bits and pass the test below. An end equal to fileTableOffset is fine, as the table may
    // follow directly.
    uint64_t end = static_cast<uint64_t>(record.offset) + record.storedSize;
    if (record.offset < c_flatHeaderSize || end > fileTableOffset) {
        reason = "stored bytes outside the data area";
        return false;
    }
    if (compression == 0 && record.size != record.storedSize) {
        reason = "size differs from stored size";
        return false;
    }
    if (compression == 1 && record.storedSize < 4) {
        reason = "stored size too small for a block table";
        return false;
    }
    return true;
}

bool readBlockTable(ArchiveSource& source, const FileRecord& record, std::vector<BlockRecord>& blocks,
                    std::vector<uint32_t>& starts, std::string& reason)
{
    blocks.clear();
    starts.clear();
    // Read exactly the table: one small read per opened file, no read-ahead.
    uint8_t countBytes[4];
    if (record.storedSize < 4 || source.readAt(record.offset, countBytes, 4) != 4) {
        reason = "missing block count";
        return false;
    }
    int32_t count = static_cast<int32_t>(readLE32(countBytes));
    // The inner cast keeps a negative count from being sign-extended to 64 bits, where the product
    // could wrap; the test below then refuses it by its sign.
    uint64_t tableEnd = 4 + c_flatBlockRecordSize * static_cast<uint64_t>(static_cast<uint32_t>(count));
    if (count < 0 || tableEnd > record.storedSize || record.offset + tableEnd > source.size()) {
        reason = "block count does not fit the stored size";
        return false;
    }
    std::vector<uint8_t> table(static_cast<size_t>(tableEnd - 4));
    if (!table.empty() &&
        source.readAt(static_cast<uint64_t>(record.offset) + 4, table.data(), static_cast<uint32_t>(table.size())) !=
            table.size()) {
        reason = "block table past the end of the file";
        return false;
    }
    uint64_t dataLength = record.storedSize - tableEnd;
    uint64_t total = 0;
    uint64_t compressedTotal = 0;
    blocks.reserve(static_cast<size_t>(count));
    starts.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* bytes = table.data() + static_cast<size_t>(i) * c_flatBlockRecordSize;
        BlockRecord block{readLE32(bytes), readLE32(bytes + 4), readLE32(bytes + 8)};
        // Blocks lie one after another as the writer puts them: records that
        // share compressed bytes would let a small file unpack to any size.
        bool consecutive = block.offset == compressedTotal;
        if (block.size > c_flatBlockSize || block.compressedSize > lzoBound(block.size) ||
            (block.size > 0 && block.compressedSize == 0) || !consecutive ||
            static_cast<uint64_t>(block.offset) + block.compressedSize > dataLength) {
            reason = "block " + std::to_string(i) + (consecutive ? " out of range" : " does not follow the one before");
            blocks.clear();
            starts.clear();
            return false;
        }
        // Where each block begins in the unpacked file: sizes of 32768, 32768 and 4464 give 0,
        // 32768 and 65536, and their total of 70000 must equal record.size.
        starts.push_back(static_cast<uint32_t>(total));
        blocks.push_back(block);
        total += block.size;
        compressedTotal += block.compressedSize;
    }
    if (total != record.size) {
        reason = "block sizes do not add up to the file size";
        blocks.clear();
        starts.clear();
        return false;
    }
    return true;
}

int decompressFlatBlock(const uint8_t* in, uint32_t compressedSize, uint8_t* out, uint32_t capacity,
                        uint32_t& outLength)
{
    // Goes in as the room in out and comes back as the number of bytes produced. The safe variant
    // returns an error code instead of writing past capacity, so the caller has to look at both
    // the result and outLength.
    lzo_uint length = capacity;
    int result = lzo1x_decompress_safe(in, compressedSize, out, &length, nullptr);
    outLength = static_cast<uint32_t>(length);
    return result;
}

bool compressFlatFile(const uint8_t* data, uint32_t size, std::vector<uint8_t>& stored)
{
    // One work area for every archive; writes run on one thread at a time.
    static std::vector<uint8_t> workMemory;
    if (!initLzo())
        return false;
    if (workMemory.size() < c_lzoWorkMemory)
        workMemory.resize(c_lzoWorkMemory + 3);

    // Rounds up: 70000 bytes make 3 blocks, the last of 4464. An empty file makes none and is
    // stored as a count of 0 alone, which is 4 bytes.
    uint32_t count = (size + c_flatBlockSize - 1) / c_flatBlockSize;
    uint64_t tableSize = 4 + static_cast<uint64_t>(c_flatBlockRecordSize) * count;
    uint64_t room = tableSize;
    // Allows the worst case for each block, because compressed data can be longer than its input.
    // stored must not be resized until the loop below is done, as blockOut points into it.
    for (uint32_t i = 0; i < count; ++i)
        room += lzoBound(std::min(c_flatBlockSize, size - i * c_flatBlockSize));
    stored.assign(static_cast<size_t>(room), 0);

    writeLE32(stored.data(), count);
    uint8_t* blockOut = stored.data() + tableSize;
    uint32_t written = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = std::min(c_flatBlockSize, size - i * c_flatBlockSize);
        lzo_uint compressed = lzoBound(length);
        int result = lzo1x_999_compress(data + static_cast<size_t>(i) * c_flatBlockSize, length, blockOut + written,
                                        &compressed, workMemory.data());
        if (result != LZO_E_OK)
            return false;
        uint8_t* record = stored.data() + 4 + static_cast<size_t>(i) * c_flatBlockRecordSize;
        writeLE32(record, static_cast<uint32_t>(compressed));
        writeLE32(record + 4, length);
        // Offsets count from the end of the block table; each is the sum of the compressed sizes
        // before it, which readBlockTable insists on.
        writeLE32(record + 8, written);
        written += static_cast<uint32_t>(compressed);
    }
    stored.resize(static_cast<size_t>(tableSize) + written);
    return true;
}

// "mods/Halvo//Objects.rfa" splits into "mods/Halvo//" and "Objects"; both folders and the extra
// slash are dropped, which leaves "Objects/". With fewer than two folders all of them go and only
// the stem is left.
std::string flatArchiveMountPath(const std::string& archivePath)
{
    size_t slash = archivePath.rfind('/');
    std::string directory = slash == std::string::npos ? std::string() : archivePath.substr(0, slash + 1);
    std::string stem = slash == std::string::npos ? archivePath : archivePath.substr(slash + 1);
    size_t dot = stem.rfind('.');
    if (dot != std::string::npos)
        stem.erase(dot);

    // Drop the mod folder: the first two directory elements, whatever their
    // lengths ("Mods/Meadow//" and "mods/Halvo/" alike).
    size_t position = 0;
    int dropped = 0;
    while (dropped < 2 && position < directory.size()) {
        size_t end = directory.find('/', position);
        std::string element = directory.substr(position, end - position);
        // Empty and "." elements do not count, so "./mods//Halvo/" loses the same two folders.
        // directory is empty or ends in a slash, so inside the loop find always hits.
        if (!element.empty() && element != ".")
            ++dropped;
        position = end + 1;
    }
    while (position < directory.size() && directory[position] == '/')
        ++position;
    std::string path = directory.substr(position) + stem;

    // Numbered archives share one mount path: "Objects_001" becomes "Objects", while "Objects_old"
    // keeps its ending. Only the character right after the last underscore is looked at.
    size_t underscore = path.rfind('_');
    if (underscore != std::string::npos && underscore + 1 < path.size() && path[underscore + 1] >= '0' &&
        path[underscore + 1] <= '9')
        path.erase(underscore);
    return path + "/";
}

std::string flatArchiveListing(const FlatFileMap& files, uint32_t compression)
{
    std::string text = "File List:\n" + std::string(37, '=') + "\n";
    for (const auto& [name, record] : files) {
        // Raw files show one size, others the stored size before the unpacked one, as in
        // "Objects/a.con, 80 / 120 bytes".
        if (compression == 0)
            text += name + ", " + std::to_string(record.storedSize) + " bytes\n";
        else
            text += name + ", " + std::to_string(record.storedSize) + " / " + std::to_string(record.size) +
                    " bytes \n";
    }
    return text;
}

} // namespace tovi::kov2::io
