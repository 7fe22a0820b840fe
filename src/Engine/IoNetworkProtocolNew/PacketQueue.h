/*
 * Fixed rings of packet records with their storage allocated up front: a
 * connection's receive queue (PacketQueue, received data packets and result
 * entries such as a new connection or a time-out, in arrival order) and its
 * send buffer (PacketBuffer, built data packets waiting for the send
 * window). Both copy the bytes into their own slots, so callers may reuse
 * their buffers at once:
 *
 *     PacketQueue queue(256);
 *     queue.insert(record);                      // false when full
 *     while (PacketRecord* oldest = queue.front()) { ...; queue.removeFront(); }
 *
 * Capacities are powers of two. A ring whose storage could not be allocated
 * logs an error and refuses every insert (isAllocated() is false).
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovi::kov2::io {

// One packet: the element of both rings, and a free-standing record for
// connections and readers.
struct PacketRecord {
    uint32_t size = 0;         // valid bytes of data, header included
    uint32_t readPosition = 0; // where the next payload length is read; 7 for a data packet
    uint32_t serial = 0;
    int32_t result = 0;        // non-zero: a result entry without data
    uint32_t receiveTime = 0;
    uint8_t* data = nullptr;
};

// The transport's packet storage comes from here. Tests make it fail: the
// allocation after the given number of further ones returns null (-1: none
// fails).
void* allocateTransportMemory(size_t bytes);
void freeTransportMemory(void* block);
void setTransportAllocationFailure(int allocationsBeforeFailure);

class PacketRing {
public:
    // Bytes of one slot: the largest datagram.
    static constexpr uint32_t c_slotSize = 1472;

    PacketRing(const PacketRing&) = delete;
    PacketRing& operator=(const PacketRing&) = delete;

    void clear();
    // The oldest element, null when empty.
    PacketRecord* front();
    bool removeFront();
    bool isAllocated() const { return m_elements != nullptr; }
    uint32_t getCount() const { return m_count; }
    uint32_t getCapacity() const { return m_capacity; }
    bool isFull() const { return m_elements == nullptr || m_count >= m_capacity; }
    // Index of the element front() returns; for tests of the slot order.
    uint32_t getHeadIndex() const { return m_head; }

protected:
    PacketRing(uint32_t capacity, const char* allocationError, bool clearSerialOnRemove);
    ~PacketRing();
    // The element the next insert fills, advanced as the new tail; null when full.
    PacketRecord* claimTail();
    // Copies a data record's fields and bytes into an element.
    static void copyRecord(PacketRecord& element, const PacketRecord& record);

private:
    void release();

    uint32_t m_count = 0;
    uint32_t m_tail = 0;
    uint32_t m_head = 0;
    PacketRecord* m_elements = nullptr;
    uint8_t* m_storage = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_mask = 0;
    bool m_clearSerialOnRemove;
};

class PacketQueue : public PacketRing {
public:
    explicit PacketQueue(uint32_t capacity);
    // A result entry keeps size 0 and no data.
    bool insert(const PacketRecord& record);
};

class PacketBuffer : public PacketRing {
public:
    explicit PacketBuffer(uint32_t capacity);
    // Refuses records of more than a slot, with a Debug line.
    bool insert(const PacketRecord& record);
};

} // namespace tovi::kov2::io
