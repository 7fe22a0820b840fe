// The medic's plan over an armed AI object whose fire arms a stand-in game
// answers for: the healing weapon is chosen over the rifle for a friend,
// and a medic hurt itself fires its healing weapon at itself.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "../AI/AITestSupport.h"
#include "../AIBotActionPlan/PlanTestSupport.h"
#include "../Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "AI/AIInformationGrid.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AITemplateManagers.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIBotBehaviourPattern/BBMedicAssist.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIPlanInterpreter/EntryTrigger.h"
#include "AIUtils/Curves.h"
#include "Engine/Io/Input.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;
using namespace halvo::test;

namespace medicPlanTest {
namespace {

// Builds one medic with a rifle and a healing kit and checks which plan the medic pattern makes
// for a hurt friend, for the medic itself and for no target. The fixture turns console lines into
// a template, the template into an AI object, and two weapon templates into the object's weapons.
// A test then calls setHealTarget before createPlan. The game double answers from its magazines
// map, so a test changes the ammunition by editing that map. Triggers run through the real trigger
// entry, so that a step shows up in the bot's input.
class FakeGame final : public IAIGameQueries {
public:
    // Installs itself as the one game the AI asks; the destructor puts null back, so this object
    // has to live as long as code that asks it.
    FakeGame() { AI::setGameQueries(this); }
    ~FakeGame() override { AI::setGameQueries(nullptr); }
    bool isSoldier(IObject* object) override { return object == soldier; }
    int32_t getActiveItem(IObject*) override { return 1; }
    int32_t getRounds(IObject* fireArm) override
    {
        // The lookup adds an empty list for a fire arm it does not know, which then counts as no
        // rounds. The first magazine is taken as the loaded one.
        const std::vector<int32_t>& list = magazines[fireArm];
        return list.empty() ? 0 : list.front();
    }
    int32_t getMagazineCount(IObject* fireArm) override { return int32_t(magazines[fireArm].size()); }
    void addRounds(IObject*, int32_t) override {}
    float getReloadRate(IObject*) override { return 0.0f; }
    // Succeeds even for a fire arm without magazines; the caller then gets an empty list.
    bool getMagazines(IObject* fireArm, std::vector<int32_t>& out) override
    {
        out = magazines[fireArm];
        return true;
    }
    uint8_t getFireArmState(IObject*) override { return 1; }
    float getFireArmHeat(IObject*) override { return 0.0f; }

