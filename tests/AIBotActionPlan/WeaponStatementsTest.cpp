// Plan nodes that read the bot's weapons: the weapon change, the heat and
// magazine conditions and the weapon value wrapper, over an armed AI object
// whose fire arms a stand-in game answers for.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "../AI/AITestSupport.h"
#include "../Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "AI/AIInformationGrid.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AITemplateManagers.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIUtils/Curves.h"
#include "Engine/Core/DebugMessage.h"
#include "PlanTestSupport.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;
using namespace halvo::test;

namespace weaponStatementsTest {
namespace {

// Soldiers and fire arms as the game would answer for them.
class FakeGame final : public IAIGameQueries {
public:
    // The instance installs itself as the global source of answers and takes itself out again when
    // destroyed, so only one can serve at a time.
    FakeGame() { AI::setGameQueries(this); }
    ~FakeGame() override { AI::setGameQueries(nullptr); }
    // An object counts as a soldier once activeItem has an entry for it. getActiveItem adds such
    // an entry, with 0, when asked about an object it does not know.
    bool isSoldier(IObject* object) override { return activeItem.count(object) != 0; }
    int32_t getActiveItem(IObject* soldier) override { return activeItem[soldier]; }
    int32_t getRounds(IObject* fireArm) override
    {
        // The first entry of the list is the magazine in the weapon and the rest are spares. No
        // list reads as 0 rounds.
        const std::vector<int32_t>& list = magazines[fireArm];
        return list.empty() ? 0 : list.front();
    }
    int32_t getMagazineCount(IObject* fireArm) override { return int32_t(magazines[fireArm].size()); }
    void addRounds(IObject*, int32_t) override {}
    float getReloadRate(IObject*) override { return 0.0f; }
    bool getMagazines(IObject* fireArm, std::vector<int32_t>& out) override
    {
        out = magazines[fireArm];
        return true;
    }
    uint8_t getFireArmState(IObject* fireArm) override { return ready[fireArm] ? 1 : 0; }
    float getFireArmHeat(IObject* fireArm) override { return heat[fireArm]; }

    std::map<IObject*, int32_t> activeItem;
    std::map<IObject*, std::vector<int32_t>> magazines;
    std::map<IObject*, bool> ready;
    std::map<IObject*, float> heat;
};

// Builds one armed soldier with a rifle in slot 0 and a pistol in slot 1, and a bot whose current
// equipment is that soldier's record. Tests change the answers of game to put the weapons into the
// state they need.
class WeaponPlanTest : public ::testing::Test {
protected:
    WeaponPlanTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        AI::buildCurveSmoothStep();
        runAI("aiSettings.setNSides 2");
        AI::createInformationGrids(2, 8, 0.0f, 0.0f, 512.0f, 512.0f);
        TemplateTestWorld::run("ObjectTemplate.create SimpleObject Box");
        // Run in this order because each set line names no target and acts on the plug-in created
        // just before it. The yaw limit of 45 and pitch limit of 30 degrees are what the aiming
        // test relies on.
        for (const char* line : {"AITemplatePlugIn.create Armament Arms", "AITemplatePlugIn.create ControlInfo Aim",
                                 "AITemplatePlugIn.setCameraRelativeMinRotationDeg -45/-30/0",
                                 "AITemplatePlugIn.setCameraRelativeMaxRotationDeg 45/30/0", "AITemplate.create Armed",
                                 "AITemplate.active Armed", "AITemplate.addPlugIn Arms", "AITemplate.addPlugIn Aim"})
            runAI(line);
        soldier = object();
        AIObject* ai = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate("Armed"), soldier);
        soldier->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        // The soldier holds the object as a component from here on, so the reference from its
        // creation is given up; the pointer stays usable while the soldier lives.
        ai->release();
        ai->setSide(1);
        arms = static_cast<AIObjectArmament*>(ai->getPlugIn(PKArmament));
        rifle.m_weaponActivate = io::PIMenuSelect1;
        rifle.m_exitVelocity = 300.0f;
        pistol.m_weaponActivate = io::PIMenuSelect2;
        rifleArm = object();
        pistolArm = object();
        WeaponFireArm* first = AI::createWeaponComponent(rifle, rifleArm);
        WeaponFireArm* second = AI::createWeaponComponent(pistol, pistolArm);
        arms->setWeapons({first, second});
        // The armament keeps the weapons by now, so the references from their creation are
        // dropped.
        first->release();
        second->release();
        // Items are counted from 1 and slots from 0: item 1 is the rifle in slot 0, item 2 the
        // pistol in slot 1.
        game.activeItem[soldier] = 1; // the rifle in hand
        bot.currentEquipment = ai->getInformation(1);
        bot.interpreter = &direct;
        // Switches on all 64 channels, so no test depends on which of them an action writes.
        for (uint32_t channel = 0; channel < 64; ++channel)
            bot.input.setInputBit(channel, true);
        // Names the rifle by the soldier's record and its slot. Tests pass this holder by address
        // to the conditions and wrappers.
        weapon.value = BAPWeaponRef{bot.currentEquipment, 0};
    }
    ~WeaponPlanTest() override
    {
        // The weapons are detached while soldier and fire arms still exist. The objects then go in
        // reverse order of creation, and the grids and the AI after them.
        arms->setWeapons({});
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->release();
        AI::destroyInformationGrids();
        AI::kill();
    }
    // Made objects are kept in a list for the destructor to release, so a test must not release
    // them itself.
    IObject* object()
    {
        IObject* made = objectTemplateManager->getTemplateByName("Box")->createObject();
        m_objects.push_back(made);
        return made;
    }
    float input(int32_t index) const { return bot.input.getInput(index); }

