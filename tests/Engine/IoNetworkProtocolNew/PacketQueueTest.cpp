/*
 * Exercises the two fixed-capacity rings through insert, front and removeFront: capacity, slot
 * reuse, the size limit and a failed allocation. Records come from dataRecord, which borrows the
 * caller's vector, so that vector has to outlive the record's use. Messages are checked through a
 * capture that must exist before the call that logs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetworkProtocolNew/PacketQueue.h"
#include "Engine/IoNetworkProtocolNew/ProtocolResult.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;

namespace {

PacketRecord dataRecord(std::vector<uint8_t>& bytes, uint32_t serial)
{
    PacketRecord r;
    r.size = uint32_t(bytes.size());
    r.readPosition = 7;
    r.serial = serial;
    r.data = bytes.data();
    return r;
}

} // namespace

TEST(PacketRings, FullEmptyAndSlotReuse)
{
    PacketBuffer buffer(32);
    std::vector<uint8_t> bytes(20, 0xab);
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_TRUE(buffer.insert(dataRecord(bytes, i)));
    EXPECT_FALSE(buffer.insert(dataRecord(bytes, 32)));
    PacketRecord* first = buffer.front();
    ASSERT_NE(first, nullptr);
    // Remembers the address before removeFront gives the slot up, to compare with the newest
    // record once it is the only one left.
    uint8_t* freedSlot = first->data;
    EXPECT_TRUE(buffer.removeFront());
    ASSERT_TRUE(buffer.insert(dataRecord(bytes, 33)));
    // The new tail took the slot freed first.
    while (buffer.getCount() > 1)
        buffer.removeFront();
    EXPECT_EQ(buffer.front()->data, freedSlot);
    EXPECT_EQ(buffer.front()->serial, 33u);

    // An emptied queue starts again at element 0.
    PacketQueue queue(4);
    queue.insert(dataRecord(bytes, 1));
    queue.insert(dataRecord(bytes, 2));
    queue.removeFront();
    queue.removeFront();
    EXPECT_FALSE(queue.removeFront());
    EXPECT_EQ(queue.front(), nullptr);
    queue.insert(dataRecord(bytes, 3));
    // Both earlier elements were removed, so the head is back at 0 rather than at 2, where two
    // removals from element 0 would leave it.
    EXPECT_EQ(queue.getHeadIndex(), 0u);
}

TEST(PacketRings, ResultEntriesAndSizeLimits)
{
    halvo::test::MessageCapture capture;
    PacketQueue queue(8);
    PacketRecord result;
    result.result = PRTimeOut;
    result.size = 50; // ignored: a result entry carries no data
    ASSERT_TRUE(queue.insert(result));
    EXPECT_EQ(queue.front()->result, PRTimeOut);
    EXPECT_EQ(queue.front()->size, 0u);

    PacketBuffer buffer(2);
    std::vector<uint8_t> exact(1472, 1), over(1473, 1);
    EXPECT_TRUE(buffer.insert(dataRecord(exact, 1)));
    // One of the two slots is still free, so the refusal comes from the size, 1473 against 1472,
    // and not from a full ring.
    EXPECT_FALSE(buffer.insert(dataRecord(over, 2)));
    EXPECT_TRUE(capture.contains(DTDebug, "Packet to big!!! 1473"));
}

TEST(PacketRings, FailedAllocationRefusesEveryInsert)
{
    halvo::test::MessageCapture capture;
    setTransportAllocationFailure(1); // the storage after the element array
    PacketQueue queue(8);
    // Allocation 0 is the element array and 1 its storage; -1 switches the failure off so later
    // allocations succeed.
    setTransportAllocationFailure(-1);
    EXPECT_FALSE(queue.isAllocated());
    PacketRecord result;
    result.result = 1;
    EXPECT_FALSE(queue.insert(result));
    EXPECT_TRUE(capture.contains(DTError, "Failed to allocate memory for PacketQueue"));
}
