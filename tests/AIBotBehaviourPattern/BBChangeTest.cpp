// The change-vehicle behaviour's choices over a small world the test gives:
// getting out when the soldier is worth the vehicle, walking to a better
// vehicle with the 10 s ramp, tilted vehicles, seats taken meanwhile, the
// cap on pressing use and an aircraft's runway.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "AI/BotMain.h"
#include "AIBotBehaviourPattern/BBChange.h"
#include "AIUtils/Curves.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

constexpr uint32_t c_soldier = 11;
constexpr uint32_t c_car = 21;
constexpr uint32_t c_carSeat = 22;
constexpr uint32_t c_jeep = 31;
constexpr uint32_t c_plane = 41;

class WorldChange final : public BBChange {
public:
    explicit WorldChange(BotMain& bot) : BBChange(0, 0, std::make_unique<BBPChange>(0), nullptr, nullptr), m_bot(bot)
    {
        BBChange::Equipment soldier;
        soldier.soldier = true;
        soldier.mobile = true;
        soldier.primaryHandle = c_soldier;
        things[c_soldier] = soldier;
        BBChange::Equipment car;
        car.ground = true;
        car.mobile = true;
        car.ownerSide = 1;
        car.position = Vec3(20, 0, 0);
        car.primaryHandle = c_car;
        car.seats = {c_carSeat};
        things[c_car] = car;
        BBChange::Equipment seat = car;
        seat.primary = false;
        seat.seats.clear();
        things[c_carSeat] = seat;
        BBChange::Equipment jeep = car;
        jeep.position = Vec3(-30, 0, 0);
        jeep.primaryHandle = c_jeep;
        jeep.seats.clear();
        things[c_jeep] = jeep;
        scores = {{c_soldier, 10.0f}, {c_car, 40.0f}, {c_carSeat, 5.0f}, {c_jeep, 30.0f}};
        nearby = {c_car, c_jeep};
    }

    std::map<uint32_t, BBChange::Equipment> things;
    std::map<uint32_t, float> scores;
    std::vector<uint32_t> nearby;
    uint32_t equipment = c_soldier;
    double clock = 100.0;
    bool runwayClear = true;
    mutable int runwayTests = 0;

protected:
    BotMain* botOf(int32_t) const override { return &m_bot; }
    double now() const override { return clock; }
    uint32_t equipmentOf(const BotMain&) const override { return equipment; }
    bool describe(uint32_t handle, int32_t, Equipment& out) const override
    {
        auto found = things.find(handle);
        if (found == things.end())
            return false;
        out = found->second;
        return true;
    }
    float score(uint32_t vehicle, bool other, const VehicleUrgencyCalculator::Context&) const override
    {
        auto found = scores.find(vehicle);
        const auto thing = things.find(vehicle);
        // As the calculator: a seat a player holds is nobody else's.
        if (found == scores.end() || (other && thing != things.end() && thing->second.occupied))
            return 0.0f;
        return found->second;
    }
    void findVehicles(const Vec3&, int32_t, std::vector<uint32_t>& out) const override { out = nearby; }
    float radioLevel(int32_t, int32_t) const override { return 0.0f; }
    bool isRunwayClear(uint32_t, int32_t) const override
    {
        ++runwayTests;
        return runwayClear;
    }

private:
    BotMain& m_bot;
};

class BBChangeTest : public ::testing::Test {
protected:
    BBChangeTest()
    {
        bot.setBotNumber(0);
        bot.setBehaviourCount(1);
    }
    BBPChange& pattern() { return *static_cast<BBPChange*>(change.getPattern()); }

    BotMain bot{-1, 1, "", "Alpha"};
    WorldChange change{bot};
};

} // namespace