    // Declared first so that it is destroyed last, after the other members that were set up within
    // it.
    TemplateTestWorld m_world;
    FakeClock m_clock;
    std::vector<IObject*> m_objects;
    FakeGame game;
    DirectInterpreter direct;
    FakeBot bot;
    WeaponTemplate rifle{"Rifle", 6};
    WeaponTemplate pistol{"Pistol", 6};
    IObject* soldier = nullptr;
    IObject* rifleArm = nullptr;
    IObject* pistolArm = nullptr;
    AIObjectArmament* arms = nullptr;
    BAPValueHolder<BAPWeaponRef> weapon;
};

TEST_F(WeaponPlanTest, ChangingWeaponPressesItsButtonThenReloadsUntilItIsReady)
{
    // Asks for slot 1, the pistol, while the rifle is in hand.
    BAPAChangeWeapon change(&bot, 1, &bot);
    EXPECT_EQ(change.getInputMask(), AI::inputBit(io::PIMenuSelect2));
    // Held down beforehand to show that the weapon change lets go of the trigger.
    bot.input.setInput(io::PIFire, 1.0f);
    Step s = step(&change, &bot);
    EXPECT_TRUE(s.success);
    EXPECT_FALSE(s.finished);
    EXPECT_EQ(input(io::PIMenuSelect2), 1.0f);
    EXPECT_EQ(input(io::PIFire), 0.0f);

    // In hand with an empty magazine: reload each step until the weapon is ready.
    game.activeItem[soldier] = 2;
    // The magazine in the weapon is empty, with a spare of 8 left to load.
    game.magazines[pistolArm] = {0, 8};
    // Two steps show that the reload button is pressed again in every step, not just once, and
    // that the selection button has been released.
    for (int i = 0; i < 2; ++i) {
        s = step(&change, &bot);
        EXPECT_TRUE(s.success);
        EXPECT_FALSE(s.finished);
        EXPECT_EQ(input(io::PIReload), 1.0f);
        EXPECT_EQ(input(io::PIMenuSelect2), 0.0f);
    }
    // Readiness alone ends the change: the magazines still read 0 and 8 when the step finishes.
    game.ready[pistolArm] = true;
    s = step(&change, &bot);
    EXPECT_TRUE(s.finished);
    EXPECT_EQ(input(io::PIReload), 0.0f);

    // Another bot, or a bot without its record, fails and finishes.
    MessageCapture capture;
    // The action belongs to the bot it was built for; stepping it with another is reported and
    // ends it as a failure.
    FakeBot stranger;
    stranger.interpreter = &direct;
    s = step(&change, &stranger);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);
    EXPECT_TRUE(capture.contains(DTAssert, "BAPAChangeWeapon can't change owner bot"));
}

