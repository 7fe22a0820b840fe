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
#include <filesystem>
#include <map>
#include <memory>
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
#include "Engine/Math/Random.h"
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

// How the fixture hosts the level: as the demo ships it, or as the AI level
// it is (its AI/AISetup.con starts the AI; the AI's console rows and
// managers made first), with or without the round's spawn waves and delay.
enum class Hosting { Plain, AILevel, AILevelWithSpawnWaves };

// Making the AI level's pathfinding maps is most of its hosting: the first
// AI hosting of a layout in a program keeps the maps it wrote, and the later
// ones start from a copy. Without the program's set-up the maps go to the
// working folder's "Pathfinding"; the level's Pathfinding.con loads them
// instead of making them when its own folder has them too.
class PathfindingMapCache {
public:
    static void restore(DemoLayout layout, const std::string& root)
    {
        auto found = folders().find(layout);
        if (found == folders().end())
            return;
        for (const char* folder : {"/Pathfinding", "/Levels/Demo/Pathfinding"}) {
            std::error_code error;
            std::filesystem::copy(found->second->path(), root + folder, std::filesystem::copy_options::recursive,
                                  error);
        }
    }
    static void keep(DemoLayout layout, const std::string& root)
    {
        const std::string written = root + "/Pathfinding";
        if (folders().count(layout) != 0 || !std::filesystem::is_directory(written))
            return;
        auto folder = std::make_unique<TempDir>();
        std::error_code error;
        std::filesystem::copy(written, folder->path(), std::filesystem::copy_options::recursive, error);
        if (!error)
            folders().emplace(layout, std::move(folder));
    }

private:
    static std::map<DemoLayout, std::unique_ptr<TempDir>>& folders()
    {
        static std::map<DemoLayout, std::unique_ptr<TempDir>> kept;
        return kept;
    }
};

class HostedRoundTest : public ::testing::Test {
protected:
    // m_server stays null when the level could not be hosted. Spawn waves
    // and delay are off but with AILevelWithSpawnWaves.
    explicit HostedRoundTest(DemoLayout layout = DemoLayout::Duel, Hosting hosting = Hosting::Plain)
        : m_demo{HALVO_SOURCE_DIR, layout}
    {
        namespace world = tovi::kov2::world;
        if (!m_demo.ok())
            return;
        // The same random draws whatever ran before: the C library's (spawn
        // points) and the engine's shared generator (the bots' fire, looks
        // and poses), which the engine never reseeds.
        std::srand(1);
        tovi::kov2::sharedRandom.setState(tovi::kov2::c_randomDefaultState);
        if (hosting != Hosting::Plain) {
            tovi::tw::AI::registerAIConsoleMethods();
            tovi::tw::AI::reset();
            const std::string aiLevel =
                "sed -i 's/^game.isAiLevel 0$/game.isAiLevel 1/' '" + m_demo.root() + "/Levels/Demo/Init.con'";
            if (std::system(aiLevel.c_str()) != 0)
                return;
            PathfindingMapCache::restore(layout, m_demo.root());
        }
        if (!m_demo.host())
            return;
        if (hosting != Hosting::Plain)
            PathfindingMapCache::keep(layout, m_demo.root());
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
        if (hosting != Hosting::AILevelWithSpawnWaves) {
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
// A base class, so that the capture starts before the level is hosted.
struct CapturedFromTheStart {
    MessageCapture capture;
};

class HostedAIRoundTest : protected CapturedFromTheStart, public HostedRoundTest {
protected:
    explicit HostedAIRoundTest(DemoLayout layout = DemoLayout::Duel) : HostedRoundTest(layout, Hosting::AILevel) {}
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
};

} // namespace halvo::test
