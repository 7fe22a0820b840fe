/*
 * The fixture of the tests that play rounds on the hosted demo level: the
 * level hosted in conquest for 16 players, without spawn waves or delay, a
 * score manager made when the engine has none, and every player gone with
 * the fixture (the players outlive the level in the player manager).
 *
 *     class MyRoundTest : public halvo::test::HostedRoundTest {};
 *     TEST_F(MyRoundTest, X) { ASSERT_NE(m_server, nullptr); ... }
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/DemoLevel.h"
#include "support/TestSupport.h"
#include "support/TransportScope.h"

#include "AI/AIConsoleMethods.h"
#include "AI/AIMain.h"
#include "AI/AIManagers.h"
#include "AI/BotMain.h"
#include "AI/IBotManager.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/GameEnums.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameEvent.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "WorldObjTemplTW/ControlPoint.h"

namespace halvo::test {

// What a level served on the transport needs before it is hosted and after
// it is gone: the event types, the engine clock on the fake one, a network
// manager. A served fixture derives from it ahead of HostedRoundTest.
struct ServedLevelGlobals {
    ServedLevelGlobals()
    {
        tovi::tw::registerGameEventTypes();
        tovi::kov2::io::initTime();
        if (tovi::kov2::io::networkManager == nullptr) {
            tovi::kov2::io::networkManager = new tovi::kov2::io::NetworkManager();
            ownNetwork = true;
        }
    }
    ~ServedLevelGlobals()
    {
        if (ownNetwork) {
            delete tovi::kov2::io::networkManager;
            tovi::kov2::io::networkManager = nullptr;
        }
        tovi::kov2::io::initTime();
    }
    ServedLevelGlobals(const ServedLevelGlobals&) = delete;
    ServedLevelGlobals& operator=(const ServedLevelGlobals&) = delete;

    TransportScope transport{true};
    bool ownNetwork = false;
};

class HostedRoundTest : public ::testing::Test {
protected:
    explicit HostedRoundTest(DemoLayout layout = DemoLayout::Duel) : m_demo{HALVO_SOURCE_DIR, layout}
    {
        namespace world = tovi::kov2::world;
        if (!m_demo.ok() || !m_demo.host())
            return;
        if (world::scoreManager == nullptr) {
            world::scoreManager = static_cast<world::IScoreManager*>(tovi::kov2::classManager->createInstance(
                world::IScoreManager::c_classId, world::IScoreManager::c_iid, nullptr));
            m_ownScores = true;
        }
        if (world::scoreManager != nullptr)
            world::scoreManager->resetRound();
        m_server = m_demo.server();
        m_server->setGamePlayMode(tovi::tw::GPM_CQ);
        m_server->setMaxNrOfPlayers(16);
        m_server->round().spawnWaves = false;
        m_server->round().spawnDelay = 0.0f;
    }
    // The level hosted again as the AI level it is (its AI/AISetup.con starts
    // the AI), the AI's console rows and managers made first; m_server stays
    // null when that fails. quickSpawns: no spawn waves or delay, as above.
    void hostAsAILevel(bool quickSpawns = true)
    {
        tovi::tw::AI::registerAIConsoleMethods();
        tovi::tw::AI::reset();
        if (m_server == nullptr)
            return;
        m_server = nullptr;
        const std::string aiLevel =
            "sed -i 's/^game.isAiLevel 0$/game.isAiLevel 1/' '" + m_demo.root() + "/Levels/Demo/Init.con'";
        if (std::system(aiLevel.c_str()) != 0 || !m_demo.host())
            return;
        m_server = m_demo.server();
        m_server->setGamePlayMode(tovi::tw::GPM_CQ);
        m_server->setMaxNrOfPlayers(16);
        if (quickSpawns) {
            m_server->round().spawnWaves = false;
            m_server->round().spawnDelay = 0.0f;
        }
    }
    ~HostedRoundTest() override
    {
        namespace world = tovi::kov2::world;
        if (m_ownScores) {
            world::scoreManager->release();
            world::scoreManager = nullptr;
        }
        destroyPlayers();
    }
    // Every player of the hosted round gone, the local one first unset.
    void destroyPlayers()
    {
        namespace world = tovi::kov2::world;
        if (m_server == nullptr)
            return;
        world::playerManager->setLocalPlayer(nullptr);
        const world::PlayerList players = world::playerManager->getPlayers();
        for (world::IPlayer* p : players)
            m_server->players().destroyPlayer(p);
    }

    static int32_t tickets(uint32_t team)
    {
        return tovi::kov2::world::scoreManager->getTeamScore(team).getTickets();
    }
    // DemoPoint: the neutral point where team 1's group 3 spawns.
    static tovi::kov2::world::ControlPoint* demoPoint()
    {
        for (tovi::kov2::world::IObject* object : tovi::kov2::world::objectManager->getControlPoints()) {
            auto* point = dynamic_cast<tovi::kov2::world::ControlPoint*>(object);
            if (point != nullptr &&
                point->getAbsolutePosition().distance(tovi::kov2::Vec3(110.0f, 30.0f, 100.0f)) < 0.01f)
                return point;
        }
        return nullptr;
    }

    DemoLevel m_demo{HALVO_SOURCE_DIR, DemoLayout::Duel};
    bool m_ownScores = false;
    tovi::tw::GameServer* m_server = nullptr;
};

// The hosted level as the AI level, its messages captured from the start,
// the AI gone with the fixture: its players, the world's objects (their AI
// objects read their templates as they go), the AI main object and the AI's
// managers.
class HostedAIRoundTest : public HostedRoundTest {
protected:
    explicit HostedAIRoundTest(DemoLayout layout = DemoLayout::Duel) : HostedRoundTest(layout) { hostAsAILevel(); }
    ~HostedAIRoundTest() override
    {
        namespace world = tovi::kov2::world;
        destroyPlayers();
        if (world::objectManager != nullptr)
            world::objectManager->clearWorld();
        delete tovi::tw::AIMain::getInstance();
        tovi::tw::AI::kill();
    }
    void tick() { m_server->update(1, 1.0f / 30.0f); }

    // A bot of the team, alive.
    tovi::tw::BotMain* spawnBot(const std::string& name, int32_t team, tovi::tw::TWPlayer*& player)
    {
        const int32_t id = m_server->players().createAIPlayer(name, team, 1, tovi::kov2::Vec3());
        auto* bot = dynamic_cast<tovi::tw::BotMain*>(tovi::tw::IBotManager::getInstance()->getBotOfPlayerId(id));
        player = tovi::tw::TWPlayer::from(tovi::kov2::world::playerManager->getPlayerById(id));
        for (int i = 0; i < 10 && player != nullptr && !player->isAlive(); ++i)
            tick();
        return player != nullptr && player->isAlive() ? bot : nullptr;
    }

    MessageCapture capture;
};

} // namespace halvo::test
