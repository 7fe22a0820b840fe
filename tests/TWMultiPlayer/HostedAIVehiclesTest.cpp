// Bots on the demo battle's boat and aircraft and with its medic's kit, on
// the hosted level with the AI running from the level's own scripts: a bot
// the game seats in DemoBoat1 drives it off its mooring onto the lake, one
// seated in DemoPlane1 gets a flying waypoint and flies over it for a
// minute, a medic bot heals a wounded teammate, AI.addBot puts a player in the vehicle it
// names, and an impact the AI queues shows as its material's effect.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "../AI/AITestSupport.h"
#include "HostedRoundTest.h"

#include "AI/AIMain.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBot/Waypoint.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IMaterialManager.h"
#include "Engine/World/IObject.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "AIBotBehaviour/BotBehaviour.h"
#include "WorldObjTemplTW/GameObjectServices.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

class HostedAIVehiclesTest : public halvo::test::HostedAIRoundTest {
protected:
    HostedAIVehiclesTest() : HostedAIRoundTest(halvo::test::DemoLayout::Battle) {}

    // A bot of the team seated in the named vehicle by the game's enter query.
    BotMain* botIn(const std::string& vehicleName, int32_t team, world::IObject*& vehicle)
    {
        vehicle = world::objectManager->getObjectByName(vehicleName);
        tick();
        TWPlayer* player = nullptr;
        BotMain* bot = vehicle != nullptr ? spawnBot("Crew", team, player) : nullptr;
        if (bot == nullptr || AI::gameQueries() == nullptr || !AI::gameQueries()->enterVehicle(player, vehicle))
            return nullptr;
        m_crew = player;
        tick();
        return bot;
    }
    bool crewAboard(const world::IObject* vehicle) const
    {
        return m_crew != nullptr && m_crew->getVehicle() != nullptr &&
               world::getRootParent(m_crew->getVehicle()) == vehicle;
    }
    static size_t objectsOfTemplate(const std::string& name)
    {
        size_t count = 0;
        for (const auto& [id, object] : world::objectManager->getAllObjects())
            if (object->getTemplate() != nullptr && object->getTemplate()->getName() == name && !object->isRemoved())
                ++count;
        return count;
    }
    void expectNoAssert() { EXPECT_TRUE(capture.texts(DTAssert).empty()) << capture.texts(DTAssert)[0]; }

    TWPlayer* m_crew = nullptr;
};

float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

} // namespace

TEST_F(HostedAIVehiclesTest, ABotSeatedInTheBoatDrivesItOntoTheLake)
{
    ASSERT_NE(m_server, nullptr);
    world::IObject* boat = nullptr;
    BotMain* bot = botIn("DemoBoat1", 2, boat);
    ASSERT_NE(bot, nullptr);
    const Vec3 mooring = boat->getAbsolutePosition();
    halvo::test::runAI("AI.botMoveTo 5 310/0/310 " + std::to_string(bot->getBotNumber()));
    float farthest = 0.0f, lowest = mooring.y, highest = mooring.y;
    for (int i = 0; i < 15 * 30; ++i) {
        tick();
        const Vec3 at = boat->getAbsolutePosition();
        farthest = std::fmax(farthest, flatDistance(at, mooring));
        lowest = std::fmin(lowest, at.y);
        highest = std::fmax(highest, at.y);
    }
    EXPECT_GT(farthest, 15.0f) << "the boat left its mooring";
    // The water lies at 20: the boat floats on it all the way.
    EXPECT_GT(lowest, 20.0f);
    EXPECT_LT(highest, 22.0f);
    EXPECT_TRUE(crewAboard(boat));
    expectNoAssert();
}

