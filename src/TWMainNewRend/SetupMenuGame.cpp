// The running game as the spawn screen, the debriefing and the map see it.
#include "TWMainNewRend/SetupMenuGame.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/ObjectLookup.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/RoundRules.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"
#include "TWMenu/Debriefing.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/WorldObject/ObjectArmor.h"
#include "WorldObjTemplTW/ControlPoint.h"
#include "WorldObjTemplTW/Flag.h"
#include "WorldObjTemplTW/SonarObject.h"
#include "WorldObjTemplTW/SupplyDepot.h"
#include "WorldObjTemplTW/Kit.h"
#include "WorldObjTemplTW/Objective.h"
#include "WorldObjTemplTW/PlayerControlObject.h"
#include "WorldObjTemplTW/Projectile.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace setupMenuGameLocal {

// Tells by the template's class id. A null object or one without a template counts as no soldier,
// so callers can pass a player's body without testing it first.
bool isSoldier(world::IObject* object)
{
    return object != nullptr && object->getTemplate() != nullptr &&
           object->getTemplate()->getClassId() == world::c_templateClassSoldier;
}

// Builds the menu's copy of one player. The player must not be null, as it is read at once;
// getLocalPlayer and getPlayers test for that before they call. Fields that are not reached keep
// MenuPlayer's defaults.
MenuPlayer describe(world::IPlayer* player)
{
    MenuPlayer out;
    out.id = player->getId();
    out.name = player->getName();
    out.ai = player->testFlags(world::c_playerIsAi);
    TWPlayer* game = TWPlayer::from(player);
    // Without a TWPlayer only the id, the name and the AI flag are filled in.
    if (game == nullptr)
        return out;
    out.team = game->getTeam();
    out.alive = game->isAlive();
    out.pendingSpawnGroup = game->getSpawnGroup();
    out.ping = game->getPing();
    world::IObject* body = game->getBodyObject();
    // The vehicle goes before the body: a player who sits in one is shown with the vehicle's place
    // and heading, and the body counts only when there is no vehicle.
    world::IObject* controlled = game->getVehicle() != nullptr ? game->getVehicle() : body;
    if (isSoldier(body))
        out.soldierKit = game->getKit();
    // On foot means that the controlled object is the soldier itself. A soldier body that sits in
    // a vehicle fails the comparison, since controlled is then the vehicle.
    out.onFoot = controlled != nullptr && controlled == body && isSoldier(body);
    // Only a controlled object that is not the soldier on foot is asked for its vehicle type. If
    // the template is of another class the cast gives null and inApc keeps its default.
    if (auto* vehicle = controlled != nullptr && !out.onFoot
                            ? dynamic_cast<world::PlayerControlObjectTemplate*>(controlled->getTemplate())
                            : nullptr)
        out.inApc = vehicle->m_vehicleType == world::VTApc;
    if (controlled != nullptr) {
        const Vec3& position = controlled->getAbsolutePosition();
        // Row 2 of the absolute matrix is taken as the forward direction and row 1 as up. Without
        // a controlled object the place and both directions stay at their defaults.
        const Vec3 forward = controlled->getAbsoluteMatrix().getRow(2);
        const Vec3 up = controlled->getAbsoluteMatrix().getRow(1);
        out.x = position.x, out.z = position.z, out.forwardX = forward.x, out.forwardZ = forward.z;
        out.forwardY = forward.y, out.upX = up.x, out.upZ = up.z;
    }
    // The soldier's place, the control object's without one.
    const Vec3 soldierAt = body != nullptr ? body->getAbsolutePosition() : Vec3(out.x, 0.0f, out.z);
    // Differs from x and z only when the controlled object is not the body: x and z then follow
    // the vehicle, these the body inside it. The zero height of the fallback is never read.
    out.soldierX = soldierAt.x, out.soldierZ = soldierAt.z;
    if (world::Flag* flag = world::Flag::carriedBy(player))
        out.carriedFlagTeam = flag->getItemTeam();
    // Only takes the fourth value that getRankingKeys hands back; the menu does not use it.
    float playStart = 0;
    game->getRankingKeys(out.score, out.kills, out.deaths, playStart);
    // Lives are worked out only where the current game is the server and the player is human, from
    // the round's allowance and the spawns already used. In other cases livesLeft keeps its
    // default.
    if (auto* server = dynamic_cast<GameServer*>(world::getCurrentGame()); server != nullptr && !out.ai)
        out.livesLeft = livesLeft(server->round().singlePlayerLives, game->game().roundSpawns);
    // One reading of the clock serves both ages. The difference is taken before the narrowing to
    // float, so a long running game does not cost precision. A call made at 120.0 has the age 3.5
    // at 123.5; -1 means no call, which keeps it apart from a call made just now with age 0.
    const double now = world::gameTime();
    out.medicCallAge = game->hasCalledForMedic() ? float(now - game->getMedicCallTime()) : -1.0f;
    out.repairCallAge = game->hasCalledForRepairs() ? float(now - game->getRepairCallTime()) : -1.0f;
    out.timeOutside = game->getTimeOutside();
    return out;
}

