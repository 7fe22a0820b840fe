// AI objects on real world objects: records per side, side changes,
// temperatures, secondaries, the plug-ins' values, the information grid and
// the radio, with a clock the test sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "../Engine/Geom/FlatTerrain.h"
#include "../Engine/World/TestPlayers.h"
#include "../Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "../support/TestSupport.h"
#include "AI/AICollisionHandler.h"
#include "AI/AIGridMapSource.h"
#include "AI/AIInformationGrid.h"
#include "AI/BotManager.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIPlayer.h"
#include "AI/AIRadio.h"
#include "AI/AITemplateManagers.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AITestSupport.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIUtils/Curves.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/MemoryFileSystem.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IPortalManager.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;
using halvo::test::MessageCapture;
using halvo::test::TemplateTestWorld;

namespace aiObjectTest {
namespace {

// Drives the AI through its public calls on a small world and checks the records, grids, levels
// and threats that result. The usual path is a template made by script, a Box object, an AI object
// attached to it, and setSide, which gives the object a record that the side's grid holds by
// handle. Later tests put bots and players on such objects and feed shots, noise and damage to the
// handlers. Managers, grids and game queries are global, so the order of setup and teardown
// matters, and the clock stands still until a test writes it.
class TestClock final : public IAITimer {
public:
    float getTime() override { return now; }
    float getFrameTime() override { return 0.0f; }
    double getElapsedTime() override { return 0.0; }
    bool restart() override { return true; }
    // Tests jump this value to step over a limit, as from 12.9 to 13 for a shot fired at 10, so
    // both sides of the limit are checked without waiting. Calls that take a time as an argument
    // don't need it.
    float now = 0.0f;
};

// Fire arms and soldiers as the game would answer for them.
class FakeGame final : public IAIGameQueries {
public:
    // The object registers itself for as long as it lives and leaves null behind, not whatever was
    // set before. Keep it a local of the test, so that it is gone before the fixture is taken
    // down, and don't nest two of them: the inner one's end would unset the outer one.
    FakeGame() { AI::setGameQueries(this); }
    ~FakeGame() override { AI::setGameQueries(nullptr); }
    bool isSoldier(IObject* object) override { return soldiers.count(object) != 0; }
    // Indexing the map adds an unknown object with item 0, and isSoldier, which only counts
    // entries, then answers true for it. Tests that want an object to be no soldier must leave it
    // out of the map and have isSoldier asked first.
    int32_t getActiveItem(IObject* soldier) override { return soldiers[soldier]; }
    int32_t getRounds(IObject* fireArm) override { return rounds[fireArm]; }
    int32_t getMagazineCount(IObject*) override { return 1; }
    void addRounds(IObject* fireArm, int32_t count) override { rounds[fireArm] += count; }
    float getReloadRate(IObject*) override { return reloadRate; }
    std::map<IObject*, int32_t> soldiers;
    std::map<IObject*, int32_t> rounds;
    // Rounds per second of reloading as the armament test uses it: one second gives 3 rounds, so
    // an eighth of a second gives 0.375, less than a whole round.
    float reloadRate = 3.0f;
};

// The answer is null for a handle whose record is gone, which the tests use to see that a handle
// has gone stale. The pointer is borrowed from the manager and is not to be kept past the record's
// removal.
Information* infoOf(uint32_t handle) { return informationManager->getInformation(handle); }

// Gives each test a fresh AI with two sides and their grids, and owns the world objects made
// through object(). AI objects belong to their world object, so a test normally releases neither;
// a test that releases an object itself must first take it out of m_objects.
class AIObjectTest : public ::testing::Test {
protected:
    AIObjectTest()
    {
        // The console methods come first because the script lines below need them. The number of
        // sides is set before the grids are made for the same two sides, and both must stand
        // before a test calls setSide, whose records go into the grids.
        AI::registerAIConsoleMethods();
        AI::reset();
        AI::buildCurveSmoothStep();
        halvo::test::runAI("aiSettings.setNSides 2");
        AI::createInformationGrids(2, 8, 0.0f, 0.0f, 512.0f, 512.0f);
        // The one object template that object() builds from. Its name matters to the damage test
        // too, which gives a weapon template the same name.
        TemplateTestWorld::run("ObjectTemplate.create SimpleObject Box");
    }
    ~AIObjectTest() override
    {
        // Newest first, so that children, which tests create after their root, drop the fixture's
        // reference before the root does. The objects go before the grids and the AI because a
        // dying object takes its records out of the grids.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->release();
        AI::destroyInformationGrids();
        AI::kill();
    }

    // An AI template made by script lines run after its create line.
    AITemplate& aiTemplate(const std::string& name, const std::vector<std::string>& lines = {})
    {
        halvo::test::runAI("AITemplate.create " + name);
        // The lines run in the order given, so a plug-in's create line has to stand before the
        // addPlugIn line that names it. Empty lines are skipped to let a table of cases pass an
        // empty string for a template without flags.
        for (const std::string& line : lines)
            if (!line.empty())
                halvo::test::runAI(line);
        return *AITemplateManager::getInstance()->getTemplate(name);
    }

    IObject* object(const Vec3& position)
    {
        IObject* made = objectTemplateManager->getTemplateByName("Box")->createObject();
        made->setAbsolutePosition(position);
        // The vector holds the creation reference until the destructor releases it. The order of
        // creation can be relied on: the armament test takes front() as the vehicle it armed, and
        // the removal test takes back() as the object it made last.
        m_objects.push_back(made);
        return made;
    }

    AIObject* attach(IObject* to, AITemplate& t)
    {
        // Creates the AI object, hands it to the world object as its component and drops the
        // creation reference, so that the component slot is what keeps it alive. The returned
        // pointer is borrowed and ends with the world object. The release must stay after
        // setComponent, or the last reference could go before the object has taken its own.
        AIObject* ai = AI::createAIObject(t, to);
        to->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        ai->release();
        return ai;
    }

    AIObjectReal* real(const Vec3& position, AITemplate& t)
    {
        // The cast is unchecked, so this is for templates whose flags make an AIObjectReal. For
        // others use attach and the base type, as the flags test does with common knowledge.
        return static_cast<AIObjectReal*>(attach(object(position), t));
    }

    // Declared first, so it is built before the clock and the object list and destroyed after
    // them. The constructor's body already runs object template lines in it.
    TemplateTestWorld m_world;
    TestClock m_clock;
    std::vector<IObject*> m_objects;
};

TEST_F(AIObjectTest, TheTemplateFlagsChooseTheClass)
{
    // One row per set of template flags, with what the resulting object must answer. The marker is
    // 0 for an object that is its own primary and -1 for a secondary that has not been linked to a
    // primary yet.
    struct Case {
        const char* lines;
        bool primary;
        bool answersComponent;
        int32_t marker;
    };
    const Case cases[] = {
        {"", true, true, 0},
        {"AITemplate.secondary 1", false, true, -1},
        {"AITemplate.commonKnowledge 1", true, false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The running number keeps the names apart, so each case gets a template of its own
        // instead of meeting flags set by the case before.
        AITemplate& t = aiTemplate("Flags" + std::to_string(n++), {c.lines});
        AIObject* ai = attach(object(Vec3(10.0f, 0.0f, 10.0f)), t);
        EXPECT_EQ(ai->isPrimary(), c.primary) << c.lines;
        EXPECT_EQ(ai->queryInterface(IObjectComponent::c_iid) != nullptr, c.answersComponent) << c.lines;
        EXPECT_EQ(ai->getSecondaryMarker(), c.marker) << c.lines;
        EXPECT_EQ(ai->getSide(), 0);
        EXPECT_EQ(ai->getPlugInMask(), 0u);
        EXPECT_FALSE(ai->isPhysical() || ai->isMobile() || ai->isUnit());
    }
}

TEST_F(AIObjectTest, ANewObjectHasSideZeroAndNoInformation)
{
    AIObjectReal* ai = real(Vec3(1.0f, 0.0f, 1.0f), aiTemplate("Plain"));
    MessageCapture capture;
    EXPECT_EQ(ai->getInformation(0), 0u);
    // Asking for side 0 is reported once and answers 0. The loop below uses getHandle, which
    // answers 0 for sides without a record, side 0 included.
    EXPECT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].expression, "iSide != 0");
    for (int32_t side = 0; side <= 2; ++side)
        EXPECT_EQ(ai->getHandle(side), 0u);
    // The iterator starts at 5 so that the -1 afterwards must have been written by the call, which
    // marks the end of the list even when there are no secondaries at all.
    int32_t iterator = 5;
    EXPECT_EQ(ai->getNextSecondary(iterator), nullptr);
    EXPECT_EQ(iterator, -1);
}

// An aircraft's records, its side's and those of the sides that know it,
// are airborne: the strategic areas and the waypoint rows fly it.
TEST_F(AIObjectTest, AnAircraftsRecordsAreAirborneAndNoOthers)
{
    AIObjectReal* plane =
        real(Vec3(1.0f, 0.0f, 1.0f), aiTemplate("Flyer", {"AITemplate.addType ITAir", "AITemplate.addType ITMobile"}));
    AIObjectReal* car =
        real(Vec3(5.0f, 0.0f, 5.0f), aiTemplate("Roller", {"AITemplate.addType ITGround", "AITemplate.addType ITMobile"}));
    plane->setSide(1);
    car->setSide(1);
    // Both objects are on side 1, so the pass for side 2 asks for a record of another side's
    // object. getInformation yields one there as well, and the airborne flag has to be the same in
    // both.
    for (int32_t side : {1, 2}) {
        ASSERT_NE(infoOf(plane->getInformation(side)), nullptr);
        ASSERT_NE(infoOf(car->getInformation(side)), nullptr);
        EXPECT_TRUE(infoOf(plane->getInformation(side))->isAirborne()) << side;
        EXPECT_FALSE(infoOf(car->getInformation(side))->isAirborne()) << side;
    }
}

TEST_F(AIObjectTest, ASideChangeMovesTheRealRecordAndLeavesAKnownOne)
{
    AITemplate& t = aiTemplate("Soldierish", {"AITemplatePlugIn.create Unit SoldierUnit", "AITemplate.active Soldierish",
                                              "AITemplate.addPlugIn SoldierUnit"});
    AIObjectReal* ai = real(Vec3(100.0f, 0.0f, 100.0f), t);
    auto* unit = static_cast<AIObjectUnit*>(ai->getPlugIn(PKUnit));
    ASSERT_NE(unit, nullptr);
    ai->setSide(1);
    // The handle is kept apart from the record pointer because the two part ways at the side
    // change. Afterwards the same record is reached through side 2's handle, while this handle
    // leads to a different record of sort Known.
    const uint32_t side1 = ai->getHandle(1);
    Information* live = infoOf(side1);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->getInformationSort(), Information::Real);
    EXPECT_EQ(unit->getSideChangeStamp(), -1000.0f);
    // A value other than -1000 is written so that the check after the change proves a reset;
    // without it the stamp would have been -1000 all along.
    unit->setSideChangeStamp(0.0f);