// On foot beside a car that beats the soldier: the bot wants the car, and
// the urgency ramps from 0 to full over its first 10 s on foot.
TEST_F(BBChangeTest, OnFootTheBestVehicleIsChosenAndTheUrgencyRamps)
{
    const float full = AI::curveLookup(40.0f / (1.25f * 10.0f) * 0.5f) * 0.5f * 4.0f;
    const struct {
        double held;
        float share;
    } cases[] = {{0.0, 0.0f}, {5.0, 0.5f}, {10.0, 1.0f}, {30.0, 1.0f}};
    for (const auto& c : cases) {
        change.clock = bot.getEquipmentTime() + c.held;
        EXPECT_NEAR(change.computeUrgency(0, true, 0.5f), full * c.share, 1e-4f) << c.held;
        EXPECT_EQ(change.getTarget(0), c_car);
        EXPECT_EQ(pattern().getChangeTarget(0), c_car);
        EXPECT_FALSE(pattern().isSameVehicle(0));
        EXPECT_TRUE(pattern().isInitiated(0));
        EXPECT_EQ(bot.getWantedVehicle(), c_car) << "the game lets use reach this car only";
    }
    // Nothing beats the soldier: withdrawn, nothing wanted.
    change.scores[c_car] = 1.0f;
    change.scores[c_jeep] = 1.0f;
    change.scores[c_carSeat] = 1.0f;
    EXPECT_EQ(change.computeUrgency(0, true, 0.5f), 0.0f);
    EXPECT_EQ(change.getTarget(0), 0u);
    EXPECT_FALSE(pattern().isInitiated(0));
    EXPECT_EQ(bot.getWantedVehicle(), 0u);
}

// In the car, a soldier worth at least 1.25 times the car gets out already
// in a cheap update; a car worth more keeps the bot in.
TEST_F(BBChangeTest, ACheapUpdateBailsOutWhenTheSoldierIsWorthTheVehicle)
{
    change.computeUrgency(0, true, 1.0f);  // on foot: the soldier is remembered
    change.equipment = c_car;
    change.scores[c_soldier] = 50.0f;      // 50 >= 1.25 x 40
    const float urgency = change.computeUrgency(0, false, 1.0f);
    EXPECT_NEAR(urgency, AI::curveLookup(50.0f / 50.0f * 0.5f) * 4.0f, 1e-5f);
    EXPECT_EQ(change.getTarget(0), c_soldier);
    EXPECT_EQ(bot.getWantedVehicle(), 0u) << "leaving is a use of the car itself";

    change.scores[c_soldier] = 49.0f;
    pattern().withdraw(0);
    EXPECT_EQ(change.computeUrgency(0, false, 1.0f), 0.0f);
    EXPECT_NE(change.getTarget(0), c_soldier);
}

// A ground vehicle tipped past 45 degrees is worth nothing to its driver,
// and its seats are not looked at: the bot gets out (doubled urgency).
TEST_F(BBChangeTest, ATiltedVehicleScoresNothingForItsDriver)
{
    change.computeUrgency(0, true, 1.0f);
    change.equipment = c_car;
    change.scores[c_carSeat] = 100.0f;
    change.nearby.clear();
    change.clock = bot.getEquipmentTime() + 20.0;
    change.things[c_car].tilted = true;
    const float urgency = change.computeUrgency(0, true, 1.0f);
    EXPECT_EQ(change.getTarget(0), c_soldier);
    EXPECT_NEAR(urgency, AI::curveLookup(10.0f / 50.0f * 0.5f) * 4.0f * 2.0f, 1e-4f) << "bail-out doubles";

    change.things[c_car].tilted = false;
    change.computeUrgency(0, true, 1.0f);
    EXPECT_EQ(change.getTarget(0), c_carSeat) << "upright, the better seat of the same car";
    EXPECT_TRUE(pattern().isSameVehicle(0));
}

