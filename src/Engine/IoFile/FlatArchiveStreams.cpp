/*
 * Gives the three archive streams their transfers, all of them going through the owning archive
 * instead of a file handle of their own. The two readers keep a private position measured from the
 * start of the file's content and turn it into an archive offset for each read, so several streams
 * can share one archive. The raw reader adds the position to the record's offset, while the block
 * reader first maps it to a block and decompresses that. Written data takes the opposite route,
 * gathering in memory and reaching the archive only on destruction.
 */
#include "Engine/IoFile/FlatArchiveStreams.h"

#include <algorithm>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/StreamUtil.h"

namespace tovi::kov2 {

namespace {

const char* const c_flatArchiveStreamsSource = "Engine\\IoFile\\FlatArchive";
constexpr int c_lzoInputNotConsumed = -8;

bool seekStream(int origin, int32_t offset, uint32_t size, uint32_t& position)
{
    if (resolveSeekPosition(origin, offset, size, position))
        return true;
    DebugMessage(DTError, c_flatArchiveStreamsSource, __LINE__) << "Seek failed, origin: " << origin << ", offset: " << offset;
    return false;
}

// Whether a read or write of count bytes has work to do: none for no bytes,
// and an assertion for a missing buffer.
bool hasTransfer(const void* buffer, uint32_t count)
{
    // The count is tested first, so a null buffer with a count of zero passes without an
    // assertion.
    if (count == 0)
        return false;
    if (buffer == nullptr) {
        DebugMessage(DTAssert, c_flatArchiveStreamsSource, __LINE__, "buffer != 0");
        return false;
    }
    return true;
}

bool skipStream(uint32_t count, uint32_t size, uint32_t& position)
{
    // The 64-bit sum cannot wrap: at position 100 of 150, a count of 0xFFFFFFFF gives a target
    // beyond the size, so the position stops at 150 and the result is false. Landing exactly on
    // the end still succeeds.
    uint64_t target = static_cast<uint64_t>(position) + count;
    if (target > size) {
        position = size;
        return false;
    }
    position = static_cast<uint32_t>(target);
    return true;
}

} // namespace

// ---------------------------------------------------------------- raw files

FlatFileStream::FlatFileStream(FlatArchive* archive, const io::FileRecord& file, const std::string& name)
    : m_archive(archive), m_file(file), m_name(name)
{
}

uint32_t FlatFileStream::read(void* buffer, uint32_t count)
{
    if (!hasTransfer(buffer, count))
        return 0;
    // The unsigned subtraction relies on the position never passing the stored size; otherwise it
    // would wrap to a huge remainder.
    uint32_t wanted = std::min(count, m_file.storedSize - m_position);
    if (wanted == 0)
        return 0;
    uint32_t got = m_archive->source().readAt(static_cast<uint64_t>(m_file.offset) + m_position, buffer, wanted);
    if (got != wanted)
        DebugMessage(DTAssert, c_flatArchiveStreamsSource, __LINE__, "bytesRead == size2")
            << "bytesRead != size2 " << got << " != " << wanted;
    m_position += got;
    return got;
}

uint32_t FlatFileStream::write(const void* buffer, uint32_t count)
{
    if (!hasTransfer(buffer, count))
        return 0;
    // Clamped to the bytes the file already occupies, so a write can't run into whatever is stored
    // behind it.
    uint32_t wanted = std::min(count, m_file.storedSize - m_position);
    uint32_t written = m_archive->source().writeAt(static_cast<uint64_t>(m_file.offset) + m_position, buffer, wanted);
    m_position += written;
    return written;
}

bool FlatFileStream::skip(uint32_t count) { return skipStream(count, m_file.storedSize, m_position); }

IStream* FlatFileStream::clone() { return new FlatFileStream(m_archive.get(), m_file, m_name); }

bool FlatFileStream::seek(int origin, int32_t offset) { return seekStream(origin, offset, m_file.storedSize, m_position); }

// ---------------------------------------------------------- compressed files

FlatBlockStream::FlatBlockStream(FlatArchive* archive, const io::FileRecord& file, const std::string& name)
    : m_archive(archive), m_file(file), m_name(name)
{
    std::string reason;
    // Reading the table needs the archive file in use, which m_archive ensured when it was
    // initialised. A constructor can't return failure, so the outcome is kept for isValid.
    m_valid = io::readBlockTable(m_archive->source(), m_file, m_blocks, m_starts, reason);
    if (!m_valid)
        DebugMessage(DTError, c_flatArchiveStreamsSource, __LINE__)
            << "Damaged compressed file \"" << m_name << "\" in \"" << m_archive->getArchivePath() << "\": " << reason;
}

int FlatBlockStream::findBlock(uint32_t position) const
{
    // Blocks follow each other without gaps, so the last one starting at or
    // before the position is the only one that can hold it.
    auto after = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    // With starts 0, 32768 and 65536, position 40000 finds 65536 as the first later start, and
    // stepping back one gives block 1, 7232 bytes in.
    if (after == m_starts.begin())
        return -1;
    int i = static_cast<int>(after - m_starts.begin()) - 1;
    // Rejects a position at or behind the end of the last block, which the search alone would
    // still assign to it.
    if (position - m_starts[i] >= m_blocks[i].size)
        return -1;
    return i;
}

bool FlatBlockStream::loadBlock(int i, uint8_t* out)
{
    const io::BlockRecord& block = m_blocks[i];
    // The input buffer is kept between blocks and grows by half as much again, so 20000 bytes
    // reserve 30000 and slightly larger blocks later need no new allocation.
    if (m_input.size() < block.compressedSize)
        m_input.resize(block.compressedSize + block.compressedSize / 2);
    uint64_t offset = io::blockDataOffset(m_file, m_blocks.size(), block);
    uint32_t got = m_archive->source().readAt(offset, m_input.data(), block.compressedSize);
    if (got != block.compressedSize) {
        DebugMessage(DTAssert, c_flatArchiveStreamsSource, __LINE__, "sizeRead == m_blocks[i].csize")
            << "Couldn't read compressed block of " << block.compressedSize << " from offset " << std::hex << offset;
        return false;
    }
    uint32_t length = 0;
    int result = io::decompressFlatBlock(m_input.data(), block.compressedSize, out, block.size, length);
    // This result only warns, because the output may still be complete; the length check below
    // decides.
    if (result == c_lzoInputNotConsumed) {
        DebugMessage(DTWarning, c_flatArchiveStreamsSource, __LINE__) << "Block not consumed";
    } else if (result != 0) {
        DebugMessage(DTAssert, c_flatArchiveStreamsSource, __LINE__, "cres == 0") << "Couldn't decompress block! (" << result << ")";
        return false;
    }
    if (length != block.size) {
        DebugMessage(DTError, c_flatArchiveStreamsSource, __LINE__)
            << "Block " << i << " of \"" << m_name << "\" decompressed to " << length << " bytes instead of "
            << block.size;
        return false;
    }
    return true;
}

uint32_t FlatBlockStream::read(void* buffer, uint32_t count)
{
    if (!hasTransfer(buffer, count))
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    count = std::min(count, m_file.size - m_position);
    uint32_t copied = 0;
    // Reading 70000 bytes from position 10000 in full 32768-byte blocks copies 22768 from block 0
    // through m_block, decompresses block 1 straight into the caller's buffer, and copies the last
    // 14464 from block 2.
    while (copied < count) {
        // Seeks and skips leave the decompressed block alone; testing the position here lets small
        // reads within one block decompress it just once.
        bool inCurrent = m_current >= 0 && m_position >= m_starts[m_current] &&
                         m_position - m_starts[m_current] < m_blocks[m_current].size;
        if (!inCurrent) {
            int i = findBlock(m_position);
            if (i < 0)
                break; // no block holds the position: end, never loop
            // A whole block wanted from its start goes straight to the caller.
            if (m_position == m_starts[i] && count - copied >= m_blocks[i].size) {
                // Position and count advance only after success, so a damaged block ends the read
                // with the bytes before it counted.
                if (!loadBlock(i, out + copied))
                    break;
                copied += m_blocks[i].size;
                m_position += m_blocks[i].size;
                continue;
            }
            if (m_block.empty())
                m_block.resize(io::c_flatBlockBufferSize);
            // loadBlock overwrites m_block, so the old index must go first; after a failure it
            // would otherwise vouch for contents that are no longer there.
            m_current = -1;
            if (!loadBlock(i, m_block.data()))
                break;
            m_current = i;
        }
        uint32_t inBlock = m_position - m_starts[m_current];
        uint32_t n = std::min(count - copied, m_blocks[m_current].size - inBlock);
        std::memcpy(out + copied, m_block.data() + inBlock, n);
        copied += n;
        m_position += n;
    }
    return copied;
}

bool FlatBlockStream::skip(uint32_t count) { return skipStream(count, m_file.size, m_position); }

IStream* FlatBlockStream::clone()
{
    // The copy reads the block table again and starts at position 0 with no block loaded.
    FlatBlockStream* copy = new FlatBlockStream(m_archive.get(), m_file, m_name);
    if (!copy->isValid()) {
        copy->release();
        return nullptr;
    }
    return copy;
}

bool FlatBlockStream::seek(int origin, int32_t offset) { return seekStream(origin, offset, m_file.size, m_position); }

// ------------------------------------------------------------------- writing

FlatWriteStream::FlatWriteStream(FlatArchive* archive, const std::string& name)
    : m_archive(archive), m_name(name), m_memory(new MemStream())
{
}

// The destructor body runs before the members are destroyed, so the buffer and the use of the
// archive file both still exist during the store.
FlatWriteStream::~FlatWriteStream() { m_archive->writeFile(m_name, m_memory->getBuffer(), m_memory->getSize(), true); }

uint32_t FlatWriteStream::write(const void* buffer, uint32_t count) { return m_memory->write(buffer, count); }

bool FlatWriteStream::seek(int origin, int32_t offset) { return m_memory->seek(origin, offset); }

uint32_t FlatWriteStream::getPosition() { return m_memory->getPosition(); }

uint32_t FlatWriteStream::getSize() { return m_memory->getSize(); }

} // namespace tovi::kov2
