// The server's spawning rules: a soldier of the team's skin at a spawn point
// of the chosen group with the team's kit, moving a living soldier to
// another spawn point, changing and picking up kits, and the on-foot player
// actions the server applies from each input sample.
#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Input.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/EventLogger.h"
#include "TWGame/Game.h"
#include "TWGame/GameEnums.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/RoundRules.h"
#include "TWMultiPlayer/RoundSettings.h"
#include "TWMultiPlayer/ServerBots.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/ServerObjects.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "TWMultiPlayer/ServerVotes.h"
#include "TWSpawnSystem/TWSpawnPoint.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"
#include "WorldObjTemplTW/ControlPoint.h"
#include "WorldObjTemplTW/Kit.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_serverSpawningSource = "TWMultiPlayer\\ServerGameLogic";
constexpr const char* c_defaultSkin = "USSoldier";
// Added to the soldier's height by placeSpawnedSoldier, so a point at height 20 puts him at 21.
constexpr float c_spawnLift = 1.0f;
constexpr double c_unusedVehicleTime = -10000.0;
constexpr float c_spawnedTimer = -10000.0f;
// Seconds of game clock between two accepted drop presses: after one at 10.0 the next counts from
// 12.0 on.
constexpr double c_kitDropInterval = 2.0;
// Both the reach and the starting value of the nearest-kit search. The comparison is strict, so a
// kit at exactly 1.1 stays where it is.
constexpr float c_kitPickupRange = 1.1f;
// Vehicle actions of the input sample.
constexpr int32_t c_spawnActionFire = 6;
constexpr int32_t c_spawnActionAltFire = 7;
constexpr int32_t c_actionReload = 9;
// First of nine consecutive actions: menu slot i sends this value plus i, hence 10 to 18.
constexpr int32_t c_actionMenuSelect1 = 10;

// The kind is asked of the template, not of the object's own class. A null object or one without a
// template counts as no kit, so callers may pass whatever a list holds.
bool isKit(world::IObject* object)
{
    world::IObjectTemplate* objectTemplate = object != nullptr ? object->getTemplate() : nullptr;
    return objectTemplate != nullptr && objectTemplate->queryImplementation(world::c_templateClassKit) != nullptr;
}

// Needs a non-null object. The -2 for a template of another class differs from the -1 that
// playerActions uses when there is no soldier, so two missing types never match each other.
int32_t kitTypeOf(world::IObject* kit)
{
    auto* kitTemplate = dynamic_cast<world::KitTemplate*>(kit->getTemplate());
    return kitTemplate != nullptr ? kitTemplate->m_type : -2;
}

// Whether the soldier holds a kit made from the named template.
bool isHeldKit(world::IObject* soldier, const std::string& templateName)
{
    auto* held = dynamic_cast<world::TWSoldier*>(soldier);
    if (held == nullptr || held->getKitId() < 0 || world::objectManager == nullptr)
        return false;
    // The soldier keeps only the id of his kit, and the object behind it may already be gone. A
    // failed lookup therefore counts as not held, and changeKit goes on to create a kit.
    const auto& objects = world::objectManager->getAllObjects();
    const auto kit = objects.find(uint32_t(held->getKitId()));
    return kit != objects.end() && kit->second->getTemplate() != nullptr &&
           equalsNoCase(kit->second->getTemplate()->getName(), templateName);
}

// A control point whose template names the group as the one it controls, owned by another team.
bool heldByOtherTeam(int32_t group, int32_t team)
{
    // With group 3 and team 1, one control point that names group 3 and is controlled by team 2 is
    // enough to close the group. A group that no control point names is never closed here.
    if (world::objectManager == nullptr)
        return false;
    for (world::IObject* object : world::objectManager->getControlPoints())
        if (auto* point = dynamic_cast<world::ControlPoint*>(object);
            point != nullptr && point->controlPointTemplate()->m_spawnGroupId == group && point->getControlTeam() != team)
            return true;
    return false;
}

// The velocity at the point of the moving body that carries it; none without one.
Vec3 carrierVelocityAt(world::IObject* point)
{
    // The walk begins at the parent, so a physics node of the point itself is not considered, and
    // the nearest ancestor with a node decides.
    for (world::IObject* parent = point->getParent(); parent != nullptr; parent = parent->getParent())
        if (world::IPhysicsNode* node = world::physicsNodeOf(parent)) {
            Vec3 velocity;
            // Asked at the point's position, not for the body as a whole, because on a turning
            // body the speed differs from place to place.
            node->getVelocityAtPoint(velocity, point->getAbsolutePosition());
            return velocity;
        }
    return Vec3();
}