    ai->setSide(2);
    EXPECT_EQ(ai->getSide(), 2);
    EXPECT_EQ(infoOf(ai->getHandle(2)), live);
    ASSERT_NE(infoOf(side1), nullptr);
    EXPECT_EQ(infoOf(side1)->getInformationSort(), Information::Known);
    EXPECT_EQ(unit->getSideChangeStamp(), -1000.0f);
    EXPECT_EQ(live->getOwnerSide(), 2);
    // Each side's grid holds its own view of the object.
    EXPECT_TRUE(AI::informationGrid(2, true)->contains(ai->getHandle(2)));
    EXPECT_TRUE(AI::informationGrid(1, true)->contains(side1));
}

TEST_F(AIObjectTest, AltitudeIsOverTheNearerOfGroundAndWaterAlsoAlongAWay)
{
    // The ground is at 10 and the water far below it at -50, so the object at height 20 is 10 up.
    // Water raised to 12 is then the nearer surface and leaves 20 - 12 = 8.
    halvo::test::LiveTerrain terrain(10.0f, 0, -50.0f);
    AIObjectReal* ai = real(Vec3(100.0f, 20.0f, 100.0f), aiTemplate("Flyer"));
    ai->setSide(1);
    Information* info = infoOf(ai->getHandle(1));
    ASSERT_NE(info, nullptr);
    EXPECT_FLOAT_EQ(info->getAltitude(), 10.0f);
    terrain->waterLevel = 12.0f;
    EXPECT_FLOAT_EQ(info->getAltitude(), 8.0f) << "the water is nearer";
    terrain->waterLevel = -50.0f;
    // The argument is a displacement from the object and not a point in the world: a zero vector
    // gives the altitude where it stands, and moving 40 sideways over flat ground changes nothing.
    // Going down 15 ends at height 5, which is 5 under the ground at 10.
    EXPECT_FLOAT_EQ(info->getMinAltitudeAlong(Vec3(0.0f, 0.0f, 0.0f)), 10.0f);
    EXPECT_FLOAT_EQ(info->getMinAltitudeAlong(Vec3(40.0f, 0.0f, 0.0f)), 10.0f) << "level flight";
    // Diving 15 down: the way ends 5 below the ground.
    EXPECT_NEAR(info->getMinAltitudeAlong(Vec3(0.0f, -15.0f, 0.0f)), -5.0f, 1e-3f);
}

TEST_F(AIObjectTest, ASideOutsideTheTableIsRefusedWithAWarning)
{
    AIObjectReal* ai = real(Vec3(1.0f, 0.0f, 1.0f), aiTemplate("Sided"));
    ai->setSide(1);
    // Valid sides here run from 0 to 2. Both setSide calls and the createInformation call for side
    // 3 give one warning each, three in all with no assert, and the object stays on side 1. A
    // caller that passes a bad side therefore goes on with the old one.
    MessageCapture capture;
    ai->setSide(7);
    ai->setSide(-1);
    EXPECT_EQ(ai->createInformation(0.0f, 3), 0u);
    EXPECT_EQ(ai->getSide(), 1);
    EXPECT_EQ(capture.texts(DTWarning).size(), 3u);
    EXPECT_TRUE(capture.texts(DTAssert).empty());
    EXPECT_EQ(ai->getHandle(3), 0u);
}

