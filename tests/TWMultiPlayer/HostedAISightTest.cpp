// A bot sights an enemy on the hosted demo level with the AI running from
// the level's own scripts: a soldier of the other side set down in front of
// him joins his sight memory, found through the object manager's view of the
// world (a side's information grids hold only its own and side 0's records).
#include <cstdlib>

#include <gtest/gtest.h>

#include "../AI/AITestSupport.h"
#include "HostedRoundTest.h"

#include "AI/AIConsoleMethods.h"
#include "AI/AIMain.h"
#include "AI/AIManagers.h"
#include "AI/AIObject.h"
#include "AI/BotMain.h"
#include "AI/IBotManager.h"
#include "Engine/World/IObject.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

class HostedAISightTest : public halvo::test::HostedRoundTest {
protected:
    HostedAISightTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        if (m_server == nullptr)
            return;
        m_server = nullptr;
        const std::string aiLevel =
            "sed -i 's/^game.isAiLevel 0$/game.isAiLevel 1/' '" + m_demo.root() + "/Levels/Demo/Init.con'";
        if (std::system(aiLevel.c_str()) != 0 || !m_demo.host())
            return;
        m_server = m_demo.server();
        m_server->setGamePlayMode(GPM_CQ);
        m_server->setMaxNrOfPlayers(16);
        m_server->round().spawnWaves = false;
        m_server->round().spawnDelay = 0.0f;
    }
    ~HostedAISightTest() override
    {
        if (m_server != nullptr) {
            const world::PlayerList players = world::playerManager->getPlayers();
            for (world::IPlayer* p : players)
                m_server->destroyPlayer(p);
        }
        if (world::objectManager != nullptr)
            world::objectManager->clearWorld();
        delete AIMain::getInstance();
        AI::kill();
    }
    void tick() { m_server->update(1, 1.0f / 30.0f); }

    // A bot of the team, alive.
    BotMain* spawnBot(const std::string& name, int32_t team, TWPlayer*& player)
    {
        const int32_t id = m_server->players().createAIPlayer(name, team, 1, Vec3());
        auto* bot = dynamic_cast<BotMain*>(IBotManager::getInstance()->getBotOfPlayerId(id));
        player = TWPlayer::from(world::playerManager->getPlayerById(id));
        for (int i = 0; i < 10 && player != nullptr && !player->isAlive(); ++i)
            tick();
        return player != nullptr && player->isAlive() ? bot : nullptr;
    }

    halvo::test::MessageCapture capture;
};

} // namespace

TEST_F(HostedAISightTest, ABotRemembersAnEnemyStandingInFrontOfHim)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_NE(world::aiMain, nullptr);
    tick();
    TWPlayer* alphaPlayer = nullptr;
    TWPlayer* bravoPlayer = nullptr;
    BotMain* alpha = spawnBot("Alpha", 1, alphaPlayer);
    BotMain* bravo = spawnBot("Bravo", 2, bravoPlayer);
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(bravo, nullptr);
    AIObject* alphaSoldier = AI::aiObjectOf(alphaPlayer->getVehicle());
    AIObject* bravoSoldier = AI::aiObjectOf(bravoPlayer->getVehicle());
    ASSERT_NE(alphaSoldier, nullptr);
    ASSERT_NE(bravoSoldier, nullptr);
    // Bravo stands 15 m ahead of Alpha's view.
    Mat4 view;
    ASSERT_TRUE(alpha->getViewTransform(view));
    Vec3 ahead = view.getRow(2);
    ahead.y = 0.0f;
    ASSERT_GT(ahead.length(), 0.1f);
    ahead = ahead * (15.0f / ahead.length());
    world::IObject* bravoBody = bravoPlayer->getVehicle();
    bravoBody->setPosition(alphaPlayer->getVehicle()->getAbsolutePosition() + ahead + Vec3(0.0f, 0.5f, 0.0f));
    tick();

    // What side 1 knows of Bravo.
    const uint32_t bravoSeen = bravoSoldier->getInformation(1);
    ASSERT_NE(bravoSeen, 0u);
    bool alphaSaw = false;
    for (int ticks = 0; ticks < 5 * 30 && !alphaSaw; ++ticks) {
        tick();
        alphaSaw = alpha->getSightMemory().find(bravoSeen) != nullptr;
    }
    EXPECT_TRUE(alphaSaw) << "Alpha never sighted Bravo";
    EXPECT_TRUE(capture.texts(DTAssert).empty()) << capture.texts(DTAssert)[0];
}
