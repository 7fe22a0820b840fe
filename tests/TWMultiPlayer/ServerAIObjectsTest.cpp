// AI objects on the hosted demo level with the AI running from the level's
// own scripts: every object whose template names an AI template gets its
// component, and player control objects (the car, a spawned soldier)
// activate theirs, so their plug-ins measure their templates: body, camera
// transforms, engine part, weapons and the rifle's projectile.
#include <cmath>
#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

#include "HostedRoundTest.h"

#include "AI/AIConsoleMethods.h"
#include "AI/AIMain.h"
#include "AI/AIManagers.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AI/AITemplateManagers.h"
#include "AI/BotMain.h"
#include "AI/IBotManager.h"
#include "AIBotBehaviour/BotBehaviour.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIKnowledge/AITemplate.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObject/WorldServices.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/TWSoldier.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

class ServerAIObjectsTest : public halvo::test::HostedAIRoundTest {
protected:
    static AIObject* aiObjectOf(world::IObject* object)
    {
        return object != nullptr ? dynamic_cast<AIObject*>(object->getComponent(world::c_iidAIObject, world::c_iidAIObject))
                                 : nullptr;
    }
    static world::IObject* objectNamed(const std::string& name)
    {
        for (const auto& [id, object] : world::objectManager->getAllObjects())
            if (object->getName() == name)
                return object;
        return nullptr;
    }
    template <typename T>
    static T* plugInOf(const char* aiTemplate, int32_t kind)
    {
        AITemplate* t = AITemplateManager::getInstance()->getTemplate(aiTemplate);
        return t != nullptr ? dynamic_cast<T*>(t->getPlugIn(kind)) : nullptr;
    }
    world::TWSoldier* spawnAlice()
    {
        TWPlayer* alice =
            TWPlayer::from(world::playerManager->getPlayerById(m_server->players().addLocalPlayer("Alice", 1)));
        if (alice == nullptr)
            return nullptr;
        alice->setSpawnGroup(3);
        alice->setKit(1);
        for (int i = 0; i < 4 && !alice->isAlive(); ++i)
            m_server->update(1, 1.0f / 30.0f);
        return alice->isAlive() ? dynamic_cast<world::TWSoldier*>(alice->getVehicle()) : nullptr;
    }
    size_t assertCount() const { return capture.texts(DTAssert).size(); }

};

bool nearlyIdentity(const Mat4& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(m.m[r][c] - (r == c ? 1.0f : 0.0f)) > 1e-3f)
                return false;
    return true;
}

} // namespace

TEST_F(ServerAIObjectsTest, EveryDemoObjectWithAnAITemplateHasItsComponent)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_NE(world::aiMain, nullptr) << "the level's AI/AISetup.con starts the AI";
    std::map<std::string, int> withTemplate;
    std::map<std::string, int> withComponent;
    for (const auto& [id, object] : world::objectManager->getAllObjects()) {
        auto* t = dynamic_cast<world::SimpleObjectTemplate*>(object->getTemplate());
        if (t == nullptr || t->m_aiTemplate.empty())
            continue;
        const std::string& name = t->getName();
        ++withTemplate[name];
        if (object->getComponent(world::c_iidAIObject, world::c_iidAIObject) != nullptr ||
            object->getComponent(world::c_iidAIWeapon, world::c_iidAIWeapon) != nullptr)
            ++withComponent[name];
    }
    EXPECT_GE(withTemplate["DemoCar"], 1);
    EXPECT_EQ(withComponent, withTemplate);
    // Each made component logs its reference count: the object holds the one.
    size_t made = 0;
    for (const std::string& text : capture.texts(DTDebug))
        made += text == "after setting the AI object; rc = 1";
    EXPECT_GE(made, size_t(withTemplate["DemoCar"]));

    // The car, a player control object, activated its AI object: its body
    // was measured and the Mobile plug-in found the car's engine part.
    world::IObject* car = objectNamed("DemoCar1");
    AIObject* carAI = aiObjectOf(car);
    ASSERT_NE(carAI, nullptr);
    auto* body = plugInOf<AITemplatePhysical>("DemoCarAI", PKPhysical);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->m_initialised);
    EXPECT_GT(body->m_mass, 0.0f);
    auto* mobile = static_cast<AIObjectMobile*>(carAI->getPlugIn(PKMobile));
    ASSERT_NE(mobile, nullptr);
    world::IObject* engine = mobile->getEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(world::templateClassOf(engine), world::c_templateClassEngine);
    EXPECT_EQ(world::getRootParent(engine), car);
    EXPECT_EQ(mobile->getEngineValue(), 0.0f) << "a cold engine";
    EXPECT_EQ(AIObjectMobile::findEngine(engine), nullptr) << "nothing below the engine";
    EXPECT_EQ(assertCount(), 0u) << capture.texts(DTAssert)[0];
}

