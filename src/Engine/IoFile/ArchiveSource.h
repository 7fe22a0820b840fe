/*
 * Random access to the bytes of an archive file, for the format readers.
 * An archive object adapts its stream to ArchiveSource; tests and the fuzz
 * targets use MemorySource. SourceCursor reads fields one after another
 * through a 64 KB window, so a table of many small fields costs few reads of
 * the file.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/ByteOrder.h"

namespace tovi::kov2::io {

class ArchiveSource {
public:
    virtual ~ArchiveSource() = default;
    // Length of the archive file in bytes.
    virtual uint64_t size() = 0;
    // Copies up to count bytes from offset; returns the count copied.
    virtual uint32_t readAt(uint64_t offset, void* buffer, uint32_t count) = 0;
};

class MemorySource : public ArchiveSource {
public:
    MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t size() override { return m_size; }
    uint32_t readAt(uint64_t offset, void* buffer, uint32_t count) override;

private:
    const uint8_t* m_data;
    size_t m_size;
};

// Sequential reads from a start offset; every read is checked against the
// end of the source.
class SourceCursor {
public:
    SourceCursor(ArchiveSource& source, uint64_t start);
    // All count bytes or false (the position then stays).
    bool read(void* buffer, uint32_t count);
    bool readU32(uint32_t& value);
    bool readI32(int32_t& value);
    bool skip(uint64_t count);
    uint64_t position() const { return m_position; }
    uint64_t remaining() const { return m_size > m_position ? m_size - m_position : 0; }

private:
    ArchiveSource& m_source;
    uint64_t m_size;
    uint64_t m_position;
    std::vector<uint8_t> m_window;
    uint64_t m_windowStart = 0;
    uint32_t m_windowLength = 0;
};

// The format readers name these as io:: functions.
using tovi::kov2::readLE16;
using tovi::kov2::readLE32;
using tovi::kov2::writeLE32;

} // namespace tovi::kov2::io
