// What the game client does with each game event the server sends, and
// with the server's chat messages.
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/IItem.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/ServerSettings.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWGame/Game.h"
#include "TWMultiPlayer/ClientEvents.h"
#include "TWMultiPlayer/ClientHost.h"
#include "TWMultiPlayer/ClientSession.h"
#include "TWMultiPlayer/ClientViews.h"
#include "TWUtils/InfoBuffer.h"
#include "TWMultiPlayer/GameEvent.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEventSizes.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/NetworkIds.h"
#include "WorldObjTemplTW/Kit.h"
#include "WorldObjTemplTW/ObjectSpawner.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::tw {

using namespace kov2;

namespace {

// Turns the server's game events and chat text into changes of the client's state. handleGameEvent
// switches on the event type, does the short cases in place and passes the longer ones to the
// handle methods; chatMessage is a separate entry for text. Nearly everything acts through m_host,
// which finds players, enters vehicles and queues the answers to the server. Network ids tie
// events together: one event creates an object under an id, and later ones look it up by that id.
// HUD news is usually delivered twice, kept in a ClientViews list and sent to the view sink
// through notify. Between events this class itself remembers the last debug number and the running
// vote counts.
constexpr const char* c_clientEventsSource = "TWMultiPlayer\\GameClientEvents";

// A fixed text field of an event as a string (it may lack its NUL).
template <size_t N>
std::string fieldText(const char (&field)[N])
{
    // The bound is tested before the character is read, so a full field of 8 characters gives all
    // 8 without reading a ninth, and "ab", NUL, "x" gives "ab".
    size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return std::string(field, length);
}

// A manager's network part under the id the server gave it; registered
// once, since the manager lives for the whole run.
void registerServerManager(IBase* manager, uint16_t id, const std::string& line)
{
    auto* networkable =
        manager != nullptr ? static_cast<world::Networkable*>(manager->queryInterface(world::Networkable::c_iid)) : nullptr;
    // Id 0 stands for no id. A network id that is already set marks a manager registered earlier,
    // so a second GEDatabaseComplete leaves the first registration as it is.
    if (networkable == nullptr || io::networkManager == nullptr || id == 0 || networkable->getNetworkId() != 0)
        return;
    DebugMessage(DTDebug, c_clientEventsSource, __LINE__) << line;
    // Done before the part is added, so it is already without an object when the network manager
    // receives it.
    networkable->setObject(nullptr);
    io::networkManager->addNetworkable(networkable, id);
}

} // namespace

