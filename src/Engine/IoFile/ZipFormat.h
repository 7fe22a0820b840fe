/*
 * Reading ZIP (and PK3) archives through their central directory: finding
 * the end record, listing the central directory's file headers, and reading
 * one entry, stored or deflated (raw inflate with zlib), into a buffer.
 *
 * ZIP files come from outside. Every entry is checked when the directory is
 * read (a safe name; sizes, method and local header offset that fit the file
 * and each other) and dropped with an Error otherwise; reading an entry
 * checks its local header against the file again.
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
constexpr uint32_t c_zipInflatePiece = 4192;

struct ZipEntry {
    std::string name; // '\' turned into '/'
    uint8_t header[c_zipHeaderSize] = {};

    uint16_t method() const { return readLE16(header + 6); }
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

// Reads one entry into buffer (at least the uncompressed size). True only
// when the whole entry was read: bytesRead is then its uncompressed size.
bool readZipEntry(ArchiveSource& source, const ZipEntry& entry, uint8_t* buffer, uint32_t bufferSize,
                  uint32_t& bytesRead);

} // namespace tovi::kov2::io
