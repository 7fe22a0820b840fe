/*
 * Reading ZIP (and PK3) archives through their central directory: finding
 * the end record, listing the central directory's file headers, and reading
 * one entry, stored or deflated (raw inflate with zlib), piece by piece
 * (ZipEntryReader) or whole into a buffer (readZipEntry).
 *
 * ZIP files come from outside. Every entry is checked when the directory is
 * read (a safe name; sizes, method and local header offset that fit the file
 * and each other; at most c_zipMaxEntrySize bytes unpacked) and dropped with
 * an Error otherwise; reading an entry checks its local header against the
 * file again, and an entry read to its end must match its CRC-32.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/IoFile/ArchiveSource.h"

namespace tovi::kov2::io {

constexpr uint32_t c_zipEndSignature = 0x06054b50;
constexpr uint32_t c_zipCentralSignature = 0x02014b50;
constexpr uint32_t c_zipHeaderSize = 42;      // central header after its signature
constexpr uint32_t c_zipLocalHeaderSize = 30; // with its signature
constexpr uint32_t c_zipMaxNameLength = 1024;
constexpr uint32_t c_zipInflatePiece = 65536; // compressed bytes read at a time
// Entries that unpack to more are refused: deflate reaches about 1000:1, so
// the ratio alone lets a small archive claim gigabytes.
constexpr uint32_t c_zipMaxEntrySize = 256u << 20;

struct ZipEntry {
    std::string name; // '\' turned into '/'
    uint8_t header[c_zipHeaderSize] = {};

    uint16_t method() const { return readLE16(header + 6); }
    uint32_t crc() const { return readLE32(header + 12); }
    uint32_t compressedSize() const { return readLE32(header + 16); }
    uint32_t uncompressedSize() const { return readLE32(header + 20); }
    uint16_t nameLength() const { return readLE16(header + 24); }
    uint16_t extraLength() const { return readLE16(header + 26); }
    uint16_t commentLength() const { return readLE16(header + 28); }
    uint32_t localHeaderOffset() const { return readLE32(header + 38); }
};

enum ZipDirectoryResult {
    ZDRNoEndRecord,  // no end record: an archive without entries
    ZDROk,           // at least one entry
    ZDRFailed,       // damaged directory or no entry
};

// Searches the end record backwards from the end of the file (over the
// largest comment) and reads the central directory it points to. Entries
// found before a damaged header stay in the list.
ZipDirectoryResult readZipDirectory(ArchiveSource& source, std::vector<ZipEntry>& entries, std::string& error);

// The unpacked bytes of one stored or deflated entry, read on demand from
// the archive. Reading goes forward; seeking back starts the entry again.
// When the last byte has been read in order from the first, the CRC-32 is
// checked: a mismatch is an Error and that read returns 0.
class ZipEntryReader {
public:
    ZipEntryReader(ArchiveSource& source, const ZipEntry& entry);
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader&) = delete;
    ZipEntryReader& operator=(const ZipEntryReader&) = delete;

    // Finds the data through the local header; false when the header or the
    // data do not fit the file, or the method is neither stored nor deflated.
    bool start();
    // Up to count bytes from the position; fewer at the end, 0 once failed.
    uint32_t read(uint8_t* out, uint32_t count);
    // Any position up to the size; false (and failed) when it cannot be reached.
    bool seek(uint32_t position);
    uint32_t position() const { return m_position; }
    uint32_t size() const { return m_entry.uncompressedSize(); }
    bool failed() const { return m_failed; }

private:
    uint32_t readStored(uint8_t* out, uint32_t count);
    uint32_t inflateInto(uint8_t* out, uint32_t count);
    bool restartInflate();
    void finishEntry();
    uint32_t fail();

    ArchiveSource& m_source;
    ZipEntry m_entry;
    uint64_t m_dataOffset = 0;
    uint32_t m_position = 0;
    bool m_failed = false;
    // The CRC of the bytes 0..m_position while they were all read in order.
    uint32_t m_crc = 0;
    bool m_crcInOrder = true;
    // Inflate state: z_stream kept opaque here (ZipFormat.cpp).
    struct Inflater;
    Inflater* m_inflater = nullptr;
};

// Reads one entry into buffer (at least the uncompressed size). True only
// when the whole entry was read and matched its CRC: bytesRead is then its
// uncompressed size.
bool readZipEntry(ArchiveSource& source, const ZipEntry& entry, uint8_t* buffer, uint32_t bufferSize,
                  uint32_t& bytesRead);

} // namespace tovi::kov2::io
