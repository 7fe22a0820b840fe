// The turret entries: the key turret's angle errors for targets around the
// muzzle, and the pi an aim statement reads once its end condition holds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPAim.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBot/BotCollisionQuery.h"
#include "AIPlanInterpreter/EntryTurret.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/MathUtil.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace tovi::tw;

namespace turretEntriesTest {
namespace {

// Minimal bot for driving turret entries directly: the entries get its own PlayerInput, and the
// equipment id is a public field that stays 0 until a test stores a real record's id there.
class TurretBot final : public Bot {
public:
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    PlayerInput* getPlayerInput() override { return &input; }
    uint32_t getCurrentEquipment() const override { return equipment; }
    PlayerInput input;
    uint32_t equipment = 0;
};

TEST(KeyTurretErrors, ATargetBehindTurnsTheYawBeyondAQuarterTowardsItsSide)
{
    const Vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const float s = std::sqrt(0.5f);
    struct Case {
        Vec3 direction;
        float pitch, yaw;
    };
    // The x side gives a negative yaw and a target above gives a negative pitch. For (s, 0, -s)
    // the sideways part alone would fit 45 degrees as well as 135; the negative z part makes it
    // 135, so -0.75 pi is expected. Targets behind at muzzle height must keep a pitch of 0.
    const Case cases[] = {
        {Vec3(0, 0, 1), 0.0f, 0.0f},
        {Vec3(s, 0, s), 0.0f, -0.25f * c_pi},
        {Vec3(s, 0, -s), 0.0f, -0.75f * c_pi},  // behind, on the x side
        {Vec3(-s, 0, -s), 0.0f, 0.75f * c_pi},  // behind, on the other
        {Vec3(0, s, s), -0.25f * c_pi, 0.0f},
    };
    for (const Case& c : cases) {
        // 9 lies outside every expected angle, so an output that is left unwritten fails the
        // comparison.
        float pitch = 9.0f, yaw = 9.0f;
        AI::keyTurretErrors(c.direction, x, y, z, pitch, yaw);
        EXPECT_NEAR(pitch, c.pitch, 1e-4f) << c.direction.x << " " << c.direction.z;
        EXPECT_NEAR(yaw, c.yaw, 1e-4f) << c.direction.x << " " << c.direction.z;
    }
}

TEST(TurretAimEntries, AnEndConditionHoldingAtOnceLeavesPiAsTheError)
{
    TurretBot bot;
    EntryMouseTurretAimAt mouse;
    EntryKeyTurretAimAt key;
    // Both entries must behave alike here, and each pass builds a new aim so the second cannot
    // pass on the first one's result. The casts give the braced list a single element type.
    for (BAPEntry* entry : {static_cast<BAPEntry*>(&mouse), static_cast<BAPEntry*>(&key)}) {
        BAPAAimAtPoint aim(Vec3(0, 0, 50), Vec3(), new BAPConTrue(), 0, &bot);
        // Starts from a small error, so pi can only be read afterwards if execute wrote it.
        aim.setAngleError(0, 0.01f);
        bool success = false, finished = false;
        EXPECT_TRUE(entry->execute(&aim, &bot, success, finished));
        EXPECT_TRUE(success);
        EXPECT_TRUE(finished);
        EXPECT_FLOAT_EQ(aim.getAngleError(0), c_pi);
    }
    // Without a vehicle record the aim fails and ends, error pi.
    BAPAAimAtPoint aim(Vec3(0, 0, 50), Vec3(), new BAPConFalse(), 0, &bot);
    aim.setAngleError(0, 0.01f);
    // Both flags start opposite to the expected outcome, so the entry has to set each of them.
    bool success = true, finished = false;
    key.execute(&aim, &bot, success, finished);
    EXPECT_FALSE(success);
    EXPECT_TRUE(finished);
    EXPECT_FLOAT_EQ(aim.getAngleError(0), c_pi);
}

TEST(TurretLookEntry, ALookWithoutAValidDirectionFailsWithoutFinishing)
{
    // Uses the global manager if there is one and otherwise installs its own for this test. Being
    // declared before the record, an owned manager is destroyed after it.
    std::unique_ptr<InformationManager> own;
    if (informationManager == nullptr) {
        own = std::make_unique<InformationManager>();
        informationManager = own.get();
    }
    DummyInformation record(Vec3(0, 0, 0), 1, 0);
    TurretBot bot;
    bot.equipment = informationManager->addInformation(&record);
    EntryMouseTurretLookAt entry;
    // The looked-at object was never there: its direction is not valid.
    BAPALookAtObject look(&bot, 0x7ffffffeu, 0.1f, new BAPConFalse(), 0, &bot);
    look.setAngleError(0.01f);
    bool success = true, finished = false;
    // The return value is separate from success: the step returns true although the look failed.
    EXPECT_TRUE(entry.execute(&look, &bot, success, finished));
    EXPECT_FALSE(success);
    EXPECT_FALSE(finished);
    EXPECT_FLOAT_EQ(look.getAngleError(), c_pi);
    // The record lives on the stack, so it is taken out of the manager before it goes out of
    // scope.
    informationManager->removeInformation(bot.equipment);
    // Only a manager installed here is cleared from the global, which would otherwise dangle once
    // own is destroyed.
    if (own != nullptr)
        informationManager = nullptr;
}

TEST(TurretAimEntries, TheAimAndItsTargetPointGoIntoAWatchingCollisionRecord)
{
    TurretBot bot;
    BotCollisionQuery record(0, nullptr);
    record.setTarget(3, -1, 0.0f);
    BAPAAimAtPoint aim(Vec3(4, 2, 50), Vec3(), new BAPConFalse(), 0, &bot);
    // The direction passed in is not the one from the origin to (4, 2, 50), so the checks show it
    // is recorded as given, while the point comes from the aim statement.
    AI::recordTurretAim(record, aim, Vec3(0, 0, 1));
    EXPECT_EQ(record.getResult().aimDirection.z, 1.0f);
    EXPECT_EQ(record.getResult().aimPoint.x, 4.0f);
    EXPECT_EQ(record.getResult().aimPoint.y, 2.0f);
    EXPECT_EQ(record.getResult().aimPoint.z, 50.0f);
}

} // namespace
} // namespace turretEntriesTest