    IObject* soldier = nullptr;
    // The rounds in each magazine, by fire arm object: {30} is one magazine of 30.
    std::map<IObject*, std::vector<int32_t>> magazines;
};

// Presses through the trigger entry; every other statement runs itself.
class TriggerInterpreter final : public IPlanInterpreter {
public:
    bool interpret(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override
    {
        if (statement->getId() == ai::BAPSTTrigger)
            return m_trigger.execute(statement, bot, success, finished);
        return statement->execute(bot, success, finished);
    }
    // The set of entries is fixed, so attempts to add, remove or activate one report failure.
    bool addEntry(ai::BotLodLevel, BAPEntry*) override { return false; }
    bool addEntry(BAPEntry*) override { return false; }
    bool removeEntry(ai::BotLodLevel, BAPEntry*) override { return false; }
    bool activateDefault(ai::BAPStatementType, ai::BotLodLevel) override { return false; }

private:
    EntryTrigger m_trigger;
};

class MedicPlanTest : public ::testing::Test {
protected:
    MedicPlanTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        AI::buildCurveSmoothStep();
        runAI("aiSettings.setNSides 2");
        // The destructor has to destroy these grids again, which it does before it shuts the AI
        // down.
        AI::createInformationGrids(2, 8, 0.0f, 0.0f, 512.0f, 512.0f);
        TemplateTestWorld::run("ObjectTemplate.create SimpleObject Box");
        // The order of the lines carries meaning. Plug-ins come first because the template adds
        // them by name, setMaxSpeed applies to Legs, created just before it, and addPlugIn works
        // on the active template.
        for (const char* line :
             {"AITemplatePlugIn.create Physical Body", "AITemplatePlugIn.create Mobile Legs",
              "AITemplatePlugIn.setMaxSpeed 3", "AITemplatePlugIn.create Unit Soldier",
              "AITemplatePlugIn.create Armament Arms", "AITemplatePlugIn.create ControlInfo Aim",
              "AITemplate.create Medic", "AITemplate.active Medic", "AITemplate.addPlugIn Body",
              "AITemplate.addPlugIn Legs", "AITemplate.addPlugIn Soldier", "AITemplate.addPlugIn Arms",
              "AITemplate.addPlugIn Aim"})
            runAI(line);
        medic = object();
        // Set before the AI object is made, so that isSoldier is already true for the medic while
        // it is built.
        game.soldier = medic;
        AIObject* ai = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate("Medic"), medic);
        medic->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        // Gives up the reference from creation; the component set on the medic keeps the AI object
        // alive for the lines that follow.
        ai->release();
        ai->setSide(1);
        arms = static_cast<AIObjectArmament*>(ai->getPlugIn(PKArmament));
        rifle.m_weaponActivate = io::PIMenuSelect1;
        rifle.m_weaponFire = io::PIFire;
        rifle.m_maxRange = 100.0f;
        // Against infantry the rifle beats the kit in strength, 50 to 10, and in range, 100 to 4.
        // When the plan picks the kit, the healing flag must have decided.
        rifle.setStrength(ai::CSTInfantry, 50);
        kit.m_healing = true;
        kit.m_weaponActivate = io::PIMenuSelect2;
        kit.m_weaponFire = io::PIFire;
        kit.m_maxRange = 4.0f;
        kit.setStrength(ai::CSTInfantry, 10);
        rifleArm = object();
        kitArm = object();
        game.magazines[rifleArm] = {30};
        game.magazines[kitArm] = {20};
        WeaponFireArm* first = AI::createWeaponComponent(rifle, rifleArm);
        WeaponFireArm* second = AI::createWeaponComponent(kit, kitArm);
        // The order fixes the slots that the tests use: 0 is the rifle and 1 is the kit.
        arms->setWeapons({first, second});
        first->release();
        second->release();
        bot.currentEquipment = ai->getInformation(1);
        bot.interpreter = &direct;
        for (uint32_t channel = 0; channel < 64; ++channel)
            bot.input.setInputBit(channel, true);
    }
    // Takes things down from the user to the used: the plan first, then the weapons, then the
    // objects they sit on in reverse order of creation, and last the grids and the AI.
    ~MedicPlanTest() override
    {
        if (BAPStatement* plan = bot.getPlan())
            plan->destroy(&pattern);
        arms->setWeapons({});
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->release();
        AI::destroyInformationGrids();
        AI::kill();
    }
    // Each object made here is listed for the destructor to release, so a test must not release it
    // as well.
    IObject* object()
    {
        IObject* made = objectTemplateManager->getTemplateByName("Box")->createObject();
        m_objects.push_back(made);
        return made;
    }