TEST_F(HostedAIVehiclesTest, ABotSeatedInTheAircraftFliesToItsWaypoint)
{
    ASSERT_NE(m_server, nullptr);
    world::IObject* plane = nullptr;
    BotMain* bot = botIn("DemoPlane1", 2, plane);
    ASSERT_NE(bot, nullptr);
    const Information* record = informationManager->getInformation(bot->getCurrentEquipment());
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isAirborne()) << "an aircraft's record is airborne";
    const std::string number = std::to_string(bot->getBotNumber());
    halvo::test::runAI("AI.botMoveTo 10 250/0/250 " + number);
    ASSERT_NE(bot->getWaypoint(), nullptr);
    EXPECT_EQ(bot->getWaypoint()->getKind(), Waypoint::KMoveTo) << "an airborne bot's move is a flying one";
    // The strategic areas' order to a flyer: 50 over the ground at the middle.
    halvo::test::runAI("AI.botFlyTo " + number + " 40 120 50 250/110/250");
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    ASSERT_NE(environment, nullptr);
    // Its stand faces the map's south edge 134 away: it takes off, turns back
    // before the edge and stays up, inside the map, passing over its waypoint.
    float lowestAfterTakeOff = 1.0e9f, nearest = 1.0e9f, southmost = 1.0e9f;
    int i = 0;
    for (; i < 60 * 30 && crewAboard(plane); ++i) {
        tick();
        const Vec3 at = plane->getAbsolutePosition();
        if (i >= 20 * 30)
            lowestAfterTakeOff = std::fmin(lowestAfterTakeOff, environment->getHeightAboveTerrain(at));
        nearest = std::fmin(nearest, flatDistance(at, Vec3(250.0f, 0.0f, 250.0f)));
        southmost = std::fmin(southmost, at.z);
        EXPECT_TRUE(at.x > 0.0f && at.x < 512.0f && at.z > 0.0f && at.z < 512.0f) << at.x << "/" << at.z;
    }
    EXPECT_EQ(i, 60 * 30) << "the pilot stayed aboard";
    EXPECT_GT(lowestAfterTakeOff, 15.0f) << "airborne from 20 s on";
    EXPECT_LT(nearest, 50.0f) << "over its waypoint";
    EXPECT_GT(southmost, 0.0f);
    expectNoAssert();
}

TEST_F(HostedAIVehiclesTest, TheGameSeatsAPlayerOnlyInAFreeVehicle)
{
    ASSERT_NE(m_server, nullptr);
    IAIGameQueries* queries = AI::gameQueries();
    ASSERT_NE(queries, nullptr);
    world::IObject* boat = world::objectManager->getObjectByName("DemoBoat1");
    ASSERT_NE(boat, nullptr);
    tick();
    TWPlayer* first = nullptr;
    TWPlayer* second = nullptr;
    ASSERT_NE(spawnBot("First", 1, first), nullptr);
    ASSERT_NE(spawnBot("Second", 1, second), nullptr);
    world::IObject* soldier = second->getVehicle();
    EXPECT_FALSE(queries->enterVehicle(first, nullptr));
    EXPECT_FALSE(queries->enterVehicle(nullptr, boat));
    EXPECT_FALSE(queries->enterVehicle(first, soldier)) << "another player's soldier is no vehicle";
    ASSERT_TRUE(queries->enterVehicle(first, boat));
    EXPECT_FALSE(queries->enterVehicle(second, boat)) << "the seat is taken";
    EXPECT_EQ(second->getVehicle(), soldier);
    // From one vehicle into another: he leaves the first.
    world::IObject* car = world::objectManager->getObjectByName("DemoCar1");
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(queries->enterVehicle(first, car));
    EXPECT_EQ(world::getRootParent(first->getVehicle()), car);
    EXPECT_TRUE(queries->enterVehicle(second, boat)) << "the boat is free again";
}

TEST_F(HostedAIVehiclesTest, AddBotPutsThePlayerInTheVehicleItNames)
{
    ASSERT_NE(m_server, nullptr);
    tick();
    TWPlayer* pilot = TWPlayer::from(world::playerManager->getPlayerById(m_server->players().addLocalPlayer("Pilot", 1)));
    ASSERT_NE(pilot, nullptr);
    pilot->setSpawnGroup(1);
    pilot->setKit(1);
    for (int i = 0; i < 10 && !pilot->isAlive(); ++i)
        tick();
    ASSERT_TRUE(pilot->isAlive());
    EXPECT_EQ(halvo::test::runAI("AI.addBot Pilot 1 default Default Nowhere"), "-1");
    EXPECT_TRUE(capture.contains(DTWarning, "Error: Object 'Nowhere' doesn't exist"));
    EXPECT_EQ(halvo::test::runAI("AI.addBot Pilot 1 default Default DemoBoat1"), "0");
    EXPECT_EQ(halvo::test::runAI("AI.getBotVehicle 0"), "DemoBoat1");
    world::IObject* boat = world::objectManager->getObjectByName("DemoBoat1");
    EXPECT_EQ(world::getRootParent(pilot->getVehicle()), boat);
    expectNoAssert();
}