TEST_F(WeaponPlanTest, AWeaponWithoutActivationButtonIsReported)
{
    MessageCapture capture;
    // Set after the fixture has built the pistol's component, yet the action sees it: the button
    // is read from the template when the action is created.
    pistol.m_weaponActivate = io::PINone;
    BAPAChangeWeapon change(&bot, 1, &bot);
    EXPECT_TRUE(capture.contains(DTAssert, "Weapon has no activation button"));
    // With no button to press, the action claims no input channel.
    EXPECT_EQ(change.getInputMask(), 0u);
    // Its equipment is 0, so there is no record in which to look up a weapon.
    FakeBot nobody;
    BAPAChangeWeapon lost(&nobody, 0, &nobody);
    EXPECT_TRUE(capture.contains(DTAssert, "No information"));
}

TEST_F(WeaponPlanTest, HeatHysteresisHoldsOffFromTheUpperToTheLowerLimit)
{
    // One condition serves all samples, because its answer depends on the earlier ones: between
    // the limits it keeps its last state.
    BAPConHysteresis fire(&weapon, 0.8f, 0.5f);
    struct Sample {
        float heat;
        bool holds;
    };
    // Traced: 0.79 still holds; 0.8 reaches the upper limit and turns it off; 0.6 stays off; 0.5
    // reaches the lower limit and turns it on; 0.7 then stays on, though it is hotter than the 0.6
    // that was refused.
    for (const Sample& sample : {Sample{0.3f, true}, Sample{0.79f, true}, Sample{0.8f, false}, Sample{0.6f, false},
                                 Sample{0.5f, true}, Sample{0.7f, true}}) {
        game.heat[rifleArm] = sample.heat;
        EXPECT_EQ(fire.test(&bot), sample.holds) << sample.heat;
    }
    // A weapon gone from its slot reads cold.
    BAPValueHolder<BAPWeaponRef> empty{BAPWeaponRef{bot.currentEquipment, 5}};
    // Slot 5 has no weapon. Its heat counts as below the limit, so the condition holds.
    BAPConHysteresis gone(&empty, 0.7f);
    EXPECT_TRUE(gone.test(&bot));
}

TEST_F(WeaponPlanTest, MagazineConditionByCountAndCurrentRounds)
{
    struct Case {
        std::vector<int32_t> magazines;
        int32_t wanted;
        bool flag;
        bool holds;
    };
    // With the flag set the current rounds must be below the wanted number: 4 against 5 holds, 5
    // does not. Without it, equal is enough: 2 against 2 holds, 3 does not. Having no magazine
    // counts as 0 rounds, and unlimited rounds hold in neither form.
    BAPValueHolder<int32_t> wanted;
    // Unlimited rounds read as a count of -1.
    for (const Case& c : {Case{{}, 2, true, true}, Case{{}, 0, true, false}, Case{{-1}, 0, true, false},
                          Case{{5, 30}, 5, true, false}, Case{{4, 30}, 5, true, true}, Case{{-1}, 0, false, false},
                          Case{{}, 2, false, true}, Case{{2, 30}, 2, false, true}, Case{{3, 30}, 2, false, false}}) {
        game.magazines[rifleArm] = c.magazines;
        wanted.value = c.wanted;
        BAPConWeaponMagAmmo condition(&weapon, &wanted, c.flag);
        EXPECT_EQ(condition.test(&bot), c.holds)
            << c.magazines.size() << " magazines, wanted " << c.wanted << ", flag " << c.flag;
    }
}

TEST_F(WeaponPlanTest, TheWeaponWrapperPublishesRoundsOrHeat)
{
    game.magazines[rifleArm] = {7, 30};
    game.heat[rifleArm] = 0.25f;
    BAPValueHolder<int32_t> rounds;
    BAPValueHolder<float> heat;
    // The flag before the bot says whether to go on: true leaves the step unfinished, false
    // finishes it, as the two results below show.
    BAPWrapperWeapon roundsWrapper(BAPWrapperWeapon::Rounds, &rounds, &weapon, true, &bot);
    BAPWrapperWeapon heatWrapper(BAPWrapperWeapon::Heat, &heat, &weapon, false, &bot);
    Step s = step(&roundsWrapper, &bot);
    EXPECT_TRUE(s.success);
    EXPECT_FALSE(s.finished);
    // The 7 comes from the magazine in the weapon alone; the spare 30 is not added.
    EXPECT_EQ(rounds.value, 7);
    s = step(&heatWrapper, &bot);
    EXPECT_TRUE(s.finished);
    EXPECT_FLOAT_EQ(heat.value, 0.25f);

    MessageCapture capture;
    // The unknown id is reported twice, once when the wrapper is built and again, in other words,
    // when it is stepped.
    BAPWrapperWeapon wrong(2, &rounds, &weapon, false, &bot);
    EXPECT_TRUE(capture.contains(DTError, "Unknown integer valueId"));
    step(&wrong, &bot);
    EXPECT_TRUE(capture.contains(DTError, "Unknown valueId"));
}