// Returns true on every path, for a null event, a dropped one and an unknown type too, so the
// result does not tell whether anything was applied. The static_casts rest on getType alone: a new
// case must cast to the very class that carries its type value.
bool ClientEvents::handleGameEvent(GameEvent* event)
{
    if (event == nullptr)
        return true;
    // Runs before the switch, so events that a case later ignores are traced as well.
    event->trace(false, 0);
    using T = GameEventType;
    switch (event->getType()) {
    case T::GEDebugEvent: {
        const int32_t number = static_cast<GEDebugEvent*>(event)->number;
        // The server picks the numbers: compared wide, any two differ without overflow.
        if (int64_t(number) - m_lastDebugNumber >= 2)
            DebugMessage(DTError, c_clientEventsSource, __LINE__) << "Debug Number out of range!!!!!";
        // Stored after a jump too, so one gap is logged once. With 5 as the last number, 6 passes
        // quietly and 7 is logged; a repeated or lower number also passes.
        m_lastDebugNumber = number;
        break;
    }
    case T::GESimulation:
        // Starting and stopping take the same path: the buffered actions, the corrections and the
        // action sequence are all reset together, so none of them carries over from before the
        // change. Keep the resets together, since a sequence starting at 0 would not fit leftover
        // actions or corrections.
        m_host.setSimulationRunning(static_cast<GESimulation*>(event)->running);
        if (TWPlayer* local = TWPlayer::from(m_host.localPlayer()))
            local->getActionBuffer()->clear(0);
        m_host.forgetCorrections();
        m_host.setLastActionSequence(0);
        break;
    case T::GECreatePlayer: handleCreatePlayer(*static_cast<GECreatePlayer*>(event)); break;
    case T::GEDestroyPlayer:
        // An unknown player id is no more than a debug line here, because the server may name a
        // player that this client never created.
        if (!m_host.destroyClientPlayer(static_cast<GEDestroyPlayer*>(event)->playerId))
            DebugMessage(DTDebug, c_clientEventsSource, __LINE__)
                << "Failed to destroy requested player (could be a non created player)";
        break;
    case T::GEUpdateRate: {
        const uint8_t rate = static_cast<GEUpdateRate*>(event)->value;
        // No rate would make the update period infinite.
        if (rate == 0) {
            DebugMessage(DTWarning, c_clientEventsSource, __LINE__) << "update rate 0 ignored";
            break;
        }
        DebugMessage(DTWarning, c_clientEventsSource, __LINE__)
            << " The server adjusted my update rate to " << printableText(std::string(1, char(rate)));
        // Without a connection there is nothing to adjust, and the rate is not kept for a later
        // one.
        if (ClientConnection* connection = m_host.connection())
            connection->setRowUpdateRate(rate);
        break;
    }
    case T::GEMap: {
        auto* map = static_cast<GEMap*>(event);
        const std::string name = fieldText(map->mapName);
        // Both names must pass, although only the map name goes into the list: a good map name
        // with a bad mod name is dropped as well.
        if (!isSafeLevelName(name) || !isSafeLevelName(fieldText(map->modName))) {
            DebugMessage(DTWarning, c_clientEventsSource, __LINE__) << "map with an unsafe name ignored";
            break;
        }
        // The first entries keep their indices: a map vote names one by its place.
        if (map->add && !m_host.addMap(name)) {
            // Reached only when the event asks for an addition and addMap refuses it; the new name
            // is dropped and no older entry makes room for it.
            DebugMessage(DTWarning, c_clientEventsSource, __LINE__)
                << "map list full (" << ClientSession::c_maxMaps << " maps): " << name << " ignored";
            break;
        }
        DebugMessage(DTWarning, c_clientEventsSource, __LINE__) << "added map to levelList " << name;
        break;
    }
    case T::GERoundStatus: {
        auto* status = static_cast<GERoundStatus*>(event);
        m_host.setViewOptions(status->externalViews, status->allowNoseCam);
        m_host.game().setTimeLimit(int32_t(status->timeLimit));
        m_host.views().roundStatus = {status->friendlyFireRatio, status->ratioValue, status->allowNoseCam};
        // Goes up with every status event, so a status with unchanged values can still be told
        // from no new status.
        ++m_host.views().roundStatusCount;
        break;
    }
    case T::GEWelcomeLine: {
        auto* line = static_cast<GEWelcomeLine*>(event);
        const std::string text = fieldText(line->text);
        // A line with control bytes is dropped whole and not cleaned, so the earlier text at that
        // index stays.
        if (!isPrintableText(text)) {
            DebugMessage(DTWarning, c_clientEventsSource, __LINE__) << "welcome line with control bytes ignored";
            break;
        }
        m_host.views().welcomeLines[line->index] = text;
        break;
    }
    case T::GEGameStatus: {
        auto* status = static_cast<GEGameStatus*>(event);
        // Only a restart carries a password and mod name that are used. Both are stored before
        // setState below, so they are in place by the time the game state changes.
        if (status->status == c_gameStatusRestart) {
            DebugMessage(DTWarning, c_clientEventsSource, __LINE__) << "Server is restarting";
            m_host.game().setReconnectPassword(fieldText(status->reconnectPassword));
            m_host.expectServerRestart(fieldText(status->modName));
        }
        m_host.game().setState(status->status);
        break;
    }
    case T::GEChatFragment:
        // The fragment goes to the connection's string manager and nothing is shown from here.
        // With no connection it is dropped.
        if (ClientConnection* connection = m_host.connection())
            connection->getStringManager().receiveFragment(*static_cast<GEChatFragment*>(event), -1);
        break;
    case T::GEServerTime:
        // Only the time limit is taken over; the client's clock is not touched.
        m_host.game().setTimeLimit(int32_t(static_cast<GEServerTime*>(event)->timeLimit));
        DebugMessage(DTWarning, c_clientEventsSource, __LINE__) << "TIMEERSYNC EVENT --- does not sync anymore";
        break;
    case T::GEDatabaseComplete: {
        const auto* complete = static_cast<GEDatabaseComplete*>(event);
        // Both managers get their ids before the acknowledgement is queued, so the client knows
        // them by the time the server can read the answer. A manager that cannot be registered
        // does not hold the acknowledgement back.
        registerServerManager(world::spawnPointManager, complete->spawnPointManagerId,
                              "adding networkable for spawnManager with id " +
                                  std::to_string(complete->spawnPointManagerId));
        registerServerManager(world::scoreManager, complete->scoreManagerId, "adding networkable for scoreManager");
        m_host.queueEvent(GEDatabaseCompleteAck());
        break;
    }
    case T::GESetLevel: {
        const auto* level = static_cast<GESetLevel*>(event);
        m_host.game().setDesertionLimit(level->levelValue1);
        m_host.setLevel(fieldText(level->levelPath), fieldText(level->startup), int32_t(level->gamePlayMode),
                        int32_t(level->timeLimit));
        break;
    }
    case T::GESessionId: {
        const std::string id = fieldText(static_cast<GESessionId*>(event)->sessionId);
        // The session id is held to the same rule as map names. One that fails leaves the earlier
        // session id in force.
        if (!isSafeLevelName(id)) {
            DebugMessage(DTWarning, c_clientEventsSource, __LINE__) << "session id with an unsafe name ignored";
            break;
        }
        m_host.setSessionId(id);
        DebugMessage(DTDebug, c_clientEventsSource, __LINE__) << "Setting sessionId " << id;
        break;
    }
    case T::GEServerInfoEvent: m_host.checkServerMod(fieldText(static_cast<GEServerInfoEvent*>(event)->modId)); break;
    case T::GEServerInfoEvent2:
        m_host.views().serverName = fieldText(static_cast<GEServerInfoEvent2*>(event)->serverName);
        break;
    case T::GESetTeam: {
        auto* team = static_cast<GESetTeam*>(event);
        TWPlayer* player = TWPlayer::from(m_host.findPlayer(team->playerId));
        if (player == nullptr)
            break;
        player->setTeam(team->team);
        // The team is set whatever its value, but only 1 (axis) and 2 (allied) are announced; a
        // change to team 0, for instance, stays silent.
        if (team->team == 1 || team->team == 2) {
            ClientViews::keep(m_host.views().messageLines, player->getName() + " JOINED_THE " +
                                           (team->team == 1 ? "AXIS_TEAM" : "ALLIED_TEAM"));
            m_host.views().notify(&IClientViewSink::playerJoinedTeam, player->getId(), int32_t(team->team));
        }
        break;
    }
    case T::GECreateObject: handleCreateObject(*static_cast<GECreateObject*>(event)); break;
    case T::GECreateMultipleObjects: handleCreateMultipleObjects(*static_cast<GECreateMultipleObjects*>(event)); break;
    case T::GEDestroyObject:
        if (!destroyNetworkObject(static_cast<GEDestroyObject*>(event)->objectId))
            DebugMessage(DTError, c_clientEventsSource, __LINE__) << "Failed to destroy requested object";
        break;
    case T::GESetDefaultVehicle: {
        auto* vehicle = static_cast<GESetDefaultVehicle*>(event);
        // The test for a local player comes first because an unknown player id makes findPlayer
        // return null: with no local player either, the two nulls would compare equal and drop the
        // camera for nobody. For the own player the exit camera has to go before the vehicle is
        // entered below.
        if (m_host.localPlayer() != nullptr && m_host.findPlayer(vehicle->playerId) == m_host.localPlayer())
            m_host.dropExitCamera();
        m_host.enterVehicleById(vehicle->playerId, vehicle->vehicleId, true);
        break;
    }
    case T::GESetVehicle: handleSetVehicle(*static_cast<GESetVehicle*>(event)); break;
    case T::GEExitVehicle: handleExitVehicle(*static_cast<GEExitVehicle*>(event)); break;
    case T::GESetPlayerName: {
        auto* rename = static_cast<GESetPlayerName*>(event);
        IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerById(rename->playerId)
                                                          : nullptr;
        const std::string name = fieldText(rename->name);
        // A name with unprintable characters is refused and not cleaned, so the player keeps the
        // old name.
        if (player != nullptr && isPrintableText(name))
            player->setName(name);
        break;
    }
    case T::GESetTempCamera: m_host.applyExitCamera(static_cast<GESetTempCamera*>(event)->vehicleId); break;
    case T::GEVote: handleVote(*static_cast<GEVote*>(event)); break;
    case T::GEEnableGhosting: {
        // The objective manager has no client notice of its own yet.
        // The server set its id counter back for the new round: the ids this
        // client gives a new object's children must be those the server gave.
        const int32_t status = int32_t(static_cast<GEEnableGhosting*>(event)->value);
        // regressCurrentId both sets the counter back and reports where it ended, so this call is
        // the real work and not just a query. Without a network manager the server's value stands
        // in for the result, and the check below stays quiet.
        const int32_t highest = io::networkManager != nullptr ? io::networkManager->regressCurrentId() : status;
        // A mismatch is logged but not corrected; from then on, ids counted here for child objects
        // would differ from the server's.
        if (highest != status)
            DebugMessage(DTError, c_clientEventsSource, __LINE__) << " Client has invalid regressionstatus " << highest
                                                          << " (server):" << status;
        break;
    }
    case T::GEFlagHolder: {
        auto* flag = static_cast<GEFlagHolder*>(event);
        DebugMessage(DTWarning, c_clientEventsSource, __LINE__) << "GEFlagHolder";
        TWPlayer* player = TWPlayer::from(m_host.findPlayer(flag->playerId));
        if (player == nullptr)
            break;
        const bool axis = player->getTeam() == 1;
        // Picked up gives 0 for axis and 1 otherwise; not picked up gives 7 for axis and 6
        // otherwise. A team 2 player whose event has pickedUp unset thus gives 6.
        // handleScoreMessage uses 2 to 5 in the same icon list, so a new kind must avoid 0 to 7.
        const int32_t kind = flag->pickedUp ? (axis ? 0 : 1) : (axis ? 7 : 6);
        showGameEventIcon(player, kind);
        m_host.views().notify(&IClientViewSink::flagMessage, kind, player->getId());
        break;
    }
    case T::GEHandlePickup: handlePickup(*static_cast<GEHandlePickup*>(event)); break;
    case T::GEPlayerStateCode: {
        const uint32_t code = static_cast<GEPlayerStateCode*>(event)->code;
        // The event carries a code and no player id here: it concerns the active player, and
        // without one both codes are dropped.
        TWPlayer* active = TWPlayer::from(world::playerManager != nullptr ? world::playerManager->getActivePlayer()
                                                                          : nullptr);
        if (active == nullptr)
            break;
        // Code 0: the player hit something; his soldier shows it.
        if (auto* soldier = dynamic_cast<world::TWSoldier*>(active->getBodyObject()); code == 0 && soldier != nullptr)
            soldier->showHitIndication();
        // Unlike code 0, this needs no soldier body, only an active player. Other codes do
        // nothing.
        if (code == 1)
            m_host.flashHud();
        break;
    }
    case T::GEScoreMsg: handleScoreMessage(*static_cast<GEScoreMsg*>(event)); break;
    case T::GEStatsKills: addStatistics(*static_cast<GEStatsKills*>(event), &TWPlayer::setVehicleDestroyedCount); break;
    case T::GEStatsShots: addStatistics(*static_cast<GEStatsShots*>(event), &TWPlayer::setBulletsFiredCount); break;
    case T::GEStatsHits:
        addStatistics(*static_cast<GEStatsHits*>(event), &TWPlayer::setBulletsGivingDamageCount);
        break;
    case T::GERadioMessage: {
        auto* radio = static_cast<GERadioMessage*>(event);
        // A message from an unknown sender leaves no trace: the text line, the notice, the record
        // and the counter all depend on finding the player.
        if (IPlayer* sender = m_host.findPlayer(radio->playerId)) {
            ClientViews::keep(m_host.views().radioMessages, sender->getName() + " " + std::to_string(radio->messageType) +
                                            (radio->broadcast ? " all" : " team"));
            m_host.views().notify(&IClientViewSink::radioLine, sender->getId(), int32_t(radio->messageType),
                                  bool(radio->broadcast));
            ClientViews::keep(m_host.views().radioRecords,
                              {int32_t(radio->playerId), int32_t(radio->messageType), bool(radio->broadcast)});
            ++m_host.views().radioRecordCount;
        }
        break;
    }
    case T::GETriggerObjectSpawner: {
        const int32_t index = static_cast<GETriggerObjectSpawner*>(event)->value;
        // False means that nothing was triggered for this index; it is logged and the event counts
        // as handled.
        if (!world::triggerObjectSpawnerByIndex(index))
            DebugMessage(DTDebug, c_clientEventsSource, __LINE__) << "no object spawner " << index << " to trigger";
        break;
    }
    case T::GEHitFromPos: {
        auto* hit = static_cast<GEHitFromPos*>(event);
        // The event counts sectors from 0 and the views count from 1, and the strength is scaled
        // by 255. Sector 0 with strength 51 becomes sector 1 with 0.2; strength 255 becomes 1.0.
        // The notice below must use the same conversion as this record.
        ClientViews::keep(m_host.views().hitDirections, {int32_t(hit->sector) + 1, float(hit->strength) / 255.0f});
        m_host.views().notify(&IClientViewSink::hitDirection, int32_t(hit->sector) + 1, float(hit->strength) / 255.0f);
        break;
    }
    default:
        DebugMessage(DTWarning, c_clientEventsSource, __LINE__)
            << formatString("unrecognized game event %d", int(event->getType()));
        break;
    }
    return true;
}