// The game modes in which an empty ticket count stops a spawn; in other modes spawnPlayer does not
// ask for the tickets.
bool ticketsCount(int32_t mode) { return mode == GPM_CQ || mode == GPM_COOP || mode == GPM_OBJECTIVEMODE; }

// Null for a null point and for a point of another class. Callers treat both as an ordinary point
// without parachute or vehicle entry, which is also how a spawn at the camera gets its plain
// placing.
world::TWSpawnPointTemplate* spawnTemplateOf(world::ISpawnPoint* point)
{
    auto* spawnPoint = dynamic_cast<world::TWSpawnPoint*>(point);
    return spawnPoint != nullptr ? spawnPoint->spawnTemplate() : nullptr;
}

} // namespace

// The spawn point of a spawn: the group's choice, or null with the player's choice cleared.
world::ISpawnPoint* ServerRounds::chooseSpawnPoint(IPlayer* player)
{
    // The result is used without a check, so the player must have a TWPlayer; spawnPlayer makes
    // sure of that before it calls.
    TWPlayer* game = TWPlayer::from(player);
    const bool bot = player->testFlags(world::c_playerIsAi);
    world::TWSpawnPointManager* manager = world::getSpawnPointManager();
    world::SpawnGroup* group = manager != nullptr ? manager->getGroup(game->getSpawnGroup()) : nullptr;
    if (group == nullptr || !group->isUsable(bot)) {
        DebugMessage(DTDebug, c_serverSpawningSource, __LINE__) << "QXV: SpawnPoint not found";
        // Group 0 means no choice. Clearing it makes later spawnPlayer calls stop at their group
        // test, so the same failure is not repeated until a new group is chosen.
        game->setSpawnGroup(0);
        return nullptr;
    }
    if (group->team != game->getTeam()) {
        // Nobody would learn why the player stays in his camera otherwise.
        DebugMessage(DTWarning, c_serverSpawningSource, __LINE__)
            << "player " << printableText(player->getName()) << " of team " << game->getTeam()
            << " cannot spawn in spawn group " << game->getSpawnGroup() << " of team " << group->team
            << ": choice cleared";
        game->setSpawnGroup(0);
        return nullptr;
    }
    world::ISpawnPoint* point = group->chooseSpawnPoint(bot);
    // A group whose control point another team holds is closed, whatever the group's own team.
    if (point != nullptr && heldByOtherTeam(game->getSpawnGroup(), game->getTeam()))
        point = nullptr;
    // Reached with null for two reasons: the group had no point to offer, or its control point
    // belongs to another team. Both cost the player his choice.
    if (point == nullptr)
        game->setSpawnGroup(0);
    return point;
}

