#include "Engine/IoFile/ZipFormat.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/ArchiveNames.h"

namespace tovi::kov2::io {

namespace {

const char* const c_source = "Engine\\IoFile\\ZipArchive";

constexpr uint64_t c_endRecordSize = 22;
constexpr uint64_t c_searchSpan = c_endRecordSize + 65535; // record plus the largest comment
constexpr uint32_t c_searchStep = 1002;
constexpr uint32_t c_searchWindow = 1024;
// Deflate cannot expand data by more than about 1032 to 1; no method we
// could read does better.
constexpr uint64_t c_maxInflateRatio = 1032;

bool findEndRecord(ArchiveSource& source, uint64_t& recordPosition, uint8_t fields[18])
{
    uint64_t length = source.size();
    uint64_t limit = length >= c_searchSpan ? length - c_searchSpan : 0;
    uint8_t window[c_searchWindow];
    uint64_t p = length;
    while (p > limit) {
        p = p < c_searchStep ? 0 : p - c_searchStep;
        uint32_t got = source.readAt(p, window, c_searchWindow);
        if (got < c_endRecordSize)
            continue;
        // Windows overlap by a record, so each position is looked at once
        // with a whole record after it; the record nearest the end wins.
        for (uint32_t i = got - c_endRecordSize; i >= 1; --i) {
            if (window[i] == 'P' && readLE32(window + i) == c_zipEndSignature) {
                recordPosition = p + i;
                std::memcpy(fields, window + i + 4, 18);
                return true;
            }
        }
    }
    return false;
}

// Checks what the entry claims against the file and the directory.
bool checkEntry(const ZipEntry& entry, uint64_t directoryOffset, std::string& reason)
{
    if (!isSafeArchiveName(entry.name, reason))
        return false;
    uint64_t compressed = entry.compressedSize();
    uint64_t uncompressed = entry.uncompressedSize();
    if (static_cast<uint64_t>(entry.localHeaderOffset()) + c_zipLocalHeaderSize + compressed > directoryOffset) {
        reason = "data past the central directory";
        return false;
    }
    if (entry.method() == 0 && compressed != uncompressed) {
        reason = "stored entry whose sizes differ";
        return false;
    }
    if (entry.method() != 0 && uncompressed > compressed * c_maxInflateRatio + 1024) {
        reason = "uncompressed size out of proportion";
        return false;
    }
    return true;
}

bool isDirectoryName(const std::string& name)
{
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

bool inflateEntry(ArchiveSource& source, uint64_t dataOffset, uint32_t compressedSize, uint8_t* out,
                  uint32_t outSize)
{
    if (compressedSize == 0)
        return false;
    z_stream stream{};
    stream.next_out = out;
    stream.avail_out = outSize;
    if (inflateInit2(&stream, -15) != Z_OK)
        return false;
    uint8_t input[c_zipInflatePiece];
    uint32_t remaining = compressedSize;
    uint64_t position = dataOffset;
    int result = Z_OK;
    while (remaining > 0) {
        uint32_t piece = std::min(remaining, c_zipInflatePiece);
        uint32_t got = source.readAt(position, input, piece);
        remaining -= piece;
        position += piece;
        if (got != piece) {
            result = Z_DATA_ERROR;
            break;
        }
        stream.next_in = input;
        stream.avail_in = piece;
        result = inflate(&stream, remaining > 0 ? Z_PARTIAL_FLUSH : Z_FINISH);
        if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR))
            break;
    }
    bool filled = stream.total_out == outSize && stream.avail_out == 0;
    inflateEnd(&stream);
    if (result == Z_STREAM_END)
        return filled;
    // The output ran full exactly as the input ran out.
    return result == Z_BUF_ERROR && remaining == 0 && filled;
}

} // namespace

ZipDirectoryResult readZipDirectory(ArchiveSource& source, std::vector<ZipEntry>& entries, std::string& error)
{
    uint64_t recordPosition;
    uint8_t fields[18];
    if (!findEndRecord(source, recordPosition, fields))
        return ZDRNoEndRecord;
    uint64_t directoryOffset = readLE32(fields + 12);
    if (directoryOffset > recordPosition) {
        error = "central directory offset past its end record";
        return ZDRFailed;
    }
    SourceCursor cursor(source, directoryOffset);
    for (;;) {
        uint32_t signature;
        if (!cursor.readU32(signature) || signature != c_zipCentralSignature)
            break;
        ZipEntry entry;
        if (!cursor.read(entry.header, c_zipHeaderSize)) {
            error = "truncated central directory header";
            return ZDRFailed;
        }
        if (entry.nameLength() > c_zipMaxNameLength) {
            error = "file name longer than 1024 bytes";
            return ZDRFailed;
        }
        entry.name.resize(entry.nameLength());
        if (!cursor.read(entry.name.data(), entry.nameLength())) {
            error = "truncated file name";
            return ZDRFailed;
        }
        if (!cursor.skip(static_cast<uint64_t>(entry.extraLength()) + entry.commentLength())) {
            error = "truncated extra field or comment";
            return ZDRFailed;
        }
        if (isDirectoryName(entry.name))
            continue;
        std::replace(entry.name.begin(), entry.name.end(), '\\', '/');
        std::string reason;
        if (!checkEntry(entry, directoryOffset, reason)) {
            DebugMessage(DTError, c_source, __LINE__) << "Dropped zip entry \"" << entry.name << "\": " << reason;
            continue;
        }
        entries.push_back(std::move(entry));
    }
    if (entries.empty()) {
        error = "no file in the central directory";
        return ZDRFailed;
    }
    return ZDROk;
}

bool readZipEntry(ArchiveSource& source, const ZipEntry& entry, uint8_t* buffer, uint32_t bufferSize,
                  uint32_t& bytesRead)
{
    bytesRead = 0;
    uint32_t size = entry.uncompressedSize();
    if (bufferSize < size)
        return false;
    uint8_t local[c_zipLocalHeaderSize];
    if (source.readAt(entry.localHeaderOffset(), local, c_zipLocalHeaderSize) != c_zipLocalHeaderSize)
        return false;
    uint64_t dataOffset = static_cast<uint64_t>(entry.localHeaderOffset()) + c_zipLocalHeaderSize +
                          readLE16(local + 26) + readLE16(local + 28);
    if (dataOffset + entry.compressedSize() > source.size())
        return false;
    switch (entry.method()) {
    case 0:
        // Exactly the entry's bytes, never more than the buffer holds.
        if (size == 0 || entry.compressedSize() != size || source.readAt(dataOffset, buffer, size) != size)
            return false;
        break;
    case 8:
        if (!inflateEntry(source, dataOffset, entry.compressedSize(), buffer, size))
            return false;
        break;
    default:
        return false;
    }
    bytesRead = size;
    return true;
}

} // namespace tovi::kov2::io
