// The AI's handle table: handles in order, the free list as a queue, stale
// handles, a full table and serials that wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AI/InformationManager.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// The address n * 16 holds no Information, so these pointers may only be stored and compared, not
// read through. The tests count n from 1, as 0 would give the null that getInformation returns for
// a handle it refuses.
Information* record(uintptr_t n) { return reinterpret_cast<Information*>(n * 16); }

TEST(InformationManager, AFreedEntryComesBackOnlyAfterAllOthers)
{
    InformationManager manager;
    EXPECT_EQ(manager.addInformation(record(1)), 1u);
    EXPECT_EQ(manager.addInformation(record(2)), 2u);
    manager.removeInformation(1);
    EXPECT_EQ(manager.getInformation(1), nullptr);
    EXPECT_EQ(manager.getInformation(2), record(2));
    EXPECT_EQ(manager.addInformation(record(3)), 3u);
    for (uint32_t i = 4; i <= 65535; ++i)
        ASSERT_EQ(manager.addInformation(record(i)), i);
    // A handle holds the entry number in its low 16 bits and the serial above them. Entry 1 went
    // to the end of the free list when it was removed, so it follows entry 65535 and, with serial
    // 1, reads 1 << 16 | 1 = 65537.
    EXPECT_EQ(manager.addInformation(record(7)), 65537u);
    EXPECT_EQ(manager.getInformation(65537), record(7));
    EXPECT_EQ(manager.addInformation(record(8)), 0u);
}

TEST(InformationManager, AFullTableFreesExactlyTheRemovedEntry)
{
    InformationManager manager;
    for (uint32_t i = 1; i <= 65535; ++i)
        ASSERT_EQ(manager.addInformation(record(i)), i);
    EXPECT_EQ(manager.addInformation(record(1)), 0u);
    manager.removeInformation(500);
    // The shift binds tighter than the or: entry 500 with serial 1 is 65536 + 500 = 66036.
    EXPECT_EQ(manager.addInformation(record(9)), 500u | 1u << 16);
    EXPECT_EQ(manager.addInformation(record(9)), 0u);
}

TEST(InformationManager, ZeroAndStaleHandlesChangeNothing)
{
    MessageCapture capture;
    InformationManager manager;
    uint32_t handle = manager.addInformation(record(1));
    EXPECT_EQ(manager.getInformation(0), nullptr);
    manager.removeInformation(0);
    manager.removeInformation(handle);
    manager.removeInformation(handle);
    EXPECT_TRUE(capture.messages().empty());
    manager.setInformation(handle, record(5));
    // Removing handle 0 or an already removed handle is silent, while setting a stale one raises a
    // single assert and stores nothing.
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].type, DTAssert);
    EXPECT_EQ(capture.messages()[0].expression, "false");
    EXPECT_EQ(manager.getInformation(handle), nullptr);
    // The entry comes back with serial 1, unchanged by the refused set.
    uint32_t live = manager.addInformation(record(2));
    manager.setInformation(live, record(3));
    EXPECT_EQ(manager.getInformation(live), record(3));
}

TEST(InformationManager, AnEntrysSerialWrapsAfter65536Removals)
{
    InformationManager manager;
    for (uint32_t i = 1; i <= 65535; ++i)
        manager.addInformation(record(i));
    uint32_t handle = 7;
    // With every other entry in use, the removed entry is the only free one.
    for (uint32_t round = 1; round <= 65536; ++round) {
        manager.removeInformation(handle);
        handle = manager.addInformation(record(1));
        // The mask drops the carry out of the 16-bit serial: round 65535 gives serial 65535 and
        // round 65536 gives 0, so the handle is the first one again.
        ASSERT_EQ(handle, 7u | (round & 0xFFFFu) << 16) << round;
    }
    EXPECT_EQ(handle, 7u);
}

} // namespace
