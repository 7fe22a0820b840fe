// What the point response asks of the server when a projectile sweeps past a
// soldier: who fired it (his own soldier is never hit) and where the soldier
// stood as that player saw him.
#include "Engine/WorldPhysics/PointResponse.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "WorldObjTemplTW/Projectile.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::tw {

using namespace kov2;

namespace {

class ServerShotQueries final : public world::IShotQueries {
public:
    explicit ServerShotQueries(GameServer& server) : m_server(server) {}

    world::IPlayer* getFiringPlayer(world::IObject* projectile) override
    {
        auto* shot = dynamic_cast<world::Projectile*>(projectile);
        return shot != nullptr && shot->getOwnerPlayer() >= 0 ? m_server.getPlayer(shot->getOwnerPlayer()) : nullptr;
    }
    world::IObject* getControlledObject(world::IPlayer* player) override
    {
        return player != nullptr ? player->getVehicle() : nullptr;
    }
    Vec3 getLagCompensatedPosition(world::IObject* soldier, world::IPlayer* player) override
    {
        auto* body = dynamic_cast<world::TWSoldier*>(soldier);
        return body != nullptr ? body->getLagCompensatedPosition(player) : soldier->getAbsolutePosition();
    }

private:
    GameServer& m_server;
};

// The server whose queries the point response holds: a server going away
// leaves a newer server's queries in place.
const GameServer* g_queryOwner = nullptr;

} // namespace

void GameServer::installShotQueries()
{
    m_shotQueries = std::make_shared<ServerShotQueries>(*this);
    world::setShotQueries(m_shotQueries.get());
    g_queryOwner = this;
}

void GameServer::removeShotQueries()
{
    if (m_shotQueries == nullptr)
        return;
    if (g_queryOwner == this) {
        world::setShotQueries(nullptr);
        g_queryOwner = nullptr;
    }
    m_shotQueries.reset();
}

} // namespace tovi::tw
