/*
 * Tests how a scouting bot picks one of eight overlapping compass sectors, turns to it and builds
 * the plan for the look. A pure check pins the sector numbering that the later expectations rely
 * on. One fixture then drives the behaviour over a stub bot whose camera, plan and fire records
 * are plain fields, while the other uses a real bot with timers and a clock the tests set by hand.
 * In both, a test prepares what the bot sees or remembers, calls computeUrgency, and only then
 * reads the sector, direction or plan, since that call makes the choice.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/BotMemory.h"
#include "AI/IBotManager.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIBotActionPlan/PlanTestSupport.h"
#include "AIBotBehaviourPattern/BBScout.h"
#include "AIUtils/AIEnums.h"

namespace bbScoutTest {
namespace {

using namespace tovi::tw;
using tovi::kov2::Mat4;
using tovi::kov2::Vec3;

// Writes the three axes as the rows of the upper 3x3 part and leaves the rest as identity, so the
// view has no translation. The vectors are copied as given, without normalising, so callers must
// pass perpendicular unit vectors.
Mat4 cameraLooking(const Vec3& side, const Vec3& up, const Vec3& forward)
{
    Mat4 m;
    m.setIdentity();
    for (int i = 0; i < 3; ++i) {
        const Vec3& row = i == 0 ? side : i == 1 ? up : forward;
        m.m[i][0] = row.x;
        m.m[i][1] = row.y;
        m.m[i][2] = row.z;
    }
    return m;
}

// A bot reduced to what the scout reads. Tests write the fields directly; getViewTransform hands
// out whatever camera holds and reports success, so a test turns the bot by replacing that matrix.
// It does not own plan: setPlan only overwrites the pointer, and the tests must destroy what it
// pointed to.
struct LookingBot final : Bot {
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    int32_t getBotNumber() const override { return 0; }
    uint32_t getCurrentEquipment() const override { return equipment; }
    BAPStatement* getPlan() const override { return plan; }
    void setPlan(BAPStatement* p) override { plan = p; }
    bool isPlanValid() const override { return plan != nullptr; }
    const std::vector<FireRecord>& getFireRecords() const override { return fire; }
    bool getViewTransform(Mat4& view) override
    {
        view = camera;
        return true;
    }

    uint32_t equipment = 0;
    BAPStatement* plan = nullptr;
    std::vector<FireRecord> fire;
    Mat4 camera = cameraLooking(Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0));  // along +x
};

// A manager with a single bot at index 0. getBot ignores its index, whereas getBotOrNull gives
// null for any index but 0, so a loop that probes further slots finds them empty.
class OneBot final : public IBotManager {
public:
    uint32_t getBotCount() override { return 1; }
    uint32_t getNumberOfActiveBots() override { return 1; }
    uint32_t getNumberOfDeactivatedBots() override { return 0; }
    Bot* getBotOfObject(IAIObject*) override { return nullptr; }
    Bot* getBot(uint32_t) override { return &bot; }
    Bot* getBotOrNull(uint32_t index) override { return index == 0 ? &bot : nullptr; }
    Bot* getBotOfPlayerId(int32_t) override { return nullptr; }
    Bot* findBotByName(const std::string&) override { return nullptr; }
    Bot* getLastAddedBot() override { return &bot; }
    void onEquipmentChanged(int32_t, IAIObject*) override {}
    void onBotKilled(int32_t) override {}
    void onBotSpawned(int32_t) override {}
    void addDamage(float, uint32_t, uint32_t) override {}
    tovi::kov2::world::IObject* getVehicleWantedBy(tovi::kov2::world::IPlayer*) override { return nullptr; }
    void onPlayerUsedBotVehicle(tovi::kov2::world::IPlayer*, tovi::kov2::world::IPlayer*) override {}
    bool reset() override { return true; }
    void setShowBotSense(bool) override {}
    bool getShowBotSense() override { return false; }

    LookingBot bot;
};

TEST(ScoutSectorTest, EveryOffsetLiesInOneDiagonalAndOneAxialSector)
{
    struct Case {
        Vec3 offset;
        int32_t diagonal;
        int32_t axial;
    };
    // Sectors 0 to 3 are centred on the axes and bounded by the diagonals; 4 to 7 are the
    // quadrants between the axes. Offsets on a border pin the ties: (1,0,0) lies between quadrants
    // 4 and 6 and goes to 4, as a zero z counts as positive, and (1,0,1) lies between 0 and 2 and
    // goes to 2.
    const Case cases[] = {
        {Vec3(1, 0, 0), 2, 4},  {Vec3(0, 0, 1), 0, 4},   {Vec3(-1, 0, 0), 3, 7},  {Vec3(0, 0, -1), 1, 6},
        {Vec3(1, 0, 1), 2, 4},  {Vec3(-1, 0, 1), 0, 7},  {Vec3(-1, 0, -1), 1, 5}, {Vec3(1, 0, -1), 2, 6},
    };
    for (const Case& c : cases) {
        // Both start at -1, which is no sector, so an output left unwritten fails the comparison.
        int32_t diagonal = -1;
        int32_t axial = -1;
        AI::scoutSectorsOf(c.offset, diagonal, axial);
        EXPECT_EQ(diagonal, c.diagonal) << c.offset.x << "," << c.offset.z;
        EXPECT_EQ(axial, c.axial) << c.offset.x << "," << c.offset.z;
    }
}

// Fixture over the stub bot. The bot's equipment is the handle of a record at (100, 0, 100), which
// is the position that shot directions are measured from.
class BBScoutTest : public ::testing::Test {
protected:
    BBScoutTest()
    {
        // The manager is a global that may already exist. The fixture creates one only when there
        // is none, and the destructor clears the pointer only in that case, so a manager owned
        // elsewhere survives.
        if (informationManager == nullptr) {
            m_ownManager = std::make_unique<InformationManager>();
            informationManager = m_ownManager.get();
        }
        m_handle = informationManager->addInformation(&m_record);
        bots.bot.equipment = m_handle;
        behaviour.resetBot(0);
    }
    ~BBScoutTest() override
    {
        // Destroying a plan needs the pattern that made it, so this happens in the destructor
        // body, while behaviour is still alive. The record also has to leave the manager before
        // the global is cleared.
        if (bots.bot.plan != nullptr)
            bots.bot.plan->destroy(behaviour.getPattern());
        informationManager->removeInformation(m_handle);
        if (m_ownManager != nullptr)
            informationManager = nullptr;
    }
    // Shot at from 100 m north of the bot.
    void shotFromTheNorth()
    {
        FireRecord record;
        record.shooterPosition = Vec3(100, 0, 200);
        record.threat.fill(1.0f);
        record.attacker = 7;
        bots.bot.fire.push_back(record);
    }
    BBPScout& pattern() { return *static_cast<BBPScout*>(behaviour.getPattern()); }

    std::unique_ptr<InformationManager> m_ownManager;
    DummyInformation m_record{Vec3(100, 0, 100), 1, 0};
    uint32_t m_handle = 0;
    OneBot bots;
    BBScout behaviour{5, 0, std::make_unique<BBPScoutInfantery>(5), {}, nullptr, nullptr};
};

TEST_F(BBScoutTest, AScoutAlreadyFacingItsSectorHasUrgencyZero)
{
    shotFromTheNorth();
    bots.bot.camera = cameraLooking(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1));  // north
    // The shot came from due north and the camera looks due north, so there is nothing to turn
    // for: no sector is kept, the pattern stays idle and the behaviour may be picked again.
    EXPECT_EQ(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(behaviour.getSector(0), -1);
    EXPECT_FALSE(pattern().isInitiated(0));
    EXPECT_TRUE(behaviour.isReselectable(0));
}

TEST_F(BBScoutTest, AScoutLookingElsewhereTurnsToWhereItWasShotFrom)
{
    shotFromTheNorth();
    struct Case {
        const char* what;
        Mat4 camera;
    };
    const Case cases[] = {
        {"east", cameraLooking(Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0))},
        // Straight behind has no side or up component either.
        {"south", cameraLooking(Vec3(-1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, -1))},
    };
    for (const Case& c : cases) {
        bots.bot.camera = c.camera;
        EXPECT_GT(behaviour.computeUrgency(0, true, 1.0f), 0.0f) << c.what;
        const int32_t sector = behaviour.getSector(0);
        // Due north, (0,0,1), lies in sector 0 and in sector 4, as the sector table shows, so
        // either choice is right.
        EXPECT_TRUE(sector == 0 || sector == 4) << c.what << " " << sector;
        ASSERT_TRUE(pattern().isInitiated(0)) << c.what;
        // The shooter is at offset (0, 0, 100) from the bot. A z of 1 rather than 100 shows that
        // the pattern holds a unit direction, not the offset.
        EXPECT_FLOAT_EQ(pattern().getDirection(0).z, 1.0f) << c.what;
        // A cheap update keeps the urgency while the pattern is initiated.
        EXPECT_GT(behaviour.computeUrgency(0, false, 1.0f), 0.0f) << c.what;
        // Clears the initiated state so that the second camera starts from a fresh choice and does
        // not pass on the first one's result.
        behaviour.resetBot(0);
    }
}

TEST_F(BBScoutTest, TheLookTargetIsARecordAtWhatTheBotLooksAtUntilTheBehaviourGoes)
{
    // A scout of its own rather than the fixture's, because the test has to destroy it midway and
    // then look at what became of its target record.
    auto scout = std::make_unique<BBScout>(5, 0, std::make_unique<BBPScoutInfantery>(5), std::vector<uint8_t>{},
                                           nullptr, nullptr);
    scout->resetBot(0);
    shotFromTheNorth();
    ASSERT_GT(scout->computeUrgency(0, true, 1.0f), 0.0f);
    const uint32_t target = scout->getLookTarget(0);
    const Information* point = informationManager->getInformation(target);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->getInformationSort(), Information::Dummy);
    EXPECT_EQ(point->getPosition(), Vec3(100, 0, 200)) << "where the shot came from";
    EXPECT_EQ(point->getTransform().getTranslation(), Vec3(100, 0, 200));
    // Nothing held in the sector: the target stays where the bot last looked.
    bots.bot.fire.clear();
    // With the fire records emptied, a full update has no position to move the target to; the same
    // handle must still resolve to the old point.
    scout->computeUrgency(0, true, 1.0f);
    EXPECT_EQ(informationManager->getInformation(target)->getPosition(), Vec3(100, 0, 200));
    // Any plan must go before its pattern does. The pointer is then cleared, or the fixture's
    // destructor would destroy the plan a second time, with another behaviour's pattern.
    if (bots.bot.plan != nullptr) {
        bots.bot.plan->destroy(scout->getPattern());
        bots.bot.plan = nullptr;
    }
    scout.reset();
    EXPECT_FALSE(informationManager->isLive(target));
}

// Unpacks the plan layer by layer: a direction wrapper around a serial pair, whose first step
// resets the controls and whose second runs four statements in parallel. The order of the children
// is checked as well.
TEST_F(BBScoutTest, TheSoldiersPlanLooksAndChangesPoseAndIsKeptForTheSameDirection)
{
    shotFromTheNorth();
    ASSERT_GT(behaviour.computeUrgency(0, true, 1.0f), 0.0f);
    BAPStatement* plan = pattern().createPlan(&bots.bot);
    auto* wrapper = dynamic_cast<BAPInfoWrapper*>(plan);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->getInfoKind(), BAPInfoWrapper::Direction);
    auto* steps = dynamic_cast<BAPCombinerSerial*>(wrapper->getWrapped());
    ASSERT_NE(steps, nullptr);
    ASSERT_EQ(steps->getChildren().size(), 2u);
    EXPECT_EQ(steps->getChildren().front()->getId(), ai::BAPSTResetControls);
    auto* look = dynamic_cast<BAPCombinerParallel*>(steps->getChildren().back());
    ASSERT_NE(look, nullptr);
    std::vector<ai::BAPStatementType> ids;
    for (BAPStatement* child : look->getChildren())
        ids.push_back(child->getId());
    EXPECT_EQ(ids, (std::vector<ai::BAPStatementType>{ai::BAPSTICScout, ai::BAPSTLookAt, ai::BAPSTSense,
                                                       ai::BAPSTSoldierPose}));
    bots.bot.plan = plan;
    // With the plan installed and the direction unchanged, createPlan must hand back the same
    // object, so a look in progress is not restarted at each call.
    EXPECT_EQ(pattern().createPlan(&bots.bot), plan);

    // North becomes east, so the installed plan no longer fits the pattern's direction and
    // createPlan has to build another.
    pattern().setDirection(Vec3(1, 0, 0), 0);
    BAPStatement* turned = pattern().createPlan(&bots.bot);
    ASSERT_NE(turned, nullptr);
    EXPECT_NE(bots.bot.plan, plan);  // the old plan was dropped
    // Installing the new plan hands it to the fixture's destructor, which destroys it.
    bots.bot.plan = turned;
}


// The scout over a real bot, served the test's vehicle record and direction
// timers (the bot's own are driven by its sensing pass).
class TimedScout final : public BBScout {
public:
    TimedScout(BotMain* bot, const Information* vehicle, DirectionTimers* timers)
        : BBScout(5, 0, std::make_unique<BBPScoutInfantery>(5), {}, nullptr, nullptr), m_bot(bot), m_vehicle(vehicle),
          m_timers(timers)
    {
    }

protected:
    Bot* botAt(int32_t) const override { return m_bot; }
    const Information* vehicleOf(Bot*) const override { return m_vehicle; }
    float quadTimer(Bot*, int32_t sector) const override { return m_timers->get(c_quad[sector]); }
    void resetQuadTimer(Bot*, int32_t sector) override { m_timers->reset(c_quad[sector]); }
    const std::list<HearingRecord>* heardBy(Bot*) const override { return &heard; }
    float strengthAgainst(const Information&, int32_t) const override { return 5.0f; }

public:
    // Maps a sector to its timer slot, as the two are numbered differently: sectors 1 and 2 swap,
    // and so do 5 and 6. Reading a timer by sector number would give another sector's value, so
    // the tests go through this table too.
    static constexpr uint32_t c_quad[8] = {0, 2, 1, 3, 4, 6, 5, 7};
    std::list<HearingRecord> heard;

private:
    BotMain* m_bot;
    const Information* m_vehicle;
    DirectionTimers* m_timers;
};

// A world direction in the middle of each sector.
Vec3 sectorMiddle(int32_t sector)
{
    constexpr float r = 0.7071f;
    const Vec3 middles[8] = {Vec3(0, 0, 1),  Vec3(0, 0, -1), Vec3(1, 0, 0),  Vec3(-1, 0, 0),
                             Vec3(r, 0, r),  Vec3(-r, 0, -r), Vec3(r, 0, -r), Vec3(-r, 0, r)};
    return middles[sector];
}

// Fixture over a real bot. Its members are public because the draw cases are plain functions that
// fill it from outside.
class TimedScoutTest : public ::testing::Test {
public:
    TimedScoutTest()
    {
        if (informationManager == nullptr) {
            m_ownManager = std::make_unique<InformationManager>();
            informationManager = m_ownManager.get();
        }
        m_enemy = informationManager->addInformation(&m_enemyRecord);
        m_enemyRecord.addPlugIn(new UnitInformation(&m_enemyRecord));
        bot.setBotNumber(0);
        scout.resetBot(0);
    }
    ~TimedScoutTest() override
    {
        if (BAPStatement* plan = bot.getPlan())
            plan->destroy(scout.getPattern());
        // The bot is declared before the scout and so outlives it; clearing the pointer keeps it
        // from holding a destroyed plan.
        bot.setPlan(nullptr);
        informationManager->removeInformation(m_enemy);
        if (m_ownManager != nullptr)
            informationManager = nullptr;
    }
    BBPScout& pattern() { return *static_cast<BBPScout*>(scout.getPattern()); }
    // The sensing pass's update with the widest sight cone.
    void view(const Vec3& direction) { timers.update(clock.now, direction.x, direction.z, 50.0f * 3.14159265f / 180.0f); }

    std::unique_ptr<InformationManager> m_ownManager;
    // An enemy soldier 100 m north of the bot.
    DummyInformation m_enemyRecord{Vec3(0, 0, 100), 2, 1 << ai::ITUnit};
    uint32_t m_enemy = 0;
    halvo::test::FakeClock clock;
    BotMain bot{-1, 1, "", "Scout"};
    DummyInformation vehicle{Vec3(0, 0, 0), 1, 0};  // its view looks along +x
    DirectionTimers timers;
    // Declared last because it borrows bot, vehicle and timers: members are built in order and
    // destroyed in reverse, so the scout goes first.
    TimedScout scout{&bot, &vehicle, &timers};
};

TEST_F(TimedScoutTest, TheSectorLookedIntoLosesItsTimerSoTheNextChoiceIsAnother)
{
    view(Vec3(1, 0, 0));
    scout.computeUrgency(0, true, 1.0f);
    const int32_t first = scout.getSector(0);
    ASSERT_GE(first, 0);
    int32_t diagonal = -1;
    int32_t axial = -1;
    // East lies in sectors 2 and 4. Both have just been seen, so the first choice must be neither.
    AI::scoutSectorsOf(Vec3(1, 0, 0), diagonal, axial);
    EXPECT_NE(first, diagonal);
    EXPECT_NE(first, axial);

    // The bot turns there; the sector it now sees falls behind the others.
    clock.now = 1.0f;
    view(sectorMiddle(first));
    scout.computeUrgency(0, true, 1.0f);
    EXPECT_GE(scout.getSector(0), 0);
    EXPECT_NE(scout.getSector(0), first);
}

// The oldest sector's look lies straight ahead of the bot: he has nothing
// to turn for, and that look counts as done, so the next choice sends him
// elsewhere rather than leaving him standing.
TEST_F(TimedScoutTest, ASectorAlreadyLookedAlongIsNotChosenAgainAndAgain)
{
    // This update must precede the resets. Timers start at 0 and a reset returns them to 0, so
    // without it no sector would stand out. The loop then spares only slot 1, the slot of sector
    // 2, which is due east and straight ahead of the bot.
    timers.update(clock.now, 0.0f, 0.0f, 0.0f);
    for (uint32_t quad = 0; quad < 8; ++quad)
        if (quad != TimedScout::c_quad[2])
            timers.reset(quad);
    clock.now = 1.0f;
    timers.update(clock.now, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(scout.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(scout.getSector(0), -1);
    EXPECT_FALSE(pattern().isInitiated(0));

    // The vehicle still faces east, so only the finished look at sector 2 can explain why the
    // choice now falls elsewhere.
    clock.now = 2.0f;
    timers.update(clock.now, 0.0f, 0.0f, 0.0f);
    EXPECT_GT(scout.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_GE(scout.getSector(0), 0);
    EXPECT_NE(scout.getSector(0), 2);
    EXPECT_TRUE(pattern().isInitiated(0));
}

// One way of giving the bot a reason to look north. The function pointer takes lambdas without
// captures, and the test calls it on its own fixture.
struct DrawCase {
    const char* what;
    void (*give)(TimedScoutTest&);
};

class ScoutDrawnTest : public TimedScoutTest, public ::testing::WithParamInterface<DrawCase> {};

const DrawCase c_drawCases[] = {
        {"heard",
         [](TimedScoutTest& t) {
             HearingRecord record;
             record.handle = t.m_enemy;
             record.position = Vec3(0, 0, 100);
             record.heard = true;
             t.scout.heard.push_back(record);
         }},
        {"lost from sight",
         [](TimedScoutTest& t) {
             // The order matters: the sighting must exist before refresh can mark it as lost, and
             // the lists are rebuilt from the result. The callback supplies the owner's side for a
             // handle and returns false when the record is gone.
             SightMemory& sight = t.bot.getSightMemory();
             sight.recordSighting(t.m_enemy, Vec3(), -1, Vec3(0, 0, 100), 0.0f);
             sight.refresh(t.m_enemy, false, true, 0.0f);
             sight.rebuildLists(1, [](uint32_t handle, int32_t& side) {
                 const Information* info = informationManager->getInformation(handle);
                 side = info != nullptr ? info->getOwnerSide() : 0;
                 return info != nullptr;
             });
         }},
        {"shot from",
         [](TimedScoutTest& t) {
             FireRecord record;
             record.shooterPosition = Vec3(0, 0, 100);
             record.threat.fill(1.0f);
             t.bot.getFireMemory().add(record);
         }},
};

// Timers all at 0, so only the one record scores: the bot, looking east,
// turns north to it.
TEST_P(ScoutDrawnTest, WhatTheBotHeardLostFromSightOrWasShotFromDrawsTheLook)
{
    GetParam().give(*this);
    clock.now = 10.0f;
    scout.computeUrgency(0, true, 1.0f);
    const int32_t sector = scout.getSector(0);
    EXPECT_TRUE(sector == 0 || sector == 4) << sector;
    ASSERT_TRUE(pattern().isInitiated(0));
    EXPECT_NEAR(pattern().getDirection(0).z, 1.0f, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P(Records, ScoutDrawnTest, ::testing::ValuesIn(c_drawCases),
                         [](const ::testing::TestParamInfo<DrawCase>& info) {
                             // Test names may hold only letters, digits and underscores, so "lost
                             // from sight" becomes "lost_from_sight".
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

// A scout weight of 0 is how the bot reports a look as done; computeUrgency takes the report and
// sets the weight back to 1, whether or not it restarts the timer.
TEST_F(TimedScoutTest, ALookReportedDoneAfterFiveSecondsRestartsThatSectorsTimer)
{
    view(Vec3(1, 0, 0));
    scout.computeUrgency(0, true, 1.0f);
    const int32_t sector = scout.getSector(0);
    ASSERT_GE(sector, 0);
    const uint32_t quad = TimedScout::c_quad[sector];
    ASSERT_GT(timers.get(quad), 0.0f);

    // Done too early: the timer stays and the bot may report again.
    clock.now = 3.0f;
    bot.setScoutWeight(0.0f);
    scout.computeUrgency(0, true, 1.0f);
    EXPECT_GT(timers.get(quad), 0.0f);
    EXPECT_FLOAT_EQ(bot.getScoutWeight(), 1.0f);
    ASSERT_EQ(scout.getSector(0), sector);

    // More than five seconds have passed, but the weight is still 1 from the last call, so time
    // alone must not restart the timer.
    clock.now = 10.0f;
    scout.computeUrgency(0, true, 1.0f);
    EXPECT_GT(timers.get(quad), 0.0f) << "not reported done";
    // 16 is over five seconds past both the first choice at 0 and the last update at 10, so this
    // report counts.
    clock.now = 16.0f;
    bot.setScoutWeight(0.0f);
    scout.computeUrgency(0, true, 1.0f);
    EXPECT_EQ(timers.get(quad), 0.0f);
    EXPECT_FLOAT_EQ(bot.getScoutWeight(), 1.0f);
}

} // namespace
} // namespace bbScoutTest
