// A soldier on ladders and in water: the climbing point in front of the
// ladder, mounting from below and above, climbing by the aim pitch, getting
// off by action, at the bottom, at the top and above deep water, and the
// swim animations and depth by the water's level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Io/Input.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"
#include "PartsTestWorld.h"
#include "StandInGame.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::expectNear;
using halvo::test::FlatTerrain;
using halvo::test::inputOf;
using halvo::test::PartsTestWorld;
using halvo::test::StandInGame;
using halvo::test::TestGeometry;

namespace {

// The soldier's side of the functions: its body is a physical object of
// the world; animation states are kept by name and recorded.
class StandInSoldier final : public ISoldierMotion {
public:
    IObject* getSoldierObject() override { return body; }
    SoldierMotionFields& getMotionFields() override { return fields; }
    bool isDestroyed() override { return dead; }
    bool hasAnimationSystem() override { return true; }
    // Only layer 0 carries flags and a named state here, so whatever the code asks about the upper
    // body gets 0 or false.
    uint32_t getAnimationStateFlags(int32_t layer) override { return layer == 0 ? lowerFlags : 0; }
    bool isInAnimationState(int32_t layer, const std::string& name) override
    {
        return layer == 0 && lowerState == name;
    }
    // Records a request as layer and name, such as "0 Lb_EndSwim". It leaves lowerState and
    // lowerFlags alone, so playing a state never changes what the soldier reports as his current
    // one; a test sets those fields itself.
    void setAnimationState(int32_t layer, const std::string& name, bool) override
    {
        played.push_back(std::to_string(layer) + " " + name);
    }
    // The 7 only has to be recognisable: endClimbLadder must hand this return value on to its
    // caller.
    int32_t resetAnimationStates() override
    {
        ++resets;
        return 7;
    }
    float getAimPitch() override { return pitch; }
    void resetAim() override { ++aimResets; }
    IObject* getEye() override { return eye; }

    // A plain pointer to an object of the test world. A default-made soldier has none, which is
    // why fresh() carries it over.
    IObject* body = nullptr;
    SoldierMotionFields fields;
    bool dead = false;
    uint32_t lowerFlags = 0;
    std::string lowerState;
    std::vector<std::string> played;
    int resets = 0;
    float pitch = 0.0f;
    int aimResets = 0;
    IObject* eye = nullptr;
};

class LadderAndSwimmingTest : public ::testing::Test {
protected:
    LadderAndSwimmingTest()
    {
        terrain = PartsTestWorld::setFlatTerrain(0.0f, -10.0f);
        PartsTestWorld::make<SimpleObjectTemplate>(
            "SimpleObject", "Body", {"ObjectTemplate.hasMobilePhysics 1", "ObjectTemplate.hasCollisionPhysics 1"});
        soldier.body = PartsTestWorld::place(objectTemplateManager->getTemplateByName("Body"), Vec3(10, 0, 19));
        ladder = ladderAt(Vec3(10, 0, 20));
    }

    // A ladder 2 wide and 6 high, its face towards -z.
    static IObject* ladderAt(const Vec3& position, bool withGeometry = true)
    {
        // A player object without a template is enough here: the ladder only has to have a matrix
        // and a geometry component.
        IObject* object = new PlayerObject(nullptr);
        object->init();
        object->setAbsolutePosition(position);
        if (withGeometry) {
            auto* geometry = new TestGeometry();
            geometry->box.min = Vec3(-1, 0, -0.1f);
            geometry->box.max = Vec3(1, 6, 0.1f);
            object->setComponent(c_iidGeometry, geometry->asComponent());
            // Gives up the creator's reference once the component is set. The ladder then has to
            // keep the geometry alive for as long as the tests climb it.
            geometry->release();
        }
        return object;
    }

    // The soldier at the position, on the ladder with the contact given.
    void onLadder(const Vec3& position, int32_t contact)
    {
        // Sets the fields directly and so skips the mounting step. Contact 0 stands for a climb
        // already under way, and 1 or 2 for a touch that is still to be handled.
        soldier.body->setAbsolutePosition(position);
        soldier.fields.ladder = ladder;
        soldier.fields.ladderContact = contact;
    }