TEST_F(ServerAIObjectsTest, ASpawnedSoldierMeasuresHisBodyCameraAndWeapons)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_NE(world::aiMain, nullptr);
    WeaponTemplate* rifleAI = WeaponTemplateManager::getInstance()->getTemplate("DemoRifleAI");
    ASSERT_NE(rifleAI, nullptr);
    world::TWSoldier* soldier = spawnAlice();
    ASSERT_NE(soldier, nullptr);
    AIObject* ai = aiObjectOf(soldier);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->getAITemplateName(), "DemoSoldierAI");

    auto* body = plugInOf<AITemplatePhysical>("DemoSoldierAI", PKPhysical);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->m_initialised);
    EXPECT_GT(body->m_mass, 0.0f);
    EXPECT_GT(body->m_volume, 0.0f);

    // The camera transforms: the soldier's first camera seen from his own
    // frame, and back.
    auto* control = plugInOf<AITemplateControlInfo>("DemoSoldierAI", PKControlInfo);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->m_initialised);
    Mat4 roundTrip;
    roundTrip.setProduct(control->m_cameraToObject, control->m_objectToCamera);
    EXPECT_TRUE(nearlyIdentity(roundTrip));
    world::CameraList& cameras = soldier->getCameras();
    ASSERT_FALSE(cameras.empty());
    auto* camera = static_cast<world::IObject*>(cameras.front()->queryInterface(world::IObject::c_iid));
    ASSERT_NE(camera, nullptr);
    Mat4 soldierInverse;
    soldierInverse.setInverseOrthonormal(soldier->getAbsoluteMatrix());
    Mat4 expected;
    expected.setProduct(camera->getAbsoluteMatrix(), soldierInverse);
    const Vec3 offset = expected.getTranslation();
    const Vec3 measured = control->m_cameraToObject.getTranslation();
    EXPECT_NEAR(measured.x, offset.x, 1e-3f);
    EXPECT_NEAR(measured.y, offset.y, 1e-3f);
    EXPECT_NEAR(measured.z, offset.z, 1e-3f);
    EXPECT_GT(measured.y, 0.5f) << "the eyes sit above the soldier's origin";

    // His rifle in its activation slot; its template learnt from the rifle
    // and its bullet once: the fire arm's exit velocity and rounds.
    auto* armament = static_cast<AIObjectArmament*>(ai->getPlugIn(PKArmament));
    ASSERT_NE(armament, nullptr);
    WeaponFireArm* rifle = armament->getWeapon(AIObjectArmament::activationIndex(*rifleAI));
    ASSERT_NE(rifle, nullptr);
    auto* fireArm = dynamic_cast<world::FireArms*>(rifle->getFireArm());
    ASSERT_NE(fireArm, nullptr);
    EXPECT_TRUE(rifleAI->isInitialised());
    EXPECT_FLOAT_EQ(rifleAI->m_exitVelocity, fireArm->fireArmsTemplate()->m_velocity);
    EXPECT_EQ(rifleAI->getCount(), fireArm->fireArmsTemplate()->m_magSize);
    EXPECT_EQ(rifleAI->getProductCount(), rifleAI->getCount() * int32_t(fireArm->getMagazines().size()));
    EXPECT_EQ(rifleAI->getProjectileNumber(), 200) << "the bullet's material";
    EXPECT_TRUE(rifleAI->m_projectileAnalysed);
    auto* armamentTemplate = plugInOf<AITemplateArmament>("DemoSoldierAI", PKArmament);
    ASSERT_NE(armamentTemplate, nullptr);
    EXPECT_TRUE(armamentTemplate->m_analysed);
    // The bullet has no mesh: no cross-section, a note and no assertion.
    EXPECT_EQ(rifleAI->m_crossSection, 0.0f);
    EXPECT_TRUE(capture.contains(DTDebug, "No valid geometry found for projectile: DemoBullet defined in FireArms DemoRifle."));
    // The unit's battle strengths are the rifle's.
    auto* unit = static_cast<AIObjectUnit*>(ai->getPlugIn(PKUnit));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->getBattleStrengths()[ai::CSTInfantry], 30);

    // A shot of the rifle marks its component used.
    EXPECT_EQ(armament->getLastUsedWeapon(), nullptr);
    fireArm->fire(soldier->getPlayer());
    EXPECT_EQ(armament->getLastUsedWeapon(), rifle);
    EXPECT_GE(rifle->getLastUseTime(), 0.0f);
    EXPECT_EQ(assertCount(), 0u) << capture.texts(DTAssert)[0];
}