TEST_F(AIObjectTest, KnownKnowledgeCoolsOverTheDegenerationTime)
{
    AIObjectReal* ai = real(Vec3(1.0f, 0.0f, 1.0f), aiTemplate("Cooling", {"AITemplate.degeneration 10"}));
    ai->setSide(1);
    // The object is on side 1, so side 2's record is knowledge and not the live one. The cooling
    // is checked by handing in the time: with a degeneration of 10, 5 seconds leave 1 - 5/10 =
    // 0.5, and past 10 the value stays at 0. The live record keeps 1 at every time in the table.
    Information* known = infoOf(ai->getInformation(2));
    Information* live = infoOf(ai->getHandle(1));
    ASSERT_NE(known, nullptr);
    ASSERT_EQ(known->getInformationSort(), Information::Known);
    const struct {
        float time;
        float known;
    } cases[] = {{0.0f, 1.0f}, {5.0f, 0.5f}, {10.0f, 0.0f}, {25.0f, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(known->getTemperatureAt(c.time), c.known, 0.02f) << c.time;
        EXPECT_EQ(live->getTemperatureAt(c.time), 1.0f) << c.time;
    }
    // Raising to 0 changes nothing.
    known->raise(30.0f, 0.0f);
    EXPECT_EQ(known->getTemperatureAt(30.0f), 0.0f);
}

// A side's force map reads the real records through the grids: a live
// ground unit of its own adds +2 to its cell's mix with its strength, and a
// record of the side's own grids that has faded below 0.1 leaves the grid.
TEST_F(AIObjectTest, TheForceMapReadsTheRecordsOfTheGrids)
{
    AITemplate& t = aiTemplate("Trooper", {"AITemplatePlugIn.create Unit TrooperUnit", "AITemplate.active Trooper",
                                           "AITemplate.addType ITUnit", "AITemplate.addType ITGround",
                                           "AITemplate.basicTemp 2", "AITemplate.addPlugIn TrooperUnit"});
    AIObjectReal* trooper = real(Vec3(100.0f, 0.0f, 100.0f), t);
    trooper->setSide(1);
    Information* live = infoOf(trooper->getHandle(1));
    ASSERT_NE(live, nullptr);
    static_cast<AIObjectUnit*>(trooper->getPlugIn(PKUnit))->getBattleStrengths().at(0) = 3;
    // The plug-in's part of the record is separate from the plug-in on the object. The battle
    // strength of 3 is set on the object's side and the factor of 1 on the record's side, and
    // describeRecord below brings both together.
    auto* unitRecord = static_cast<UnitInformation*>(live->getPlugIn(IPIIndexUnit));
    ASSERT_NE(unitRecord, nullptr);
    unitRecord->setStrengthFactor(1.0f, 0.0f);

    AIGridMapSource source;
    SAIMapObject read;
    // The handle is a plain argument that describeRecord copies through, so 7 need not belong to
    // this record. The type mask has one bit per type, which is why ITGround is tested by a shift.
    ASSERT_TRUE(AIGridMapSource::describeRecord(*live, 7, read));
    EXPECT_EQ(read.side, 1);
    EXPECT_EQ(read.handle, 7);
    EXPECT_FLOAT_EQ(read.value, 1.0f);
    EXPECT_FLOAT_EQ(read.basicTemperature, 2.0f);
    EXPECT_TRUE(read.hasUnit);
    EXPECT_FLOAT_EQ(read.battle[0], 3.0f);
    EXPECT_NE(read.types & (1u << ai::ITGround), 0u);
    EXPECT_FLOAT_EQ(read.x, 100.0f);

    // The owner tells the map which sides are friend and foe. Leaving the strategic step empty
    // means that the two maps checked below get their values from the trooper's record and not
    // from the owner.
    struct Side1 final : ISAIMapOwner {
        bool isOwnSide(int32_t side) const override { return side == 1; }
        bool isEnemySide(int32_t side) const override { return side == 2; }
        void computeStrategicValues(SituationTable&, SituationTable&) override {}
    } owner;
    SAIMap map(1, 2, 2, 0, 0, 512, 512);
    EXPECT_TRUE(map.update(source, owner, 10.0f));
    // The trooper at 100/100 lies in the cell 0/0 of the map. Only the sign is checked, since the
    // smoothing spreads the value and the exact number depends on the neighbouring cells.
    EXPECT_GT(map.getUnitMixMap()(0, 0), 0.0f) << "the mix is smoothed from the unit's +2";
    EXPECT_GT(map.getFriendlyForcesMap()(0, 0), 0.0f);

    // Side 2 knows the trooper from before; once that knowledge has cooled
    // its record leaves side 2's grid as the map collects.
    AIObjectReal* cooling = real(Vec3(300.0f, 0.0f, 300.0f), aiTemplate("Cooling", {"AITemplate.degeneration 10"}));
    cooling->setSide(1);
    const uint32_t known = cooling->getInformation(2);
    ASSERT_TRUE(AI::informationGrid(2, false)->contains(known));
    std::vector<int32_t> handles;
    source.collectHandles(2, handles);
    EXPECT_NE(std::find(handles.begin(), handles.end(), int32_t(known)), handles.end());
    // At 25 seconds knowledge with a degeneration of 10 is at 0, below the limit of 0.1.
    // Collecting is thus no pure read: the second call leaves the faded record out of the list and
    // also takes it out of the grid, as the last check shows.
    m_clock.now = 25.0f;
    // Without this the handle found by the first collection could still be in the list and would
    // hide that the second one left it out.
    handles.clear();
    source.collectHandles(2, handles);
    EXPECT_EQ(std::find(handles.begin(), handles.end(), int32_t(known)), handles.end());
    EXPECT_FALSE(AI::informationGrid(2, false)->contains(known));
}

TEST_F(AIObjectTest, RemovedRecordsAndGoneObjectsLeaveNoHandleBehind)
{
    AITemplate& t = aiTemplate("Gone");
    AIObjectReal* ai = real(Vec3(200.0f, 0.0f, 200.0f), t);
    ai->setSide(1);
    const uint32_t known = ai->getInformation(2);
    ai->removeInformation(2);
    // The repeated call is deliberate: removing a side's record that is already gone must do no
    // harm. The object's handle for that side reads 0 afterwards, while the saved old handle finds
    // no record.
    ai->removeInformation(2);
    EXPECT_EQ(infoOf(known), nullptr);
    EXPECT_EQ(ai->getHandle(2), 0u);
    EXPECT_FALSE(AI::informationGrid(2, false)->contains(known));

    // The object goes: its handles go stale and leave the grids.
    const uint32_t own = ai->getHandle(1);
    IObject* gone = m_objects.back();
    // Taken off the list first, because the fixture's destructor would otherwise release the
    // object a second time. After the release ai is dangling as well, so the handle was read
    // beforehand and everything below works from that number.
    m_objects.pop_back();
    gone->release();
    EXPECT_EQ(infoOf(own), nullptr);
    std::vector<uint32_t> found;
    AI::informationGrid(1, false)->collectInRadius(200.0f, 200.0f, 75.0f, found, nullptr);
    EXPECT_TRUE(found.empty());
}

TEST_F(AIObjectTest, ASecondarysSideChangeMovesItsPrimaryAndSiblings)
{
    AITemplate& body = aiTemplate("Body");
    AITemplate& part = aiTemplate("Part", {"AITemplate.secondary 1"});
    IObject* root = object(Vec3(50.0f, 0.0f, 50.0f));
    IObject* turret = object(Vec3(0.0f, 0.0f, 0.0f));
    IObject* seat = object(Vec3(0.0f, 0.0f, 0.0f));
    // The parts are hung on the root and given their AI objects before init, since it is
    // primary->init() that finds them and links them to the primary. Attaching a part later would
    // leave it without a primary in this test.
    root->addChild(turret);
    root->addChild(seat);
    AIObject* primary = attach(root, body);
    AIObject* first = attach(turret, part);
    AIObject* second = attach(seat, part);
    primary->init();
    ASSERT_TRUE(primary->hasSecondaries());
    EXPECT_EQ(first->getPrimary(), primary);
    EXPECT_EQ(second->getPrimary(), primary);

    // The call goes in at one part, reaches the primary and from there the other part, so a whole
    // vehicle changes side together whichever of its objects is told. A part still gets a record
    // and handle of its own, but only the primary's handle is filed in the grid.
    first->setSide(2);
    EXPECT_EQ(primary->getSide(), 2);
    EXPECT_EQ(second->getSide(), 2);
    // Secondaries stay out of the grids.
    EXPECT_TRUE(AI::informationGrid(2, false)->contains(static_cast<AIObjectReal*>(primary)->getHandle(2)));
    EXPECT_FALSE(AI::informationGrid(2, false)->contains(static_cast<AIObjectReal*>(first)->getHandle(2)));
}

TEST_F(AIObjectTest, SoundRadiusRisesWithSpeedToMaxSpeed)
{
    AITemplateMobile t;
    // Only the top speed is set; the radii come out at 10 at rest and 100 at full speed. Between
    // them the rise is linear, so half speed gives 10 + 90 * 0.5 = 55, and beyond the top speed
    // the radius stays at 100.
    t.m_maxSpeed = 20.0f;
    const struct {
        float speed;
        float radius;
    } cases[] = {{0.0f, 10.0f}, {10.0f, 55.0f}, {20.0f, 100.0f}, {40.0f, 100.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AIObjectMobile::soundRadius(t, c.speed), c.radius) << c.speed;
}

TEST_F(AIObjectTest, WeaponsTakeTheirActivationSlots)
{
    using namespace tovi::kov2::io;
    // An activation input of the menu row decides the slot, from 0 for PIMenuSelect1 to 7 for
    // PIMenuSelect8. The fire input is looked at only when there is no activation input, with 0
    // for PIFire and 1 for PIAltFire. An activation input outside the menu row gives -1, even if
    // the fire input would have named a slot.
    const struct {
        PlayerInputMap activate;
        PlayerInputMap fire;
        int32_t index;
    } cases[] = {{PIMenuSelect1, PINone, 0}, {PIMenuSelect8, PINone, 7}, {PINone, PIFire, 0},
                 {PINone, PIAltFire, 1}, {PIFire, PIFire, -1}};
    for (const auto& c : cases) {
        WeaponTemplate weapon("W", 6);
        weapon.m_weaponActivate = c.activate;
        weapon.m_weaponFire = c.fire;
        EXPECT_EQ(AIObjectArmament::activationIndex(weapon), c.index) << int(c.activate);
    }
}

TEST_F(AIObjectTest, ArmamentSlotsActiveWeaponAndReloads)
{
    FakeGame game;
    AITemplate& t = aiTemplate("Armed", {"AITemplatePlugIn.create Armament Arms", "AITemplatePlugIn.create Unit ArmedUnit",
                                         "AITemplate.active Armed", "AITemplate.addPlugIn Arms",
                                         "AITemplate.addPlugIn ArmedUnit"});
    AIObjectReal* ai = real(Vec3(1.0f, 0.0f, 1.0f), t);
    auto* arms = static_cast<AIObjectArmament*>(ai->getPlugIn(PKArmament));
    WeaponTemplate rifle("Rifle", 6);
    // Both guns share this template and so the slot 1. When setWeapons meets two weapons for one
    // slot the later in the list keeps it, which is why getWeapon(1) answers the second.
    rifle.m_weaponActivate = tovi::kov2::io::PIMenuSelect2;
    IObject* firstGun = object(Vec3(0.0f, 0.0f, 0.0f));
    IObject* secondGun = object(Vec3(0.0f, 0.0f, 0.0f));
    WeaponFireArm* first = AI::createWeaponComponent(rifle, firstGun);
    WeaponFireArm* second = AI::createWeaponComponent(rifle, secondGun);
    arms->setWeapons({first, second});
    EXPECT_EQ(arms->getWeapon(1), second);
    EXPECT_EQ(arms->getActiveWeaponIndex(), 1);

    // A soldier's active item 0 is no weapon.
    game.soldiers[m_objects.front()] = 0;
    EXPECT_EQ(arms->getActiveWeaponIndex(), -1);
    // A soldier's items count from 1 and slots from 0, so item 3 is slot 2. The index is given
    // although no weapon sits in that slot, so a caller has to allow for an empty one.
    game.soldiers[m_objects.front()] = 3;
    EXPECT_EQ(arms->getActiveWeaponIndex(), 2);

    // Reloads in small steps give the rounds of one step.
    game.rounds[firstGun] = 0;
    game.rounds[secondGun] = 0;
    // Eight steps of 0.125 add up to exactly 1 in binary, so both guns reload for the same time.
    // At 3 rounds a second a single step is worth 0.375 rounds; the part below a whole round must
    // be carried over, or the first gun would stay at 0.
    for (int i = 0; i < 8; ++i)
        first->simulateReload(0.125f);
    second->simulateReload(1.0f);
    EXPECT_EQ(game.rounds[firstGun], game.rounds[secondGun]);
    EXPECT_EQ(game.rounds[secondGun], 3);

    // A template total of 0 reads as full ammunition.
    ai->setSide(1);
    auto* unit = static_cast<UnitInformation*>(infoOf(ai->getHandle(1))->getPlugIn(IPIIndexUnit));
    ASSERT_NE(unit, nullptr);
    // This writes to the shared template and not to the one object. The time is passed in, and the
    // ratio of 1 shows that a total of 0 is never used as a divisor.
    static_cast<AIObjectUnit*>(ai->getPlugIn(PKUnit))->getTemplate()->m_totalAmmunition = 0;
    EXPECT_EQ(unit->getAmmunitionRatio(100.0f), 1.0f);
    // createWeaponComponent hands its caller a reference, which is given back here after the last
    // use of the guns.
    first->release();
    second->release();
}

// ---- the grid ----

TEST_F(AIObjectTest, GridFilesElementsByPositionAndRadius)
{
    AITemplate& t = aiTemplate("Point");
    AIObjectReal* inside = real(Vec3(100.0f, 0.0f, 100.0f), t);
    // This point is outside the area of 0 to 512 on both axes. It is still filed in exactly one
    // cell and a search beyond the edge must find it: from -40/590 it is about 14.1 away, within
    // the radius of 20.
    AIObjectReal* outside = real(Vec3(-50.0f, 0.0f, 600.0f), t);
    inside->setSide(1);
    outside->setSide(1);
    AIInformationGrid& grid = *AI::informationGrid(1, false);
    EXPECT_EQ(grid.cellCountOf(inside->getHandle(1)), 1u);
    EXPECT_EQ(grid.cellCountOf(outside->getHandle(1)), 1u);

    std::vector<uint32_t> found;
    grid.collectInRadius(-40.0f, 590.0f, 20.0f, found, nullptr);
    EXPECT_EQ(found, std::vector<uint32_t>{outside->getHandle(1)});
    found.clear();
    // Radius 0 and distance exactly 0: strictly inside only.
    grid.collectInRadius(100.0f, 100.0f, 0.0f, found, nullptr);
    EXPECT_TRUE(found.empty());
    // Unlike the radius search, the box counts its edges: the point sits right on the corner
    // 100/100 and is found. collectAll below gives the handles in rising order, which makes its
    // result independent of the cells.
    grid.collectInBox(90.0f, 90.0f, 100.0f, 100.0f, found, nullptr);
    EXPECT_EQ(found, std::vector<uint32_t>{inside->getHandle(1)});
    found.clear();
    grid.collectAll(found, nullptr, nullptr);
    EXPECT_EQ(found.size(), 2u);
    EXPECT_LT(found[0], found[1]);
}

TEST_F(AIObjectTest, GridSkipsAndPurgesDeadRecords)
{
    AIObjectReal* ai = real(Vec3(100.0f, 0.0f, 100.0f), aiTemplate("Dead"));
    ai->setSide(1);
    const uint32_t handle = ai->getHandle(1);
    // A grid of the test's own, next to the side's global one. Nobody but the test adds to it, so
    // it isn't told when the record is removed and is left holding a dead handle.
    AIInformationGrid grid(1, 8, 8, 0.0f, 0.0f, 512.0f, 512.0f);
    grid.addOrUpdate(handle);
    // The record dies behind the grid's back.
    Information* live = infoOf(handle);
    // The manager forgets the handle but doesn't free the record, so the pointer is fetched before
    // this call and deleted at the end of the test.
    informationManager->removeInformation(handle);
    MessageCapture capture;
    std::vector<uint32_t> found;
    grid.collectInRadius(100.0f, 100.0f, 50.0f, found, nullptr);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(capture.contains(DTWarning, "Invalid information found in AIInformationGrid!"));
    // A filter that accepts everything, so that a missing handle can only be the grid's doing. The
    // radius search skips and reports the dead record; after collectAll it is gone from the grid.
    struct Everything : AIInformationFilter {
        bool accept(const Information&) const override { return true; }
    } everything;
    grid.collectAll(found, &everything, nullptr);
    EXPECT_FALSE(grid.contains(handle));
    // Its handle is stale now: the object no longer reaches the record.
    delete live;
}

// ---- the radio ----

class RadioBots final : public IBotManager {
public:
    // Bare answers the radio can ask a bot for: its team, its player's id and the handle of its
    // record, through which its position is found. A handle of 0 means that the bot has no record.
    struct RadioBot final : Bot {
        bool isDeactivated() const override { return false; }
        void setViewDistance(float) override {}
        void setPlayerName(const std::string&) override {}
        int32_t getTeam() const override { return team; }
        int32_t getPlayerId() const override { return id; }
        uint32_t getInformation() const override { return handle; }
        int32_t team = 1;
        int32_t id = 0;
        uint32_t handle = 0;
    };
    uint32_t getBotCount() override { return 2; }
    uint32_t getNumberOfActiveBots() override { return 2; }
    uint32_t getNumberOfDeactivatedBots() override { return 0; }
    Bot* getBotOfObject(IAIObject*) override { return nullptr; }
    Bot* getBot(uint32_t index) override { return &bots[index]; }
    // Answers null from index 2 on, whereas getBot indexes the array unchecked and must be given 0
    // or 1. The counts above have to match the array's size for the same reason.
    Bot* getBotOrNull(uint32_t index) override { return index < 2 ? &bots[index] : nullptr; }
    Bot* getBotOfPlayerId(int32_t) override { return nullptr; }
    Bot* findBotByName(const std::string&) override { return nullptr; }
    Bot* getLastAddedBot() override { return nullptr; }
    void onEquipmentChanged(int32_t, IAIObject*) override {}
    void onBotKilled(int32_t) override {}
    void onBotSpawned(int32_t) override {}
    void addDamage(float, uint32_t, uint32_t) override {}
    IObject* getVehicleWantedBy(IPlayer*) override { return nullptr; }
    void onPlayerUsedBotVehicle(IPlayer*, IPlayer*) override {}
    bool reset() override { return true; }
    void setShowBotSense(bool) override {}
    bool getShowBotSense() override { return false; }
    RadioBot bots[2];
};

TEST_F(AIObjectTest, RadioLevelsRiseWithMessagesAndDecayWithTime)
{
    RadioBots bots;
    // Bot 1 is the sender: messages below carry the id 7, and its level must stay at 0. Bot 0 is
    // the listener, and it alone gets a record.
    bots.bots[1].id = 7;
    AIObjectReal* ai = real(Vec3(135.0f, 0.0f, 100.0f), aiTemplate("Listener"));
    ai->setSide(1);
    bots.bots[0].handle = ai->getHandle(1);
    AIRadio radio(2);
    ASSERT_TRUE(radio.subscribe(ai::RMRoger, 10.0f, 0.5f));

    // The last argument lifts the limit of distance: the listener at 135/100 is about 168 away
    // from the origin, far beyond 70, and still hears. Each message closes the gap to 1 by the
    // gain of 0.5, from 0 to 0.5 and then to 0.75, so the level can't pass 1.
    radio.sendMessage(ai::RMRoger, 1, 7, Vec3(0.0f, 0.0f, 0.0f), 70.0f, true);
    EXPECT_FLOAT_EQ(radio.getMessageLevel(ai::RMRoger, 0), 0.5f);
    radio.sendMessage(ai::RMRoger, 1, 7, Vec3(0.0f, 0.0f, 0.0f), 70.0f, true);
    EXPECT_FLOAT_EQ(radio.getMessageLevel(ai::RMRoger, 0), 0.75f);
    // The sender and the other team take nothing.
    EXPECT_EQ(radio.getMessageLevel(ai::RMRoger, 1), 0.0f);
    radio.sendMessage(ai::RMRoger, 2, 9, Vec3(0.0f, 0.0f, 0.0f), 70.0f, true);
    EXPECT_FLOAT_EQ(radio.getMessageLevel(ai::RMRoger, 0), 0.75f);

    // Decay waits for half a second of AI time, then takes it all.
    radio.setLastDecayTime(0.0);
    radio.update(0.3);
    EXPECT_FLOAT_EQ(radio.getMessageLevel(ai::RMRoger, 0), 0.75f);
    // A period of 10 seconds makes a decay of 0.1 a second. The call at 0.3 came too early and
    // took nothing, so this one accounts for the whole 0.5 since the last decay: 0.75 - 0.05 =
    // 0.7. The next, 19.5 seconds on, would take 1.95 and stops at 0.
    radio.update(0.5);
    EXPECT_FLOAT_EQ(radio.getMessageLevel(ai::RMRoger, 0), 0.7f);
    radio.update(20.0);
    EXPECT_EQ(radio.getMessageLevel(ai::RMRoger, 0), 0.0f);

    // 35 away within radius 70 raises 0 to 1; beyond the radius nothing.
    radio.sendMessage(ai::RMRoger, 1, 7, Vec3(100.0f, 0.0f, 100.0f), 70.0f, false);
    EXPECT_FLOAT_EQ(radio.getMessageLevel(ai::RMRoger, 0), 1.0f);
    // The first call takes 0.1 for the second since 20, the next takes the rest over 19 seconds.
    // The level has to be back at 0 before the last message, or its lack of effect couldn't be
    // told from what was there.
    radio.update(21.0);
    radio.update(40.0);
    radio.sendMessage(ai::RMRoger, 1, 7, Vec3(300.0f, 0.0f, 100.0f), 70.0f, false);
    EXPECT_EQ(radio.getMessageLevel(ai::RMRoger, 0), 0.0f);
}

TEST_F(AIObjectTest, RadioRefusesKindsOutsideAndEndlessRates)
{
    AIRadio radio(1);
    MessageCapture capture;
    // A kind outside the table and periods of 0 or less are refused with one warning each. The
    // rate is one over the period, so 0 has no usable rate and a negative one would make levels
    // grow. A refused call leaves the kind unsubscribed.
    EXPECT_FALSE(radio.subscribe(60));
    EXPECT_FALSE(radio.subscribe(ai::RMRoger, 0.0f));
    EXPECT_FALSE(radio.subscribe(ai::RMRoger, -2.0f));
    EXPECT_EQ(capture.texts(DTWarning).size(), 3u);
    EXPECT_FALSE(radio.isSubscribed(ai::RMRoger));
    // The defaults match a period of 10, as 1/10 gives the rate of 0.1, and a gain of 0.5.
    EXPECT_TRUE(radio.subscribe(ai::RMRoger));
    EXPECT_FLOAT_EQ(radio.getDecayRate(ai::RMRoger), 0.1f);
    EXPECT_FLOAT_EQ(radio.getGain(ai::RMRoger), 0.5f);
}

// ---- the plug-in properties ----

using PlugInConsoleTest = halvo::test::AIConsoleTestBase;
using halvo::test::runAI;

TEST_F(PlugInConsoleTest, PropertiesAreFoundOnlyForTheActiveKind)
{
    // The plug-in template created last is the active one, and a property line is looked up among
    // those of its kind. A property of another kind is answered as unknown, which is why the same
    // line can fail here and succeed after the next create.
    runAI("AITemplatePlugIn.create Mobile M");
    EXPECT_EQ(runAI("AITemplatePlugIn.maxSpeed"), "0");
    EXPECT_EQ(runAI("AITemplatePlugIn.coverValue"), "Unknown object or method!");
    runAI("AITemplatePlugIn.create ControlInfo C");
    EXPECT_EQ(runAI("AITemplatePlugIn.driveControls"), "8388608");
    EXPECT_EQ(runAI("AITemplatePlugIn.maxClimbAngle"), "Unknown object or method!");
    // Degrees are given and radians stored. 90 becomes half of pi, while 400 and -400 are cut to
    // pi and -pi; wrapping 400 around would have given 40 degrees instead.
    runAI("AITemplatePlugIn.setCameraRelativeMaxRotationDeg 90/400/-400");
    auto* control = static_cast<AITemplateControlInfo*>(AITemplatePlugInManager::getInstance()->getTemplate("C"));
    EXPECT_FLOAT_EQ(control->m_cameraMaxRotation.x, c_pi / 2.0f);
    EXPECT_FLOAT_EQ(control->m_cameraMaxRotation.y, c_pi);
    EXPECT_FLOAT_EQ(control->m_cameraMaxRotation.z, -c_pi);
    runAI("AITemplatePlugIn.create ControlInfo3d C3");
    // The 3d kind answers its own throttleSensitivity and also maxClimbAngle, which the plain
    // ControlInfo refused above.
    EXPECT_EQ(runAI("AITemplatePlugIn.throttleSensitivity"), "0");
    EXPECT_EQ(runAI("AITemplatePlugIn.maxClimbAngle"), "0");
    runAI("AITemplatePlugIn.create Unit U");
    EXPECT_EQ(runAI("AITemplatePlugIn.equipmentType"), "777");
    EXPECT_EQ(runAI("AITemplatePlugIn.selectKey"), "PIMenuSelect1");
}

TEST_F(PlugInConsoleTest, StrengthsOutsideTheirTablesAreReportedAndNotStored)
{
    runAI("AITemplatePlugIn.create Physical P");
    MessageCapture capture;
    runAI("AITemplatePlugIn.setStrType CSTAir");
    EXPECT_EQ(runAI("AITemplatePlugIn.getStrType"), "5");
    runAI("AITemplatePlugIn.setStrType CSTNumberOfTypes");
    // The type is stored although it was reported, so the property reads 6 after the assert. The
    // strength tables below behave differently and drop a value whose index is outside.
    EXPECT_EQ(runAI("AITemplatePlugIn.getStrType"), "6");
    EXPECT_TRUE(capture.contains(DTAssert, "Invalid strenght type. Check the log for the error."));

    runAI("AITemplatePlugIn.create Unit U");
    auto* unit = static_cast<AITemplateUnit*>(AITemplatePlugInManager::getInstance()->getTemplate("U"));
    capture.clear();
    for (const char* line : {"AITemplatePlugIn.setBattleStrength 6 9", "AITemplatePlugIn.setBattleStrength -1 9",
                             "AITemplatePlugIn.setStrategicStrength 2 9"})
        runAI(line);
    EXPECT_EQ(capture.texts(DTAssert).size(), 3u);
    runAI("AITemplatePlugIn.setBattleStrength 5 9");
    // Index 5 is the last of the six battle strengths and index 1 the last of the two strategic
    // ones. The unchanged counts show that the refused indices 6, -1 and 2 have not made the
    // tables grow.
    EXPECT_EQ(unit->getBattleStrength(5), 9);
    EXPECT_EQ(unit->getBattleStrengthCount(), 6u);
    EXPECT_EQ(unit->getStrategicStrengthCount(), 2u);
}

// ---- player views ----

TEST(AIPlayerView, AViewWithoutPlayerAnswersAsForNone)
{
    MessageCapture capture;
    // Without a player the view reports an assert but can still be used: it answers null, an empty
    // name and no vehicle, so callers that got such a view need no check of their own for these
    // calls.
    AIPlayer view(nullptr);
    EXPECT_TRUE(capture.contains(DTAssert, "NULL Player not accepted!"));
    EXPECT_EQ(view.getPlayer(), nullptr);
    EXPECT_EQ(view.getName(), "");
    EXPECT_EQ(view.getVehicleAIObject(), nullptr);
    // Every view without a camera answers the one identity.
    const Mat4& eye = view.getCameraTransform();
    EXPECT_EQ(&eye, &AIPlayer::defaultTransform());
    // The view here is a temporary that dies at the end of the line. Comparing addresses proves
    // that the matrix isn't a member of the view, so the reference stays good after the view is
    // gone.
    EXPECT_EQ(&AIPlayer(nullptr).getCameraTransform(), &eye);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(eye.m[i][j], i == j ? 1.0f : 0.0f);
}

} // namespace
} // namespace aiObjectTest

