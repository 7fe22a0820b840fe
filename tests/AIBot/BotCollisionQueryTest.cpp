#include <gtest/gtest.h>

#include "AIBot/BotCollisionQuery.h"

namespace {

using namespace tovi::tw;
using tovi::kov2::Vec3;

struct OneRecord final : ICollisionRecordSource {
    bool getRecord(int32_t, HandlerCollisionRecord& out) override
    {
        out = record;
        return held;
    }
    void clearRecord(int32_t) override { held = false; }
    HandlerCollisionRecord record;
    bool held = false;
};

TEST(BotCollisionQuery, OneQueryAtATimeUntilItsResultIsTaken)
{
    OneRecord handler;
    BotCollisionQuery query(2, &handler);
    const int32_t target = 42;
    query.setTarget(7, target, 1.0f);
    bool accepted = false;
    query.request(accepted, 1, Vec3(1, 0, 1), 2.0f);
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(query.getResult().answered);
    query.request(accepted, 2, Vec3(2, 0, 2), 2.5f);
    EXPECT_FALSE(accepted);  // the first is not answered yet
    EXPECT_EQ(query.getLastQueryTime(), 2.5f);

    handler.held = true;
    handler.record.value = 4.0f;
    query.onResult(9, Vec3(5, 0, 5), 3.0f);  // another query's: ignored
    EXPECT_FALSE(query.getResult().answered);
    query.onAnswer(1, -1, Vec3(5, 0, 5), 3.0f);  // not the target: a result
    EXPECT_TRUE(query.getResult().pending);
    EXPECT_TRUE(query.getResult().fromHandler);
    EXPECT_EQ(query.getResult().handler.value, 4.0f);
    EXPECT_FALSE(handler.held);
    query.request(accepted, 3, Vec3(), 3.5f);
    EXPECT_FALSE(accepted);  // pending until taken

    query.onAnswer(1, target, Vec3(), 4.0f);  // about the target: closed
    EXPECT_FALSE(query.getResult().pending);
    query.request(accepted, 3, Vec3(), 4.5f);
    EXPECT_TRUE(accepted);

    // A new target starts afresh; the same one changes nothing.
    query.setTarget(8, -1, 5.0f);
    EXPECT_TRUE(query.getResult().answered);
    EXPECT_EQ(query.getTargetTime(), 5.0f);
    query.setTarget(8, -1, 6.0f);
    EXPECT_EQ(query.getTargetTime(), 5.0f);
}

ICollisionRecordSource* g_running = nullptr;

TEST(BotCollisionQuery, TheHandlerIsLookedUpAtEachUse)
{
    // The AI may replace its handler (or have none) while the bot lives.
    OneRecord first, second;
    BotCollisionQuery query(-1, nullptr);
    query.attachLookup(3, [] { return g_running; });
    EXPECT_EQ(query.getBotIndex(), 3);
    second.held = true;
    second.record.value = 2.0f;
    query.takeHandlerRecord();
    EXPECT_FALSE(query.getResult().fromHandler) << "no handler running";

    g_running = &first;
    query.takeHandlerRecord();
    EXPECT_FALSE(query.getResult().fromHandler) << "the running one holds nothing";
    g_running = &second;
    query.takeHandlerRecord();
    EXPECT_TRUE(query.getResult().fromHandler);
    EXPECT_EQ(query.getResult().handler.value, 2.0f);
    EXPECT_FALSE(second.held);
    g_running = nullptr;
}

} // namespace
