/*
 * Finds a ZIP file's end record, reads the central directory into a list of checked entries, and
 * unpacks single entries from it. readZipDirectory trusts no claimed size or offset until
 * checkEntry has compared it with the directory's position. A ZipEntryReader then needs a
 * successful start, which finds the data and sets up zlib for deflated entries, before read and
 * seek may be used. All reading ends in readStored or inflateInto, while read keeps the position
 * and the running CRC; the first failure is final for that reader.
 */
#include "Engine/IoFile/ZipFormat.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <zlib.h>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/ArchiveNames.h"

namespace tovi::kov2::io {

namespace {

const char* const c_zipFormatSource = "Engine\\IoFile\\ZipArchive";

constexpr uint64_t c_endRecordSize = 22;
constexpr uint64_t c_searchSpan = c_endRecordSize + 65535; // record plus the largest comment
// The window less one end record: 1024 - 22.
constexpr uint32_t c_searchStep = 1002;
constexpr uint32_t c_searchWindow = 1024;
// Deflate cannot expand data by more than about 1032 to 1; no method we
// could read does better.
constexpr uint64_t c_maxInflateRatio = 1032;

bool findEndRecord(ArchiveSource& source, uint64_t& recordPosition, uint8_t fields[18])
{
    uint64_t length = source.size();
    // The record starts at most 22 + 65535 = 65557 bytes before the end of the file, so older data
    // need not be searched.
    uint64_t limit = length >= c_searchSpan ? length - c_searchSpan : 0;
    uint8_t window[c_searchWindow];
    uint64_t p = length;
    while (p > limit) {
        // Stops at 0 instead of wrapping: in a file of 5000 bytes the windows start at 3998, 2996,
        // 1994, 992 and 0.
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
    // Summed in 64 bits, since the 32-bit fields could wrap to a small number. The local name and
    // extra field are left out, as their lengths stand in the local header, which is read only by
    // start.
    if (static_cast<uint64_t>(entry.localHeaderOffset()) + c_zipLocalHeaderSize + compressed > directoryOffset) {
        reason = "data past the central directory";
        return false;
    }
    if (entry.method() == 0 && compressed != uncompressed) {
        reason = "stored entry whose sizes differ";
        return false;
    }
    // For 100 compressed bytes the limit is 100 * 1032 + 1024 = 104224; the added 1024 gives very
    // small entries some room.
    if (entry.method() != 0 && uncompressed > compressed * c_maxInflateRatio + 1024) {
        reason = "uncompressed size out of proportion";
        return false;
    }
    if (uncompressed > c_zipMaxEntrySize) {
        reason = "larger than the " + std::to_string(c_zipMaxEntrySize >> 20) + " MiB an entry may have";
        return false;
    }
    return true;
}

bool isDirectoryName(const std::string& name)
{
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

} // namespace

ZipDirectoryResult readZipDirectory(ArchiveSource& source, std::vector<ZipEntry>& entries, std::string& error)
{
    uint64_t recordPosition;
    uint8_t fields[18];
    if (!findEndRecord(source, recordPosition, fields))
        return ZDRNoEndRecord;
    // The offset of the central directory, 16 bytes into the end record and so 12 after its
    // signature.
    uint64_t directoryOffset = readLE32(fields + 12);
    if (directoryOffset > recordPosition) {
        error = "central directory offset past its end record";
        return ZDRFailed;
    }
    SourceCursor cursor(source, directoryOffset);
    for (;;) {
        uint32_t signature;
        // The list ends at the first record without the central signature or where the file ends;
        // the entry count in the end record is not used.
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
        // The next header follows directly after these two, so they are passed over before any
        // continue below.
        if (!cursor.skip(static_cast<uint64_t>(entry.extraLength()) + entry.commentLength())) {
            error = "truncated extra field or comment";
            return ZDRFailed;
        }
        if (isDirectoryName(entry.name))
            continue;
        // Done before checkEntry, so that the name checked is the name kept.
        std::replace(entry.name.begin(), entry.name.end(), '\\', '/');
        std::string reason;
        if (!checkEntry(entry, directoryOffset, reason)) {
            DebugMessage(DTError, c_zipFormatSource, __LINE__) << "Dropped zip entry \"" << printableText(entry.name) << "\": " << reason;
            continue;
        }
        entries.push_back(std::move(entry));
    }
    // Also the case when the directory listed only folders or every entry was dropped.
    if (entries.empty()) {
        error = "no file in the central directory";
        return ZDRFailed;
    }
    return ZDROk;
}

// ---- ZipEntryReader ----

struct ZipEntryReader::Inflater {
    ~Inflater() { delete[] input; }
    z_stream stream{};
    // Tells the reader's destructor whether there is zlib state to end, and restartInflate whether
    // to reset or to set up.
    bool initialised = false;
    bool ended = false;          // the deflate stream's end was reached
    uint32_t compressedLeft = 0; // bytes of the entry not yet handed to zlib
    uint64_t inputPosition = 0;
    // Large pieces: zlib copies its output into its window each time it
    // returns for more input.
    uint32_t pieceSize = 0;
    uint8_t* input = nullptr;
};

ZipEntryReader::ZipEntryReader(ArchiveSource& source, const ZipEntry& entry) : m_source(source), m_entry(entry) {}

ZipEntryReader::~ZipEntryReader()
{
    if (m_inflater != nullptr && m_inflater->initialised)
        inflateEnd(&m_inflater->stream);
    delete m_inflater;
}

// The 0 serves as a byte count in read and as false in the bool methods. Nothing clears m_failed
// again, not even a seek to the beginning.
uint32_t ZipEntryReader::fail()
{
    m_failed = true;
    return 0;
}

bool ZipEntryReader::start()
{
    uint8_t local[c_zipLocalHeaderSize];
    if (m_source.readAt(m_entry.localHeaderOffset(), local, c_zipLocalHeaderSize) != c_zipLocalHeaderSize)
        return fail();
    // The local header has its own name and extra lengths, which may differ from the central ones.
    // With the header at 1000, a name of 12 and an extra field of 28 bytes, the data begin at 1000
    // + 30 + 12 + 28 = 1070.
    m_dataOffset = static_cast<uint64_t>(m_entry.localHeaderOffset()) + c_zipLocalHeaderSize + readLE16(local + 26) +
                   readLE16(local + 28);
    if (m_entry.compressedSize() == 0 || m_dataOffset + m_entry.compressedSize() > m_source.size())
        return fail();
    if (m_entry.method() == 0) {
        if (m_entry.compressedSize() != size())
            return fail();
    } else if (m_entry.method() == 8) {
        m_inflater = new (std::nothrow) Inflater;
        if (m_inflater != nullptr) {
            // An entry smaller than a full piece gets a buffer of just its compressed size.
            m_inflater->pieceSize = std::min(m_entry.compressedSize(), c_zipInflatePiece);
            m_inflater->input = new (std::nothrow) uint8_t[m_inflater->pieceSize];
        }
        if (m_inflater == nullptr || m_inflater->input == nullptr) {
            DebugMessage(DTError, c_zipFormatSource, __LINE__) << "Out of memory opening zip entry \"" << m_entry.name << "\"";
            return fail();
        }
        if (!restartInflate())
            return false;
    } else {
        return fail();
    }
    // No read can reach the end of an empty entry, so its CRC is compared here, against the 0 set
    // by restartInflate.
    if (size() == 0)
        finishEntry();
    return !m_failed;
}

bool ZipEntryReader::restartInflate()
{
    Inflater& f = *m_inflater;
    // -15 asks for raw deflate with a 32 KiB window, because ZIP entries carry no zlib header.
    // Starting again keeps zlib's memory and only resets its state.
    int result = f.initialised ? inflateReset(&f.stream) : inflateInit2(&f.stream, -15);
    if (result != Z_OK) {
        if (result == Z_MEM_ERROR)
            DebugMessage(DTError, c_zipFormatSource, __LINE__) << "Out of memory inflating zip entry \"" << m_entry.name << "\"";
        return fail();
    }
    f.initialised = true;
    f.ended = false;
    f.compressedLeft = m_entry.compressedSize();
    f.inputPosition = m_dataOffset;
    // Drops input left over from an earlier pass; the next inflateInto then reads again from the
    // start of the data.
    f.stream.avail_in = 0;
    m_position = 0;
    m_crc = 0;
    m_crcInOrder = true;
    return true;
}

uint32_t ZipEntryReader::readStored(uint8_t* out, uint32_t count)
{
    return m_source.readAt(m_dataOffset + m_position, out, count);
}

uint32_t ZipEntryReader::inflateInto(uint8_t* out, uint32_t count)
{
    Inflater& f = *m_inflater;
    f.stream.next_out = out;
    f.stream.avail_out = count;
    while (f.stream.avail_out > 0 && !f.ended) {
        if (f.stream.avail_in == 0) {
            if (f.compressedLeft == 0)
                break; // the data ran out before the deflate stream ended
            // 150000 compressed bytes arrive as pieces of 65536, 65536 and 18928.
            uint32_t piece = std::min(f.compressedLeft, f.pieceSize);
            if (m_source.readAt(f.inputPosition, f.input, piece) != piece)
                break;
            f.compressedLeft -= piece;
            f.inputPosition += piece;
            f.stream.next_in = f.input;
            f.stream.avail_in = piece;
        }
        int result = inflate(&f.stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            f.ended = true;
        else if (result != Z_OK && !(result == Z_BUF_ERROR && f.stream.avail_in == 0))
            break; // damaged data, or no way forward
    }
    // The number of bytes written; read takes anything short of count as damage.
    return count - f.stream.avail_out;
}

void ZipEntryReader::finishEntry()
{
    // After a jump within a stored entry the running CRC no longer covers all the bytes, so it
    // says nothing and is not compared.
    if (!m_crcInOrder || m_crc == m_entry.crc())
        return;
    DebugMessage(DTError, c_zipFormatSource, __LINE__)
        << "Zip entry \"" << m_entry.name << "\" is damaged: its CRC-32 is " << std::hex << m_crc << ", not "
        << m_entry.crc();
    m_failed = true;
}

uint32_t ZipEntryReader::read(uint8_t* out, uint32_t count)
{
    if (m_failed)
        return 0;
    // The limit also holds for a deflate stream that would yield more than the entry's stated
    // size: the surplus is never asked for.
    count = std::min(count, size() - m_position);
    if (count == 0)
        return 0;
    uint32_t n = m_inflater != nullptr ? inflateInto(out, count) : readStored(out, count);
    if (n != count)
        return fail(); // the data end before the entry's size: damaged
    if (m_crcInOrder)
        m_crc = static_cast<uint32_t>(crc32(m_crc, out, n));
    m_position += n;
    if (m_position == size())
        finishEntry();
    // On a CRC mismatch out has already been filled, but the caller is told 0 bytes.
    return m_failed ? 0 : n;
}

bool ZipEntryReader::seek(uint32_t position)
{
    if (m_failed || position > size())
        return false;
    if (m_inflater == nullptr) {
        // Stored bytes are reached directly; the CRC can then no longer be
        // followed unless reading starts over from the beginning.
        if (position != m_position)
            m_crcInOrder = position == 0;
        if (position == 0)
            m_crc = 0;
        m_position = position;
        return true;
    }
    // Inflating only goes forward, so a seek from 9000 to 5000 starts over and unpacks 4096 and
    // then 904 bytes into scratch. They pass through read, so the CRC stays in order.
    if (position < m_position && !restartInflate())
        return false;
    uint8_t scratch[4096];
    while (m_position < position)
        if (read(scratch, std::min<uint32_t>(sizeof(scratch), position - m_position)) == 0)
            return false;
    return true;
}

bool readZipEntry(ArchiveSource& source, const ZipEntry& entry, uint8_t* buffer, uint32_t bufferSize,
                  uint32_t& bytesRead)
{
    bytesRead = 0;
    uint32_t size = entry.uncompressedSize();
    if (bufferSize < size)
        return false;
    ZipEntryReader reader(source, entry);
    // For an empty entry read returns 0, which equals the size, so there start alone has decided
    // whether the CRC matched.
    if (!reader.start() || reader.read(buffer, size) != size || reader.failed())
        return false;
    bytesRead = size;
    return true;
}

} // namespace tovi::kov2::io