namespace aiObjectTest {
namespace {

// A bot that counts the threats it is given.
class ThreatenedBot final : public Bot {
public:
    ThreatenedBot(int32_t side, uint32_t equipment) : m_side(side), m_equipment(equipment) {}
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    int32_t getTeam() const override { return m_side; }
    uint32_t getCurrentEquipment() const override { return m_equipment; }
    void addThreat(const ThreatRecord& threat, int32_t information) override
    {
        threats.push_back(threat);
        // The alarms in this test carry no record of the shooter, hence -1. A direct hit does pass
        // one, as AHitWarnsTheBotInTheHitVehicleAndCountsForTheShooter checks.
        EXPECT_EQ(information, -1);
    }
    std::vector<ThreatRecord> threats;

private:
    int32_t m_side;
    uint32_t m_equipment;
};

} // namespace

TEST_F(AIObjectTest, ShotsAlarmEnemyBotsNearTheShooterOrThePath)
{
    AITemplate& t = aiTemplate("Trooper");
    AIObject* shooter = real(Vec3(100.0f, 0.0f, 100.0f), t);
    shooter->setSide(1);
    BotManager bots;
    // Each bot is checked against two alarms, so it has two expected counts: one for the sound of
    // firing near the shooter, one for the path of the shot.
    struct Placed {
        Vec3 at;
        int32_t side;
        size_t fireAlarms;
        size_t pathAlarms;
    };
    // Fired from (100, 100) towards (200, 100).
    const Placed placed[] = {
        {Vec3(149.9f, 0.0f, 100.0f), 2, 1, 1},   // 49.9 from the shooter, on the path
        {Vec3(100.0f, 0.0f, 150.0f), 2, 0, 0},   // 50 away, off the path
        {Vec3(180.0f, 5.0f, 109.9f), 2, 0, 1},   // 9.9 beside the path (height ignored)
        {Vec3(180.0f, 0.0f, 110.0f), 2, 0, 0},   // 10 beside it
        {Vec3(205.0f, 0.0f, 100.0f), 2, 0, 1},   // 5 beyond its end
        {Vec3(110.0f, 0.0f, 100.0f), 1, 0, 0},   // the shooter's own side
    };
    std::vector<ThreatenedBot*> threatened;
    for (const Placed& p : placed) {
        AIObject* vehicle = real(p.at, t);
        vehicle->setSide(p.side);
        auto bot = std::make_unique<ThreatenedBot>(p.side, vehicle->getInformation(p.side));
        // The raw pointer is taken before the move, since the manager owns the bot from createBot
        // on. It stays good as long as the manager does.
        threatened.push_back(bot.get());
        bots.createBot(std::move(bot));
    }
    AICollisionHandler handler(8);
    const Vec3 from(100.0f, 0.0f, 100.0f);
    // With false at the end only the distance to the shooter counts, and it must be below 50: 49.9
    // is alarmed and 50 is not.
    handler.alarm(shooter, 1, from, Vec3(100.0f, 1.0f, 100.0f), false);
    for (size_t i = 0; i < threatened.size(); ++i)
        EXPECT_EQ(threatened[i]->threats.size(), placed[i].fireAlarms) << "fired, bot " << i;
    for (ThreatenedBot* bot : threatened)
        bot->threats.clear();
    // With true the distance to the line from shooter to impact counts, and it must be below 10 on
    // the ground plane. The line ends at 200, so the bot at 205 is measured from that end, 5 away.
    // The threats are cleared before this so that the two alarms aren't added up.
    handler.alarm(shooter, 1, from, Vec3(200.0f, 0.0f, 100.0f), true);
    for (size_t i = 0; i < threatened.size(); ++i)
        EXPECT_EQ(threatened[i]->threats.size(), placed[i].pathAlarms) << "path, bot " << i;
    ASSERT_FALSE(threatened[0]->threats.empty());
    EXPECT_EQ(threatened[0]->threats[0].hit, 0);
    EXPECT_EQ(threatened[0]->threats[0].to.x, 200.0f);
}

TEST_F(AIObjectTest, ATrackedShotFinishesAtItsTargetDistanceAndDamageStaysWithinThePossible)
{
    IObject* projectile = object(Vec3(0.0f, 10.0f, 0.0f));
    AICollisionHandler handler(2);
    // The handler has records for bots 0 and 1. The shot starts at x = 0 and aims at x = 30, so it
    // counts as finished once it has come 30 from its start, whether or not it met anything.
    handler.trackShot(1, projectile, Vec3(30.0f, 10.0f, 0.0f));
    handler.trackShot(2, projectile, Vec3()) ;  // no record for bot 2
    EXPECT_EQ(handler.getShot(2), nullptr);
    projectile->setAbsolutePosition(Vec3(20.0f, 14.0f, 0.0f));
    handler.update();
    EXPECT_FALSE(handler.isShotFinished(1));
    EXPECT_EQ(handler.getShot(1)->lastPosition.x, 20.0f);
    projectile->setAbsolutePosition(Vec3(31.0f, 9.0f, 0.0f));
    handler.update();
    ASSERT_TRUE(handler.isShotFinished(1));
    EXPECT_EQ(handler.getShot(1)->endPosition.x, 31.0f);
    // The update that finishes the shot writes the end position and leaves the last one alone, so
    // the pair 20 and 31 tells where it crossed the target distance. The apex is the greatest
    // height seen, 14 from the first step, and isn't lowered by the 9 of the second.
    EXPECT_EQ(handler.getShot(1)->lastPosition.x, 20.0f);
    EXPECT_EQ(handler.getShot(1)->apexHeight, 14.0f);
    handler.clearBotCollision(1);
    EXPECT_FALSE(handler.getShot(1)->active);

    // The arguments are the damage done, the damage possible and the new hit. 10 + 20 reaches 30
    // exactly and counts; 10 + 20.5 would pass it, and the hit is then dropped whole instead of
    // being cut to the limit.
    EXPECT_EQ(AICollisionHandler::countDamage(10.0f, 30.0f, 20.0f), 30.0f);
    EXPECT_EQ(AICollisionHandler::countDamage(10.0f, 30.0f, 20.5f), 10.0f) << "not counted at all";
}

} // namespace aiObjectTest