// Two bots want the same free car; the first gets in. The second's next
// look finds it taken: the kept choice is dropped and another chosen.
TEST_F(BBChangeTest, AVehicleTakenMeanwhileIsDroppedAndAnotherChosen)
{
    change.clock = bot.getEquipmentTime() + 20.0;
    change.computeUrgency(0, true, 1.0f);
    ASSERT_EQ(change.getTarget(0), c_car);
    const float kept = change.getUrgency(0);
    EXPECT_FLOAT_EQ(change.computeUrgency(0, false, 1.0f), kept) << "a cheap update keeps a free target";

    change.things[c_car].occupied = true;
    EXPECT_EQ(change.computeUrgency(0, false, 1.0f), 0.0f);
    EXPECT_FALSE(pattern().isInitiated(0));
    change.computeUrgency(0, true, 1.0f);
    EXPECT_EQ(change.getTarget(0), c_jeep);

    // Destroyed (its record gone): the same.
    change.things.erase(c_jeep);
    EXPECT_EQ(change.computeUrgency(0, false, 1.0f), 0.0f);
    change.computeUrgency(0, true, 1.0f);
    EXPECT_EQ(change.getTarget(0), 0u) << "nothing left worth more than walking";
}

// A bot never presses use for ever: 10 s after the first press for a target
// it looks elsewhere, and may try that target again later.
TEST_F(BBChangeTest, PressingUseForOneTargetIsCappedAt10Seconds)
{
    change.clock = bot.getEquipmentTime() + 20.0;
    change.computeUrgency(0, true, 1.0f);
    ASSERT_EQ(change.getTarget(0), c_car);
    pattern().noteUse(0, change.clock);
    change.clock += 10.0;
    EXPECT_FALSE(pattern().hasGivenUp(0, change.clock)) << "exactly 10 s still presses";
    change.computeUrgency(0, true, 1.0f);
    EXPECT_EQ(change.getTarget(0), c_car);

    change.clock += 0.5;
    EXPECT_TRUE(pattern().hasGivenUp(0, change.clock));
    EXPECT_EQ(change.computeUrgency(0, false, 1.0f), 0.0f) << "a cheap update drops it too";
    change.computeUrgency(0, true, 1.0f);
    EXPECT_EQ(change.getTarget(0), c_jeep);

    pattern().setChangeTarget(c_car, false, 0);
    change.clock += 40.0;
    EXPECT_FALSE(pattern().hasGivenUp(0, change.clock));
}

TEST_F(BBChangeTest, TeammateContactIsKeptOnlyForAVehicleAndCleared)
{
    EXPECT_EQ(bot.getTeammateContact(), 0u);
    bot.onTeammateContact(c_car, 50.0f);
    EXPECT_EQ(bot.getTeammateContact(), c_car);
    EXPECT_FLOAT_EQ(bot.getTeammateContactTime(), 50.0f);
    bot.clearTeammateContact();
    EXPECT_EQ(bot.getTeammateContact(), 0u);
    EXPECT_FLOAT_EQ(bot.getTeammateContactTime(), -1000.0f);
    bot.onTeammateUsedVehicle(nullptr);
    EXPECT_EQ(bot.getTeammateContact(), 0u);
}

namespace {

// The teleport change over one ground vehicle: a driver's seat (the
// primary, held by a player or not) and two more seats.
class SeatChange final : public BBChangeTeleport {
public:
    explicit SeatChange(BotMain& bot)
        : BBChangeTeleport(0, 0, std::make_unique<BBPChangeTeleport>(0), nullptr, nullptr), m_bot(bot)
    {
        BBChange::Equipment vehicle;
        vehicle.ground = true;
        vehicle.mobile = true;
        vehicle.primaryHandle = c_car;
        vehicle.seats = {c_carSeat, c_carSeat + 1};
        things[c_car] = vehicle;
        BBChange::Equipment seat = vehicle;
        seat.primary = false;
        seat.seats.clear();
        things[c_carSeat] = seat;
        things[c_carSeat + 1] = seat;
    }

