/*
 * A world for the player tests: the template world with the player module,
 * so world::playerManager is the real manager with the engine's "Player"
 * class, and a stand-in for the game's player class ("GamePlayer", class id
 * 50154) with a team, flags A, B and C, four ranking keys and a record of
 * its control input.
 *
 *     PlayerTestWorld world;
 *     GamePlayer* ann = world.gamePlayer("Ann", 1);     // team 1
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../WorldObjTemplBase/TemplateTestWorld.h"
#include "Engine/World/IGame.h"
#include "Engine/WorldPlayer/Player.h"

namespace tovi::kov2 {
IModule* createModule_Engine_WorldPlayer();
} // namespace tovi::kov2

namespace halvo::test {

using namespace tovi::kov2;
using namespace tovi::kov2::world;

// Stands in for the game's player class, which extends the engine's.
class GamePlayer final : public PlayerBase, public IGamePlayer {
public:
    static constexpr int32_t c_classId = 50154;

    int addRef() override { return PlayerBase::addRef(); }
    int release() override { return PlayerBase::release(); }
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == IGamePlayer::c_iid)
            return static_cast<IGamePlayer*>(this);
        return PlayerBase::queryInterface(iid);
    }
    int32_t getClassId() override { return c_classId; }
    void setFlagA(bool on) override { flagA = on; }
    bool getFlagA() override { return flagA; }
    void setFlagB(bool on) override { flagB = on; }
    bool getFlagB() override { return flagB; }
    void handleControlInput(float value, int32_t input) override { controlInput.emplace_back(value, input); }

    int32_t getGameTeam() override { return team; }
    bool isAlive() override { return false; }
    IObject* getFreeCamera() override { return nullptr; }
    bool getFlagC() override { return flagC; }
    void getRankingKeys(int32_t& key1, int32_t& key2, int32_t& key3, float& key4) override
    {
        key1 = keys[0];
        key2 = keys[1];
        key3 = keys[2];
        key4 = key4Value;
    }

    int32_t team = -1;
    bool flagA = false;
    bool flagB = false;
    bool flagC = false;
    int32_t keys[3] = {0, 0, 0};
    float key4Value = 0.0f;
    std::vector<std::pair<float, int32_t>> controlInput;

protected:
    ~GamePlayer() override = default;
};

class GamePlayerModule : public Module {
public:
    GamePlayerModule() : Module("TestGamePlayer") {}
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(GamePlayer::c_classId, "test.GamePlayer", createClassInstance<GamePlayer>);
    }
    bool init() override
    {
        playerManager->registerPlayerClass(GamePlayer::c_classId, "GamePlayer");
        return true;
    }
};

class PlayerTestWorld {
public:
    // A game player of the team made by the manager (null when refused).
    static GamePlayer* gamePlayer(const std::string& name, int32_t team = -1, int32_t id = -1)
    {
        auto* player = dynamic_cast<GamePlayer*>(playerManager->createPlayer(GamePlayer::c_classId, name, id));
        if (player != nullptr)
            player->team = team;
        return player;
    }

    // A player of the engine's class.
    static IPlayer* player(const std::string& name, int32_t id = -1)
    {
        return playerManager->createPlayer(Player::c_classId, name, id);
    }

    // Takes the player out of the manager and gives up the reference it held.
    static void remove(IPlayer* player)
    {
        playerManager->removePlayer(player);
        player->release();
    }

private:
    TemplateTestWorld m_world{{createModule_Engine_WorldPlayer(), new GamePlayerModule()}};
};

} // namespace halvo::test
