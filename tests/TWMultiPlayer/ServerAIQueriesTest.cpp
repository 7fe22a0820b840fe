// The AI's questions about soldiers and fire arms, answered by the game
// server: a spawned soldier of the hosted demo level and his rifle.
#include <gtest/gtest.h>

#include "HostedRoundTest.h"

#include "AIKnowledge/WeaponTemplate.h"
#include "AI/AIObjectPlugIns.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/World/IObject.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/TWSoldier.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

class ServerAIQueriesTest : public halvo::test::HostedRoundTest {
protected:
    TWPlayer* spawn(const std::string& name, int32_t team)
    {
        TWPlayer* made = TWPlayer::from(world::playerManager->getPlayerById(m_server->addLocalPlayer(name, team)));
        if (made == nullptr)
            return nullptr;
        made->setSpawnGroup(3);
        made->setKit(1);
        for (int i = 0; i < 4 && !made->isAlive(); ++i)
            m_server->update(1, 1.0f / 30.0f);
        return made->isAlive() ? made : nullptr;
    }
};

} // namespace

TEST_F(ServerAIQueriesTest, TheAIReadsASpawnedSoldiersActiveItemAndHisRifle)
{
    ASSERT_NE(m_server, nullptr);
    IAIGameQueries* queries = AI::gameQueries();
    ASSERT_NE(queries, nullptr);
    TWPlayer* alice = spawn("Alice", 1);
    ASSERT_NE(alice, nullptr);
    auto* soldier = dynamic_cast<world::TWSoldier*>(alice->getVehicle());
    ASSERT_NE(soldier, nullptr);
    EXPECT_TRUE(queries->isSoldier(soldier));
    EXPECT_EQ(queries->getActiveItem(soldier), soldier->getActiveItemIndex() + 1);

    // The rifle: its current magazine, its magazines, and rounds a reload adds.
    world::FireArms* rifle = nullptr;
    for (int32_t i = 0; i < soldier->getItemSlotCount() && rifle == nullptr; ++i)
        rifle = dynamic_cast<world::FireArms*>(soldier->getItem(i));
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(queries->getRounds(rifle), rifle->getCurrentMagazine());
    // The rifle's AI component reads it through the installed answers.
    WeaponTemplate weaponTemplate("TestRifleAI", 6);
    WeaponFireArm* component = AI::createWeaponComponent(weaponTemplate, rifle);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->getRounds(), rifle->getCurrentMagazine());
    EXPECT_EQ(component->getMagazineCount(), int32_t(rifle->getMagazines().size()));
    EXPECT_EQ(queries->getMagazineCount(rifle), int32_t(rifle->getMagazines().size()));
    const world::FireArmsTemplate* t = rifle->fireArmsTemplate();
    ASSERT_GT(t->m_reloadTime, 0.0f);
    EXPECT_FLOAT_EQ(queries->getReloadRate(rifle), float(t->m_magSize) / t->m_reloadTime);
    // A simulated reload over one reload time gives back one spent magazine.
    ASSERT_GE(rifle->getMagazines().size(), 2u);
    rifle->getMagazines().pop_back();
    const size_t magazines = rifle->getMagazines().size();
    component->simulateReload(t->m_reloadTime * 1.01f);
    EXPECT_EQ(rifle->getMagazines().size(), magazines + 1);
    component->release();

    // What is no soldier or fire arm reads as empty.
    EXPECT_FALSE(queries->isSoldier(rifle));
    EXPECT_EQ(queries->getActiveItem(rifle), 0);
    EXPECT_EQ(queries->getRounds(soldier), 0);
    EXPECT_EQ(queries->getReloadRate(soldier), 0.0f);
}