// Shared by the kill, shot and hit statistics, which differ only in the TWPlayer method passed as
// add. Since count is an index, 0 still means one entry and 2 means entries 0, 1 and 2; a count
// beyond the array stops at c_statsEntries.
template <class Event>
void ClientEvents::addStatistics(const Event& event, void (TWPlayer::*add)(int32_t, uint16_t))
{
    TWPlayer* player = TWPlayer::from(world::playerManager != nullptr
                                          ? world::playerManager->getPlayerById(event.playerId)
                                          : nullptr);
    if (player == nullptr)
        return;
    // The count is the index of the last valid entry.
    for (size_t i = 0; i <= event.count && i < c_statsEntries; ++i)
        (player->*add)(int32_t(event.entries[i].templateId), event.entries[i].number);
}

// Expects a player that is not null; both callers have checked theirs. The kept entry holds the
// name as text and so stays readable after the player is gone, while the sink gets the id.
void ClientEvents::showGameEventIcon(IPlayer* player, int32_t kind)
{
    ClientViews::keep(m_host.views().gameEventIcons, {player->getName(), kind});
    m_host.views().notify(&IClientViewSink::gameEventIcon, player->getId(), kind);
}

// Tells the local player when somebody else enters the object he controls, then carries out the
// entry. The match is on the exact network id: with the local player in object 120, another player
// entering 120 gives the message and one entering 121 does not.
void ClientEvents::handleSetVehicle(const GESetVehicle& event)
{
    IPlayer* player = m_host.findPlayer(event.playerId);
    IPlayer* local = m_host.localPlayer();
    IObject* mine = local != nullptr ? currentObjectOf(local->getId()) : nullptr;
    if (player != nullptr && player != local && mine != nullptr && networkIdOf(mine) == event.vehicleId) {
        ClientViews::keep(m_host.views().messageLines, player->getName() + " ENTERED_YOUR_VEHICLE");
        m_host.views().notify(&IClientViewSink::vehicleShared, player->getId(), true);
    }
    // Runs whether or not a message was shown, and with the ids as received, even if the player
    // was not found above. The last argument is false here but true for default vehicles and for
    // newly created players.
    m_host.enterVehicleById(event.playerId, event.vehicleId, false);
}