namespace aiObjectTest {
namespace {

// A portal mesh given its portals' vertices.
class TestPortalMesh final : public IPortalMesh {
public:
    // Serves measurePortals from plain lists of vertices. Counting references does nothing and
    // answers 1, because the mesh lives on the test's stack and must not be deleted by a release.
    // getPortalVertex answers a reference into the lists, good as long as the mesh is.
    explicit TestPortalMesh(std::vector<std::vector<Vec3>> portals) : m_portals(std::move(portals)) {}
    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t) override { return nullptr; }
    int32_t getPortalCount() override { return int32_t(m_portals.size()); }
    int32_t getPortalVertexCount(int32_t portal) override { return int32_t(m_portals[size_t(portal)].size()); }
    void getPortalPolygon(int32_t portal, std::vector<Vec3>& out) override { out = m_portals[size_t(portal)]; }
    const Vec3& getPortalVertex(int32_t portal, int32_t vertex) override
    {
        return m_portals[size_t(portal)][size_t(vertex)];
    }

private:
    std::vector<std::vector<Vec3>> m_portals;
};

} // namespace
} // namespace aiObjectTest

using aiObjectTest::TestPortalMesh;

TEST(AICoverPortals, CentreNormalAndSideExtentsOfEachPortal)
{
    struct Case {
        const char* name;
        std::vector<Vec3> vertices;
        Vec3 centre;
        Vec3 normal;
        float right;
        float left;
    };
    // The centre is the mean of the vertices, and right and left are the greatest and least
    // offsets from it along the portal's side. In the triangle the centre is at x = 4/3 and the
    // side runs along -x: the vertex at 0 lies 4/3 to the right, those at 2 lie -2/3, which is to
    // the left.
    const Case cases[] = {
        // A door in the x-y plane: it faces -z, its side runs along -x.
        {"door", {{-1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {-1, 2, 0}}, {0, 1, 0}, {0, 0, -1}, 1.0f, -1.0f},
        // Lopsided: more of it lies on the right of its centre.
        {"triangle", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, {4.0f / 3, 2.0f / 3, 0}, {0, 0, -1}, 4.0f / 3, -2.0f / 3},
        // A gap in a wall along z: it faces -x and reaches along z.
        {"side gap", {{5, 0, 1}, {5, 0, -1}, {5, 3, -1}, {5, 3, 1}}, {5, 1.5f, 0}, {-1, 0, 0}, 1.0f, -1.0f},
        // A vertical sliver: no width, and no normal to measure it by.
        {"sliver", {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, {0, 1, 0}, {0, 0, 0}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPortalMesh mesh({c.vertices});
        std::vector<AITemplateCover::PortalInfo> portals;
        AI::measurePortals(mesh, portals);
        ASSERT_EQ(portals.size(), 1u);
        const AITemplateCover::PortalInfo& p = portals[0];
        for (auto [got, want] : {std::pair{p.centre, c.centre}, std::pair{p.normal, c.normal}}) {
            EXPECT_NEAR(got.x, want.x, 1e-5f);
            EXPECT_NEAR(got.y, want.y, 1e-5f);
            EXPECT_NEAR(got.z, want.z, 1e-5f);
        }
        EXPECT_NEAR(p.right, c.right, 1e-5f);
        EXPECT_NEAR(p.left, c.left, 1e-5f);
    }
}

TEST(AICoverRecords, AIMeshFilesHoldTheirCountOfTriangles)
{
    // Two triangles, little-endian count and floats.
    std::vector<uint8_t> file = {2, 0};
    // A triangle is nine floats, 36 bytes, so 18 make two. Each float holds half its own index, so
    // a value tells where it was read from: the x of the first triangle's second vertex is float
    // 3, or 1.5, and the last z is float 17, or 8.5.
    for (int i = 0; i < 18; ++i) {
        const float value = float(i) * 0.5f;
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // The bytes are shifted out lowest first, which makes the file little-endian whatever the
        // order of the machine.
        for (int b = 0; b < 4; ++b)
            file.push_back(uint8_t(bits >> (8 * b)));
    }
    std::vector<std::array<Vec3, 3>> records;
    ASSERT_TRUE(AI::readCoverRecords(file.data(), file.size(), records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][1].x, 1.5f);
    EXPECT_EQ(records[1][2].z, 8.5f);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;
        size_t count;
    };
    // The count must be covered by the bytes before anything is taken: 0xFFFF asks for 65535
    // records of 36 bytes and has 3 bytes to offer. One byte missing from the second triangle
    // loses the first too, while bytes left over after the count are ignored.
    const Case cases[] = {
        {"no count", {}, false, 0},
        {"half a count", {1}, false, 0},
        {"none", {0, 0}, true, 0},
        {"a record short", std::vector<uint8_t>(file.begin(), file.end() - 1), false, 0},
        {"count beyond the bytes", {0xFF, 0xFF, 1, 2, 3}, false, 0},
        {"bytes beyond the count", [&] { auto b = file; b[0] = 1; return b; }(), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand so that a refused file has to empty the list; a caller is never left
        // with records from an earlier read.
        records.assign(3, {});
        EXPECT_EQ(AI::readCoverRecords(c.bytes.data(), c.bytes.size(), records), c.read);
        EXPECT_EQ(records.size(), c.count);
    }
}

TEST(AICoverRecords, AIMeshFilesAreReadBelowTheGameFolderOnly)
{
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    // The file manager is a global that is swapped for one on a disk in memory. The old one has to
    // be put back before the local manager dies, and the loop uses EXPECT rather than ASSERT so
    // that a failed case still gets as far as restoring it.
    IFileManager* previous = io::fileManager;
    io::fileManager = files.get();
    // Two bytes for the count and 36 for one triangle. Only the low byte of the count and the
    // first float are set, so the value 7.5 must turn up as the x of the first vertex.
    std::string one(2 + 36, '\0');
    one[0] = 1;
    const float x = 7.5f;
    std::memcpy(&one[2], &x, sizeof x);
    disk->put("AIMeshes/rock_a1.aim", one);
    disk->put("AIMeshes/short_a1.aim", one.substr(0, 20));
    disk->put("outside.aim", one);

    struct Case {
        const char* path;
        size_t count;
        bool warned;
    };
    // A missing file is normal and gives no warning, but one that is there and too short does. The
    // path with ".." finds nothing, even though outside.aim exists on the disk and is well formed.
    const Case cases[] = {
        {"AIMeshes/rock_a1.aim", 1, false},
        {"AIMeshes/missing_a1.aim", 0, false},
        {"AIMeshes/short_a1.aim", 0, true},
        {"AIMeshes/../outside.aim", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MessageCapture capture;
        std::vector<std::array<Vec3, 3>> records(2);
        AI::loadCoverRecords(c.path, records);
        EXPECT_EQ(records.size(), c.count);
        EXPECT_EQ(!capture.texts(DTWarning).empty(), c.warned);
        if (c.count == 1) {
            EXPECT_EQ(records[0][0].x, 7.5f);
        }
    }
    io::fileManager = previous;
}

namespace aiObjectTest {

TEST_F(AIObjectTest, ACoverWithoutPortalMeshHasNoPortalsAndReportsNothing)
{
    AITemplate& t = aiTemplate("CoverBox", {"AITemplatePlugIn.create Cover CoverBoxCover", "AITemplate.addPlugIn CoverBoxCover"});
    AIObject* ai = attach(object(Vec3(10.0f, 0.0f, 10.0f)), t);
    // The measuring happens in init: m_measured is set afterwards even though there was no portal
    // mesh to measure, so the flag alone doesn't tell that portals exist. Ask hasPortals for that.
    ai->init();
    MessageCapture capture;
    auto* cover = static_cast<AIObjectCover*>(ai->getPlugIn(PKCover));
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->getTemplate()->m_measured);
    EXPECT_FALSE(cover->getTemplate()->hasPortals());
    EXPECT_TRUE(cover->getTemplate()->m_coverRecords.empty());
    EXPECT_EQ(cover->getPortalMesh(), 0);
    // The text after the check is evaluated only when the check fails, so there is an element 0
    // whenever it is read.
    EXPECT_TRUE(capture.texts(DTAssert).empty()) << capture.texts(DTAssert)[0];
    // Portal values without portal information are reported.
    EXPECT_EQ(cover->getPortalRightExtent(0), 0.0f);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].expression, "m_portalInfo");
}

} // namespace aiObjectTest

namespace aiObjectTest {
namespace {

// A bot that keeps what the collision handler and the hearing tell it.
class ListeningBot final : public Bot {
public:
    // The vehicle is borrowed and must outlive the bot. Its record for the bot's own side serves
    // as the current equipment, so the side given here should be the one the vehicle was put on.
    ListeningBot(int32_t side, AIObject* vehicle) : m_side(side), m_vehicle(vehicle) {}
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    int32_t getTeam() const override { return m_side; }
    uint32_t getCurrentEquipment() const override { return m_vehicle->getInformation(m_side); }
    IAIObject* getVehicleAIObject() const override { return m_vehicle; }
    void hear(uint32_t information) override { heard.push_back(information); }
    void addThreat(const ThreatRecord& threat, int32_t information) override
    {
        threats.emplace_back(threat, information);
    }
    void onShotHit(int32_t shotId, IObject* hit, int32_t argument) override
    {
        shotsHit.push_back({shotId, hit, argument});
    }
    // Notes the question whatever the answer is, and fills in the target even when tracking isn't
    // wanted. That lets a test tell a handler that never asked from one that was refused.
    bool requestShotTracking(int32_t shotId, const Vec3&, Vec3& target) override
    {
        trackingAsked.push_back(shotId);
        target = aim;
        return wantsTracking;
    }
    int32_t getCurrentWeaponSlot() const override { return weaponSlot; }
    uint32_t getCurrentTarget() const override { return currentTarget; }
    float* getTargetRecord(uint32_t information) override
    {
        // A record that isn't there yet is added with all values at 0. The nodes of a map don't
        // move when others are added, so a test may keep the pointer while the handler asks for
        // further targets.
        std::array<float, c_targetRecordSize>& record = targets[information];
        return record.data();
    }
    struct ShotHit {
        int32_t shotId;
        IObject* hit;
        int32_t argument;
    };
    std::vector<uint32_t> heard;
    std::vector<std::pair<ThreatRecord, int32_t>> threats;
    std::vector<ShotHit> shotsHit;
    std::map<uint32_t, std::array<float, c_targetRecordSize>> targets;
    std::vector<int32_t> trackingAsked;
    bool wantsTracking = false;
    Vec3 aim;
    int32_t weaponSlot = -1;
    uint32_t currentTarget = 0;

private:
    int32_t m_side;
    AIObject* m_vehicle;
};

} // namespace

TEST_F(AIObjectTest, BotsHearEnemiesWithinTheNoiseTheyMake)
{
    // Both ends of the sound sphere are 20, so the noise reaches 20 at any speed, and the vehicle
    // standing still is enough for the test.
    AITemplate& walker = aiTemplate("Walker", {"AITemplatePlugIn.create Mobile Legs",
                                               "AITemplatePlugIn.setSoundSphereRadius 20 20", "AITemplate.active Walker",
                                               "AITemplate.addPlugIn Legs"});
    AITemplate& silent = aiTemplate("Silent");
    halvo::test::InstalledPlayerManager players;
    auto noisy = std::make_unique<halvo::test::StandInPlayer>("Noisy");
    auto quiet = std::make_unique<halvo::test::StandInPlayer>("Quiet");
    AIObject* noisyVehicle = real(Vec3(100.0f, 0.0f, 100.0f), walker);
    noisyVehicle->setSide(1);
    AIObject* quietVehicle = real(Vec3(100.0f, 0.0f, 100.0f), silent);
    quietVehicle->setSide(1);
    noisy->vehicle = noisyVehicle->getObject();
    quiet->vehicle = quietVehicle->getObject();
    players.manager.addPlayer(noisy.get());
    players.manager.addPlayer(quiet.get());

    BotManager bots;
    struct Listener {
        Vec3 at;
        int32_t side;
        bool hears;
    };
    // The second listener is exactly 20 away, as 12 and 16 are the short sides of a triangle with
    // 20 as its long one, and it hears: the limit belongs to the noise here, unlike the alarm
    // distances.
    const Listener listeners[] = {
        {Vec3(119.9f, 0.0f, 100.0f), 2, true},   // inside the noise
        {Vec3(100.0f, 12.0f, 116.0f), 2, true},  // 20 away, height counted
        {Vec3(120.1f, 0.0f, 100.0f), 2, false},  // outside it
        {Vec3(105.0f, 0.0f, 100.0f), 1, false},  // the noisy one's own side
    };
    std::vector<ListeningBot*> listening;
    for (const Listener& l : listeners) {
        AIObject* vehicle = real(l.at, silent);
        vehicle->setSide(l.side);
        auto bot = std::make_unique<ListeningBot>(l.side, vehicle);
        listening.push_back(bot.get());
        bots.createBot(std::move(bot));
    }
    bots.update(1.0);
    for (size_t i = 0; i < listening.size(); ++i) {
        // Two vehicles of side 1 stand at the same place, and a listener must hear just one of
        // them. The one without a sound sphere stays unheard, and the record in the list has to be
        // the walker's.
        ASSERT_EQ(listening[i]->heard.size(), listeners[i].hears ? 1u : 0u) << "listener " << i;
        if (listeners[i].hears) {
            EXPECT_EQ(listening[i]->heard[0], noisyVehicle->getInformation(2)) << "what its side knows of the noise";
        }
    }

    // A shot is heard farther than steps, for less than 3 s.
    AITemplate& armed = aiTemplate("Gunner", {"AITemplatePlugIn.create Armament GunnerArms", "AITemplate.active Gunner",
                                              "AITemplate.addPlugIn GunnerArms"});
    AIObject* gunnerVehicle = real(Vec3(100.0f, 0.0f, 100.0f), armed);
    gunnerVehicle->setSide(1);
    WeaponTemplate rifle("Rifle", 6);
    rifle.m_soundSphereRadius = 40.0f;
    WeaponFireArm* gun = AI::createWeaponComponent(rifle, object(Vec3()));
    static_cast<AIObjectArmament*>(gunnerVehicle->getPlugIn(PKArmament))->setWeapons({gun});
    // The second player moves from the silent vehicle to the armed one, so the listener at 20.1,
    // out of the walker's reach, can only hear the rifle with its radius of 40.
    quiet->vehicle = gunnerVehicle->getObject();
    m_clock.now = 10.0f;
    // Stamps the gun with the clock, so the time is set to 10 just before. At 12.9 the shot is 2.9
    // seconds old and heard; at 13 it is 3 and no longer is.
    gun->markUsed();
    struct Moment {
        float now;
        size_t heardByTheFarOne;
    };
    for (const Moment& m : {Moment{12.9f, 1u}, Moment{13.0f, 0u}}) {
        m_clock.now = m.now;
        for (ListeningBot* bot : listening)
            bot->heard.clear();
        bots.update(1.0);
        EXPECT_EQ(listening[2]->heard.size(), m.heardByTheFarOne) << "20.1 away, " << m.now - 10.0f << " s after the shot";
        EXPECT_EQ(listening[3]->heard.size(), 0u) << "its own side";
    }
    quiet->vehicle = nullptr;
    gun->release();
}

TEST_F(AIObjectTest, AHitWarnsTheBotInTheHitVehicleAndCountsForTheShooter)
{
    AITemplate& t = aiTemplate("Trooper");
    AIObject* shooter = real(Vec3(100.0f, 0.0f, 100.0f), t);
    shooter->setSide(1);
    ListeningBot shooterBot(1, shooter);
    AIObject* victimVehicle = real(Vec3(150.0f, 0.0f, 100.0f), t);
    victimVehicle->setSide(2);
    BotManager bots;
    auto made = std::make_unique<ListeningBot>(2, victimVehicle);
    ListeningBot* victim = made.get();
    bots.createBot(std::move(made));
    bots.update(0.0);
    AICollisionHandler handler(4);
    m_clock.now = 12.0f;

    handler.onHit(shooter, 1, &shooterBot, victimVehicle->getObject(), Vec3(150.0f, 1.0f, 100.0f), 7, 3);
    ASSERT_EQ(victim->threats.size(), 2u) << "the hit, then the near miss of a bot on the path";
    EXPECT_EQ(victim->threats[0].first.hit, 1);
    // The victim is told of the shooter by its own side's record of it, while the shooter's count
    // below is kept under side 1's record of the victim. Using the wrong side's handle would reach
    // a record the bot doesn't own.
    EXPECT_EQ(victim->threats[0].second, int32_t(shooter->getInformation(2)));
    EXPECT_EQ(victim->threats[0].first.time, 12.0f);
    EXPECT_EQ(victim->threats[1].first.hit, 0);
    EXPECT_EQ(victim->threats[1].second, -1);
    EXPECT_EQ(shooterBot.targets[victimVehicle->getInformation(1)][Bot::c_targetHits], 1.0f);
    ASSERT_EQ(shooterBot.shotsHit.size(), 1u);
    EXPECT_EQ(shooterBot.shotsHit[0].shotId, 7);
    EXPECT_EQ(shooterBot.shotsHit[0].argument, 3);

    // Into the ground beside the bot: only the near miss.
    victim->threats.clear();
    // Without a hit object nobody gets a threat marked as a hit, and the shooter's list stays at
    // one entry. The victim is within 10 of the path and so gets the path's warning alone.
    handler.onHit(shooter, 1, &shooterBot, nullptr, Vec3(150.0f, 0.0f, 105.0f), 8, 0);
    ASSERT_EQ(victim->threats.size(), 1u);
    EXPECT_EQ(victim->threats[0].first.hit, 0);
    EXPECT_EQ(shooterBot.shotsHit.size(), 1u);
}

TEST_F(AIObjectTest, DamageABotsWeaponDidCountsUpToWhatItsShotsCouldHaveDone)
{
    // The weapon template shares its name with the fire arm's object template.
    halvo::test::runAI("weaponTemplate.create Box");
    halvo::test::runAI("weaponTemplate.weaponActivate PIMenuSelect3");
    halvo::test::runAI("weaponTemplate.setStrength CSTLightArmour 5");
    const int32_t fireArmTemplate = objectTemplateManager->getTemplateByName("Box")->getId();
    AITemplate& armed = aiTemplate("Shooter", {"AITemplatePlugIn.create Armament ShooterArms", "AITemplate.active Shooter",
                                               "AITemplate.addPlugIn ShooterArms"});
    AITemplate& jeep = aiTemplate("Jeep", {"AITemplatePlugIn.create Physical JeepBody",
                                           "AITemplatePlugIn.setStrType CSTLightArmour", "AITemplate.active Jeep",
                                           "AITemplate.addPlugIn JeepBody"});
    AIObject* shooter = real(Vec3(0.0f, 0.0f, 0.0f), armed);
    shooter->setSide(1);
    AIObject* target = real(Vec3(30.0f, 0.0f, 0.0f), jeep);
    target->setSide(2);
    halvo::test::InstalledPlayerManager players;
    halvo::test::StandInPlayer attacker("Attacker");
    attacker.setId(4);
    attacker.vehicle = shooter->getObject();
    players.manager.addPlayer(&attacker);
    BotManager bots;
    auto made = std::make_unique<ListeningBot>(1, shooter);
    ListeningBot* bot = made.get();
    bots.createBot(std::move(made));
    bots.update(0.0);

    const uint32_t handle = target->getInformation(1);
    // Looking it up here creates the record that the handler will fill. PIMenuSelect3 is slot 2,
    // hence the offset of 2 in the possible and the done damage.
    float* record = bot->targets[handle].data();
    record[Bot::c_targetPossibleDamage + 2] = 100.0f;
    AICollisionHandler handler(4);
    // The amount of 99 isn't what gets counted: each hit adds the weapon's 5 against light armour,
    // so two make 10. The third call names no weapon template and the fourth a player who isn't
    // there, and both add nothing.
    handler.onDamage(target->getObject(), 99.0f, 4, fireArmTemplate);
    handler.onDamage(target->getObject(), 99.0f, 4, fireArmTemplate);
    handler.onDamage(target->getObject(), 99.0f, 4, -1);
    handler.onDamage(target->getObject(), 99.0f, 5, fireArmTemplate);
    EXPECT_EQ(record[Bot::c_targetDoneDamage + 2], 10.0f) << "the slot of PIMenuSelect3, by the weapon's value for the class";
    record[Bot::c_targetPossibleDamage + 2] = 12.0f;
    handler.onDamage(target->getObject(), 99.0f, 4, fireArmTemplate);
    EXPECT_EQ(record[Bot::c_targetDoneDamage + 2], 10.0f) << "15 would pass the 12 possible";
    // The attacker is declared after the manager and so dies before it; it is taken out while it
    // still exists.
    players.manager.removePlayer(&attacker);
}

TEST_F(AIObjectTest, ABotsShotIsFollowedWhenItAsksAndCountsWhatItCouldDoToItsTarget)
{
    AITemplate& armed = aiTemplate("Rifleman", {"AITemplatePlugIn.create Armament RiflemanArms",
                                                "AITemplate.active Rifleman", "AITemplate.addPlugIn RiflemanArms"});
    AITemplate& jeep = aiTemplate("Buggy", {"AITemplatePlugIn.create Physical BuggyBody",
                                            "AITemplatePlugIn.setStrType CSTLightArmour", "AITemplate.active Buggy",
                                            "AITemplate.addPlugIn BuggyBody"});
    AIObject* shooter = real(Vec3(0.0f, 0.0f, 0.0f), armed);
    shooter->setSide(1);
    AIObject* target = real(Vec3(30.0f, 0.0f, 0.0f), jeep);
    target->setSide(2);
    WeaponTemplate rifle("Rifle", 6);
    rifle.m_weaponActivate = tovi::kov2::io::PIMenuSelect1;
    // Powers of two make each class recognisable in a sum: 1, 2, 4, 8, 16 and 32.
    for (int32_t c = 0; c < 6; ++c)
        rifle.setStrength(ai::CombatStrengthType(c), 1 << c);
    WeaponFireArm* gun = AI::createWeaponComponent(rifle, object(Vec3()));
    static_cast<AIObjectArmament*>(shooter->getPlugIn(PKArmament))->setWeapons({gun});
    ListeningBot bot(1, shooter);
    bot.weaponSlot = 0;
    bot.currentTarget = target->getInformation(1);
    bot.aim = Vec3(30.0f, 0.0f, 0.0f);
    IObject* projectile = object(Vec3(0.0f, 1.0f, 0.0f));
    AICollisionHandler handler(4);

    // Asking and counting are separate steps. This shot isn't followed, yet it adds its possible
    // damage of 14 like the next one, which makes the 28 at the end.
    handler.onBotFired(bot, 2, projectile, 11, Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(bot.trackingAsked, std::vector<int32_t>{11});
    EXPECT_FALSE(handler.getShot(2)->active) << "not wanted";
    bot.wantsTracking = true;
    handler.onBotFired(bot, 2, projectile, 12, Vec3(0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(handler.getShot(2)->active);
    EXPECT_EQ(handler.getShot(2)->targetPosition.x, 30.0f);
    // Light armour: the values for classes 1 to 3, twice.
    EXPECT_EQ(bot.targets[target->getInformation(1)][Bot::c_targetPossibleDamage], 2 * (2.0f + 4.0f + 8.0f));
    gun->release();
}

TEST(AICollisionStatistics, ThePossibleDamageOfAShotByTheTargetsPhysicalClass)
{
    WeaponTemplate weapon("Gun", 6);
    const int32_t strengths[] = {1, 2, 4, 8, 16, 32};
    for (int32_t c = 0; c < 6; ++c)
        weapon.setStrength(ai::CombatStrengthType(c), strengths[c]);
    struct Case {
        int32_t physicalClass;
        float possible;
    };
    // Each sum shows which strengths a class draws on: class 0 takes 1 + 2 + 4 + 8 = 15, class 1
    // leaves out the first for 14, and class 5 takes 32 with 4 and 8 for 44. Classes 3 and 4 take
    // only their own.
    const Case cases[] = {{0, 15.0f}, {1, 14.0f}, {3, 8.0f}, {4, 16.0f}, {5, 44.0f}};
    for (const Case& c : cases) {
        std::array<float, Bot::c_targetRecordSize> record{};
        AICollisionHandler::addPossibleDamage(record.data(), 2, weapon, c.physicalClass);
        EXPECT_EQ(record[Bot::c_targetPossibleDamage + 2], c.possible) << "class " << c.physicalClass;
    }
    std::array<float, Bot::c_targetRecordSize> record{};
    AICollisionHandler::addPossibleDamage(record.data(), 1, weapon, 1);
    // The possible damage is 14 for class 1, and class 3 is worth 8. The first call brings the
    // done damage to 8, and the second would make 16 and is dropped.
    AICollisionHandler::addDoneDamage(record.data(), 1, weapon, 3);
    AICollisionHandler::addDoneDamage(record.data(), 1, weapon, 3);
    EXPECT_EQ(record[Bot::c_targetDoneDamage + 1], 8.0f) << "16 would pass the 14 possible: not counted";

    MessageCapture capture;
    const std::array<float, Bot::c_targetRecordSize> before = record;
    // Slots 8 and -1 would write beside their part of the record, so both are refused with an
    // assert. Comparing the whole record shows that no neighbouring value has changed either.
    AICollisionHandler::addPossibleDamage(record.data(), 8, weapon, 0);
    AICollisionHandler::addDoneDamage(record.data(), -1, weapon, 0);
    EXPECT_EQ(record, before) << "a slot outside the record writes nothing";
    EXPECT_EQ(capture.texts(DTAssert), (std::vector<std::string>{"Illegal weaponId!8", "Illegal weaponId!-1"}));
}

TEST_F(AIObjectTest, RecordAccessorsReadTheirObjectsPlugIns)
{
    halvo::test::runAI("AITemplatePlugIn.create Unit TankUnit");
    halvo::test::runAI("AITemplatePlugIn.equipmentType 3");
    AITemplate& body = aiTemplate("Tank", {"AITemplate.addPlugIn TankUnit"});
    AITemplate& part = aiTemplate("Gun", {"AITemplate.secondary 1"});
    IObject* root = object(Vec3(50.0f, 0.0f, 50.0f));
    IObject* gun = object(Vec3(0.0f, 0.0f, 0.0f));
    IObject* hatch = object(Vec3(0.0f, 0.0f, 0.0f));
    root->addChild(gun);
    root->addChild(hatch);
    AIObject* primary = attach(root, body);
    AIObject* first = attach(gun, part);
    AIObject* second = attach(hatch, part);
    primary->init();
    primary->setSide(1);
    Information* info = informationManager->getInformation(primary->getInformation(1));
    ASSERT_NE(info, nullptr);

    int32_t iterator = 0;
    std::vector<int32_t> handles;
    // These accessors end with -1 and not with 0. The iterator carries the place in the list and
    // becomes -1 with the last answer, after which asking again is allowed and gives -1 once more.
    for (int32_t h = AI::getFirstSecondaryInfo(*info, iterator, 2); h != -1; h = AI::getNextSecondaryInfo(*info, iterator, 2))
        handles.push_back(h);
    EXPECT_EQ(handles, (std::vector<int32_t>{int32_t(first->getInformation(2)), int32_t(second->getInformation(2))}));
    EXPECT_EQ(iterator, -1);
    EXPECT_EQ(AI::getNextSecondaryInfo(*info, iterator, 2), -1);

    EXPECT_EQ(AI::getUnitVehicleType(*info), 3);
    halvo::test::MessageCapture capture;
    // The tank has a Unit plug-in but no Mobile one. Reading a value of a plug-in that isn't there
    // reports an assert and answers -1, so callers must not take the number for a real one.
    EXPECT_EQ(AI::getMobileVehicleNumber(*info), -1);
    EXPECT_EQ(capture.texts(DTAssert).size(), 1u);
    Information* gunInfo = informationManager->getInformation(first->getInformation(1));
    ASSERT_NE(gunInfo, nullptr);
    // A secondary has no parts of its own, so the list is empty at the first call and the iterator
    // is set to -1 right away.
    EXPECT_EQ(AI::getFirstSecondaryInfo(*gunInfo, iterator, 1), -1);
    EXPECT_EQ(iterator, -1);
}

} // namespace aiObjectTest
