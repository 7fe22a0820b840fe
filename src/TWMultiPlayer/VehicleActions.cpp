// The server's vehicle actions: a player entering the position an entry
// point leads to, leaving it for his soldier with the vehicle's speed,
// the use key that does either, and moving between the seats of a vehicle.
#include <cmath>

#include "AI/IBotManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/ToolObject/Editor.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/EntryPoint.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/World/IObjectManager.h"
#include "TWGame/EventLogger.h"
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/ServerBots.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/ServerObjects.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/WorldTick.h"
#include "WorldObjTemplTW/ObjectSpawner.h"

namespace tovi::tw {

using namespace kov2;
using world::IObject;
using world::IPlayer;

namespace {

constexpr const char* c_vehicleActionsSource = "TWMultiPlayer\\VehicleActions";
// A player enters or leaves at most once a second.
constexpr double c_useInterval = 1.0;
constexpr float c_humanUseRadius = 3.0f;
constexpr float c_botUseRadius = 15.0f;

world::IPlayerControlObject* positionOf(IObject* object)
{
    return static_cast<world::IPlayerControlObject*>(object != nullptr ? world::findPlayerControlObject(object)
                                                                         : nullptr);
}

IObject* positionObjectOf(world::IPlayerControlObject* position)
{
    return position != nullptr ? static_cast<IObject*>(position->queryInterface(world::c_iidObject)) : nullptr;
}

std::string flagText(bool on) { return on ? "1" : "0"; }

int32_t teamOf(IPlayer* player)
{
    world::IGamePlayer* game = world::asGamePlayer(player);
    return game != nullptr ? game->getGameTeam() : 0;
}

// Back on foot, the player's tick moves his soldier again; a free camera
// moves in the dead players' pass instead.
void registerOwnVehicle(IPlayer* player)
{
    IObject* own = player->getVehicle();
    TWPlayer* game = TWPlayer::from(player);
    if (own != nullptr && (game == nullptr || own != game->getFreeCamera()))
        setObjectTreeMode(own, false);
}

// The free position behind the vehicle's entry point nearest to the place within the radius; null for none.
world::IPlayerControlObject* entryOfVehicle(const Vec3& at, IObject* vehicle, float radius)
{
    // Nobody boards while the object editor may be moving the vehicle.
    if (kov2::Editor::getInstance().isActive() || world::objectManager == nullptr || vehicle == nullptr)
        return nullptr;
    world::ObjectList found;
    world::objectManager->getObjectsInSphere(at, radius, found, nullptr);
    IObject* root = world::getRootParent(vehicle);
    world::IPlayerControlObject* best = nullptr;
    float bestDistance = radius;
    for (IObject* entry : found) {
        if (!world::hasTemplateClass(entry, world::EntryPointTemplate::c_classId) || world::getRootParent(entry) != root)
            continue;
        world::IPlayerControlObject* target = positionOf(entry);
        const float distance = (entry->getAbsolutePosition() - at).length();
        if (target != nullptr && !target->isOccupied() && distance < bestDistance) {
            best = target;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

bool ServerPlayers::putPlayerInVehicle(IPlayer* player, IObject* object, bool isDefault, bool isFake)
{
    world::IPlayerControlObject* vehicle = positionOf(object);
    if (player == nullptr || vehicle == nullptr) {
        DebugMessage(DTError, c_vehicleActionsSource, __LINE__) << "FAILED entervehicle FAILED " << world::templateNameOf(object);
        return false;
    }
    // An empty vehicle still holding a dead occupant's soldier lets it go.
    if (IObject* held = vehicle->getSoldier(); held != nullptr && !vehicle->isOccupied() && held != player->getVehicle())
        m_host.objects().destroyObject(held);
    vehicle->enter(player, isFake ? 1 : 0);
    // What the player drives moves with his tick only, once per tick.
    setObjectTreeMode(player->getVehicle(), false);
    IObject* entered = positionObjectOf(vehicle);
    const std::string& name = world::templateNameOf(entered);
    DebugMessage(DTInfo, c_vehicleActionsSource, __LINE__) << "entervehicle " << name;
    if (ServerHost::isAlive(player))
        logGameEvent("enterVehicle", player,
                 {{"vehicle", name},
                  {"pco_id", std::to_string(vehicle->getPcoId())},
                  {"is_default", flagText(isDefault)},
                  {"is_fake", flagText(isFake)}});
    world::Networkable* networkable = world::networkableOf(entered);
    if (networkable == nullptr)
        networkable = world::networkableOf(world::getRootParent(entered));
    if (networkable == nullptr) {
        DebugMessage(DTWarning, c_vehicleActionsSource, __LINE__) << "Failed to find networkable vehicle";
        return false;
    }
    const auto playerId = static_cast<uint8_t>(player->getId());
    if (isDefault) {
        GESetDefaultVehicle event(playerId, networkable->getNetworkId());
        m_host.connections().sendEventToAll(event, false);
    } else {
        GESetVehicle event(playerId, networkable->getNetworkId());
        m_host.connections().sendEventToAll(event, false);
    }
    if (m_host.game().isAiLevel())
        ServerBots::reportEquipmentChanged(player);
    return true;
}

bool ServerPlayers::takePlayerOutOfVehicle(IPlayer* player, bool isFake)
{
    IObject* current = player != nullptr ? player->getVehicle() : nullptr;
    world::IPlayerControlObject* vehicle = positionOf(current);
    if (vehicle == nullptr)
        return false;
    clearObjectTreeMode(current, false);
    DebugMessage(DTInfo, c_vehicleActionsSource, __LINE__) << "exitvehicle " << world::templateNameOf(current);
    IObject* soldier = vehicle->getSoldier();
    // A free camera that entered (the developer switch) leaves as a living soldier would.
    TWPlayer* game = TWPlayer::from(player);
    const bool alive = ServerHost::isAlive(player) || soldier == nullptr || (game != nullptr && soldier == game->getFreeCamera());
    if (alive) {
        logGameEvent("exitVehicle", player,
                 {{"vehicle", world::templateNameOf(current)}, {"is_fake", flagText(isFake)}});
        DebugMessage(DTInfo, c_vehicleActionsSource, __LINE__) << "Alive exit";
        vehicle->exit(0);
        registerOwnVehicle(player);
    } else {
        DebugMessage(DTInfo, c_vehicleActionsSource, __LINE__) << "dead exit";
        vehicle->releasePlayer();
    }
    // The listen server's HUD hears of its own player's exit and of one from his vehicle.
    IPlayer* local = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
    if (local != nullptr && (local == player || (local->getVehicle() != nullptr &&
                                                 world::getRootParent(local->getVehicle()) == world::getRootParent(current))))
        DebugMessage(DTDebug, c_vehicleActionsSource, __LINE__) << "Menu Server - Exit Vehicle";
    GEExitVehicle event(!alive, static_cast<uint8_t>(player->getId()));
    m_host.connections().sendEventToAll(event, true);
    if (m_host.game().isAiLevel())
        ServerBots::reportEquipmentChanged(player);
    return true;
}

void ServerPlayers::useVehicle(IPlayer* player, bool bot)
{
    if (player == nullptr)
        return;
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr)
        return;
    const double now = m_host.game().getGameTime();
    if (now - game->game().lastVehicleUseTime < c_useInterval)
        return;
    IObject* current = player->getVehicle();
    // A use also calls the object spawners that wait for one nearby.
    if (current != nullptr)
        world::triggerObjectSpawnersNear(current->getAbsolutePosition());
    // With the developer switch, the player's own free camera enters as his soldier would.
    const bool onFoot = world::hasTemplateClass(current, world::c_templateClassSoldier) ||
                        (m_host.game().getDebugFreeCameraEnter() && current != nullptr && current == game->getFreeCamera());
    if (onFoot) {
        auto find = world::vehicleServices().findNearestEntryPoint;
        float radius = bot ? c_botUseRadius : c_humanUseRadius;
        world::IPlayerControlObject* occupied = nullptr;
        world::IPlayerControlObject* found = nullptr;
        if (!bot && m_host.game().isAiLevel() && ServerBots::isBot(player)) {
            // A bot's own use reaches only the vehicle its bot chose.
            IBotManager* bots = ServerBots::botManager();
            IObject* wanted = bots != nullptr ? bots->getVehicleWantedBy(player) : nullptr;
            found = entryOfVehicle(current->getAbsolutePosition(), wanted, c_botUseRadius);
        } else if (find != nullptr) {
            found = find(current->getAbsolutePosition(), teamOf(player), radius, bot ? 0 : 1, &occupied);
        }
        if (found == nullptr) {
            // Nothing free in reach, but a bot's seat: the bot is asked to make room.
            if (occupied != nullptr && m_host.game().isAiLevel())
                ServerBots::askToGiveWay(player, occupied->getPlayer());
            return;
        }
        int32_t team = found->getVehicleTeam();
        if (team != 0 && team != teamOf(player))
            return;
        world::IPlayerControlObject* position = found->getControllingPosition();
        putPlayerInVehicle(player, positionObjectOf(position), false, false);
        // Inside counts as a use even when the entry could not be announced.
        if (position->getPlayer() == player)
            game->game().lastVehicleUseTime = now;
        return;
    }
    auto canExit = world::vehicleServices().canExit;
    if (positionOf(current) == nullptr || (canExit != nullptr && !canExit(current)))
        return;
    IObject* vehicleRoot = world::getRootParent(current);
    IObject* soldier = positionOf(current)->getSoldier();
    float speedMod = world::vehicleServices().exitSpeedMod != nullptr ? world::vehicleServices().exitSpeedMod(current)
                                                                      : 1.0f;
    if (!takePlayerOutOfVehicle(player, false))
        return;
    game->game().lastVehicleUseTime = now;
    world::IPhysicsNode* from = world::physicsNodeOf(vehicleRoot);
    world::IPhysicsNode* to = world::physicsNodeOf(soldier);
    if (from != nullptr && to != nullptr)
        to->setVelocity(from->getVelocity() * speedMod);
}

bool ServerPlayers::changeSeat(IPlayer* player, int32_t positionId)
{
    world::IPlayerControlObject* current = positionOf(player != nullptr ? player->getVehicle() : nullptr);
    if (current == nullptr || world::hasTemplateClass(player->getVehicle(), world::c_templateClassSoldier))
        return false;
    world::PositionMap& positions = current->getPositions();
    auto target = positions.find(positionId);
    if (target == positions.end() || target->second == current)
        return false;
    if (target->second->isOccupied()) {
        if (m_host.game().isAiLevel())
            ServerBots::askToGiveWay(player, target->second->getPlayer());
        return false;
    }
    IObject* soldier = current->getSoldier();
    if (soldier == nullptr)
        return false;
    // Out of this seat to the soldier, then straight into the other; the
    // seat left behind goes back to the world's update.
    clearObjectTreeMode(player->getVehicle(), false);
    current->exit(0);
    return putPlayerInVehicle(player, positionObjectOf(target->second), false, false);
}

void ServerPlayers::handleVehicleKeys(IPlayer* player, const io::PlayerInput& input)
{
    // Not from the player's own camera: a dead player's view reaches no
    // vehicle and no spawner, unless the developer switch lets it enter.
    TWPlayer* game = TWPlayer::from(player);
    const bool inOwnCamera = game != nullptr && player->getVehicle() != nullptr &&
                             player->getVehicle() == game->getCameraObject();
    if (input.isActive(io::PIUse) && (!inOwnCamera || m_host.game().getDebugFreeCameraEnter()))
        useVehicle(player, false);
    if (world::hasTemplateClass(player->getVehicle(), world::c_templateClassSoldier))
        return;
    for (int32_t seat = 0; seat < 9; ++seat)
        if (input.isActive(io::PIMenuSelect1 + seat)) {
            changeSeat(player, seat);
            return;
        }
}

bool ServerPlayers::movePlayerIntoObject(IPlayer* player, IObject* object)
{
    if (player == nullptr || object == nullptr || world::findPlayerControlObject(object) == nullptr)
        return false;
    takePlayerOutOfVehicle(player, false);
    return putPlayerInVehicle(player, object, false, false);
}

} // namespace tovi::tw
