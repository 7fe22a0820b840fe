// The kits the battle layout gives both teams, on the hosted demo level: a
// soldier fires only when his fire input says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostedRoundTest.h"
#include "support/DemoLevel.h"

#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/TWSoldier.h"

using namespace tovi::kov2;
using tovi::tw::TWPlayer;

namespace {

class RoundKitsTest : public halvo::test::HostedRoundTest {
protected:
    RoundKitsTest() : HostedRoundTest(halvo::test::DemoLayout::Battle) {}
};

// Every kit of both teams, each soldier at his base's spawn group, a team
// mate beside him: for two seconds after the spawn nobody touches a key,
// and every rifle keeps all its rounds and every soldier his 100 points.
TEST_F(RoundKitsTest, NoRifleFiresWithoutItsSoldiersInputAfterTheSpawn)
{
    ASSERT_NE(m_server, nullptr);
    m_server->update(1, 1.0f / 30.0f);
    struct Spawned {
        TWPlayer* player;
        std::string name;
    };
    std::vector<Spawned> spawned;
    for (int32_t team : {1, 2})
        for (int32_t kit : {0, 1}) {
            const std::string name = "Team" + std::to_string(team) + "Kit" + std::to_string(kit);
            TWPlayer* p =
                TWPlayer::from(world::playerManager->getPlayerById(m_server->players().addLocalPlayer(name, team)));
            ASSERT_NE(p, nullptr);
            p->setSpawnGroup(team);
            p->setKit(kit);
            for (int i = 0; i < 3 && !p->isAlive(); ++i)
                m_server->update(1, 1.0f / 30.0f);
            ASSERT_TRUE(p->isAlive()) << name;
            spawned.push_back({p, name});
        }
    for (int i = 0; i < 60; ++i)
        m_server->update(1, 1.0f / 30.0f);
    for (const Spawned& s : spawned) {
        ASSERT_TRUE(s.player->isAlive()) << s.name;
        EXPECT_EQ(s.player->getVehicleHp(), 100.0f) << s.name;
        auto* soldier = dynamic_cast<world::TWSoldier*>(s.player->getVehicle());
        ASSERT_NE(soldier, nullptr) << s.name;
        auto* rifle = dynamic_cast<world::FireArms*>(soldier->getItem(3));
        ASSERT_NE(rifle, nullptr) << s.name;
        EXPECT_EQ(rifle->getTotalAmmo(), s.player->getKit() == 1 ? 90 : 4) << s.name;
    }
}

} // namespace