// A bot draws a weapon by pressing its activation key until the armament
// reads that weapon as the active one: the game's item for the key must be
// the weapon's, or the bot presses for ever and never fires.
TEST_F(ServerAIObjectsTest, TheKeyOfAWeaponsTemplateDrawsTheWeaponTheArmamentReadsActive)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_NE(world::aiMain, nullptr);
    world::TWSoldier* soldier = spawnAlice();
    ASSERT_NE(soldier, nullptr);
    auto* armament = static_cast<AIObjectArmament*>(aiObjectOf(soldier)->getPlugIn(PKArmament));
    ASSERT_NE(armament, nullptr);
    // The medic's medpack beside the rifle, in its own slot: it is drawn.
    soldier->addItemByName("MedPack", 2);
    ASSERT_EQ(soldier->getActiveItemIndex(), 2);
    for (const char* name : {"DemoRifleAI", "DemoMedPackAI"}) {
        const WeaponTemplate* weapon = WeaponTemplateManager::getInstance()->getTemplate(name);
        ASSERT_NE(weapon, nullptr) << name;
        const int32_t index = AIObjectArmament::activationIndex(*weapon);
        ASSERT_NE(armament->getWeapon(index), nullptr) << name;
        // The server's action for select n is the soldier's event 10 + n - 1.
        const int32_t key = int32_t(weapon->m_weaponActivate) - int32_t(io::PIMenuSelect1);
        soldier->handleEvent(10 + key, soldier->getPlayer());
        for (int i = 0; i < 30; ++i)
            m_server->update(1, 1.0f / 30.0f);
        EXPECT_EQ(armament->getActiveWeaponIndex(), index) << name;
        EXPECT_EQ(soldier->getItem(soldier->getActiveItemIndex()), armament->getWeapon(index)->getFireArm()) << name;
    }
    EXPECT_EQ(assertCount(), 0u) << capture.texts(DTAssert)[0];
}

TEST_F(ServerAIObjectsTest, ACarTakesTheSideOfTheTeamThatEntersIt)
{
    ASSERT_NE(m_server, nullptr);
    AIObject* carAI = aiObjectOf(objectNamed("DemoCar1"));
    ASSERT_NE(carAI, nullptr);
    EXPECT_EQ(carAI->getSide(), 0) << "nobody in it yet";
    // Carl of team 1 spawns at group 5, whose point seats him in DemoCar1.
    TWPlayer* carl = TWPlayer::from(world::playerManager->getPlayerById(m_server->players().addLocalPlayer("Carl", 1)));
    ASSERT_NE(carl, nullptr);
    carl->setSpawnGroup(5);
    carl->setKit(1);
    for (int i = 0; i < 3 && !carl->isAlive(); ++i)
        m_server->update(1, 1.0f / 30.0f);
    ASSERT_TRUE(carl->isAlive());
    ASSERT_EQ(world::getRootParent(carl->getVehicle()), objectNamed("DemoCar1"));
    EXPECT_EQ(carAI->getSide(), 1);
    // The car's live record is on that side.
    const Information* own = informationManager->getInformation(carAI->getInformation(1));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getInformationSort(), Information::Real);
    EXPECT_EQ(assertCount(), 0u) << capture.texts(DTAssert)[0];
}

TEST_F(ServerAIObjectsTest, ASpawnedSoldierIsOnHisTeamsSide)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_NE(world::aiMain, nullptr);
    // Alice of team 1 spawns on foot: nobody enters her soldier afterwards.
    world::TWSoldier* soldier = spawnAlice();
    ASSERT_NE(soldier, nullptr);
    AIObject* ai = aiObjectOf(soldier);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->getSide(), 1);
    const Information* own = informationManager->getInformation(ai->getInformation(1));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getInformationSort(), Information::Real);
    EXPECT_EQ(assertCount(), 0u) << capture.texts(DTAssert)[0];
}

