/*
 * Stream managers: each owns one part of the game packet of one connection
 * (player actions, game events, ghosts, downloads) and writes, reads and
 * resends it. The connection (ClientConnection) gives every manager its id,
 * which is its bit in the packet's 6-bit manager mask, asks each in id order
 * to write into the packet it builds, lets each whose bit is set read its
 * part of a received packet, and hands it the transport's delivery verdict
 * of every sent packet that carried its part:
 *
 *     uint32_t grown = manager->write(packet, status, budget);   // bytes the packet grew, 0: no part
 *     if (!manager->read(received)) ...                           // the part could not be read
 *     manager->handlePacketStatus(status, delivered);
 *
 * Every part describes its own extent: a reader consumes exactly what its
 * writer wrote, and a part that is not read cannot be skipped. A manager
 * that writes nothing leaves no trace in the packet (StreamPart does that).
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Io/BitStream.h"

namespace tovi::tw {

// What travels with one sent packet, from the connection's transmit to each
// manager's delivery handling. Each manager fills only its own fields.
struct PacketStatus {
    // Fields of flags: {shift, width}.
    static constexpr uint32_t c_eventCountShift = 4, c_eventCountBits = 8;
    static constexpr uint32_t c_eventBlockShift = 12, c_eventBlockBits = 5;
    static constexpr uint32_t c_ghostCountShift = 17, c_ghostCountBits = 8;
    static constexpr uint32_t c_managerMaskShift = 25, c_managerMaskBits = 6;
    // Fields of downloadInfo.
    static constexpr uint32_t c_downloadCountShift = 0, c_downloadCountBits = 8;
    static constexpr uint32_t c_downloadBlockShift = 8, c_downloadBlockBits = 5;

    uint32_t packetId = 0;
    double sendTime = 0.0; // engine clock, seconds
    uint32_t flags = 0;
    uint32_t downloadInfo = 0;

    static uint32_t field(uint32_t word, uint32_t shift, uint32_t bits) { return (word >> shift) & ((1u << bits) - 1); }
    static void setField(uint32_t& word, uint32_t shift, uint32_t bits, uint32_t value)
    {
        const uint32_t mask = ((1u << bits) - 1) << shift;
        word = (word & ~mask) | ((value << shift) & mask);
    }
    uint32_t managerMask() const { return field(flags, c_managerMaskShift, c_managerMaskBits); }
    bool hasManager(int32_t id) const { return id >= 0 && id < 6 && (managerMask() >> id & 1u) != 0; }
    void addManager(int32_t id)
    {
        if (id >= 0 && id < 6)
            flags |= 1u << (c_managerMaskShift + uint32_t(id));
    }
};

class IStreamManager : public kov2::IBase {
public:
    static constexpr uint32_t c_iid = 120004;
    static constexpr int32_t c_noId = -1;

    virtual int32_t getId() = 0;
    // Stores the id only while it is still c_noId.
    virtual void setId(int32_t id) = 0;
    // Reads this manager's part; false when it cannot (the manager has failed then).
    virtual bool read(kov2::BitStream& stream) = 0;
    // The verdict (non-zero: delivered) of a sent packet that carried this manager's part.
    virtual void handlePacketStatus(const PacketStatus& status, uint8_t delivered) = 0;
    // Writes this manager's part; a budget above 0 caps the growth in bytes. The bytes the packet grew.
    virtual uint32_t write(kov2::BitStream& stream, PacketStatus& status, uint32_t budget) = 0;
    // The transport's id of the peer, for log lines.
    virtual void setConnection(int32_t connectionId) = 0;
    // 0 while healthy; non-zero from a failed read or write on, for good.
    virtual int32_t hasFailed() = 0;
    // Forgets the failure of the read just made: its packet is dropped, the connection goes on.
    virtual void forgetFailedRead() = 0;

protected:
    virtual ~IStreamManager() = default;
};

// What every manager keeps alike: its id, the peer's id for log lines and
// the failure state.
class StreamManagerBase : public kov2::RefCounted<IStreamManager> {
public:
    int32_t getId() override { return m_id; }
    void setId(int32_t id) override
    {
        if (m_id == c_noId)
            m_id = id;
    }
    void setConnection(int32_t connectionId) override { m_connectionId = connectionId; }
    int32_t hasFailed() override { return m_failed; }
    void forgetFailedRead() override { m_failed = 0; }

protected:
    int32_t m_id = c_noId;
    int32_t m_connectionId = 0;
    int32_t m_failed = 0;
};

// The frame of every manager's write: it caps the packet at the budget,
// reserves the part's header before the content, and either fills the
// header in or takes the whole part back out. The stream's write limit is
// restored either way.
//
//     StreamPart part(stream, budget, 4);
//     if (!part.isOpen()) return 0;           // not even the header fits
//     ... write the content ...
//     return nothing ? part.discard() : part.finish(count);
class StreamPart {
public:
    StreamPart(kov2::BitStream& stream, uint32_t budget, uint32_t headerBits);
    ~StreamPart();
    StreamPart(const StreamPart&) = delete;
    StreamPart& operator=(const StreamPart&) = delete;

    bool isOpen() const { return m_open; }
    // Fills the header in; the bytes the packet grew, at least 1.
    uint32_t finish(uint32_t header);
    // The stream as it was before the part (trailing bits zero again, no
    // error); 0.
    uint32_t discard();

private:
    void close();

    kov2::BitStream& m_stream;
    uint32_t m_sizeBefore;  // whole bytes
    uint32_t m_limitBefore; // bytes, 0 for none
    kov2::BitStreamPosition m_start;
    uint32_t m_headerBits;
    bool m_open = false;
    bool m_closed = false;
};

// Cuts the stream back to the position: the bits from there to the end are
// zeroed, the size becomes the position rounded up to whole bytes.
void truncateStream(kov2::BitStream& stream, const kov2::BitStreamPosition& position);

} // namespace tovi::tw