TEST_F(HostedAIVehiclesTest, AMedicBotHealsAWoundedTeammate)
{
    ASSERT_NE(m_server, nullptr);
    // Neither walks off to a vehicle meanwhile.
    halvo::test::runAI("aiSettings.setBehaviourModifier Change 0");
    tick();
    TWPlayer* medic = nullptr;
    TWPlayer* wounded = nullptr;
    const int32_t medicKit = 3;
    const int32_t id = m_server->players().createAIPlayer("Medic", 1, medicKit, Vec3());
    wounded = TWPlayer::from(world::playerManager->getPlayerById(m_server->players().createAIPlayer("Wounded", 1, 1, Vec3())));
    medic = TWPlayer::from(world::playerManager->getPlayerById(id));
    ASSERT_NE(medic, nullptr);
    ASSERT_NE(wounded, nullptr);
    for (int i = 0; i < 20 && !(medic->isAlive() && wounded->isAlive()); ++i)
        tick();
    ASSERT_TRUE(medic->isAlive() && wounded->isAlive());
    world::IObject* body = wounded->getVehicle();
    const Vec3 at = medic->getVehicle()->getAbsolutePosition();
    body->setAbsolutePosition(Vec3(at.x + 8.0f, at.y + 0.5f, at.z));
    auto* armor = static_cast<world::IArmor*>(world::findArmor(body));
    ASSERT_NE(armor, nullptr);
    armor->setHitPoints(armor->getMaxHitPoints() * 0.4f);
    const float before = armor->getHitPoints();
    for (int i = 0; i < 20 * 30 && armor->getHitPoints() < before + 15.0f; ++i)
        tick();
    EXPECT_GE(armor->getHitPoints(), before + 15.0f) << "the medic walked up and healed him";
    const auto* bot = dynamic_cast<BotMain*>(IBotManager::getInstance()->getBotOfPlayerId(id));
    ASSERT_NE(bot, nullptr);
    ASSERT_NE(bot->getActiveBehaviour(), nullptr);
    EXPECT_EQ(bot->getActiveBehaviour()->getClassName(), "BBMedicAssist");
    expectNoAssert();
}

TEST_F(HostedAIVehiclesTest, AnImpactTheAIQueuesShowsAsTheMaterialsEffect)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_NE(AIMain::getInstance(), nullptr);
    tick();
    const size_t before = objectsOfTemplate("DemoImpact");
    // The demo bullet (200) on the ground (0), and a pair without an effect.
    AIMain::getInstance()->queueImpactEffect(Vec3(110.0f, 30.0f, 110.0f), 200, 0);
    AIMain::getInstance()->queueImpactEffect(Vec3(112.0f, 30.0f, 110.0f), 200, 41);
    // A frame whose stages used up its time leaves the queue for the next.
    for (int i = 0; i < 30 && objectsOfTemplate("DemoImpact") == before; ++i)
        tick();
    EXPECT_EQ(objectsOfTemplate("DemoImpact"), before + 1);
    expectNoAssert();
}

// The boat and the aircraft destroyed with a bot aboard: the crew is out
// (or dead) within a few seconds, the wreck stays a wreck and the AI asserts
// nothing.
TEST_F(HostedAIVehiclesTest, TheBoatAndTheAircraftDestroyedWithACrewLeaveNoBotAboard)
{
    ASSERT_NE(m_server, nullptr);
    for (const char* name : {"DemoBoat1", "DemoPlane1"}) {
        SCOPED_TRACE(name);
        world::IObject* vehicle = nullptr;
        BotMain* bot = botIn(name, 1, vehicle);
        ASSERT_NE(bot, nullptr);
        auto* armor = static_cast<world::IArmor*>(world::findArmor(vehicle));
        ASSERT_NE(armor, nullptr);
        armor->takeDamage(10000.0f);
        ASSERT_TRUE(world::isObjectDestroyed(vehicle));
        for (int i = 0; i < 5 * 30; ++i)
            tick();
        EXPECT_FALSE(crewAboard(vehicle));
        EXPECT_NE(halvo::test::runAI("AI.getBotVehicle " + std::to_string(bot->getBotNumber())), name);
    }
    expectNoAssert();
}