// The counterpart of handleSetVehicle: it carries out the exit, then tells the local player if
// somebody left the object he is still in.
void ClientEvents::handleExitVehicle(const GEExitVehicle& event)
{
    IPlayer* player = m_host.findPlayer(event.playerId);
    if (player == nullptr)
        return;
    IObject* current = currentObjectOf(event.playerId);
    // Must be read before exitVehicle, because afterwards the player's current object is no longer
    // the one he left. 0 stands for no object.
    const uint16_t left = current != nullptr ? networkIdOf(current) : 0;
    m_host.exitVehicle(player, event.exitPlayer, nullptr);
    IPlayer* local = m_host.localPlayer();
    IObject* mine = local != nullptr ? currentObjectOf(local->getId()) : nullptr;
    // Without the test for 0, a player who left nothing would match a local object that has no
    // network id. The own exit gives no message.
    if (player != local && mine != nullptr && left != 0 && networkIdOf(mine) == left) {
        ClientViews::keep(m_host.views().messageLines, player->getName() + " LEFT_YOUR_VEHICLE");
        m_host.views().notify(&IClientViewSink::vehicleShared, player->getId(), false);
    }
}

void ClientEvents::handlePickup(const GEHandlePickup& event)
{
    IPlayer* player = m_host.findPlayer(event.playerId);
    if (player == nullptr)
        return;
    // The lookup gives whatever object holds the id, of whatever kind, so the interface check that
    // follows has to pass before the pick-up.
    IObject* item = io::networkManager != nullptr ? io::networkManager->getObject(event.netId) : nullptr;
    // The id comes from the server: only an item is handed to the player.
    if (queryInterfaceAs<world::IItem>(item) == nullptr) {
        DebugMessage(DTError, c_clientEventsSource, __LINE__) << "Handle Pickup Failed";
        return;
    }
    // The item is taken with the player's current vehicle as the third argument, where
    // giveRemoteKit passes the soldier body.
    m_host.game().pickUp(item, player, player->getVehicle());
}

