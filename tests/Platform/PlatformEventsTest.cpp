/*
 * Checks that platform events are taken in the order they were posted, and that an empty or
 * cleared queue yields none.
 */
#include <gtest/gtest.h>

#include "Platform/PlatformEvents.h"

using namespace tovi::platform;

TEST(PlatformEvents, TakenInOrderWithoutWaiting)
{
    // The queue is shared by the whole process, so leftovers would break the first check.
    clearEvents();
    Event event;
    EXPECT_FALSE(takeEvent(event));
    postQuitEvent(3);
    postEvent(Event{ETQuit, 7});
    ASSERT_TRUE(takeEvent(event));
    EXPECT_EQ(event.type, ETQuit);
    EXPECT_EQ(event.value, 3);
    ASSERT_TRUE(takeEvent(event));
    EXPECT_EQ(event.value, 7);
    EXPECT_FALSE(takeEvent(event));
    postQuitEvent(0);
    clearEvents();
    EXPECT_FALSE(takeEvent(event));
}
