// The vehicle scores: heat, teammate contacts, side changes, the two
// weights and the combat value of summed strengths.
#include <gtest/gtest.h>

#include "AIBotBehaviourPattern/VehicleUrgencyCalculator.h"
#include "AIUtils/Curves.h"

using namespace tovi::tw;
namespace vuc = tovi::tw::VehicleUrgencyCalculator;

namespace {

// A mobile, unarmed car of side 1 at full health, strong against type 0.
vuc::Facts car(uint32_t handle)
{
    vuc::Facts facts;
    facts.handle = handle;
    // The later cases clear one of these flags to get a score of 0, so a car meant to score needs
    // them set from the start.
    facts.hasPhysical = true;
    facts.hasUnit = true;
    facts.hasMobile = true;
    facts.maxSpeed = 20.0f;
    facts.ownerSide = 1;
    facts.combatType = 1;
    facts.strengths = {2.0f, 0.0f, -1.0f};
    return facts;
}

// Side 1 matches the owner of `car`, so a recent side change can damp it. The wanted type 0 is the
// car's strong one, and the only threat sits at index 1, the car's own combat type.
vuc::Context contextAt(float now)
{
    vuc::Context context;
    context.side = 1;
    context.now = now;
    context.wanted = {1.0f, 0.0f, 0.0f};
    context.threat = {0.0f, 0.5f, 0.0f};
    return context;
}

} // namespace