    std::map<uint32_t, BBChange::Equipment> things;
    uint32_t equipment = c_car;
    VehicleUrgencyCalculator::Weights weights;

protected:
    BotMain* botOf(int32_t) const override { return &m_bot; }
    double now() const override { return 100.0; }
    uint32_t equipmentOf(const BotMain&) const override { return equipment; }
    VehicleUrgencyCalculator::Weights weightsOf(const BotMain&) const override { return weights; }
    bool describe(uint32_t handle, int32_t, Equipment& out) const override
    {
        auto found = things.find(handle);
        if (found == things.end())
            return false;
        out = found->second;
        return true;
    }
    float score(uint32_t, bool, const VehicleUrgencyCalculator::Context&) const override { return 10.0f; }
    float radioLevel(int32_t, int32_t) const override { return 0.0f; }

private:
    BotMain& m_bot;
};

} // namespace

// A teammate asked for the bot's vehicle: it leaves at urgency 6. Far from
// every player (reduced detail) with no combat need: at urgency 2. Else it
// stays, and cheap updates never move it.
TEST_F(BBChangeTest, TeleportLeavesForATeammateOrWhenFarWithoutCombatNeed)
{
    SeatChange seats(bot);
    auto& leave = *static_cast<BBPChangeTeleport*>(seats.getPattern());
    EXPECT_EQ(seats.computeUrgency(0, true, 0.3f), 0.0f);
    EXPECT_FALSE(leave.isInitiated(0));

    bot.onTeammateContact(c_car, 95.0f);
    EXPECT_EQ(seats.computeUrgency(0, true, 0.3f), 6.0f) << "the weight is ignored";
    EXPECT_EQ(leave.getChangeTarget(0), c_car);
    EXPECT_FALSE(leave.isSameVehicle(0));
    EXPECT_EQ(seats.getTarget(0), 0u);
    EXPECT_EQ(seats.computeUrgency(0, false, 1.0f), 0.0f);
    EXPECT_FALSE(leave.isInitiated(0));

    bot.clearTeammateContact();
    seats.weights = {0.04f, 0.96f};
    bot.setLodLevel(1);
    EXPECT_EQ(seats.computeUrgency(0, true, 1.0f), 2.0f);
    bot.setLodLevel(0);
    EXPECT_EQ(seats.computeUrgency(0, true, 1.0f), 0.0f);
    seats.weights = {0.05f, 0.95f};
    bot.setLodLevel(2);
    EXPECT_EQ(seats.computeUrgency(0, true, 1.0f), 0.0f) << "some combat need keeps it";
}

