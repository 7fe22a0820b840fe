// What the game server's parts share without reaching each other: small
// questions about players and objects that any part may ask.
#include "TWMultiPlayer/ServerHost.h"

#include "Engine/World/IPlayer.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ServerPart.h"

namespace tovi::tw {

using namespace kov2;

// Zero stands for three cases alike: a null object, one without a networkable, and a networkable
// that has no id yet.
uint16_t networkIdOfObject(world::IObject* object)
{
    world::Networkable* networkable = object != nullptr ? world::networkableOf(object) : nullptr;
    return networkable != nullptr ? uint16_t(networkable->getNetworkId()) : 0;
}

world::IPlayer* firstLocalPlayer()
{
    if (world::playerManager == nullptr)
        return nullptr;
    // The missing network flag is the whole test, so with several such players the order of the
    // manager's list decides.
    for (world::IPlayer* player : world::playerManager->getPlayers())
        if (!player->testFlags(world::c_playerIsNetwork))
            return player;
    return nullptr;
}

// Two players without a game player both give -1, so their teams compare as equal.
int32_t teamOfPlayer(world::IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    return game != nullptr ? game->getTeam() : -1;
}

bool ServerHost::isAlive(world::IPlayer* player)
{
    world::IGamePlayer* gamePlayer = world::asGamePlayer(player);
    return gamePlayer != nullptr && gamePlayer->isAlive();
}

// The count kept is the game's: each serverAddRef needs its serverRelease, or the game's count
// stays raised.
int serverAddRef(ServerHost& host) { return host.game().addRef(); }

int serverRelease(ServerHost& host) { return host.game().release(); }

kov2::IBase* serverQueryInterface(ServerHost& host, uint32_t iid) { return host.game().queryInterface(iid); }

} // namespace tovi::tw
