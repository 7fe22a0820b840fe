/*
 * Keeps packet records in a ring over two blocks allocated once: the records, and a byte area in
 * which each record owns one slot. An insert takes the next position through claimTail and fills
 * it with copyRecord or as a result entry; front and removeFront hand the entries out in the same
 * order. After a failed allocation the ring has no elements and counts as full, so inserts return
 * false.
 */
#include "Engine/IoNetworkProtocolNew/PacketQueue.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2::io {

namespace {

constexpr const char* c_packetQueueSource = "Engine\\IoNetworkProtocolNew\\PacketQueue";

std::atomic<int> g_allocationsBeforeFailure{-1};

bool isPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

} // namespace

// A negative counter plans no failure. Set to 2, two calls allocate and leave 1 and then 0; the
// third returns null and leaves -1, so later calls allocate normally. A failed exchange reloads
// left, so racing threads each take their own step.
void* allocateTransportMemory(size_t bytes)
{
    int left = g_allocationsBeforeFailure.load();
    while (left >= 0) {
        if (g_allocationsBeforeFailure.compare_exchange_weak(left, left - 1))
            return left == 0 ? nullptr : ::operator new(bytes, std::nothrow);
    }
    return ::operator new(bytes, std::nothrow);
}

void freeTransportMemory(void* block) { ::operator delete(block); }

void setTransportAllocationFailure(int allocationsBeforeFailure) { g_allocationsBeforeFailure = allocationsBeforeFailure; }

PacketRing::PacketRing(uint32_t capacity, const char* allocationError, bool clearSerialOnRemove)
    : m_clearSerialOnRemove(clearSerialOnRemove)
{
    if (isPowerOfTwo(capacity)) {
        m_elements = static_cast<PacketRecord*>(allocateTransportMemory(sizeof(PacketRecord) * capacity));
        m_storage = static_cast<uint8_t*>(allocateTransportMemory(size_t(c_slotSize) * capacity));
    }
    // A capacity that is not a power of two ends here too, with both pointers still null.
    // release() frees whichever block was obtained.
    if (m_elements == nullptr || m_storage == nullptr) {
        DebugMessage(DTError, c_packetQueueSource, __LINE__) << allocationError;
        release();
        return;
    }
    m_capacity = capacity;
    m_mask = capacity - 1;
    for (uint32_t i = 0; i < capacity; ++i) {
        new (&m_elements[i]) PacketRecord();
        m_elements[i].data = m_storage + size_t(i) * c_slotSize;
    }
}

PacketRing::~PacketRing() { release(); }

void PacketRing::release()
{
    freeTransportMemory(m_storage);
    freeTransportMemory(m_elements);
    m_storage = nullptr;
    m_elements = nullptr;
    m_capacity = 0;
    m_mask = 0;
    m_count = 0;
}

void PacketRing::clear()
{
    m_count = 0;
    m_head = 0;
    m_tail = 0;
}

PacketRecord* PacketRing::front() { return m_count > 0 ? &m_elements[m_head] : nullptr; }

bool PacketRing::removeFront()
{
    if (m_count < 1)
        return false;
    m_elements[m_head].size = 0;
    if (m_clearSerialOnRemove)
        m_elements[m_head].serial = 0;
    --m_count;
    m_head = (m_head + 1) & m_mask;
    return true;
}

PacketRecord* PacketRing::claimTail()
{
    if (isFull())
        return nullptr;
    uint32_t index = 0;
    // An empty ring starts over at slot 0, so head and tail meet on the new element. Otherwise the
    // mask wraps the index: with capacity 256, slot 255 is followed by 256 & 255 = 0.
    if (m_count > 0) {
        index = (m_tail + 1) & m_mask;
    } else {
        m_head = 0;
    }
    m_tail = index;
    ++m_count;
    return &m_elements[index];
}

void PacketRing::copyRecord(PacketRecord& element, const PacketRecord& record)
{
    // The cut keeps the copy inside the slot. element.data is not assigned, as it must go on
    // pointing at the element's own slot.
    uint32_t size = std::min(record.size, c_slotSize);
    element.result = record.result;
    element.serial = record.serial;
    element.size = size;
    element.readPosition = record.readPosition;
    element.receiveTime = record.receiveTime;
    if (size > 0 && record.data != nullptr)
        std::memcpy(element.data, record.data, size);
}

PacketQueue::PacketQueue(uint32_t capacity)
    : PacketRing(capacity, "Failed to allocate memory for PacketQueue", true)
{
}

bool PacketQueue::insert(const PacketRecord& record)
{
    PacketRecord* element = claimTail();
    if (element == nullptr)
        return false;
    if (record.result != 0) {
        element->result = record.result;
        element->size = 0;
        return true;
    }
    copyRecord(*element, record);
    return true;
}

PacketBuffer::PacketBuffer(uint32_t capacity)
    : PacketRing(capacity, "Failed to allocate memory for PacketBuffer", false)
{
}

bool PacketBuffer::insert(const PacketRecord& record)
{
    // Checked before claimTail, which already counts the element: refusing later would leave an
    // unfilled entry in the ring.
    if (record.size > c_slotSize) {
        DebugMessage(DTDebug, c_packetQueueSource, __LINE__) << "Packet to big!!! " << record.size;
        return false;
    }
    PacketRecord* element = claimTail();
    if (element == nullptr)
        return false;
    copyRecord(*element, record);
    element->result = 0;
    return true;
}

} // namespace tovi::kov2::io