// Puts the kit a remote player already carries on the server into his hands here;
// handleCreatePlayer calls it while setting up such a player. The kit must already exist under its
// id, since nothing is created here.
void ClientEvents::giveRemoteKit(TWPlayer& player, uint16_t kitId)
{
    IObject* kit = io::networkManager != nullptr ? io::networkManager->getObject(kitId) : nullptr;
    // The id comes from the server: anything but a kit is left alone.
    if (!world::hasTemplateClass(kit, world::KitTemplate::c_classId)) {
        DebugMessage(DTError, c_clientEventsSource, __LINE__)
            << "kit id " << kitId << " of player " << player.getName() << " is no kit";
        return;
    }
    // The body must be a soldier to take the kit. A player without one is skipped with no log
    // line, and his kit value is not set.
    IObject* soldier = player.getBodyObject();
    if (!world::hasTemplateClass(soldier, world::c_templateClassSoldier))
        return;
    m_host.game().pickUp(kit, &player, soldier);
    // What is stored is the kit's network id, not a template id, and only after the pick-up has
    // been made.
    player.setKit(int32_t(kitId));
}

// Takes an object out of the game in two stages: its network ids go at once, the object itself
// later through the removal list. False means only that the id has no object.
bool ClientEvents::destroyNetworkObject(uint16_t networkId)
{
    IObject* object = io::networkManager != nullptr ? io::networkManager->getObject(networkId) : nullptr;
    if (object == nullptr)
        return false;
    // The pointer was fetched first because the id no longer leads to the object after this line,
    // while the steps below still need it. Giving up the ids now lets the server use them again
    // before the object is freed.
    io::networkManager->removeObject(networkId);
    releaseNetworkIdsBelow(object);
    // A kit's weapons took their ids with it, and the server gives them back
    // with it; a soldier who took the kit holds them outside it, and the kit
    // is freed only after this event: they go now, as on the server.
    if (auto* kit = dynamic_cast<world::Kit*>(object))
        kit->releaseWeaponNetworkables();
    // Comes last: the object is only queued here, after its own id, those below it and a kit's
    // weapon ids have been given up.
    if (world::objectManager != nullptr)
        world::objectManager->addToRemovalList(object);
    return true;
}