    // A new soldier of the same body.
    void fresh()
    {
        // Assigning a new soldier would lose the body pointer, so it is saved and put back. The
        // body itself is not renewed: its position and collision groups last from one case to the
        // next, and a case must set those it depends on.
        IObject* body = soldier.body;
        soldier = StandInSoldier();
        soldier.body = body;
    }

    Vec3 position() { return soldier.body->getAbsolutePosition(); }
    uint32_t groups() { return responseOf(soldier.body)->getCollisionGroups(); }

    // Declared before the members that rely on it: members are built in this order, and all of
    // them before the constructor body fills the world, and they are destroyed in reverse.
    PartsTestWorld world;
    StandInGame game;
    FlatTerrain* terrain = nullptr;
    StandInSoldier soldier;
    IObject* ladder = nullptr;
};

TEST_F(LadderAndSwimmingTest, TheClimbingPointStaysInsideTheLadderInFrontOfItsFace)
{
    struct Case {
        Vec3 position;
        float offsetBefore;
        Vec3 expected;
        float offsetAfter;
    };
    // In the first row the soldier stands 12.5 - 10 = 2.5 to the side, which is cut to 0.6 and
    // gives x 10.6. In the fourth he stands at -1, but the offset of 0.3 already taken wins and
    // gives 10.3. A stored 0.9 is still cut to 0.6, and the cut value is written back.
    const Case cases[] = {
        {Vec3(12.5f, 3, 18), c_ladderOffsetUnset, Vec3(10.6f, 3, 19.52f), 0.6f},  // held 0.4 inside the side
        {Vec3(5, 1, 25), c_ladderOffsetUnset, Vec3(9.4f, 1, 19.52f), -0.6f},
        {Vec3(10.2f, 2, 22), c_ladderOffsetUnset, Vec3(10.2f, 2, 19.52f), 0.2f},
        {Vec3(9, 4, 30), 0.3f, Vec3(10.3f, 4, 19.52f), 0.3f},                      // taken once per climb
        {Vec3(9, 4, 30), 0.9f, Vec3(10.6f, 4, 19.52f), 0.9f},
    };
    for (const Case& c : cases) {
        float offset = c.offsetBefore;
        expectNear(getLadderPosition(c.position, &offset, ladder), c.expected, 1e-5f);
        EXPECT_NEAR(offset, c.offsetAfter, 1e-6f);
    }

    // A turned ladder: the same point in its own space.
    IObject* turned = ladderAt(Vec3(0, 5, 0));
    // Row 3 is the translation. It is written after the rotation, so the ladder stands at (0, 5,
    // 0) whatever the rotation call leaves there.
    Mat4 matrix = turned->getAbsoluteMatrix();
    matrix.setRotationY(90.0f);
    matrix.setRow(3, Vec3(0, 5, 0));
    turned->setAbsoluteMatrix(matrix);
    float offset = c_ladderOffsetUnset;
    // Built from the matrix rows, the ladder's own axes, so the sense of the rotation does not
    // matter. The soldier stands 3 along the first axis, cut to 0.6, and 7 - 5 = 2 up the second.
    Vec3 expected = Vec3(0, 5, 0) + matrix.getRow(0) * 0.6f + matrix.getRow(1) * 2.0f + matrix.getRow(2) * -0.48f;
    expectNear(getLadderPosition(Vec3(0, 7, 0) + matrix.getRow(0) * 3.0f, &offset, turned), expected, 1e-5f);

    // Without geometry there is no climbing point.
    offset = 0.1f;
    // The result is the zero vector, not the position passed in, and the offset keeps its old
    // value. A caller cannot tell this from a real point at the origin.
    expectNear(getLadderPosition(Vec3(1, 2, 3), &offset, ladderAt(Vec3(), false)), Vec3(0, 0, 0), 0.0f);
    EXPECT_EQ(offset, 0.1f);
}

TEST_F(LadderAndSwimmingTest, WalkingIntoTheLadderFromBelowMountsIt)
{
    struct Case {
        const char* what;
        Vec3 direction;
        float water;
        bool server;
        bool mounts;
    };
    // Every refused row differs from the first in one thing only. The direction must point into
    // the ladder by more than 0.5, and water at 0.5 lies above the soldier's feet at -0.5, while
    // -10 lies far below him.
    const Case cases[] = {
        {"facing it", Vec3(0, 0, 1), -10.0f, true, true},
        {"only half facing it", Vec3(0, 0, 0.5f), -10.0f, true, false},
        {"backing into it from below", Vec3(0, 0, -1), -10.0f, true, false},
        {"standing in water", Vec3(0, 0, 1), 0.5f, true, false},
        {"on a client", Vec3(0, 0, 1), -10.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        game->server = c.server;
        terrain->waterLevel = c.water;
        onLadder(Vec3(10.2f, -0.5f, 19), 1);
        io::PlayerInput input = inputOf({{io::PIThrottle, 1.0f}, {io::PIAction, 0.0f}});
        Vec3 direction = c.direction;
        updateLadderClimb(&soldier, &input, &direction);
        // The contact is used up by the update whether or not he mounts, so one touch gives one
        // attempt.
        EXPECT_EQ(soldier.fields.ladderContact, 0);
        // A refused contact also drops the ladder pointer and leaves the walking direction exactly
        // as it was.
        if (!c.mounts) {
            EXPECT_EQ(soldier.fields.ladder.get(), nullptr);
            expectNear(direction, c.direction, 0.0f);
            EXPECT_TRUE(soldier.played.empty());
            continue;
        }
        EXPECT_EQ(soldier.fields.ladder.get(), ladder);
        EXPECT_EQ(soldier.played, (std::vector<std::string>{"0 Lb_ClimbLadder1", "1 Ub_ClimbLadder1"}));
        EXPECT_EQ(soldier.aimResets, 1);
        // The value 4 is a mask, not an index: the climb sets this bit in the body's groups, and
        // getting off clears it.
        EXPECT_EQ(groups() & 4u, 4u);
        // The climb starts in the same tick: along the ladder, facing it.
        expectNear(direction, Vec3(0, 1, 0), 0.0f);
        // Mounting moves him only in depth, from z 19 to 19.52. His x of 10.2 is an offset of 0.2,
        // inside the limit, and stays.
        expectNear(position(), Vec3(10.2f, -0.5f, 19.52f), 1e-5f);
        expectNear(soldier.body->getAbsoluteMatrix().getRow(2), Vec3(0, 0, 1), 1e-6f);
    }
}

TEST_F(LadderAndSwimmingTest, BackingOntoTheLadderFromAboveMountsItLower)
{
    // He stands at the ladder's top height of 6 and behind it, at z 21. The same direction of -z
    // that is refused from below mounts here.
    onLadder(Vec3(10, 6, 21), 1);
    io::PlayerInput input = inputOf({{io::PIThrottle, 1.0f}});
    Vec3 direction(0, 0, -1);
    updateLadderClimb(&soldier, &input, &direction);
    EXPECT_EQ(soldier.fields.ladder.get(), ladder);
    // Mounting from above sets him 2 lower, from 6 to 4, and brings him round to the climbing side
    // at z 19.52.
    expectNear(position(), Vec3(10, 4, 19.52f), 1e-5f);
}

TEST_F(LadderAndSwimmingTest, TheAimPitchDecidesTheClimbingDirection)
{
    struct Case {
        float pitch;
        float throttle;
        float expected;
    };
    // Any pitch other than level turns the throttle into a full 1 or -1 by the sign of the pitch,
    // so pulling back while looking up still climbs up. A level pitch leaves the 0.3 as it is, and
    // a throttle as small as 0.0005 counts as none and becomes 0.
    const Case cases[] = {{0.2f, 0.3f, 1.0f}, {0.2f, -0.3f, 1.0f}, {-0.1f, 0.3f, -1.0f}, {0.0f, 0.3f, 0.3f},
                          {0.5f, 0.0005f, 0.0f}};
    for (const Case& c : cases) {
        // Height 3 is the middle of the ladder, away from both ends, so neither the bottom nor the
        // top can take him off while the throttle is examined.
        onLadder(Vec3(10, 3, 19.52f), 0);
        soldier.pitch = c.pitch;
        io::PlayerInput input = inputOf({{io::PIThrottle, c.throttle}, {io::PIAction, 0.0f}});
        Vec3 direction(0, 0, 1);
        updateLadderClimb(&soldier, &input, &direction);
        EXPECT_EQ(soldier.fields.ladder.get(), ladder) << c.pitch << " " << c.throttle;
        EXPECT_EQ(input.getInput(io::PIThrottle), c.expected) << c.pitch << " " << c.throttle;
    }
}

TEST_F(LadderAndSwimmingTest, TheSoldierGetsOffByActionAtTheBottomAndAboveDeepWater)
{
    struct Case {
        const char* what;
        float height;
        float pitch;
        float action;
        float water;
        bool off;
    };
    // The last two rows bracket the water limit at the same height of 3: a depth of 0.6 takes him
    // off and 0.4 does not. The last row also shows that 3 is too high to count as the bottom,
    // unlike 1.5.
    const Case cases[] = {
        {"action", 3, 1, 1, -10, true},
        {"climbing down at the bottom", 1.5f, -1, 0, -10, true},
        {"climbing up at the bottom", 1.5f, 1, 0, -10, false},
        {"climbing down into deep water", 3, -1, 0, 3.6f, true},
        {"climbing down into shallow water", 3, -1, 0, 3.4f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        terrain->waterLevel = c.water;
        soldier.pitch = c.pitch;
        // onLadder() skips the mounting that would set this group, so it is added by hand;
        // otherwise the check that it is removed would pass without showing anything.
        responseOf(soldier.body)->addToCollisionGroup(4);
        onLadder(Vec3(10, c.height, 19.52f), 0);
        io::PlayerInput input = inputOf({{io::PIThrottle, 0.5f}, {io::PIAction, c.action}});
        Vec3 direction(0, 0, 1);
        updateLadderClimb(&soldier, &input, &direction);
        EXPECT_EQ(soldier.fields.ladder.get() == nullptr, c.off);
        if (!c.off)
            continue;
        // The action is cleared in the input itself, so code that reads it later in the tick does
        // not act on the same press.
        EXPECT_EQ(input.getInput(io::PIAction), 0.0f);
        expectNear(direction, Vec3(0, 0, 1), 0.0f);
        EXPECT_EQ(soldier.resets, 1);
        EXPECT_EQ(soldier.fields.ladderCooldown, 1.0f);
        // The offset returns to its unset mark, so the next climb takes a new one from where the
        // soldier then stands.
        EXPECT_EQ(soldier.fields.ladderOffsetX, c_ladderOffsetUnset);
        EXPECT_EQ(groups() & 4u, 0u);
    }
}

TEST_F(LadderAndSwimmingTest, AtTheTopTheSoldierStepsOffUpAndForward)
{
    soldier.pitch = 1.0f;
    onLadder(Vec3(10.3f, 5.5f, 19.52f), 0);
    io::PlayerInput input = inputOf({{io::PIThrottle, 1.0f}});
    Vec3 direction(0, 0, 1);
    updateLadderClimb(&soldier, &input, &direction);
    EXPECT_EQ(soldier.fields.ladder.get(), nullptr);
    // From 5.5, just under the top at 6, he is moved 2 up and 1 forward: y 7.5 and z 19.52 + 1 =
    // 20.52. His sideways place of 10.3 is kept.
    expectNear(position(), Vec3(10.3f, 7.5f, 20.52f), 1e-5f);

    // The exit animation climbs on by itself.
    fresh();
    soldier.lowerState = "Lb_ClimbLadderExit";
    onLadder(Vec3(10, 5.5f, 19.52f), 0);
    input = inputOf({{io::PIThrottle, 0.0f}});
    // Both the throttle and the pitch are 0 here, so the full throttle afterwards can only come
    // from the exit state. He also stays on the ladder at the height where he stepped off above.
    updateLadderClimb(&soldier, &input, &direction);
    EXPECT_EQ(soldier.fields.ladder.get(), ladder);
    EXPECT_EQ(input.getInput(io::PIThrottle), 1.0f);
}

TEST_F(LadderAndSwimmingTest, StartingTheClimbAnimationPlacesTheSoldier)
{
    onLadder(Vec3(13, 2, 18), 2);
    // An offset left from before must not survive the start. Kept, it would give x 10.1; taken
    // anew, 13 - 10 = 3 is cut to 0.6 and gives 10.6.
    soldier.fields.ladderOffsetX = 0.1f;
    startClimbLadder(&soldier);
    EXPECT_EQ(soldier.fields.ladderContact, 0);
    // Only the upper layer is played here, while mounting through updateLadderClimb plays both.
    EXPECT_EQ(soldier.played, (std::vector<std::string>{"1 Ub_ClimbLadder1"}));
    EXPECT_EQ(soldier.fields.ladderOffsetX, 0.6f);
    expectNear(position(), Vec3(10.6f, 2, 19.52f), 1e-5f);
    EXPECT_EQ(groups() & 4u, 4u);

    // Seated in something, he gets off without a cooldown.
    IObject* seat = new PlayerObject(nullptr);
    seat->addChild(soldier.body);
    // The parent object makes the difference: a soldier who gets off on his own has a cooldown of
    // 1.0, as checked in the test of getting off.
    EXPECT_EQ(endClimbLadder(&soldier), 7);
    EXPECT_EQ(soldier.fields.ladderCooldown, 0.0f);
    EXPECT_EQ(soldier.fields.ladder.get(), nullptr);
}

TEST_F(LadderAndSwimmingTest, WaterDepthStartsAndEndsSwimming)
{
    IObject* eye = new PlayerObject(nullptr);
    struct Case {
        const char* what;
        bool swimming;
        bool dead;
        float y;
        float eyeY;
        std::vector<std::string> played;
        float yAfter;
    };
    // The water surface lies at 10.
    const Case cases[] = {
        {"swimmer in the shallows", true, false, 9.7f, 11, {"0 Lb_EndSwim", "1 Ub_EndSwim"}, 9.7f},
        {"swimmer in deep water", true, false, 8, 9, {}, 9.6f},
        {"walker in deeper water", false, false, 9.5f, 11, {"0 Lb_StartSwim", "1 Ub_StartSwim"}, 9.5f},
        {"walker with his eye under", false, false, 9.6f, 9.9f, {"0 Lb_StartSwim", "1 Ub_StartSwim"}, 9.6f},
        {"walker in the shallows", false, false, 9.6f, 11, {}, 9.6f},
        {"dead in deep water", false, true, 7, 8, {}, 9.6f},
    };
    terrain->waterLevel = 10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        soldier.eye = eye;
        soldier.lowerFlags = c.swimming ? ISoldierMotion::c_stateSwimming : 0;
        soldier.dead = c.dead;
        soldier.body->setAbsolutePosition(Vec3(0, c.y, 0));
        eye->setAbsolutePosition(Vec3(0, c.eyeY, 0));
        updateSwimming(&soldier, 0.1f);
        EXPECT_EQ(soldier.played, c.played);
        EXPECT_NEAR(position().y, c.yAfter, 1e-5f);
        EXPECT_EQ(soldier.fields.swimming, c.swimming && !c.dead);
    }

    // Nothing while climbing or without a terrain.
    fresh();
    soldier.lowerFlags = ISoldierMotion::c_stateClimbing;
    // At a depth of 5 a swimmer would be lifted, so the unchanged height shows that both calls
    // return early.
    soldier.body->setAbsolutePosition(Vec3(0, 5, 0));
    updateSwimming(&soldier, 0.1f);
    soldier.lowerFlags = 0;
    halvo::test::setTestTerrain(nullptr);
    updateSwimming(&soldier, 0.1f);
    EXPECT_TRUE(soldier.played.empty());
    EXPECT_EQ(position().y, 5.0f);
}

TEST_F(LadderAndSwimmingTest, ASwimmerCannotUseTheActionInput)
{
    for (bool swimming : {false, true}) {
        soldier.lowerFlags = swimming ? ISoldierMotion::c_stateSwimming : 0;
        io::PlayerInput input = inputOf({{io::PIAction, 1.0f}});
        clearActionWhileSwimming(&soldier, &input);
        EXPECT_EQ(input.getInput(io::PIAction), swimming ? 0.0f : 1.0f);
        // The call also writes the swimming field from the animation flags, in both directions.
        EXPECT_EQ(soldier.fields.swimming, swimming);
    }
}

} // namespace
