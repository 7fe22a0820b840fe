// Demo soldiers look around when nothing else wants them, on the hosted demo
// level with the AI running from the level's own scripts: a bot standing
// idle finds an enemy well outside his view, while a bot sent somewhere walks
// there and a bot with an enemy in sight fights without stopping to look
// around.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "../AI/AITestSupport.h"
#include "HostedRoundTest.h"

#include "AI/AIMain.h"
#include "AI/AIObject.h"
#include "AI/BotMain.h"
#include "AI/IBotManager.h"
#include "AIBotBehaviour/BotBehaviour.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IObject.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

// The middle of the demo's flat plateau (world 80 to 140 in x and z, height 30).
const Vec3 c_scoutPlateauCentre(110.0f, 31.0f, 110.0f);

class HostedAIScoutTest : public halvo::test::HostedAIRoundTest {
protected:
    // An enemy soldier the AI no longer drives: he stands where he is put.
    world::IObject* standingEnemy(TWPlayer*& player)
    {
        if (spawnBot("Bravo", 2, player) == nullptr || !AIMain::getInstance()->removeBot(player->getId()))
            return nullptr;
        return player->getVehicle();
    }

    // Alpha, a bot of team 1, and Bravo standing for team 2; false when either is missing.
    bool spawnAlphaAndStandingBravo()
    {
        tick();
        m_alpha = spawnBot("Alpha", 1, m_alphaPlayer);
        m_bravoBody = standingEnemy(m_bravoPlayer);
        return m_alpha != nullptr && m_bravoBody != nullptr;
    }

    void expectSightOfEnemyOffView(float degrees);

    static bool isActive(const BotMain& bot, const char* behaviour)
    {
        const BotBehaviour* active = bot.getActiveBehaviour();
        return active != nullptr && active->getClassName() == behaviour;
    }
    static bool isScouting(const BotMain& bot) { return isActive(bot, "BBScout"); }

    BotMain* m_alpha = nullptr;
    TWPlayer* m_alphaPlayer = nullptr;
    TWPlayer* m_bravoPlayer = nullptr;
    world::IObject* m_bravoBody = nullptr;
};

Vec3 scoutFlatUnit(const Vec3& v)
{
    const float length = std::hypot(v.x, v.z);
    return length > 0.0f ? Vec3(v.x / length, 0.0f, v.z / length) : Vec3(0.0f, 0.0f, 1.0f);
}

Vec3 scoutTurnedAboutUp(const Vec3& v, float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    return Vec3(c * v.x + s * v.z, 0.0f, -s * v.x + c * v.z);
}

float scoutGroundDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

} // namespace

// The enemy stands 40 m away, 70 degrees to one side of the bot's view,
// outside its 100-degree sight cone: standing still, the bot would never see
// him; looking around, it does within 20 s.
void HostedAIScoutTest::expectSightOfEnemyOffView(float degrees)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_TRUE(spawnAlphaAndStandingBravo());
    AIObject* bravoSoldier = AI::aiObjectOf(m_bravoBody);
    ASSERT_NE(bravoSoldier, nullptr);

    Mat4 view;
    ASSERT_TRUE(m_alpha->getViewTransform(view));
    const Vec3 toEnemy = scoutTurnedAboutUp(scoutFlatUnit(view.getRow(2)), degrees * 3.14159265f / 180.0f);
    m_alphaPlayer->getVehicle()->setAbsolutePosition(c_scoutPlateauCentre - toEnemy * 20.0f);
    m_bravoBody->setAbsolutePosition(c_scoutPlateauCentre + toEnemy * 20.0f);
    auto sees = [&] {
        const uint32_t handle = bravoSoldier->getInformation(1);
        return handle != 0 && m_alpha->getSightMemory().find(handle) != nullptr;
    };
    int ticks = 0;
    for (; ticks < 20 * 30 && !sees(); ++ticks)
        tick();
    EXPECT_TRUE(sees()) << "Alpha never sighted Bravo standing 40 m away, " << degrees << " degrees off his view";
    RecordProperty("sight_ticks", ticks);
    EXPECT_TRUE(capture.texts(DTAssert).empty()) << capture.texts(DTAssert)[0];
}