// Type 0 votes keep a count per item and are recorded with all the counts. The other types are
// recorded without them, and type 2 names a player, so it may be hidden from the opposing team.
void ClientEvents::handleVote(const GEVote& vote)
{
    DebugMessage(DTDebug, c_clientEventsSource, __LINE__)
        << "VoteEvent received: " << vote.m_voteType << "," << printableText(std::string(1, char(vote.m_voteItem)))
        << "," << vote.m_voteStatus << "," << printableText(std::string(1, char(vote.m_votesYes)));
    if (vote.m_voteType == 0) {
        // Status 0 starts a new vote. The clearing must come before the count is stored below, or
        // it would wipe this event's own number; without it, counts from the previous vote would
        // remain.
        if (vote.m_voteStatus == 0)
            m_voteBuffer.fill(0);
        // The event carries the total so far, so it replaces the old number and does not add to
        // it: 3 and then 4 for the same item leaves 4.
        m_voteBuffer[vote.m_voteItem] = vote.m_votesYes;
        ClientViews::keep(m_host.views().votes, {int32_t(vote.m_voteType), int32_t(vote.m_voteItem), true});
        m_host.views().notify(&IClientViewSink::vote, int32_t(vote.m_voteType), int32_t(vote.m_voteItem), true);
        // Called after the buffer was updated, so the recorded counts include this event.
        keepVoteRecord(vote, true);
        return;
    }
    if (vote.m_voteType == 2) {
        TWPlayer* active = TWPlayer::from(world::playerManager != nullptr ? world::playerManager->getActivePlayer()
                                                                          : nullptr);
        TWPlayer* target = TWPlayer::from(m_host.findPlayer(vote.m_voteItem));
        // Dropped only when both players are known and their teams differ. If either cannot be
        // found, the vote is shown.
        if (active != nullptr && target != nullptr && active->getTeam() != target->getTeam())
            return;
    }
    ClientViews::keep(m_host.views().votes, {int32_t(vote.m_voteType), int32_t(vote.m_voteItem), false});
    m_host.views().notify(&IClientViewSink::vote, int32_t(vote.m_voteType), int32_t(vote.m_voteItem), false);
    keepVoteRecord(vote, false);
}

void ClientEvents::keepVoteRecord(const GEVote& vote, bool withCounts)
{
    ClientViews& views = m_host.views();
    // The duration comes from a peer: a value that is no number of seconds a vote may run counts as none.
    const float time = vote.m_voteTime;
    // The range test comes before the cast because converting a float that does not fit an int32_t
    // is undefined. 30.9 becomes 30 and 86400 is still accepted; -1, infinity and NaN give 0, as
    // NaN fails both comparisons.
    const int32_t duration = time >= 0.0f && time <= 86400.0f ? int32_t(time) : 0;
    ClientViews::VoteRecord record{vote.m_voteCaster, vote.m_voteItem, vote.m_votesYes, duration,
                                   int32_t(vote.m_voteStatus), int32_t(vote.m_voteType), vote.m_votesNeeded, {}};
    // The counts are copied, so later votes that change the buffer leave this record as it was.
    // Without counts the list stays empty.
    if (withCounts)
        record.counts.assign(m_voteBuffer.begin(), m_voteBuffer.end());
    // The record is moved from here and must not be read afterwards.
    ClientViews::keep(views.voteRecords, std::move(record));
    ++views.voteRecordCount;
}