// The AI finds each of the level's control points where it stands in the
// world (a strategic area holding one follows its owner).
TEST_F(ServerAIObjectsTest, TheAIFindsControlPointsWhereTheyStand)
{
    ASSERT_NE(m_server, nullptr);
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    ASSERT_NE(environment, nullptr);
    const world::ObjectList& points = world::objectManager->getControlPoints();
    ASSERT_FALSE(points.empty());
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3 at = points[i]->getAbsolutePosition();
        Vec3 position;
        float radius = 0.0f;
        environment->getControlPoint(int32_t(i), position, radius);
        EXPECT_NEAR(position.x, at.x, 0.01f) << i;
        EXPECT_NEAR(position.z, at.z, 0.01f) << i;
        EXPECT_GT(radius, 0.0f) << i;
        EXPECT_EQ(environment->findControlPointInBox(Vec2(at.x - 0.5f, at.z - 0.5f), Vec2(at.x, at.z)), int32_t(i));
    }
    EXPECT_EQ(environment->findControlPointInBox(Vec2(-20.0f, -20.0f), Vec2(-10.0f, -10.0f)), -1);
    EXPECT_EQ(assertCount(), 0u) << capture.texts(DTAssert)[0];
}

// A bot on the demo sets itself up for its soldier at its first decision and
// idles; while its soldier is more than 5 above the ground (lifted 20 over
// the spawn point, which stands on it) it holds the ninth menu key, and it
// keeps it once down.
TEST_F(ServerAIObjectsTest, ABotIdlesAndHoldsTheHeightKeyHighAboveTheGround)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_NE(world::aiMain, nullptr);
    m_server->update(1, 1.0f / 30.0f);
    const int32_t id = m_server->players().createAIPlayer("Bravo", 2, 1, Vec3());
    auto* bot = dynamic_cast<BotMain*>(IBotManager::getInstance()->getBotOfPlayerId(id));
    ASSERT_NE(bot, nullptr);
    world::IObject* soldier = TWPlayer::from(world::playerManager->getPlayerById(id))->getVehicle();
    ASSERT_NE(soldier, nullptr);
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    ASSERT_NE(environment, nullptr);
    EXPECT_LE(environment->getHeightAboveTerrain(soldier->getAbsolutePosition()), 1.5f) << "spawned on the ground";
    soldier->setAbsolutePosition(soldier->getAbsolutePosition() + Vec3(0.0f, 20.0f, 0.0f));
    bool sawHigh = false;
    for (int tick = 0; tick < 300; ++tick) {
        const bool high = environment->getHeightAboveTerrain(soldier->getAbsolutePosition()) > 5.0f;
        m_server->update(1, 1.0f / 30.0f);
        if (high && bot->isPlanValid())
            sawHigh = sawHigh || bot->getPlayerInput()->getInput(io::PIMenuSelect9) == 1.0f;
    }
    ASSERT_TRUE(sawHigh) << "lifted above the ground";
    EXPECT_LE(environment->getHeightAboveTerrain(soldier->getAbsolutePosition()), 5.0f) << "landed";
    EXPECT_EQ(bot->getPlayerInput()->getInput(io::PIMenuSelect9), 1.0f);
    ASSERT_NE(bot->getActiveBehaviour(), nullptr);
    // With nothing to do the soldier idles or looks around.
    const std::string standing = bot->getActiveBehaviour()->getClassName();
    EXPECT_TRUE(standing == "BBIdle" || standing == "BBScout") << standing;
    EXPECT_TRUE(bot->isPlanValid());
    EXPECT_EQ(assertCount(), 0u) << capture.texts(DTAssert)[0];
}

// Without static objects around it a bot's surface is the terrain below it,
// probed with its soldier's box size.
TEST_F(ServerAIObjectsTest, ABotWithoutStaticObjectsAroundStandsOnTheTerrain)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_NE(world::aiMain, nullptr);
    m_server->update(1, 1.0f / 30.0f);
    const int32_t id = m_server->players().createAIPlayer("Bravo", 2, 1, Vec3());
    auto* bot = dynamic_cast<BotMain*>(IBotManager::getInstance()->getBotOfPlayerId(id));
    ASSERT_NE(bot, nullptr);
    for (int tick = 0; tick < 30; ++tick)
        m_server->update(1, 1.0f / 30.0f);
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    ASSERT_NE(environment, nullptr);
    auto* vehicle = static_cast<AIObject*>(bot->getVehicleAIObject());
    ASSERT_NE(vehicle, nullptr);
    EXPECT_TRUE(bot->collectNearbyStaticObjects().empty());

    const Vec3 feet = vehicle->getPosition();
    float height = 0.0f;
    float box = 0.0f;
    Vec3 normal;
    EXPECT_FALSE(environment->getSurfaceHeight(bot, feet.x, feet.z, height, normal, box));
    EXPECT_FLOAT_EQ(height, environment->getTerrainHeight(feet.x, feet.z));
    EXPECT_GT(box, 0.0f);
    EXPECT_EQ(assertCount(), 0u) << capture.texts(DTAssert)[0];
}