TEST(VehicleUrgencyCalculatorTest, HeatFactorFallsToZeroAndStopsAnAircraft)
{
    // The factor holds at 1 up to heat 0.95, then falls linearly to 0 at 1.0: 0.975 is halfway, so
    // 0.5. Heat above 1 stays at 0 and does not go negative.
    const struct {
        float heat;
        float factor;
    } cases[] = {{0.0f, 1.0f}, {0.95f, 1.0f}, {0.975f, 0.5f}, {1.0f, 0.0f}, {1.2f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(vuc::getHeatFactor(c.heat), c.factor, 1e-5f) << c.heat;
    EXPECT_TRUE(vuc::isOverheated(true, true, 1.0f));
    EXPECT_FALSE(vuc::isOverheated(true, true, 0.99f));
    EXPECT_FALSE(vuc::isOverheated(true, false, 1.0f)) << "only an aircraft counts";

    vuc::Facts plane = car(5);
    plane.aircraft = true;
    plane.heat = 1.0f;
    EXPECT_EQ(vuc::computeVehicleUrgency(plane, true, contextAt(100.0f)), 0.0f);
    // Just below the limit the aircraft is slowed but still usable: its transport value is 0.5
    // times speed 20 times 4, which is 40.
    plane.heat = 0.975f;
    EXPECT_GT(vuc::computeVehicleUrgency(plane, true, contextAt(100.0f)), 0.0f);
    EXPECT_NEAR(vuc::computeTransportValue(plane, true, contextAt(100.0f)), 0.5f * 20.0f * 4.0f, 1e-4f);
}

TEST(VehicleUrgencyCalculatorTest, WeightsFollowTheBotsNeeds)
{
    // Each weight is its need's share of the sum, so needs 1 and 3 give 0.25 and 0.75. With no
    // positive need there is nothing to share out, and both weights fall back to 0.5.
    const struct {
        float transport, combat, wc, wt;
    } cases[] = {{0.0f, 0.0f, 0.5f, 0.5f},
                 {-1.0f, 0.0f, 0.5f, 0.5f},
                 {2.0f, 0.0f, 0.0f, 1.0f},
                 {0.0f, 3.0f, 1.0f, 0.0f},
                 {1.0f, 3.0f, 0.75f, 0.25f}};
    for (const auto& c : cases) {
        const vuc::Weights w = vuc::chooseWeights(c.transport, c.combat);
        EXPECT_FLOAT_EQ(w.combat, c.wc) << c.transport << " " << c.combat;
        EXPECT_FLOAT_EQ(w.transport, c.wt) << c.transport << " " << c.combat;
    }
}

// The vehicle of a teammate contact 6 s ago scores 0.4 of its score; from
// 15 s on it is not damped and the contact is forgotten.
TEST(VehicleUrgencyCalculatorTest, ATeammatesContactDampsThatVehicleFor15Seconds)
{
    vuc::Context context = contextAt(100.0f);
    const vuc::Facts vehicle = car(7);
    const float undamped = vuc::computeVehicleUrgency(vehicle, true, context);
    // A zero score would satisfy the 0.4 ratio below without any damping, so the test stops here
    // in that case.
    ASSERT_GT(undamped, 0.0f);

    context.contactVehicle = 7;
    context.contactTime = 94.0f;
    // Cleared by hand so that the later `true` can only come from the scoring call, which writes
    // to the context it is given.
    context.forgetContact = false;
    EXPECT_NEAR(vuc::computeVehicleUrgency(vehicle, true, context), 0.4f * undamped, 1e-3f * undamped);
    EXPECT_FALSE(context.forgetContact);
    EXPECT_FLOAT_EQ(vuc::computeVehicleUrgency(car(8), true, context), undamped) << "another vehicle";

    // Exactly 15 s old: the boundary already counts as expired, so the score is whole again and
    // the call raises the flag.
    context.contactTime = 85.0f;
    EXPECT_FLOAT_EQ(vuc::computeVehicleUrgency(vehicle, true, context), undamped);
    EXPECT_TRUE(context.forgetContact);
}

TEST(VehicleUrgencyCalculatorTest, AVehicleThatJustChangedToTheBotsSideIsDamped)
{
    vuc::Facts vehicle = car(7);
    vehicle.sideChangeStamp = 97.0f;
    const vuc::Context context = contextAt(100.0f);
    vuc::Facts settled = vehicle;
    // A stamp of 0 lies 100 s back, long past the damping, which gives the reference score for an
    // otherwise equal vehicle.
    settled.sideChangeStamp = 0.0f;
    const float undamped = vuc::computeVehicleUrgency(settled, true, context);
    // The change is 3 s old and each second restores about a fifteenth, so 0.2 of the score is
    // left.
    EXPECT_NEAR(vuc::computeVehicleUrgency(vehicle, true, context), 3.0f * 0.06667f * undamped, 1e-3f);
    vehicle.ownerSide = 2;
    EXPECT_FLOAT_EQ(vuc::computeVehicleUrgency(vehicle, true, context), undamped) << "not the bot's side";
}

TEST(VehicleUrgencyCalculatorTest, CombatValuePrefersWantedTypesElseHalfTheStrongest)
{
    // Wanted type 0 at strength 2: 4 less the threat 0.5 against type 1.
    EXPECT_FLOAT_EQ(vuc::rateStrengths({2.0f, 0.0f, -3.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, 1), 3.5f);
    // Nothing wanted has strength: half the greatest square of any type.
    EXPECT_FLOAT_EQ(vuc::rateStrengths({0.0f, 0.0f, -3.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, 1), 4.5f);
    // Empty lists rate as 0, and a combat type beyond the end of the threat list subtracts
    // nothing.
    EXPECT_FLOAT_EQ(vuc::rateStrengths({}, {}, {}, 0), 0.0f);
    EXPECT_FLOAT_EQ(vuc::rateStrengths({1.0f}, {1.0f}, {}, 5), 1.0f) << "a type outside the threats";

    // Seats add their strengths: 0.9 for an unarmed primary, 0.4 armed.
    vuc::Facts vehicle = car(1);
    vehicle.strengths = {1.0f};
    vuc::Facts gun = car(2);
    gun.strengths = {2.0f};
    vehicle.secondaries.push_back(gun);
    vuc::Context context = contextAt(100.0f);
    context.wanted = {1.0f};
    // Without threats the result is the bare square of the summed strengths: 1 + 0.9 * 2 = 2.8
    // unarmed, 1 + 0.4 * 2 = 1.8 armed.
    context.threat = {};
    EXPECT_FLOAT_EQ(vuc::computeCombatValue(vehicle, true, context), 2.8f * 2.8f);
    vehicle.armed = true;
    EXPECT_FLOAT_EQ(vuc::computeCombatValue(vehicle, true, context), 1.8f * 1.8f);
    // The bot's own seat is not counted when it weighs another one.
    context.currentEquipment = 2;
    EXPECT_FLOAT_EQ(vuc::computeCombatValue(vehicle, true, context), 1.0f);
}

TEST(VehicleUrgencyCalculatorTest, ScoreMixesTheNeedsScaledByCondition)
{
    vuc::Context context = contextAt(100.0f);
    context.weights = {0.0f, 1.0f};
    vuc::Facts vehicle = car(3);
    // This is added after the health curve, so it stays 0.25 in both expectations while the rest
    // shrinks with health.
    vehicle.basicTemp = 0.25f;
    // Taken from the calculator itself, so this test pins only the mixing: combat at 0.15 plus the
    // full transport value, speed 20 times 4.
    const float combat = vuc::computeCombatValue(vehicle, true, context) * 0.15f;
    const float full = vuc::computeVehicleUrgency(vehicle, true, context);
    EXPECT_NEAR(full, AI::curveSmoothStep(1.0f) * (combat + 80.0f) + 0.25f, 1e-3f);
    vehicle.health = 0.3f;
    EXPECT_NEAR(vuc::computeVehicleUrgency(vehicle, true, context),
                AI::curveSmoothStep(0.3f) * (combat + 80.0f) + 0.25f, 1e-3f);
    // A seat taken by a player is nobody else's; missing plug-ins score 0.
    vehicle.occupied = true;
    EXPECT_EQ(vuc::computeVehicleUrgency(vehicle, true, context), 0.0f);
    EXPECT_GT(vuc::computeVehicleUrgency(vehicle, false, context), 0.0f) << "the bot's own seat";
    // The second argument stays false, so the occupied seat cannot be what causes this zero.
    vehicle.hasUnit = false;
    EXPECT_EQ(vuc::computeVehicleUrgency(vehicle, false, context), 0.0f);
    EXPECT_EQ(vuc::computeVehicleUrgency(uint32_t(0), true, context), 0.0f) << "a stale handle";
}

TEST(VehicleUrgencyCalculatorTest, TiltBeyond45DegreesCounts)
{
    // The argument behaves as the cosine of the tilt: 1 is upright and 0.70 is about 45.6 degrees.
    // The limit value 0.7071 itself does not count as tilted.
    EXPECT_TRUE(vuc::isTilted(0.70f));
    EXPECT_FALSE(vuc::isTilted(0.7071f));
    EXPECT_FALSE(vuc::isTilted(1.0f));
}