// The kind decides what the event's player stands for: the one who scored or killed for 0, 2, 3
// and 6, the one who died for 4 and 5, and the one who is alive again for 7. An unknown player
// drops the message whole.
void ClientEvents::handleScoreMessage(const GEScoreMsg& score)
{
    TWPlayer* player = TWPlayer::from(m_host.findPlayer(score.playerId));
    if (player == nullptr)
        return;
    const bool axis = player->getTeam() == 1;
    IPlayer* active = world::playerManager != nullptr ? world::playerManager->getActivePlayer() : nullptr;
    // Feeds the message display and the kill list, where the team number is appended: "Ann DEATH"
    // with team 0 is kept as "Ann DEATH (0)". The personal line is overwritten only when personal
    // is true, so it keeps the last line that concerned the active player.
    auto killLine = [&](const std::string& text, int32_t team, bool personal) {
        m_host.messages().addLine(text, true);
        ClientViews::keep(m_host.views().killLines, text + " (" + std::to_string(team) + ")");
        if (personal)
            m_host.views().personalLine = text;
    };
    // The sink gets ids and the kind instead of a finished text. A victim of -1 means none is
    // known, and an empty weapon means there is no template name.
    auto notifyKill = [&](const std::string& weapon, int32_t victim, bool personal) {
        m_host.views().notify(&IClientViewSink::killLine, player->getId(), weapon, victim, int32_t(score.kind),
                              personal);
    };
    // Kinds 0 and 2 show only an icon, in an axis and a non-axis form. Kind 1 and those above 7 do
    // nothing.
    switch (score.kind) {
    case 0: showGameEventIcon(player, axis ? 2 : 3); break;
    case 2: showGameEventIcon(player, axis ? 4 : 5); break;
    case 3: {
        // Without a known victim the kill is dropped completely: no line, no notice and no alive
        // flag changed.
        TWPlayer* victim = TWPlayer::from(m_host.findPlayer(score.victimId));
        if (victim == nullptr)
            break;
        victim->setAlive(false);
        // Stays in the text line when the template is not found, whereas the sink then gets an
        // empty name. With a template called "Knife" the line reads "Ann [Knife] Ben".
        std::string weapon = "DEFAULT_KILL_TEXT";
        world::IObjectTemplate* weaponTemplate =
            world::objectTemplateManager != nullptr ? world::objectTemplateManager->getTemplateById(int32_t(score.templateId))
                                                     : nullptr;
        if (weaponTemplate != nullptr) {
            DebugMessage(DTWarning, c_clientEventsSource, __LINE__) << "Killed by: " << weaponTemplate->getName();
            weapon = weaponTemplate->getName();
        }
        DebugMessage(DTWarning, c_clientEventsSource, __LINE__) << "Weapon: " << weapon;
        killLine(player->getName() + " [" + weapon + "] " + victim->getName(), player->getTeam(), victim == active);
        notifyKill(weaponTemplate != nullptr ? weapon : std::string(), victim->getId(), victim == active);
        break;
    }
    // Both kinds mark the player dead and may open the spawn screen; only kind 4 also writes a
    // line and sends a notice.
    case 4:
    case 5:
        // The soldier's death animation comes with the soldier's client logic.
        if (score.kind == 4) {
            killLine(player->getName() + " DEATH", 0, player == active);
            notifyKill(std::string(), -1, player == active);
        }
        player->setAlive(false);
        // The spawn screen opens for the local player only. The kill line above goes by the active
        // player instead, so the two tests are not interchangeable.
        if (player == m_host.localPlayer()) {
            ++m_host.views().spawnScreenOpened;
            m_host.views().notify(&IClientViewSink::spawnScreenOpened);
        }
        break;
    case 6: {
        // The victim may be missing here, unlike for kind 3, because the line names only the
        // killer. The null test before comparing with the active player is needed: with neither
        // present, two nulls would be equal and the line would count as personal.
        IPlayer* victim = m_host.findPlayer(score.victimId);
        killLine(player->getName() + " TEAM_KILL", 0, victim != nullptr && victim == active);
        notifyKill(std::string(), victim != nullptr ? victim->getId() : -1, victim != nullptr && victim == active);
        break;
    }
    case 7: player->setAlive(true); break;
    default: break;
    }
}

// The object is made under the id the server chose, which later events use to find it. A failure
// is only logged, and those later lookups then find nothing.
void ClientEvents::handleCreateObject(const GECreateObject& event)
{
    DebugMessage(DTWarning, c_clientEventsSource, __LINE__)
        << "GECreateObject templid=" << event.templateId << " id=" << event.objectId;
    if (!m_host.createNetworkObject(event.templateId, event.rotation, event.position, event.objectId))
        DebugMessage(DTError, c_clientEventsSource, __LINE__)
            << "Failed to create requested object templ id" << event.templateId << " obj id " << event.objectId;
}

// Makes a run of objects from one template under consecutive ids: firstId 200 with count 3 gives
// 200, 201 and 202. The event holds no placement for them, so they start with default vectors.
void ClientEvents::handleCreateMultipleObjects(const GECreateMultipleObjects& event)
{
    for (uint32_t i = 0; i < event.count; ++i) {
        // The id comes from the index and not from the number of successes, so one failed object
        // does not shift the ids of those after it.
        const uint16_t networkId = uint16_t(event.firstId + i);
        if (!m_host.createNetworkObject(event.templateId, Vec3(), Vec3(), networkId))
            DebugMessage(DTError, c_clientEventsSource, __LINE__) << "Failed to create requested multispawnedobject templ id"
                                                         << event.templateId << " obj id" << event.firstId
                                                         << " index " << i;
    }
}