TEST_F(WeaponPlanTest, ValidAimingKeepsTheSolutionWithinTheControlLimits)
{
    // The soldier faces +z with yaw limits of 45 and pitch limits of 30 degrees.
    BAPValueHolder<bool> valid{true};
    BAPValueHolder<Vec3> direction;
    // The three conditions differ only in the last argument: both angles together, pitch alone, or
    // yaw alone. They read the same two holders, so setting direction.value changes the input of
    // all three.
    BAPConObjectValidAiming both(bot.currentEquipment, 0, &valid, &direction, BAPConObjectValidAiming::Direction);
    BAPConObjectValidAiming pitch(bot.currentEquipment, 0, &valid, &direction, BAPConObjectValidAiming::Pitch);
    BAPConObjectValidAiming yaw(bot.currentEquipment, 0, &valid, &direction, BAPConObjectValidAiming::Yaw);
    struct Case {
        Vec3 direction;
        bool both, pitch, yaw;
    };
    // The angles: (1, 0, 0) is a yaw of 90 degrees, beyond 45, with level pitch; (0, 1, 1) is a
    // pitch of 45, beyond 30, with no yaw; (0.3, -0.3, 1) is about 17 and 16 degrees, within both.
    // The vectors need not have unit length.
    for (const Case& c : {Case{Vec3(0.0f, 0.0f, 1.0f), true, true, true}, Case{Vec3(1.0f, 0.0f, 0.0f), false, true, false},
                          Case{Vec3(0.0f, 1.0f, 1.0f), false, false, true}, Case{Vec3(0.3f, -0.3f, 1.0f), true, true, true}}) {
        direction.value = c.direction;
        EXPECT_EQ(both.test(&bot), c.both) << c.direction.x << " " << c.direction.y;
        EXPECT_EQ(pitch.test(&bot), c.pitch) << c.direction.x << " " << c.direction.y;
        EXPECT_EQ(yaw.test(&bot), c.yaw) << c.direction.x << " " << c.direction.y;
    }
    direction.value = Vec3(0.0f, 0.0f, 1.0f);
    // Straight ahead passed in the first case, so the refusal here comes from the missing solution
    // alone.
    valid.value = false;
    EXPECT_FALSE(both.test(&bot));
}

TEST_F(WeaponPlanTest, TheAimingWrapperSolvesForTheWeaponInHand)
{
    DummyInformation ahead(Vec3(0.0f, 0.0f, 60.0f), 2, 0);
    const uint32_t target = informationManager->addInformation(&ahead);
    BAPValueHolder<Vec3> direction;
    BAPValueHolder<bool> valid;
    // The same flag as in the weapon wrapper: with true, a step that succeeds does not finish, so
    // the aim can be solved again in the next one.
    BAPWrapperAiming aiming(bot.currentEquipment, target, &direction, &valid, true, &bot);
    Step s = step(&aiming, &bot);
    EXPECT_TRUE(s.success);
    EXPECT_FALSE(s.finished);
    ASSERT_TRUE(valid.value);
    // At a speed of 300 the shot covers the 60 units in about 0.2 seconds, so the aim is almost
    // straight along +z, raised slightly to make up for the drop.
    EXPECT_NEAR(direction.value.z, 1.0f, 1e-3f);
    EXPECT_GT(direction.value.y, 0.0f);
    // The condition that solves by itself agrees.
    BAPConObjectValidAiming solving(target);
    EXPECT_TRUE(solving.test(&bot));
    // The record is a local object, so it must leave the manager before the test ends. Its old id
    // then serves below as a target without information.
    informationManager->removeInformation(target);

    // Without target information: fail and finish at once, the holders untouched.
    BAPWrapperAiming lost(bot.currentEquipment, target, &direction, &valid, true, &bot);
    s = step(&lost, &bot);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);
    // Left over from the first wrapper's solution: after a failed step the holders may still show
    // an old result, so success has to be checked first.
    EXPECT_TRUE(valid.value);
    // The condition looks the target up again at each test, so the object that held before the
    // removal no longer does.
    EXPECT_FALSE(solving.test(&bot));
}

} // namespace
} // namespace weaponStatementsTest
