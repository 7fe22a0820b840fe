// On the hosted demo level: a human who leaves takes his level-of-detail
// record with him at once, not at the end of the next cycle.
#include <gtest/gtest.h>

#include "AI/AILODManager.h"
#include "HostedRoundTest.h"
#include "TWGame/TWPlayer.h"

using namespace tovi::kov2;
using tovi::tw::AILODManager;

namespace {

class LeavingPlayerLodTest : public halvo::test::HostedRoundTest {};

TEST_F(LeavingPlayerLodTest, DestroyingAPlayerDropsItsRecord)
{
    m_server->update(1, 1.0f / 30.0f);
    const int32_t dora = m_server->players().addLocalPlayer("Dora", 1);
    const int32_t emil = m_server->players().addLocalPlayer("Emil", 2);
    ASSERT_GE(dora, 0);
    ASSERT_GE(emil, 0);
    AILODManager lod(100.0f, 1.0f);
    ASSERT_TRUE(lod.hasRecord(dora));
    ASSERT_TRUE(lod.hasRecord(emil));

    m_server->players().destroyPlayer(world::playerManager->getPlayerById(dora));
    EXPECT_FALSE(lod.hasRecord(dora));
    EXPECT_TRUE(lod.hasRecord(emil));
    m_server->update(1, 1.0f / 30.0f);
    lod.updatePlayers();
    EXPECT_FALSE(lod.hasRecord(dora));
}

} // namespace