    TemplateTestWorld m_world;
    FakeClock m_clock;
    std::vector<IObject*> m_objects;
    FakeGame game;
    TriggerInterpreter direct;
    FakeBot bot;
    WeaponTemplate rifle{"Rifle", 6};
    WeaponTemplate kit{"Kit", 6};
    IObject* medic = nullptr;
    IObject* rifleArm = nullptr;
    IObject* kitArm = nullptr;
    AIObjectArmament* arms = nullptr;
    BBPMedicAssist pattern{4};
};

TEST_F(MedicPlanTest, TheMedicTakesItsHealingWeaponToTheFriendAndHealsWithinReach)
{
    EXPECT_TRUE(BBMedicAssist(4, 0, nullptr, nullptr, nullptr).isApplicable(bot.currentEquipment));
    // The friend stands 3 away on the medic's own side, inside the kit's range of 4.
    DummyInformation hurt(Vec3(3, 0, 0), 1, 1 << ai::ITSoldier);
    const uint32_t friendHandle = informationManager->addInformation(&hurt);
    // The choice handed the friend and the rifle's slot; the plan still heals.
    pattern.setHealTarget(friendHandle, 0, bot.getBotNumber());
    BAPStatement* plan = pattern.createPlan(&bot);
    auto* wrapper = dynamic_cast<BAPInfoWrapper*>(plan);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->getInfoKind(), BAPInfoWrapper::Target);
    EXPECT_EQ(wrapper->getTarget(), friendHandle);
    EXPECT_EQ(wrapper->getValue1(), 1.0f);  // the healing weapon's slot
    auto* steps = dynamic_cast<BAPCombinerSerial*>(wrapper->getWrapped());
    ASSERT_NE(steps, nullptr);
    std::vector<ai::BAPStatementType> ids;
    for (BAPStatement* child : steps->getChildren())
        ids.push_back(child->getId());
    // The controls are released between the walk and the healing loop, so input from the move does
    // not carry on while the medic heals.
    EXPECT_EQ(ids, (std::vector<ai::BAPStatementType>{ai::BAPSTParallel, ai::BAPSTMoveToObject,
                                                       ai::BAPSTResetControls, ai::BAPSTWhile}));
    // This plan was not handed to the bot, so the fixture's destructor would miss it.
    plan->destroy(&pattern);
    // The information is a local of this test, so its handle must be gone before it goes out of
    // scope.
    informationManager->removeInformation(friendHandle);
}

TEST_F(MedicPlanTest, AHurtMedicOnlyFiresItsHealingWeaponAtItself)
{
    // Without armour the medic's own health reads 0: below the healed mark.
    pattern.setHealTarget(bot.currentEquipment, 1, bot.getBotNumber());
    BAPStatement* plan = pattern.createPlan(&bot);
    auto* wrapper = dynamic_cast<BAPInfoWrapper*>(plan);
    ASSERT_NE(wrapper, nullptr);
    // Gives the plan to the bot, which is where the fixture's destructor looks for a plan to
    // destroy.
    bot.setPlan(plan);
    auto* steps = static_cast<BAPCombinerSerial*>(wrapper->getWrapped());
    // Two steps in place of four: with itself as the target the medic has nowhere to walk.
    ASSERT_EQ(steps->getChildren().size(), 2u);
    BAPStatement* heal = steps->getChildren().back();
    EXPECT_EQ(heal->getId(), ai::BAPSTWhile);
    // One pass of the loop presses Fire and leaves the loop unfinished, so healing goes on at the
    // next step.
    Step s = step(heal, &bot);
    EXPECT_TRUE(s.success);
    EXPECT_FALSE(s.finished);
    EXPECT_EQ(bot.input.getInput(io::PIFire), 1.0f);

    // An empty magazine stops the trigger.
    game.magazines[kitArm] = {2};
    // Cleared by hand, so that a 0 after the step means that Fire was not pressed again. The kit
    // now has 2 rounds in place of 20.
    bot.input.setInput(io::PIFire, 0.0f);
    step(heal, &bot);
    EXPECT_EQ(bot.input.getInput(io::PIFire), 0.0f);
}

TEST_F(MedicPlanTest, NoTargetOrNoHealingWeaponGivesNoPlan)
{
    // Handle 0 with slot -1 is the case without a target.
    pattern.setHealTarget(0, -1, bot.getBotNumber());
    EXPECT_EQ(pattern.createPlan(&bot), nullptr);
    // Changing the template after the weapons were built still takes effect, so both createPlan
    // and isApplicable see a medic without a healing weapon.
    kit.m_healing = false;
    pattern.setHealTarget(bot.currentEquipment, 1, bot.getBotNumber());
    EXPECT_EQ(pattern.createPlan(&bot), nullptr);
    EXPECT_FALSE(BBMedicAssist(4, 0, nullptr, nullptr, nullptr).isApplicable(bot.currentEquipment));
}

} // namespace
} // namespace medicPlanTest