// In a ground vehicle's back seat the driver's seat counts 1 (the other
// seats 0.7) against the own seat's 0.5: the bot switches to the driver's
// seat with the seat key's plan. With a player driving, its own seat counts
// 1 against 0.5 and it stays.
TEST_F(BBChangeTest, TeleportSwitchesToASeatThatCountsMore)
{
    SeatChange seats(bot);
    auto& leave = *static_cast<BBPChangeTeleport*>(seats.getPattern());
    seats.equipment = c_carSeat;
    EXPECT_NEAR(seats.computeUrgency(0, true, 1.0f), AI::curveLookup(10.0f / 5.0f * 0.5f) * 4.0f, 1e-5f);
    EXPECT_EQ(seats.getTarget(0), c_car);
    EXPECT_TRUE(leave.isSameVehicle(0));

    seats.things[c_car].occupied = true;
    EXPECT_EQ(seats.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(seats.getTarget(0), 0u);
}

namespace {

// A boat with a passenger seat; the landing state is the test's.
class CraftChange final : public BBChangeLandingCraft {
public:
    explicit CraftChange(BotMain& bot)
        : BBChangeLandingCraft(0, 0, std::make_unique<BBPChangeLandingCraft>(0), nullptr, nullptr), m_bot(bot)
    {
        BBChange::Equipment boat;
        boat.naval = true;
        boat.mobile = true;
        boat.primaryHandle = c_car;
        boat.seats = {c_carSeat};
        things[c_car] = boat;
        BBChange::Equipment seat = boat;
        seat.primary = false;
        seat.seats.clear();
        things[c_carSeat] = seat;
        landing.waterHeight = -10.0f;
    }

    std::map<uint32_t, BBChange::Equipment> things;
    uint32_t equipment = c_carSeat;
    Landing landing;

protected:
    BotMain* botOf(int32_t) const override { return &m_bot; }
    double now() const override { return 100.0; }
    uint32_t equipmentOf(const BotMain&) const override { return equipment; }
    bool describe(uint32_t handle, int32_t, Equipment& out) const override
    {
        auto found = things.find(handle);
        if (found == things.end())
            return false;
        out = found->second;
        return true;
    }
    float score(uint32_t, bool, const VehicleUrgencyCalculator::Context&) const override { return 10.0f; }
    float radioLevel(int32_t, int32_t) const override { return 0.0f; }
    bool readLanding(uint32_t, Landing& out) const override
    {
        out = landing;
        return true;
    }

private:
    BotMain& m_bot;
};

} // namespace

// A craft at rest on a beach in a landing zone gets its passengers out at
// urgency 4 whatever the weight; moving, or outside a zone, it does not. In
// deep water only a craft leaning past 45 degrees lets them out.
TEST_F(BBChangeTest, ALandedCraftGetsItsPassengersOut)
{
    CraftChange craft(bot);
    auto& out = *static_cast<BBPChangeLandingCraft*>(craft.getPattern());
    const struct {
        bool inZone, grounded;
        float speed, terrain, water, upVertical, upOnNormal;
        float urgency;
    } cases[] = {
        {true, true, 0.5f, 0.0f, -10.0f, 1.0f, 1.0f, 4.0f},   // on the beach in the zone
        {true, true, 3.0f, 0.0f, -10.0f, 1.0f, 1.0f, 0.0f},   // still moving
        {false, true, 0.5f, 0.0f, -10.0f, 1.0f, 1.0f, 0.0f},  // outside every zone
        {true, false, 0.5f, 0.0f, -10.0f, 1.0f, 1.0f, 0.0f},  // afloat
        {false, true, 0.0f, 0.0f, -10.0f, 1.0f, 0.6f, 4.0f},  // tipping on land
        {false, false, 0.0f, -5.0f, 0.0f, 0.6f, 1.0f, 4.0f},  // leaning in deep water
        {false, false, 0.0f, -5.0f, 0.0f, 1.0f, 0.6f, 0.0f},  // upright in deep water
    };
    for (const auto& c : cases) {
        craft.landing = {c.inZone, c.grounded, c.speed, c.terrain, c.water, c.upVertical, c.upOnNormal};
        for (float weight : {0.1f, 1.0f}) {
            const float urgency = craft.computeUrgency(0, true, weight);
            // Staying, the passenger's own seat (0.5) loses to the helm (1).
            EXPECT_FLOAT_EQ(urgency, c.urgency == 4.0f ? 4.0f : AI::curveLookup(10.0f / 5.0f * 0.5f) * 4.0f)
                << c.inZone << c.grounded << " " << c.speed << " " << c.upVertical << " " << c.upOnNormal;
        }
        if (c.urgency == 4.0f) {
            EXPECT_FALSE(out.isSameVehicle(0)) << "use, not a seat key";
            EXPECT_EQ(craft.getTarget(0), 0u);
        }
    }
    EXPECT_EQ(craft.computeUrgency(0, false, 1.0f), 0.0f) << "cheap updates never move it";
    // A teammate asked for the craft: 6 for the better seat.
    bot.onTeammateContact(c_carSeat, 99.0f);
    craft.landing = {};
    craft.landing.waterHeight = -10.0f;
    EXPECT_FLOAT_EQ(craft.computeUrgency(0, true, 1.0f), 6.0f);
    EXPECT_EQ(out.getChangeTarget(0), c_car);
    EXPECT_TRUE(out.isSameVehicle(0));
}

// An aircraft worth more than the cars is taken only while nothing stands on
// its runway (even tipped: it is no ground vehicle); the runway is asked only
// of an aircraft that would win.
TEST_F(BBChangeTest, AnAircraftIsTakenOnlyWithItsRunwayClear)
{
    BBChange::Equipment plane = change.things[c_jeep];
    plane.ground = false;
    plane.aircraft = true;
    plane.tilted = true;
    plane.primaryHandle = c_plane;
    change.things[c_plane] = plane;
    change.nearby = {c_car, c_jeep, c_plane};
    change.clock = bot.getEquipmentTime() + 20.0;

    const struct {
        float score;
        bool clear;
        uint32_t target;
        int asked;
    } cases[] = {{50.0f, true, c_plane, 1}, {50.0f, false, c_car, 1}, {20.0f, true, c_car, 0}};
    for (const auto& c : cases) {
        change.scores[c_plane] = c.score;
        change.runwayClear = c.clear;
        change.runwayTests = 0;
        change.computeUrgency(0, true, 1.0f);
        EXPECT_EQ(change.getTarget(0), c.target) << c.score << " " << c.clear;
        EXPECT_EQ(change.runwayTests, c.asked) << c.score << " " << c.clear;
    }
}

// The runway reaches from 0.6 of the aircraft's length behind it to 12
// lengths ahead along its forward axis, 1.5 widths across and 1.3 heights
// high (length: the box's x extent, width: z), turned with the aircraft.
TEST(BBChangeRunway, TheBoxLiesAheadOfTheAircraftAndTurnsWithIt)
{
    BoundingBox box;
    box.min = Vec3(-4.0f, -0.5f, -2.5f);
    box.max = Vec3(4.0f, 0.5f, 2.5f);
    // Nose along world -x, at (100, 30, 100).
    Mat4 transform = Mat4::identity();
    transform.setRow(0, Vec3(0.0f, 0.0f, -1.0f));
    transform.setRow(1, Vec3(0.0f, 1.0f, 0.0f));
    transform.setRow(2, Vec3(-1.0f, 0.0f, 0.0f));
    transform.setRow(3, Vec3(100.0f, 30.0f, 100.0f));
    const AI::RunwayBox runway = AI::runwayBox(box, transform);
    const struct {
        Vec3 point;
        bool on;
    } cases[] = {
        {Vec3(90.0f, 30.0f, 100.0f), true},    // 10 ahead
        {Vec3(5.0f, 30.0f, 100.0f), true},     // 95 ahead, within 12 x 8
        {Vec3(3.0f, 30.0f, 100.0f), false},    // 97 ahead
        {Vec3(104.0f, 30.0f, 100.0f), true},   // 4 behind, within 0.6 x 8
        {Vec3(105.0f, 30.0f, 100.0f), false},  // 5 behind
        {Vec3(90.0f, 30.0f, 103.5f), true},    // 3.5 across, within 0.75 x 5
        {Vec3(90.0f, 30.0f, 96.0f), false},    // 4 across
        {Vec3(90.0f, 30.6f, 100.0f), true},    // 0.6 up, within 0.65 x 1
        {Vec3(90.0f, 31.0f, 100.0f), false},   // 1 up
    };
    for (const auto& c : cases)
        EXPECT_EQ(AI::isOnRunway(runway, c.point), c.on) << c.point.x << "/" << c.point.y << "/" << c.point.z;
    Vec2 min, max;
    AI::runwayExtent(runway, min, max);
    EXPECT_NEAR(min.x, 4.0f, 1e-3f);
    EXPECT_NEAR(max.x, 104.8f, 1e-3f);
    EXPECT_NEAR(min.y, 96.25f, 1e-3f);
    EXPECT_NEAR(max.y, 103.75f, 1e-3f);
}
