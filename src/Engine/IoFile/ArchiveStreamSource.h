/*
 * An archive file stream seen as an ArchiveSource. Every read and write of an
 * archive goes through its one StreamSource, which remembers where the
 * stream stands, so sequential transfers cost no seek (a seek would also
 * empty a buffered stream's read buffer).
 */
#pragma once

#include <cstdint>

#include "Engine/IoFile/ArchiveSource.h"
#include "Engine/IoFile/IStream.h"

namespace tovi::kov2::io {

class StreamSource : public ArchiveSource {
public:
    // Not owned; null while the archive file is closed.
    void setStream(INonlinearStream* stream)
    {
        m_stream = stream;
        m_positionKnown = false;
    }
    INonlinearStream* getStream() const { return m_stream; }

    uint64_t size() override { return m_stream != nullptr ? m_stream->getSize() : 0; }
    uint32_t readAt(uint64_t offset, void* buffer, uint32_t count) override;
    // Writes at offset (past the end grows the file); returns the count written.
    uint32_t writeAt(uint64_t offset, const void* buffer, uint32_t count);

private:
    bool seekTo(uint64_t offset);

    INonlinearStream* m_stream = nullptr;
    bool m_positionKnown = false;
    uint64_t m_position = 0;
};

} // namespace tovi::kov2::io
