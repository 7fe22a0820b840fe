#include <gtest/gtest.h>

#include <cmath>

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

TEST(BotCollisionQuery, TheAimCorrectionLearnsFromResultsAndFadesWithoutThem)
{
    OneRecord handler;
    BotCollisionQuery query(0, &handler);
    bool accepted = false;
    query.request(accepted, 1, Vec3(0, 0, 0), 1.0f);
    // Aimed straight along +z at B, the shot passed C, 1 to the right at 10.
    handler.held = true;
    handler.record.pointB = Vec3(0, 0, 10);
    handler.record.vectorC = Vec3(1, 0, 10);
    query.onResult(1, Vec3(), 1.5f);
    Vec3 correction = query.updateAimCorrection(2.0f);
    // The miss at C's range (10.1 along the aimed line) is (1, 0, -0.1); 0.8 of it is learned.
    EXPECT_NEAR(correction.x, 0.8f, 1e-4f);
    EXPECT_NEAR(correction.y, 0.0f, 1e-4f);
    EXPECT_NEAR(correction.z, -0.08f, 1e-4f);
    EXPECT_FALSE(query.getResult().pending);
    EXPECT_NEAR(query.updateAimCorrection(10.9f).x, 0.8f, 1e-6f); // within 10 s of the query: kept
    EXPECT_NEAR(query.updateAimCorrection(11.1f).x, 0.8f * 0.99f, 1e-6f);
    EXPECT_NEAR(query.updateAimCorrection(11.2f).x, 0.8f * 0.99f * 0.99f, 1e-6f);

    // A result without the handler's record raises the aim by a tenth of A to C in the plane.
    handler.record.vectorA = Vec3(3, 7, 0);
    handler.record.vectorC = Vec3(0, -2, 4);
    query.request(accepted, 2, Vec3(), 12.0f);
    query.onResult(2, Vec3(), 12.5f);
    const float before = query.getAimCorrection().y;
    EXPECT_NEAR(query.updateAimCorrection(13.0f).y, before + 0.5f, 1e-5f);

    // A handler record with B on the query point teaches nothing (no division by 0).
    handler.held = true;
    handler.record.pointB = Vec3(0, 0, 0);
    query.request(accepted, 3, Vec3(), 14.0f);
    query.onResult(3, Vec3(), 14.5f);
    const Vec3 kept = query.getAimCorrection();
    const Vec3 after = query.updateAimCorrection(15.0f);
    EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.z));
    EXPECT_EQ(after.x, kept.x);
}

// A turret entry's aim reaches the record only while it watches: from a new
// target on, not before any target, nor after a query it refused.
TEST(BotCollisionQuery, ATurretsAimIsKeptOnlyWhileTheRecordWatches)
{
    BotCollisionQuery query(0, nullptr);
    query.recordAim(Vec3(0, 0, 1), Vec3(0, 0, 50));
    EXPECT_FALSE(query.getResult().active);
    EXPECT_EQ(query.getResult().aimPoint.z, 0.0f) << "no target yet";

    query.setTarget(5, -1, 1.0f);
    query.recordAim(Vec3(1, 0, 0), Vec3(30, 0, 0));
    EXPECT_EQ(query.getResult().aimDirection.x, 1.0f);
    EXPECT_EQ(query.getResult().aimPoint.x, 30.0f);

    bool accepted = false;
    query.request(accepted, 1, Vec3(), 2.0f);
    query.request(accepted, 2, Vec3(), 2.5f);
    ASSERT_FALSE(accepted);
    query.recordAim(Vec3(0, 1, 0), Vec3(0, 40, 0));
    EXPECT_EQ(query.getResult().aimPoint.x, 30.0f) << "a refused query stops the watch; the last aim stays";
    EXPECT_EQ(query.getResult().aimDirection.y, 0.0f);
}

} // namespace