// Makes the player in one of two ways, remote through the player manager or local through the
// host, and then runs a shared part for name, team, vehicles, kit and network id. A failed
// creation returns early, so the shared part always has a player.
void ClientEvents::handleCreatePlayer(const GECreatePlayer& event)
{
    const std::string name = fieldText(event.name);
    IPlayer* player = nullptr;
    if (event.remote) {
        DebugMessage(DTInfo, c_clientEventsSource, __LINE__)
            << formatString("Create Remote player with id %d named %s", int(event.playerId), name.c_str());
        m_host.messages().addLine(
            formatString("Player %s joined the game on team %d", name.c_str(), int(event.team)), true);
        player = world::playerManager != nullptr
                     ? world::playerManager->createPlayer(TWPlayer::c_classId, name, event.playerId)
                     : nullptr;
        if (player == nullptr) {
            DebugMessage(DTError, c_clientEventsSource, __LINE__)
                << "Failed to create remote player " << name << " id " << int(event.playerId);
            return;
        }
        DebugMessage(DTDebug, c_clientEventsSource, __LINE__)
            << formatString("inserting remote player %d into map", int(event.playerId));
        player->setFlags(world::c_playerIsNetwork);
        if (event.isAI)
            player->setFlags(world::c_playerIsAi);
        // Has to come before the vehicles are entered below, as enterVehicleById is given the
        // player's id and not the pointer.
        m_host.addRemotePlayer(event.playerId, player);
    } else {
        player = m_host.createLocalPlayer(event.playerId, name);
        if (player == nullptr) {
            DebugMessage(DTError, c_clientEventsSource, __LINE__) << "Failed to create the requested player";
            return;
        }
        m_host.adoptLocalPlayer(player);
        DebugMessage(DTInfo, c_clientEventsSource, __LINE__)
            << formatString("Local Player named %s with id %d created ok", name.c_str(), int(event.playerId));
        DebugMessage(DTInfo, c_clientEventsSource, __LINE__) << "Sending ack to server";
        // Queued only for the local player and only once he exists and the host has adopted him;
        // if creation failed, the server gets no acknowledgement from here.
        m_host.queueEvent(GECreatePlayerAck(event.playerId));
        player->setFlags({0, world::c_playerIsNetwork.set});
        // From here on he is the active player, to whom state codes, team votes and personal kill
        // lines refer.
        if (world::playerManager != nullptr)
            world::playerManager->setActivePlayer(player);
    }
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr)
        return;
    player->setName(name);
    DebugMessage(DTDebug, c_clientEventsSource, __LINE__) << "Setting team for player " << name;
    game->setTeam(int32_t(event.team));
    // The server's vehicles of the player: the default one (its free camera
    // until it spawns), then the one it sits in.
    if (event.defaultVehicleId != 0)
        m_host.enterVehicleById(event.playerId, event.defaultVehicleId, true);
    // With default 40 and controlled 40 the vehicle is entered once; with 40 and 52 he enters 40
    // first and ends in 52. An id of 0 means none.
    if (event.controlledId != 0 && event.controlledId != event.defaultVehicleId)
        m_host.enterVehicleById(event.playerId, event.controlledId, true);
    // A remote soldier arrives with the kit he carries on the server.
    if (event.remote && event.kitId != 0)
        giveRemoteKit(*game, event.kitId);
    // Skipped if the player already has a network id, so a player is not registered a second time
    // under another one.
    if (event.netId != 0 && io::networkManager != nullptr && game->getNetworkId() == 0)
        io::networkManager->addNetworkable(game, event.netId);
}

// Puts received text on the HUD. A broadcast becomes a server message and ends there; other text
// becomes a message line, with the sender's name in front if it came from a known player.
void ClientEvents::chatMessage(bool toAll, const std::string& received, int32_t, int32_t senderId, bool fromServer,
                               bool broadcast)
{
    DebugMessage(DTWarning, c_clientEventsSource, __LINE__)
        << "handleChatMessage: " << (fromServer ? 1 : 0) << " " << (broadcast ? 1 : 0);
    // The server is a peer too: its text reaches the HUD and the log only cleaned.
    const std::string text = cleanChatCharacters(received);
    // Cleaning was done before this branch, so the broadcast and the chat line both use the
    // cleaned text.
    if (broadcast) {
        ClientViews::keep(m_host.views().serverMessages, text);
        m_host.views().notify(&IClientViewSink::serverMessage, text);
        return;
    }
    // A negative sender id means no player, so it is not looked up.
    IPlayer* sender = senderId >= 0 ? m_host.findPlayer(senderId) : nullptr;
    std::string line;
    // Text from the server stands alone even if the sender id belongs to a player, and so does
    // text whose sender is unknown here.
    if (sender == nullptr || fromServer) {
        line = text;
    } else {
        // To all, Ann's "hi" reads "Ann: hi"; to her team, as axis, it reads "Ann
        // [TEAM_CHAT_AXIS]: hi".
        line = sender->getName();
        if (toAll) {
            line += ": ";
        } else if (TWPlayer* player = TWPlayer::from(sender)) {
            const int32_t team = player->getTeam();
            if (team == 1)
                line += " [TEAM_CHAT_AXIS]: ";
            else if (team == 2)
                line += " [TEAM_CHAT_ALLIES]: ";
        }
        line += text;
    }
    ClientViews::keep(m_host.views().messageLines, line);
    m_host.messages().addLine(line, true);
    // The sink gets the bare text and not the line with the name, since it is told the sender and
    // the audience separately; -1 stands for an unknown sender.
    m_host.views().notify(&IClientViewSink::chatLine, text, sender != nullptr ? sender->getId() : -1, toAll, fromServer);
}

} // namespace tovi::tw