// All the gates come before anything is created. Waiting for the round or for tickets keeps the
// chosen group, so a later call can succeed; having no lives left, finding no usable point or
// failing to create the soldier clears it. True means that the soldier exists and the player sits
// in him, even if his kit could not be made.
bool ServerRounds::spawnPlayer(IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr)
        return false;
    const bool bot = player->testFlags(world::c_playerIsAi);
    // Humans spawn only while the round is being played; bots pass in the other round states too.
    if (!bot && m_host.getRoundState() != ServerHost::c_roundStatePlaying)
        return false;
    // A limit of 0 turns the rule off. With a limit of 3, the spawn after the third team kill is
    // refused and the kick is queued; the connection stays open until processKicks runs.
    if (m_host.round().nrOfTKToKick != 0.0f && float(game->game().teamKillCount) >= m_host.round().nrOfTKToKick) {
        m_host.votes().kickPlayer(player->getId());
        return false;
    }
    const int32_t team = game->getTeam();
    if (game->getSpawnGroup() == 0 || team <= 0)
        return false;
    if (ticketsCount(m_host.game().getGamePlayMode()) && getTickets(team) < 1) {
        DebugMessage(DTDebug, c_serverSpawningSource, __LINE__) << "No Tickets.";
        return false;
    }
    // A single-player game's human has his lives a round; his choice of group goes with the last.
    if (!bot && livesLeft(m_host.round().singlePlayerLives, game->game().roundSpawns) == 0) {
        DebugMessage(DTDebug, c_serverSpawningSource, __LINE__) << "No lives left.";
        game->setSpawnGroup(0);
        return false;
    }
    const auto skin = m_host.game().getTeamSkins().find(team);
    // Stored on the player first, because the template name is read back from him below. A team
    // without a skin entry gets the default one.
    game->setSpawnTemplateName(skin != m_host.game().getTeamSkins().end() ? skin->second : c_defaultSkin);
    world::ISpawnPoint* point = chooseSpawnPoint(player);
    if (point == nullptr)
        return false;
    const std::string& templateName = game->getSpawnTemplateName();
    DebugMessage(DTDebug, c_serverSpawningSource, __LINE__) << "trying to spawn object of template " << templateName;
    Vec3 position;
    Vec3 rotation;
    Vec3 carrierVelocity;
    IObject* origin = nullptr;
    // In this mode the point chosen above still has to exist, but it gives neither place nor
    // velocity: the vehicle of the first local player does.
    if (m_host.game().getSpawnAtCameraPosition()) {
        IPlayer* local = firstLocalPlayer();
        origin = local != nullptr ? local->getVehicle() : nullptr;
        if (origin == nullptr)
            DebugMessage(DTWarning, c_serverSpawningSource, __LINE__)
                << "Couldn't spawn at camera position, found no camera object or camera doesn't support IObject "
                   "interface!";
    } else {
        origin = world::asObject(point);
        if (origin == nullptr)
            DebugMessage(DTWarning, c_serverSpawningSource, __LINE__) << "Failed to get position of spawnPoint";
        else
            carrierVelocity = carrierVelocityAt(origin);
    }
    // A missing origin has only been warned about. The spawn goes on with the default position and
    // rotation.
    if (origin != nullptr) {
        position = origin->getAbsolutePosition();
        rotation = getRotationFromMatrix(origin->getAbsoluteMatrix());
    }
    world::IObjectTemplate* soldierTemplate = world::objectTemplateManager != nullptr
                                                  ? world::objectTemplateManager->getTemplateByName(templateName)
                                                  : nullptr;
    IObject* soldier = m_host.objects().createObjectOnAllClients(soldierTemplate, position, rotation, false, 0);
    // No event has been sent, no life counted and no kit made at this stage, so clearing the
    // choice is all that a failure has to undo.
    if (soldier == nullptr) {
        DebugMessage(DTWarning, c_serverSpawningSource, __LINE__) << "failed to spawn player";
        game->setSpawnGroup(0);
        return false;
    }
    // The two names are joined without a separator: a player called Fox with the default skin
    // gives FoxUSSoldier.
    soldier->setName(player->getName() + templateName);
    seatInDefaultVehicle(player, soldier);
    // The listen server's own player takes his soldier as a client's player
    // does: without him the soldier does not know whose eyes the view looks
    // through, and draws its body about them.
    if (auto* body = dynamic_cast<world::TWSoldier*>(soldier);
        body != nullptr && !player->testFlags(world::c_playerIsAi) && !player->testFlags(world::c_playerIsNetwork))
        body->enter(player, 0);
    // Seating is no entering: the soldier's AI object learns its side here.
    world::TWSoldier::tellAiSide(soldier, team);
    GEScoreMsg spawned(world::STSpawned, uint8_t(player->getId()));
    m_host.connections().sendEventToReady(spawned);
    game->setAlive(true);
    // Raised only after the soldier exists, so a failed attempt costs no life. The livesLeft test
    // above reads this count at the next spawn.
    ++game->game().roundSpawns;
    logGameEvent("spawnEvent", player, {{"team", std::to_string(team)}});
    // The result is ignored on purpose of the flow: without a kit the soldier still counts as
    // spawned. The position is the one before the lift.
    giveKit(player, soldier, game->getKit(), position, rotation);
    game->setSpawnTimer(c_spawnedTimer);
    game->game().lastVehicleUseTime = c_unusedVehicleTime;
    // A spawn at the camera passes no point, so the flags of the group's point cannot drop the
    // soldier by parachute or put him into a vehicle somewhere else.
    placeSpawnedSoldier(soldier, m_host.game().getSpawnAtCameraPosition() ? nullptr : point, bot, carrierVelocity);
    enterOnSpawn(player, m_host.game().getSpawnAtCameraPosition() ? nullptr : point, bot);
    // The choice is used up by the spawn. After his next death the player has to choose again
    // before spawnPlayer lets him through.
    game->setSpawnGroup(0);
    // A human's camera follows his soldier; the bot manager brings a bot to life.
    if (bot && m_host.game().isAiLevel())
        ServerBots::reportSpawned(player);
    // Read after the placing, so the lift is included: an ordinary spawn at height 20 records a
    // peak of 21.
    if (world::IArmor* armor = static_cast<world::IArmor*>(world::findArmor(soldier)))
        armor->setPeakHeight(soldier->getAbsolutePosition().y);
    return true;
}

