#include <algorithm>
#include <cstring>

#include "TWMultiPlayer/IStreamManager.h"

namespace tovi::tw {

using kov2::BitStream;

void truncateStream(BitStream& stream, const kov2::BitStreamPosition& position)
{
    const uint32_t from = position.position;
    const uint32_t endByte = stream.getSizeInBytes();
    uint8_t* data = stream.getData();
    uint32_t firstByte = from / 8;
    // Bits a removed part left in the buffer would otherwise travel as the
    // last byte's padding.
    if (firstByte < endByte && from % 8 != 0) {
        data[firstByte] = uint8_t(data[firstByte] & ((1u << (from % 8)) - 1));
        ++firstByte;
    }
    if (firstByte < endByte)
        std::memset(data + firstByte, 0, endByte - firstByte);
    stream.setSize((from + 7) / 8);
    stream.setPosition(position);
}

StreamPart::StreamPart(BitStream& stream, uint32_t budget, uint32_t headerBits)
    : m_stream(stream), m_sizeBefore(stream.getSizeInBytes()), m_limitBefore(stream.getWriteLimit()),
      m_headerBits(headerBits)
{
    if (budget > 0) {
        const uint32_t capped = m_sizeBefore + budget;
        if (m_limitBefore == 0 || capped < m_limitBefore)
            stream.setWriteLimit(capped);
    }
    stream.getPosition(m_start);
    stream.beginMarkedWrite();
    if (!stream.writeUInt(0, headerBits)) {
        stream.cancelMarkedWrite();
        close();
        return;
    }
    stream.endMarkedWrite();
    m_open = true;
}

StreamPart::~StreamPart() { close(); }

void StreamPart::close()
{
    if (m_closed)
        return;
    m_stream.setWriteLimit(m_limitBefore);
    m_open = false;
    m_closed = true;
}

uint32_t StreamPart::finish(uint32_t header)
{
    if (!m_open)
        return 0;
    m_stream.setWritePosition(m_start);
    m_stream.writeUInt(header, m_headerBits);
    m_stream.resetWritePosition();
    close();
    // A part that fitted into the byte the packet had partly filled is still
    // a part: its writer must be named in the mask, or the reader of the
    // next part would start inside it.
    return std::max<uint32_t>(m_stream.getSizeInBytes() - m_sizeBefore, 1);
}

uint32_t StreamPart::discard()
{
    if (m_open) {
        m_stream.clearError();
        truncateStream(m_stream, m_start);
    }
    close();
    return 0;
}

} // namespace tovi::tw