// Keeps no data of its own. Queries start from the world's global managers or from the current
// game, which may be null, and then answer with false, zero, -1 or an empty list. Actions by the
// player try the game client first and the game server second.
class SetupMenuGame final : public IMenuGame {
public:
    // -1 stands for no game at all, so it must not be read as one of the game's states.
    int getGameState() override
    {
        world::IGame* game = world::getCurrentGame();
        return game != nullptr ? game->getGameState() : -1;
    }
    // When there is no local player, out is left as the caller passed it.
    bool getLocalPlayer(MenuPlayer& out) override
    {
        world::IPlayer* local = localPlayer();
        if (local != nullptr)
            out = describe(local);
        return local != nullptr;
    }
    // Keeps the order of getRankedPlayers, so the caller gets the list already ranked. Dead
    // players and players without a body stay in it.
    std::vector<MenuPlayer> getPlayers() override
    {
        std::vector<MenuPlayer> players;
        if (world::playerManager != nullptr)
            for (world::IPlayer* player : world::playerManager->getRankedPlayers())
                if (player != nullptr)
                    players.push_back(describe(player));
        return players;
    }
    // Goes from team and kit index to the name of a template, and from that name to the template
    // with the texts. Each of the steps can fail; out is written only after the last one, so false
    // leaves it unchanged.
    bool getKitTexts(int team, int kit, MenuKitTexts& out) override
    {
        auto* game = dynamic_cast<Game*>(world::getCurrentGame());
        if (game == nullptr || world::objectTemplateManager == nullptr)
            return false;
        const auto& kits = game->getKits();
        auto it = kits.find(Game::kitKey(team, kit));
        if (it == kits.end())
            return false;
        // The cast also turns away a name that belongs to a template of another kind.
        auto* kitTemplate = dynamic_cast<world::KitTemplate*>(world::objectTemplateManager->getTemplateByName(it->second));
        if (kitTemplate == nullptr)
            return false;
        // The texts are filed under the kit index.
        out = {kitTemplate->getKitIcon(kit), kitTemplate->getKitName(kit), kitTemplate->getKitActiveName(kit)};
        return true;
    }
    bool getSpawnGroupTeam(int group, int& team) override
    {
        world::TWSpawnPointManager* manager = world::getSpawnPointManager();
        // Group 0 means no group and is not looked up. The team is written only when the group is
        // found.
        world::SpawnGroup* found = manager != nullptr && group != 0 ? manager->getGroup(group) : nullptr;
        if (found != nullptr)
            team = found->team;
        return found != nullptr;
    }
    std::vector<MenuSpawnPoint> getSpawnPoints(int team) override
    {
        std::vector<MenuSpawnPoint> points;
        world::TWSpawnPointManager* manager = world::getSpawnPointManager();
        if (manager == nullptr)
            return points;
        for (int32_t number : manager->getGroupIdsOfTeam(team)) {
            world::SpawnGroup* group = manager->getGroup(number);
            // A group listed for the team may still be missing or not usable at the moment;
            // neither is offered. A list can therefore be shorter on the next call, and callers
            // should not hold on to positions in it.
            if (group == nullptr || !group->isUsable(false))
                continue;
            const Vec3& position = group->getPosition();
            // The number is the manager's group id, the same one that getSpawnGroupTeam looks up.
            points.push_back({number, group->team, position.x, position.z});
        }
        return points;
    }
    // Vehicles other than soldiers; seats in the order of their occupants' seat numbers.
    std::vector<MenuVehicle> getVehicles() override
    {
        std::vector<MenuVehicle> vehicles;
        if (world::objectManager == nullptr)
            return vehicles;
        TWPlayer* local = TWPlayer::from(localPlayer());
        // The 0 is only a filler: the team is used further down only when there is a local player.
        const int32_t localTeam = local != nullptr ? local->getTeam() : 0;
        for (const auto& entry : world::objectManager->getControllableObjects()) {
            world::IObject* object = entry.second;
            // Null, removed and other kinds of object all end as a null template, so the one test
            // below drops them together. The removed test comes before the template is touched.
            auto* vehicleTemplate = object != nullptr && !object->isRemoved()
                                        ? dynamic_cast<world::PlayerControlObjectTemplate*>(object->getTemplate())
                                        : nullptr;
            if (vehicleTemplate == nullptr || isSoldier(object))
                continue;
            // A wreck is off the map.
            world::IArmor* armor = world::armorOf(object);
            // An object without armor is left out like one with no hit points. With 0.5 points
            // left a vehicle is still listed, with 0.0 it is not.
            if (armor == nullptr || armor->getHitPoints() <= 0.0f)
                continue;
            MenuVehicle vehicle;
            vehicle.objectId = int(object->getId());
            vehicle.team = object->getTeam();
            const Vec3& position = object->getAbsolutePosition();
            const Vec3 forward = object->getAbsoluteMatrix().getRow(2);
            vehicle.x = position.x, vehicle.z = position.z, vehicle.forwardX = forward.x, vehicle.forwardZ = forward.z;
            vehicle.mapIcon = vehicleTemplate->m_minimapIcon;
            vehicle.iconSize = float(vehicleTemplate->m_minimapIconSize);
            // Pairs of seat and player id, so that the plain sort orders by seat, and by id if two
            // seats are equal. Pairs (2, 7), (0, 12), (1, 3) give the occupants 12, 3, 7. Empty
            // seats leave no gap: a lone player in seat 2 is the first occupant, so an index in
            // the list is no seat number.
            std::vector<std::pair<int32_t, int>> seated;
            if (world::playerManager != nullptr)
                for (world::IPlayer* player : world::playerManager->getPlayers())
                    if (player != nullptr && player->getVehicle() == object)
                        seated.emplace_back(player->getSeat(), player->getId());
            std::sort(seated.begin(), seated.end());
            for (const auto& [seat, id] : seated)
                vehicle.occupants.push_back(id);
            // The search function is a pointer that may not be set, hence the test. Its result is
            // only compared with null: the flag tells that an entry point was found from this
            // vehicle's position, not which vehicle it belongs to.
            if (local != nullptr && world::vehicleServices().findNearestEntryPoint != nullptr)
                vehicle.freeEntryNear =
                    world::vehicleServices().findNearestEntryPoint(position, localTeam, 5.0f, 0, nullptr) != nullptr;
            vehicles.push_back(std::move(vehicle));
        }
        return vehicles;
    }
    // A point that cannot change hands is a team's base.
    std::vector<MenuControlPoint> getControlPoints() override
    {
        std::vector<MenuControlPoint> points;
        if (world::objectManager == nullptr)
            return points;
        for (world::IObject* object : world::objectManager->getControlPoints()) {
            // The holder is the point's control team (a client's object team is not sent).
            auto* point = dynamic_cast<world::ControlPoint*>(object);
            // The order matters: a null object makes the cast null as well, so the first test
            // keeps isRemoved from being called on it.
            if (point == nullptr || object->isRemoved())
                continue;
            const world::ControlPointTemplate* pointTemplate = point->controlPointTemplate();
            const Vec3& position = object->getAbsolutePosition();
            points.push_back({point->getControlTeam(), pointTemplate->m_unableToChangeTeam, position.x, position.z,
                              pointTemplate->m_radius});
        }
        return points;
    }
    // A repair depot works on vehicles, a reload depot hands out rounds, a heal depot health.
    std::vector<MenuSupplyDepot> getSupplyDepots() override
    {
        std::vector<MenuSupplyDepot> depots;
        if (world::objectManager == nullptr)
            return depots;
        for (const auto& entry : world::objectManager->getSupplyDepots()) {
            auto* depot = dynamic_cast<world::SupplyDepot*>(entry.second);
            if (depot == nullptr || depot->isRemoved())
                continue;
            const Vec3& position = depot->getAbsolutePosition();
            // The three flags stand for vehicles, rounds and health, in that order, and do not
            // exclude each other. A depot that works on soldiers, has supplies and heals gives
            // false, true, true. Each flag needs both the right kind of customer and something to
            // give.
            depots.push_back({position.x, position.z, depot->depotTemplate()->m_radius,
                              depot->worksOnVehicles() && depot->hasVehicleSupplies(),
                              depot->worksOnSoldiers() && depot->hasSupplies(),
                              depot->worksOnSoldiers() && depot->healsSoldiers()});
        }
        return depots;
    }
    // A carried flag shows at its carrier.
    std::vector<MenuFlag> getFlags() override
    {
        std::vector<MenuFlag> flags;
        // The flags come from the Flag class's own list, so unlike the other map queries this one
        // does not depend on the object manager.
        for (world::Flag* flag : world::Flag::all()) {
            if (flag == nullptr || flag->isRemoved())
                continue;
            const Vec3& position = flag->getAbsolutePosition();
            flags.push_back({flag->getItemTeam(), position.x, position.z, flag->flagTemplate()->m_radius, flag->isCarried()});
        }
        return flags;
    }
    // 0 is the answer without a game, or with one that is not a Game.
    int getGamePlayMode() override
    {
        auto* game = dynamic_cast<Game*>(world::getCurrentGame());
        return game != nullptr ? game->getGamePlayMode() : 0;
    }
    // The sonar below the vehicle the local player sits in.
    bool getSonarContacts(std::vector<MenuSonarContact>& out) override
    {
        TWPlayer* local = TWPlayer::from(localPlayer());
        // Only a vehicle counts here, so a player on foot has no sonar and gets false.
        world::IObject* controlled = local != nullptr ? local->getVehicle() : nullptr;
        // The player may control just a part of a larger vehicle. The search starts at the topmost
        // parent, so that a sonar attached elsewhere on the vehicle is found too.
        world::IObject* root = controlled != nullptr ? world::getRootParent(controlled) : nullptr;
        auto* sonar = dynamic_cast<world::SonarObject*>(world::findSonarObject(root != nullptr ? root : controlled));
        // False means there is no sonar; true with nothing added means a sonar without contacts.
        // The contacts are appended, and out is not cleared here.
        if (sonar == nullptr)
            return false;
        std::vector<world::SonarContact> contacts;
        sonar->collectContacts(contacts);
        for (const world::SonarContact& contact : contacts) {
            // The player's own vehicle is no contact, neither as the part that is controlled nor
            // as the whole.
            if (contact.object == nullptr || contact.object->isRemoved() || contact.object == controlled ||
                contact.object == root)
                continue;
            const Vec3& position = contact.object->getAbsolutePosition();
            out.push_back({int(contact.object->getId()), position.x, position.z});
        }
        return true;
    }
    bool canCallArtillery() override
    {
        TWPlayer* local = TWPlayer::from(localPlayer());
        // Despite its name getPosition gives the control object the player occupies, not
        // coordinates. It is that seat which decides whether artillery can be called.
        world::IPlayerControlObject* seat = local != nullptr ? local->getPosition() : nullptr;
        return seat != nullptr && seat->isArtPos();
    }
    std::vector<MenuArtilleryCall> getArtilleryCalls() override
    {
        std::vector<MenuArtilleryCall> calls;
        auto* game = dynamic_cast<Game*>(world::getCurrentGame());
        if (game == nullptr)
            return calls;
        // Each projectile in the game's list becomes one call, whatever its kind or time left.
        // Null entries and objects of other classes drop out at the cast.
        for (world::IObject* object : game->getProjectiles())
            if (auto* marker = dynamic_cast<world::Projectile*>(object)) {
                const Vec3& at = marker->getAbsolutePosition();
                const Vec3 forward = marker->getAbsoluteMatrix().getRow(2);
                calls.push_back({int(marker->getId()), marker->getOwnerPlayer(), marker->getShooterTeam(),
                                 marker->getTimeLeft(), at.x, at.z, forward.x, forward.z});
            }
        return calls;
    }
    // 0 is returned when no Game is running.
    int getDesertionLimit() override
    {
        auto* game = dynamic_cast<Game*>(world::getCurrentGame());
        return game != nullptr ? int(game->getDesertionLimit()) : 0;
    }
    bool getObjectPosition(int id, float& x, float& z) override
    {
        // The menu holds object ids as int, the way getVehicles and getSonarContacts hand them
        // out; the cast brings them back to the manager's unsigned form. An id may outlive its
        // object, so a failed lookup is a normal answer and leaves x and z unchanged.
        world::IObject* object = world::objectManager != nullptr ? world::objectManager->getObjectById(uint32_t(id)) : nullptr;
        if (object == nullptr || object->isRemoved())
            return false;
        x = object->getAbsolutePosition().x;
        z = object->getAbsolutePosition().z;
        return true;
    }
    // The game's level: a client's is the one the server named, not the set-up's.
    std::string getLevelPath() override
    {
        world::IGame* game = world::getCurrentGame();
        return game != nullptr ? game->getGameLevelPath() : std::string();
    }
    // A client knows an objective's completion as the server sent it.
    std::vector<MenuObjective> getObjectives() override
    {
        std::vector<MenuObjective> objectives;
        if (world::objectiveManager == nullptr)
            return objectives;
        // Decides once for the whole list which progress is read: on a client the replicated
        // value, elsewhere the objective's own.
        const bool client = world::objectiveManager->isClient();
        for (world::Objective* objective : world::objectiveManager->collectObjectives()) {
            if (objective == nullptr || objective->isRemoved())
                continue;
            const Vec3& position = objective->getAbsolutePosition();
            objectives.push_back({objective->getTeam32(), true, position.x, position.z,
                                  client ? objective->getReplicatedProgress() : objective->getProgress()});
        }
        return objectives;
    }
    // The map takes its square from the world size alone.
    bool getMapBounds(MenuMapBounds&) override { return false; }
    float getWorldSize() override
    {
        // Only the x side of the world size is used. 4096 takes its place while there is no game
        // set-up.
        world::IGameSetup* setup = world::getGameSetup();
        return setup != nullptr ? setup->getWorldSize().x : 4096.0f;
    }
    // Needs both the game and the score manager and writes nothing if one is missing. hasServer is
    // true when the current game is itself the server, so it is false on a pure client.
    bool getRoundResult(MenuRoundResult& out) override
    {
        auto* game = dynamic_cast<Game*>(world::getCurrentGame());
        if (game == nullptr || world::scoreManager == nullptr)
            return false;
        out.result = world::scoreManager->getVictoryType();
        out.gamePlayMode = game->getGamePlayMode();
        out.hasServer = gameServer() != nullptr;
        return true;
    }
    // The knives' blows are no bullets.
    bool getPlayerStatistics(MenuPlayerStatistics& out) override
    {
        TWPlayer* player = TWPlayer::from(localPlayer());
        if (player == nullptr || world::objectTemplateManager == nullptr)
            return false;
        // The round's counters are keyed by template id, so each id has to be resolved before its
        // count can be sorted in.
        const PlayerTemplateCounters& counters = player->roundCounters();
        // Knives are known by their template names alone: a knife under a new name has to be added
        // here, or its blows count as bullets. An id without a template is no knife and is
        // counted.
        auto isKnife = [](int32_t id) {
            world::IObjectTemplate* weapon = world::objectTemplateManager->getTemplateById(id);
            return weapon != nullptr && (weapon->getName() == "KnifeAllies" || weapon->getName() == "KnifeAxis");
        };
        // Counts are added to what out already holds, so the caller passes it zeroed. With 40
        // rounds from a rifle and 6 blows of KnifeAxis, bulletsFired grows by 40.
        for (const auto& [id, count] : counters.bulletsFired)
            out.bulletsFired += isKnife(id) ? 0 : count;
        for (const auto& [id, count] : counters.bulletsGivingDamage)
            out.bulletsHit += isKnife(id) ? 0 : count;
        for (const auto& [id, count] : counters.vehiclesDestroyed) {
            auto* vehicle = dynamic_cast<world::PlayerControlObjectTemplate*>(
                world::objectTemplateManager->getTemplateById(id));
            // Type and category together choose the row of the debriefing. A negative row means
            // the vehicle has none and is not counted. Templates that share a row are summed: 2 of
            // one and 1 of another give 3.
            const int row = vehicle != nullptr ? Debriefing::destroyedRow(vehicle->m_vehicleType, vehicle->m_vehicleCategory) : -1;
            if (row >= 0)
                out.destroyed[row] += count;
        }
        return true;
    }
    // Clears the flag that describe reads, so the age of that call becomes -1 from the next query
    // on. It changes the player object on this machine only and sends no request.
    void clearCall(int playerId, bool medic) override
    {
        TWPlayer* player = TWPlayer::from(world::playerManager != nullptr ? world::playerManager->getPlayerById(playerId)
                                                                          : nullptr);
        if (player != nullptr)
            medic ? player->setCalledForMedic(false) : player->setCalledForRepairs(false);
    }
    bool requestTeam(int team) override
    {
        world::IPlayer* local = localPlayer();
        // A client only asks, and its arguments are passed on unchecked. The test for teams 1 and
        // 2 below guards the direct path, where the change is made at once.
        if (GameClient* client = gameClient())
            return client->requests().requestTeam(local, team);
        GameServer* server = gameServer();
        if (server == nullptr || local == nullptr || (team != 1 && team != 2))
            return false;
        server->players().setTeam(local, team);
        return true;
    }
    bool commitSuicide() override
    {
        // On a client the result tells about the request, on a server about the suicide itself.
        // Without either kind of game it is false.
        if (GameClient* client = gameClient())
            return client->requests().requestSuicide();
        world::IPlayer* local = localPlayer();
        GameServer* server = gameServer();
        return server != nullptr && local != nullptr && server->players().suicide(local->getId());
    }
    bool setKit(int kit) override
    {
        world::IPlayer* local = localPlayer();
        if (GameClient* client = gameClient())
            return client->requests().changeKit(local, kit);
        GameServer* server = gameServer();
        if (server == nullptr || local == nullptr)
            return false;
        // The result true means that the server's rounds were given the change; nothing comes back
        // from changeKit here.
        server->rounds().changeKit(local, kit);
        return true;
    }
    // The kit travels with the spawn request; a listen server files both on its own player.
    bool chooseSpawnGroup(int group, int kit) override
    {
        world::IPlayer* local = localPlayer();
        TWPlayer* player = TWPlayer::from(local);
        // Group 0, which means no group, is refused before the kit is touched.
        if (player == nullptr || group == 0)
            return false;
        // Has to come before the request: requestSpawn is given the player and the group but no
        // kit, so the kit must already be set on the player.
        player->setKit(kit);
        if (GameClient* client = gameClient())
            return client->requests().requestSpawn(local, group);
        if (gameServer() == nullptr)
            return false;
        // This is the value that describe reports as pendingSpawnGroup.
        player->setSpawnGroup(group);
        return true;
    }

private:
    static world::IPlayer* localPlayer()
    {
        return world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
    }
    // Both casts give null when there is no game or the game is of the other kind, so callers test
    // the pointer instead of asking for a mode.
    static GameClient* gameClient() { return dynamic_cast<GameClient*>(world::getCurrentGame()); }
    static GameServer* gameServer() { return dynamic_cast<GameServer*>(world::getCurrentGame()); }
};

} // namespace setupMenuGameLocal
} // namespace

// The caller owns the object. Nothing is looked up while it is made, so it can be created before a
// game exists and kept from one game to the next.
std::unique_ptr<IMenuGame> makeSetupMenuGame() { return std::make_unique<setupMenuGameLocal::SetupMenuGame>(); }

} // namespace tovi::tw