// The spawned soldier's kit: that of the team and kit index, created where the soldier stands and picked up.
Game::IObject* ServerRounds::giveKit(IPlayer* player, IObject* soldier, int32_t kit, const Vec3& position,
                                   const Vec3& rotation)
{
    TWPlayer* game = TWPlayer::from(player);
    // Team and kit index together form the key, so the same index can mean a different kit for
    // each team.
    const auto entry = m_host.game().getKits().find(m_host.game().kitKey(game->getTeam(), kit));
    world::IObjectTemplate* kitTemplate =
        entry != m_host.game().getKits().end() && world::objectTemplateManager != nullptr
            ? world::objectTemplateManager->getTemplateByName(entry->second)
            : nullptr;
    // The class is tested as well as the presence, since the name comes from a settings table and
    // could lead to a template that is no kit.
    if (kitTemplate == nullptr || kitTemplate->queryImplementation(world::c_templateClassKit) == nullptr) {
        DebugMessage(DTWarning, c_serverSpawningSource, __LINE__) << "Unable to create the requested kit!";
        return nullptr;
    }
    IObject* kitObject = m_host.objects().createObjectOnAllClients(kitTemplate, position, rotation, false, 0);
    if (kitObject == nullptr) {
        DebugMessage(DTWarning, c_serverSpawningSource, __LINE__) << "Unable to create the requested kit!";
        return nullptr;
    }
    // The kit exists as a free object on the server and the clients first; only this step hands it
    // to the soldier.
    pickUp(kitObject, player, soldier);
    return kitObject;
}

// The spawned soldier's placing: paratroopers fall, everybody else is lifted
// a little above the point and moves on with what carries it.
void ServerRounds::placeSpawnedSoldier(IObject* soldier, world::ISpawnPoint* point, bool bot, const Vec3& carrierVelocity)
{
    world::TWSpawnPointTemplate* spawnTemplate = spawnTemplateOf(point);
    world::IPhysicsNode* node = world::physicsNodeOf(soldier);
    // Tested before the vehicle flags, so a point with both settings drops the soldier. He starts
    // falling at 3 units a second, and the carrier's velocity is not used.
    if (spawnTemplate != nullptr && spawnTemplate->m_spawnAsParaTroper) {
        if (node != nullptr)
            node->setVelocity(Vec3(0.0f, -3.0f, 0.0f));
        // The parachute state is the soldier's own once it falls.
        return;
    }
    // The soldier stays at the point itself without lift or velocity. The condition must stay the
    // same as the one in enterOnSpawn, which both callers run next; if they differ, a soldier
    // could miss his lift without getting a vehicle.
    if (spawnTemplate != nullptr && (spawnTemplate->m_enterOnSpawn || (bot && spawnTemplate->m_aiEnterOnSpawn))) {
        // Entering the nearest vehicle on spawn comes with the vehicle rules.
        return;
    }
    Vec3 lifted = soldier->getAbsolutePosition();
    lifted.y += c_spawnLift;
    soldier->setAbsolutePosition(lifted);
    // A soldier without a physics node is still lifted and merely gets no velocity.
    if (node != nullptr)
        node->setVelocity(carrierVelocity);
}

void ServerRounds::enterOnSpawn(IPlayer* player, world::ISpawnPoint* point, bool bot)
{
    // One flag puts everybody into a vehicle, the other only bots. A null point gives no template,
    // so nothing happens.
    world::TWSpawnPointTemplate* spawnTemplate = spawnTemplateOf(point);
    if (spawnTemplate != nullptr && (spawnTemplate->m_enterOnSpawn || (bot && spawnTemplate->m_aiEnterOnSpawn)))
        m_host.players().useVehicle(player, true);
}

bool ServerRounds::spawnPlayerById(int32_t playerId)
{
    // Only the low byte names the connection: 258 looks up connection 2. An id without a
    // connection, or a connection without a player, ends in false.
    ClientConnection* connection = m_host.connections().getConnection(playerId & 0xFF);
    IPlayer* player = connection != nullptr ? connection->getPlayer() : nullptr;
    return player != nullptr && spawnPlayer(player);
}