TEST_F(HostedAIScoutTest, AnIdleBotLooksAroundAndSightsAnEnemyOffHisViewOnTheOneSide)
{
    expectSightOfEnemyOffView(70.0f);
}

TEST_F(HostedAIScoutTest, AnIdleBotLooksAroundAndSightsAnEnemyOffHisViewOnTheOtherSide)
{
    expectSightOfEnemyOffView(-70.0f);
}

// Looking around never holds up a bot that has somewhere to go: once on his
// way he never picks it until he is there, though an enemy he has not seen
// stands nearby, and he walks the 38 m as fast as a bot that never looks
// around (about 6 s). He is kept out of the plateau's car, which he may see
// while looking around.
TEST_F(HostedAIScoutTest, ABotSentAcrossThePlateauWalksThereWithoutStoppingToLookAround)
{
    ASSERT_NE(m_server, nullptr);
    halvo::test::runAI("aiSettings.setBehaviourModifier Change 0");
    ASSERT_TRUE(spawnAlphaAndStandingBravo());
    BotMain* alpha = m_alpha;
    world::IObject* alphaBody = m_alphaPlayer->getVehicle();
    alphaBody->setAbsolutePosition(Vec3(92.0f, 31.0f, 92.0f));
    m_bravoBody->setAbsolutePosition(Vec3(100.0f, 31.0f, 124.0f));
    // He stands a while first, looking around.
    for (int i = 0; i < 3 * 30; ++i)
        tick();

    const Vec3 goal(124.0f, 30.0f, 112.0f);
    halvo::test::runAI("AI.botMoveTo 5 124/0/112 " + std::to_string(alpha->getBotNumber()));
    bool onHisWay = false;
    int scoutingTicks = 0;
    int ticks = 0;
    for (; ticks < 20 * 30 && scoutGroundDistance(alphaBody->getAbsolutePosition(), goal) > 7.0f; ++ticks) {
        tick();
        onHisWay = onHisWay || isActive(*alpha, "BBMoveTo");
        if (onHisWay && isScouting(*alpha))
            ++scoutingTicks;
    }
    EXPECT_TRUE(onHisWay);
    EXPECT_LE(scoutGroundDistance(alphaBody->getAbsolutePosition(), goal), 7.0f)
        << "Alpha stopped at " << alphaBody->getAbsolutePosition().x << "/" << alphaBody->getAbsolutePosition().z;
    EXPECT_EQ(scoutingTicks, 0) << "Alpha looked around on his way";
    EXPECT_LT(ticks, 8 * 30) << "Alpha arrived late";
    EXPECT_TRUE(capture.texts(DTAssert).empty()) << capture.texts(DTAssert)[0];
}

// An enemy in sight beats looking around: a bot that has just spawned (and
// is keenest to look around) fights the enemy standing in front of him, and
// does not look around while the enemy lives.
TEST_F(HostedAIScoutTest, ABotWithAnEnemyInSightFightsRatherThanLooksAround)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_TRUE(spawnAlphaAndStandingBravo());
    // Killed, Bravo stays dead: without a delay he would spawn again in the
    // update that killed him and seem to live on while Alpha looks around.
    m_server->round().spawnDelay = 60.0f;
    BotMain* alpha = m_alpha;
    TWPlayer* bravoPlayer = m_bravoPlayer;
    Mat4 view;
    ASSERT_TRUE(alpha->getViewTransform(view));
    const Vec3 ahead = scoutFlatUnit(view.getRow(2));
    m_alphaPlayer->getVehicle()->setAbsolutePosition(c_scoutPlateauCentre - ahead * 10.0f);
    m_bravoBody->setAbsolutePosition(c_scoutPlateauCentre + ahead * 10.0f);

    bool fought = false;
    int scoutingTicks = 0;
    for (int ticks = 0; ticks < 10 * 30 && bravoPlayer->isAlive(); ++ticks) {
        tick();
        fought = fought || isActive(*alpha, "BBFireInfantery");
        if (isScouting(*alpha) && bravoPlayer->isAlive())
            ++scoutingTicks;
    }
    EXPECT_TRUE(fought) << "Alpha never fought Bravo";
    EXPECT_EQ(scoutingTicks, 0) << "Alpha looked around with Bravo in front of him";
    EXPECT_TRUE(capture.texts(DTAssert).empty()) << capture.texts(DTAssert)[0];
}