// Moves the existing soldier instead of creating one, so it gives no kit, counts no life and asks
// for no tickets. It needs a living player with a chosen group; a dead one goes through
// spawnPlayer.
bool ServerRounds::respawn(IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr || !game->isAlive() || game->getSpawnGroup() == 0)
        return false;
    world::TWSpawnPointManager* manager = world::getSpawnPointManager();
    world::SpawnGroup* group = manager != nullptr ? manager->getGroup(game->getSpawnGroup()) : nullptr;
    if (group == nullptr || !group->isUsable(false))
        return false;
    if (group->team != game->getTeam()) {
        DebugMessage(DTDebug, c_serverSpawningSource, __LINE__)
            << "QXV: Trying to use a spawn group that are not controlled by your team";
        game->setSpawnGroup(0);
        return false;
    }
    world::ISpawnPoint* point = group->chooseSpawnPoint(player->testFlags(world::c_playerIsAi));
    IObject* at = world::asObject(point);
    if (at == nullptr) {
        DebugMessage(DTDebug, c_serverSpawningSource, __LINE__)
            << "QXV: No active spawnPoint for the selected spawnGroup " << game->getSpawnGroup();
        game->setSpawnGroup(0);
        return false;
    }
    // The player's own body, which stays the same object while he sits in some other vehicle; the
    // comparisons below rely on that.
    IObject* soldier = game->getBodyObject();
    if (soldier == nullptr)
        return false;
    // Out of any vehicle first, so that its seat is free again.
    if (player->getVehicle() != soldier)
        m_host.players().takePlayerOutOfVehicle(player, false);
    // Tested again because leaving the vehicle may already have put him back into his body; only
    // otherwise is he seated here.
    if (player->getVehicle() != soldier)
        seatInDefaultVehicle(player, soldier);
    // The whole matrix is taken, so the soldier gets the point's facing along with its place. This
    // has to come before the placing below, which lifts him from wherever he stands.
    Mat4 matrix = at->getAbsoluteMatrix();
    soldier->setAbsoluteMatrix(matrix);
    game->setSpawnGroup(0);
    game->game().lastVehicleUseTime = c_unusedVehicleTime;
    // No carrier velocity is handed over here, unlike in spawnPlayer.
    placeSpawnedSoldier(soldier, point, player->testFlags(world::c_playerIsAi));
    enterOnSpawn(player, point, player->testFlags(world::c_playerIsAi));
    GEScoreMsg spawned(world::STSpawned, uint8_t(player->getId()));
    m_host.connections().sendEventToReady(spawned);
    logGameEvent("reSpawnEvent", player, {{"team", std::to_string(game->getTeam())}});
    if (m_host.game().isAiLevel())
        ServerBots::reportSpawned(player);
    return true;
}

void ServerRounds::changeKit(IPlayer* player, int32_t kit)
{
    TWPlayer* game = TWPlayer::from(player);
    IObject* soldier = game != nullptr ? game->getBodyObject() : nullptr;
    // Only a player whose body is a soldier can change kits. The class is asked of the template,
    // so a body of another kind is turned away before any kit is made.
    if (!world::hasTemplateClass(soldier, world::c_templateClassSoldier))
        return;
    const auto entry = m_host.game().getKits().find(m_host.game().kitKey(game->getTeam(), kit));
    if (entry == m_host.game().getKits().end()) {
        DebugMessage(DTWarning, c_serverSpawningSource, __LINE__) << "Unable to create the requested kit!";
        return;
    }
    world::IObjectTemplate* kitTemplate = world::objectTemplateManager != nullptr
                                              ? world::objectTemplateManager->getTemplateByName(entry->second)
                                              : nullptr;
    if (kitTemplate == nullptr) {
        DebugMessage(DTWarning, c_serverSpawningSource, __LINE__) << "Unable to create the requested kit! " << entry->second;
        return;
    }
    // The kit in hand asked for again: no new kit and weapons on every client.
    if (isHeldKit(soldier, entry->second))
        return;
    IObject* kitObject = m_host.objects().createObjectOnAllClients(kitTemplate, soldier->getAbsolutePosition(),
                                                  getRotationFromMatrix(soldier->getAbsoluteMatrix()), false, 0);
    if (kitObject == nullptr)
        return;
    // The soldier's kit procedures drop and destroy the old kit as the new one arrives.
    pickUp(kitObject, player, soldier);
    // Stored last, so a change that failed on the way leaves the old index. The next spawn reads
    // it through getKit and hands out the same kit.
    game->setKit(kit);
}

// Shared by spawning, kit changes and picking up from the ground. A kit is announced to the ready
// clients before the game applies the pickup; other items go straight to the game. The closing
// call names Game explicitly, so it runs that class's version and not an override.
int32_t ServerRounds::pickUp(IObject* item, IPlayer* player, IObject* soldier)
{
    if (isKit(item)) {
        const uint16_t id = networkIdOfObject(item);
        // Without a player there is no id to send, so the clients get no event, but the pickup
        // itself still takes place.
        if (player != nullptr) {
            GEHandlePickup event(uint8_t(player->getId()), id);
            m_host.connections().sendEventToReady(event);
        }
        DebugMessage(DTDebug, c_serverSpawningSource, __LINE__) << "Kit Picked Up: on object " << id;
        logGameEvent("pickupKit", player, {{"kit", item->getTemplate()->getName()}});
    }
    // Flags come with the flag rules.
    return m_host.game().Game::pickUp(item, player, soldier);
}

void ServerRounds::playerActions(IPlayer* player, const io::PlayerInput& input)
{
    TWPlayer* game = TWPlayer::from(player);
    IObject* vehicle = player->getVehicle();
    if (game == nullptr || vehicle == nullptr)
        return;
    const bool fire = input.isActive(io::PIFire);
    const bool altFire = input.isActive(io::PIAltFire);
    if (fire)
        vehicle->handleEvent(c_spawnActionFire, player);
    if (altFire)
        vehicle->handleEvent(c_spawnActionAltFire, player);
    // Stored with every sample, pressed or not, so that letting go of the trigger is recorded too.
    // The scoreboard flag below works the same way.
    game->setFire(fire, altFire);
    if (input.isActive(io::PIReload))
        vehicle->handleEvent(c_actionReload, player);
    game->game().scoreboard = input.isActive(io::PIShowScoreBoard);
    // On foot, a player's vehicle is his own body. Menu selections and the kit exchange apply only
    // then; firing and reloading go to whatever he controls.
    const bool onFoot = vehicle == game->getBodyObject();
    if (onFoot)
        for (int32_t i = 0; i < 9; ++i)
            if (input.isActive(io::PIMenuSelect1 + i))
                vehicle->handleEvent(c_actionMenuSelect1 + i, player);
    if (input.isActive(io::PIDrop) && onFoot && world::hasTemplateClass(vehicle, world::c_templateClassSoldier) &&
        m_host.game().clock().seconds() - game->game().lastDropTime >= c_kitDropInterval) {
        // Set before the search, so a press with no kit in reach starts the waiting time as well.
        game->game().lastDropTime = m_host.game().clock().seconds();
        // The nearest kit within reach of the same kit type as his own.
        auto* soldier = dynamic_cast<world::TWSoldier*>(vehicle);
        IObject* nearest = nullptr;
        float best = c_kitPickupRange;
        // A kit can be in either list, so both are searched. A candidate has no parent, which
        // means that nobody carries it, is not the soldier's own kit by id, and has the same type
        // as his.
        if (world::objectManager != nullptr)
            for (world::ObjectMap* list :
                 {&world::objectManager->getCollidableObjects(), &world::objectManager->getNonCollidableObjects()})
                for (const auto& entry : *list)
                    if (isKit(entry.second) && entry.second->getParent() == nullptr &&
                        int32_t(entry.second->getId()) != (soldier != nullptr ? soldier->getKitId() : -1) &&
                        kitTypeOf(entry.second) == (soldier != nullptr ? soldier->getKitType() : -1)) {
                        const float distance =
                            (entry.second->getAbsolutePosition() - vehicle->getAbsolutePosition()).length();
                        // Each hit narrows the reach for the rest: after a kit at 0.8, one at 0.9
                        // is passed over. Of two at equal distance the first one found stays.
                        if (distance < best) {
                            best = distance;
                            nearest = entry.second;
                        }
                    }
        // The pickup waits until both lists have been walked, so whatever it does to the objects
        // cannot disturb the iteration.
        if (nearest != nullptr)
            pickUp(nearest, player, vehicle);
    }
}

} // namespace tovi::tw
