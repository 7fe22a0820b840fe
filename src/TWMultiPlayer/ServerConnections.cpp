// The game server's connections: taking in what the transport reports,
// welcoming new clients, connection types and bandwidth, the timers of each
// connection and the packets it is sent, and closing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "Engine/Math/Mat4.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/EventLogger.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/HostSettings.h"
#include "TWMultiPlayer/RoundSettings.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/GhostManager.h"
#include "WorldObjTemplTW/Kit.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_serverConnectionsSource = "TWMultiPlayer\\GameServer";
constexpr const char* c_hostSettingsSource = "TWMainNewRend\\GameServer";
constexpr const char* c_gameId = "Halvo";
// checkBandwidth lowers no update rate below this floor.
constexpr int32_t c_minimumUpdateRate = 10;
constexpr int32_t c_updateRateStep = 5;
// A packet size worked out at or below this is not applied. checkBandwidth then lowers the update
// rate instead.
constexpr float c_smallestPacket = 260.0f;

// Zero stands for no id: a null manager and one without the Networkable interface both give it.
uint16_t managerNetworkId(IBase* manager)
{
    auto* networkable =
        manager != nullptr ? static_cast<world::Networkable*>(manager->queryInterface(world::Networkable::c_iid)) : nullptr;
    return networkable != nullptr ? uint16_t(networkable->getNetworkId()) : 0;
}

} // namespace

ClientConnection* ServerConnections::getConnection(int32_t connectionId) const
{
    // The map's key is one byte. Without this check 256 would wrap to 0 and return another
    // client's connection.
    if (connectionId < 0 || connectionId > 255)
        return nullptr;
    auto found = m_connections.find(uint8_t(connectionId));
    return found != m_connections.end() ? found->second.get() : nullptr;
}

GhostManager* ServerConnections::getGhostManager(int32_t connectionId) const
{
    ClientConnection* connection = getConnection(connectionId);
    // Null when the connection is gone, and also when its stream manager in that place is no
    // GhostManager, so callers have one test to make.
    return connection != nullptr ? dynamic_cast<GhostManager*>(connection->getStreamManager(ClientConnection::c_ghosts))
                                 : nullptr;
}

Game::IPlayer* ServerConnections::playerOf(int32_t connectionId) const
{
    ClientConnection* connection = getConnection(connectionId);
    return connection != nullptr ? connection->getPlayer() : nullptr;
}

bool ServerConnections::isConnectionReady(int32_t connectionId) const
{
    ClientConnection* connection = getConnection(connectionId);
    return connection != nullptr && connection->isReady();
}

// ---- receiving ----

void ServerConnections::ProcessReceivedPackets()
{
    // The pass has a fixed order: poll, datagrams held from earlier frames, what the transport
    // reports now, and the closing last. Timeouts and disconnects are only listed on the way, so
    // no connection disappears while datagrams are still being handled.
    if (m_host.getNetServer() == nullptr)
        return;
    if (!m_host.getNetServer()->usesThreads()) {
        int32_t polled;
        m_host.getNetServer()->poll(polled);
    }
    // Datagrams handled per connection in this pass. Held and fresh ones count together, so the
    // cap covers both.
    std::map<int32_t, int32_t> taken;
    // Held datagrams go first to keep each connection's order. With a cap of 4 and 6 arrivals, 4
    // are handled and 2 held. The next frame takes those 2 and then 2 fresh ones. Whatever stays
    // held has used up the cap, so newer arrivals queue up behind it.
    takeHeldDatagrams(taken);
    for (;;) {
        int32_t id = -1;
        uint32_t length = 0;
        const io::ProtocolResult result = m_host.getNetServer()->receive(id, m_receiveBuffer.data(), length);
        if (result == io::PRNoPacket)
            break;
        if (result == io::PROk) {
            // A datagram for an id without a connection object is dropped.
            if (getConnection(id) == nullptr)
                continue;
            if (taken[id] >= m_maxDatagramsPerFrame) {
                // The list is shared by all connections and bounded. When it is full, a datagram
                // over the cap is lost.
                if (m_heldDatagrams.size() < c_maxHeldDatagrams)
                    m_heldDatagrams.push_back({id, std::vector<uint8_t>(m_receiveBuffer.begin(),
                                                                          m_receiveBuffer.begin() + length)});
                continue;
            }
            ++taken[id];
            takeDatagram(id, m_receiveBuffer.data(), length);
        } else if (result == io::PRNewConnection) {
            // Made inside the loop, so a datagram of the same client later in this pass already
            // finds its connection.
            newConnection(id);
        } else if (result == io::PRTimeOut) {
            DebugMessage(DTDebug, c_serverConnectionsSource, __LINE__) << "conn:" << id << " Timed out!";
            m_disconnectList.emplace_back(uint8_t(id), ServerHost::c_closeTimeOut);
        } else if (result == io::PRDisconnect) {
            DebugMessage(DTDebug, c_serverConnectionsSource, __LINE__) << "conn:" << id << " Disconnect!";
            m_disconnectList.emplace_back(uint8_t(id), ServerHost::c_closeDisconnect);
        }
    }
    closeDisconnected();
}

void ServerConnections::takeHeldDatagrams(std::map<int32_t, int32_t>& taken)
{
    for (auto it = m_heldDatagrams.begin(); it != m_heldDatagrams.end();) {
        // The connection was closed while its datagram waited.
        if (getConnection(it->connectionId) == nullptr) {
            it = m_heldDatagrams.erase(it);
            continue;
        }
        // Stays in its place for the next frame, while the entries of other connections behind it
        // still get their turn.
        if (taken[it->connectionId] >= m_maxDatagramsPerFrame) {
            ++it;
            continue;
        }
        ++taken[it->connectionId];
        // Moved out and erased before it is handled, so the bytes no longer depend on the list.
        // The loop keeps its iterator across takeDatagram, and closeConnection erases from this
        // list, so an event handler has to queue a disconnect, not close directly.
        HeldDatagram held = std::move(*it);
        it = m_heldDatagrams.erase(it);
        takeDatagram(held.connectionId, held.bytes.data(), uint32_t(held.bytes.size()));
    }
}

void ServerConnections::takeDatagram(int32_t connectionId, const uint8_t* bytes, uint32_t length)
{
    ClientConnection* connection = getConnection(connectionId);
    if (connection == nullptr)
        return;
    BitStream& in = connection->getInStream();
    in.reset();
    if (!in.setData(bytes, length)) {
        DebugMessage(DTDebug, c_serverConnectionsSource, __LINE__) << "Failed to write to stream";
        return;
    }
    // setData fills the stream. Reading has to start again from the first bit, in read mode.
    in.seek(0);
    in.setMode(BitStream::c_modeRead);
    // A header that names a part the server never reads leaves no way to find
    // the next part: the rest of the datagram is dropped. Anybody can send a
    // datagram under a player's address, so an unreadable one never closes.
    if (!connection->receive()) {
        DebugMessage(DTDebug, c_serverConnectionsSource, __LINE__) << "conn:" << connectionId << " dropped an unreadable packet";
        return;
    }
    // The parts share one stream and are read one after another, so the order of the ids matters.
    // A part the header does not announce is skipped without reading.
    for (int32_t id = 0; id < connection->getStreamManagerCount() && id <= ClientConnection::c_downloads; ++id) {
        if (!connection->carriesPart(id))
            continue;
        IStreamManager* manager = connection->getStreamManager(id);
        // Remembered so that only a failure caused by this datagram is forgotten below. One that
        // was already there stays set.
        const bool failedBefore = manager->hasFailed() != 0;
        if (!manager->read(in)) {
            DebugMessage(DTDebug, c_serverConnectionsSource, __LINE__)
                << "conn:" << connectionId << " dropped the rest of an unreadable packet";
            if (!failedBefore)
                manager->forgetFailedRead();
            return;
        }
        if (id != ClientConnection::c_gameEvents || connection->getGameEventManager() == nullptr)
            continue;
        // Events are handled as soon as their part is read, before the later parts of the same
        // packet.
        while (GameEvent* event = connection->getGameEventManager()->nextReceivedEvent()) {
            // The event belongs to this loop and is deleted right after, so a handler must not
            // keep the pointer. The connection has to outlive the call too: the loop goes on
            // reading from its stream.
            m_host.handleGameEvent(connectionId, event);
            delete event;
        }
    }
}

// ---- joining ----

void ServerConnections::newConnection(int32_t connectionId)
{
    // Makes the connection object, queues the server's info and name, gives the connection its
    // first rates and hands over to welcomeClient, which sends the level and the world.
    DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__) << "New connection detected id " << connectionId;
    DebugMessage(DTLog, c_serverConnectionsSource, __LINE__) << "New Client id " << connectionId << " has connected";
    if (connectionId < 0 || connectionId > 255)
        return;
    RefPtr<GhostManager> ghosts(new (std::nothrow) GhostManager());
    auto connection = std::unique_ptr<ClientConnection>(
        ghosts.get() != nullptr ? new (std::nothrow) ClientConnection(CSServer, nullptr, ghosts.get(), nullptr) : nullptr);
    // Nothing has entered the map yet, so a failure leaves only the transport knowing this id.
    // closeDisconnected handles such an id separately.
    if (connection == nullptr || connection->getGameEventManager() == nullptr) {
        DebugMessage(DTError, c_serverConnectionsSource, __LINE__) << "Failed to create client connection";
        return;
    }
    connection->setConnection(connectionId);
    // Fetched before the move below, which leaves the local pointer empty.
    GameEventManager* events = connection->getGameEventManager();
    m_connections[uint8_t(connectionId)] = std::move(connection);
    // The application's current level and mod win over the host settings, which serve when there
    // is no application.
    const LevelRecord* level = nullptr;
    std::string modName = m_host.settings().getModName();
    if (IGameApplication* app = getGameApplication()) {
        level = &app->getCurrentLevel();
        modName = app->getCurrentModName();
    }
    GEServerInfoEvent info(c_gameId, modName, level != nullptr ? level->map : m_host.settings().getMapName());
    events->sendEvent(&info);
    GEServerInfoEvent2 name(m_host.settings().getServerName());
    events->sendEvent(&name);
    // Gives the new connection the update rate and packet size of the connecting type, which the
    // bandwidth check needs for its sum.
    SetConnectionType(connectionId, CTConnecting);
    checkBandwidth();
    welcomeClient(connectionId);
}

// Queues all a new client needs, in this order: level, map list, objects and players, welcome
// lines, round status. The level comes ahead of the objects that stand in it.
void ServerConnections::welcomeClient(int32_t connectionId)
{
    ClientConnection* connection = getConnection(connectionId);
    if (connection == nullptr) {
        DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__) << "Client not found." << connectionId;
        return;
    }
    SetLevelRecord level;
    level.levelPath = m_host.settings().getMapName();
    level.modName = m_host.settings().getModName();
    // Makes the text different for each client: connection 7 gets the server's id text followed by
    // "_ClientID_7".
    level.idText = m_host.settings().getServerIdText() + "_ClientID_" + std::to_string(connectionId);
    // The game's other level values come with the round rules.
    level.value1 = m_host.game().getDesertionLimit();
    level.value4 = m_templateChecksum;
    level.gamePlayMode = uint32_t(m_host.game().getGamePlayMode());
    level.timeLimit = uint32_t(m_host.game().getTimeLimit());
    connection->getGameEventManager()->sendSetLevel(level);
    sendMapList(connectionId);
    sendDatabaseToClient(connectionId);
    IGameApplication* app = getGameApplication();
    if (app != nullptr) {
        const ServerSettings& settings = app->getServerSettings();
        // Bounded by the configured count and by the size of the array, so a count set too high
        // reads no line past the end.
        for (int i = 0; i < settings.welcomeLineCount && i < ServerSettings::c_welcomeLines; ++i) {
            GEWelcomeLine line(int8_t(i), settings.welcomeLines[i]);
            connection->getGameEventManager()->sendEvent(&line);
        }
    }
    const int32_t mode = m_host.game().getGamePlayMode();
    // One field carries a different value by mode: the ticket ratio for GPM_CQ and GPM_COOP, the
    // objective ticket ratio for GPM_OBJECTIVEMODE, and the score limit for the others.
    const float ratio = mode == GPM_CQ || mode == GPM_COOP ? m_host.round().ticketRatio
                        : mode == GPM_OBJECTIVEMODE       ? m_host.round().objectiveTicketRatio
                                                          : float(m_host.round().scoreLimit);
    const bool centre = app != nullptr ? app->getServerSettings().crossHairCenterPoint : m_host.settings().getCrossHairCenterPoint();
    GERoundStatus status(m_host.settings().getExternalViews(), m_host.settings().getAllowNoseCam(), m_host.round().soldierFriendlyFire, ratio, uint32_t(m_host.game().getTimeLimit()),
                         uint32_t(m_host.game().clock().seconds()), centre);
    connection->getGameEventManager()->sendEvent(&status);
}

void ServerConnections::sendMapList(int32_t connectionId)
{
    ClientConnection* connection = getConnection(connectionId);
    IGameApplication* app = getGameApplication();
    if (connection == nullptr || app == nullptr)
        return;
    // One event per entry, in the order of the list. Without an application there is no list and
    // nothing is sent.
    for (const LevelRecord& entry : app->getMapList()) {
        GEMap map(true, entry.map, uint8_t(entry.gamePlayMode), entry.mod);
        connection->getGameEventManager()->sendEvent(&map);
    }
}

// Brings a client up to the state of the running game: root objects, players, the completion
// event, then the ghosts. Only at the end is the connection marked connected. False only when
// there is no connection.
bool ServerConnections::sendDatabaseToClient(int32_t connectionId)
{
    ClientConnection* connection = getConnection(connectionId);
    if (connection == nullptr)
        return false;
    GameEventManager* events = connection->getGameEventManager();
    if (io::networkManager != nullptr) {
        DebugMessage(DTDebug, c_serverConnectionsSource, __LINE__)
            << "Sending object database to client " << connectionId << " time; " << io::getTime();
        // A hierarchy's root brings its children along: only roots are sent.
        // A kit's weapons are roots of their own on the server, but the
        // client's kit registers them when it is made: sent as well, they
        // would be announced twice.
        std::set<uint16_t> kitWeapons;
        // A pass of its own, because a weapon's descriptor may come before its kit's. All weapon
        // ids must be known before the first object is sent.
        for (const auto& [id, descriptor] : io::networkManager->getDescriptors())
            if (descriptor != nullptr && descriptor->isRoot)
                for (uint16_t weapon : world::networkKitWeaponIds(descriptor->getOwner()))
                    kitWeapons.insert(weapon);
        for (const auto& [id, descriptor] : io::networkManager->getDescriptors()) {
            world::IObject* object = descriptor != nullptr && descriptor->isRoot ? descriptor->getOwner() : nullptr;
            if (object == nullptr || object->getTemplate() == nullptr || kitWeapons.count(id) != 0)
                continue;
            // A root is placed in the world by its absolute position and rotation, and its
            // children follow from it.
            events->sendCreateObject(uint32_t(object->getTemplate()->getId()), id, true, object->getAbsolutePosition(),
                                     getRotationFromMatrix(object->getAbsoluteMatrix()));
        }
    }
    DebugMessage(DTInfo, c_serverConnectionsSource, __LINE__) << "Sending Player database";
    if (world::playerManager != nullptr) {
        for (IPlayer* player : world::playerManager->getPlayers()) {
            TWPlayer* game = TWPlayer::from(player);
            if (game == nullptr)
                continue;
            // The client's own player goes out through announcePlayer, which tells this client
            // that it is its own and the connected ones that it is remote.
            if (player->getId() == connectionId) {
                announcePlayer(player, connectionId);
                continue;
            }
            // AI players and the server's own player have no connection here and are sent. A
            // network player who is still joining is left out: his own join announces him to those
            // connected by then.
            ClientConnection* own = player->testFlags(world::c_playerIsNetwork) ? getConnection(player->getId()) : nullptr;
            if (own != nullptr && !own->isConnected())
                continue;
            DebugMessage(DTDebug, c_serverConnectionsSource, __LINE__)
                << "Sending player #" << player->getId() << " to new client " << connectionId;
            events->sendCreatePlayer(player, true);
            GEScoreMsg spawned(7, uint8_t(player->getId()));
            events->sendEvent(&spawned);
            GESetTeam team(uint8_t(game->getTeam()), uint8_t(player->getId()));
            events->sendEvent(&team);
            // Sent after the player's creation, because the event names the player by id. It goes
            // straight to this connection, which is not marked connected yet.
            sendPlayerVehicle(player, connectionId);
        }
    }
    // Ends the database and names the spawn point and score managers by network id, 0 for one that
    // has none.
    GEDatabaseComplete complete(managerNetworkId(world::spawnPointManager), managerNetworkId(world::scoreManager));
    events->sendEvent(&complete);
    // Unlike the creation above, this takes each descriptor and not only the roots, since children
    // have network ids of their own to be updated by.
    if (GhostManager* ghosts = getGhostManager(connectionId); ghosts != nullptr && io::networkManager != nullptr)
        for (const auto& entry : io::networkManager->getDescriptors())
            ghosts->addGhost(entry.second, -1.0f, false);
    GEGameStatus status{uint8_t(m_host.getRoundState())};
    // Goes to connections that are still joining as well, or this client, not yet marked
    // connected, would miss the round's state.
    sendEventToAll(status, false);
    // Set last. Until then the client is left out of events meant for connected clients only,
    // which could name objects or players it has not been told of.
    connection->setConnected(true);
    connection->setGhostingEnabled(true);
    DebugMessage(DTLog, c_serverConnectionsSource, __LINE__) << "conn:" << connectionId << " is connected";
    return true;
}

// The client's own player: its connection hears it as its own, every other connected one as remote.
void ServerConnections::announcePlayer(IPlayer* player, int32_t ownConnection)
{
    DebugMessage(DTInfo, c_serverConnectionsSource, __LINE__) << "Creating player #" << player->getId() << " on all connected clients";
    for (auto& [id, connection] : m_connections) {
        if (id == ownConnection)
            connection->getGameEventManager()->sendCreatePlayer(player, false);
        else if (connection->isConnected())
            connection->getGameEventManager()->sendCreatePlayer(player, true);
    }
    // -1 means all connected clients. It follows the creations so that the player is known when
    // the vehicle arrives.
    sendPlayerVehicle(player, -1);
}

bool ServerConnections::sendPlayerVehicle(IPlayer* player, int32_t target)
{
    TWPlayer* game = TWPlayer::from(player);
    // A player in his default vehicle needs no event, and false tells the caller that none was
    // sent.
    if (game == nullptr || game->getVehicle() == game->getDefaultVehicle())
        return false;
    const uint16_t vehicleId = networkIdOfObject(game->getVehicle());
    // Without a network id the vehicle cannot be named to a client.
    if (vehicleId == 0)
        return false;
    GESetVehicle event(uint8_t(player->getId()), vehicleId);
    if (target == -1) {
        sendEventToAll(event, true);
        return true;
    }
    return sendEventTo(target, event);
}

void ServerConnections::sendSimulation(int32_t target, bool running)
{
    GESimulation event(running, float(m_host.game().clock().seconds()));
    // Joining clients are included, as they need to know whether the simulation runs.
    if (target == -1)
        sendEventToAll(event, false);
    else
        sendEventTo(target, event);
}

// With onlyConnected false the event also reaches clients that are still being sent the world.
// Pass true for events that name objects or players such a client may not have yet.
void ServerConnections::sendEventToAll(GameEvent& event, bool onlyConnected)
{
    if (m_host.getNetServer() == nullptr)
        return;
    if (event.getType() == GameEventType::GEVote) {
        const auto& vote = static_cast<const GEVote&>(event);
        DebugMessage(DTDebug, c_serverConnectionsSource, __LINE__)
            << "VoteEvent: m_voteItem=" << int(vote.m_voteItem) << " m_votesYes=" << int(vote.m_votesYes)
            << " m_votesNo=" << int(vote.m_votesNo) << " m_votesNeeded=" << int(vote.m_votesNeeded)
            << " m_voteCaster=" << int(vote.m_voteCaster) << " m_voteTime=" << vote.m_voteTime
            << " m_voteStatus=" << vote.m_voteStatus << " m_voteType=" << vote.m_voteType;
    }
    for (auto& entry : m_connections)
        if (!onlyConnected || entry.second->isConnected())
            entry.second->getGameEventManager()->sendEvent(&event);
}

// Does not ask whether the client is connected, because the join itself sends through here. False
// for a missing connection or an event its manager did not take.
bool ServerConnections::sendEventTo(int32_t connectionId, GameEvent& event)
{
    ClientConnection* connection = getConnection(connectionId);
    return connection != nullptr && connection->getGameEventManager()->sendEvent(&event);
}

void ServerConnections::sendGameStatus(int32_t status, const std::string& reconnectPassword, const std::string& mod)
{
    GEGameStatus event(uint8_t(status), reconnectPassword, mod);
    sendEventToAll(event, false);
}

// Sends the whole set of values, not just the changed one, and reads them from the settings. A
// setter therefore stores its value before it calls this.
void ServerConnections::sendRoundStatus()
{
    GERoundStatus status(m_host.settings().getExternalViews(), m_host.settings().getAllowNoseCam(), m_host.round().soldierFriendlyFire, m_host.round().ticketRatio,
                         uint32_t(m_host.game().getTimeLimit()), uint32_t(m_host.game().clock().seconds()), m_host.settings().getCrossHairCenterPoint());
    sendEventToAll(status, false);
}

// ---- connection types and bandwidth ----

bool ServerConnections::SetConnectionType(int32_t connectionId, int32_t type)
{
    // Runs at most twice. With a maximum of 3, a request for 5 is lowered to 3 in the first round
    // and applied in the second, which also checks the maximum itself against the table.
    for (;;) {
        DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__)
            << "SetConnectionType for client " << connectionId << " type " << type;
        ClientConnection* connection = getConnection(connectionId);
        // The wire field holds 3 bits: 6 and 7 name no row of the table.
        if (type < CTConnecting || type >= CTNumTypes || connection == nullptr) {
            if (type < CTConnecting || type >= CTNumTypes)
                DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__) << "Connection type " << type << " refused";
            return false;
        }
        if (type > m_host.settings().getMaxAllowedConnectionType()) {
            type = m_host.settings().getMaxAllowedConnectionType();
            continue;
        }
        connection->setConnectionType(type);
        // Rate and size are taken afresh from the table, which undoes earlier downgrades. The
        // bandwidth check therefore has to follow.
        connection->setUpdateRate(connection->getConnectionTypeValue(ClientConnection::c_rowServerUpdateRate));
        connection->setPacketSize(connection->getConnectionTypeValue(ClientConnection::c_rowServerPacketSize));
        checkBandwidth();
        return true;
    }
}

void ServerConnections::checkBandwidth()
{
    // A limit of 0 means that no limit is set.
    if (m_host.settings().getBandwidthChokeLimit() == 0 || m_connections.empty())
        return;
    int64_t sum = 0;
    // Summed in 64 bits, since packet size times rate over many connections could overflow 32.
    for (const auto& entry : m_connections)
        sum += int64_t(entry.second->getPacketSize()) * entry.second->getUpdateRate();
    DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__) << "server bandwidth sum " << sum << " bytes/sec";
    if (sum <= m_host.settings().getBandwidthChokeLimit())
        return;
    // Each connection gets the same share: a limit of 64000 with 4 connections gives 16000 bytes a
    // second. What a modest connection leaves unused is not passed on to the others.
    const float share = float(m_host.settings().getBandwidthChokeLimit() / int32_t(m_connections.size()));
    for (auto& [id, connection] : m_connections) {
        const int32_t rate = connection->getUpdateRate();
        if (rate <= 0 || float(rate) * float(connection->getPacketSize()) <= share)
            continue;
        // One step per connection and call. With a share of 16000 and 30 updates of 1000 bytes,
        // the packet becomes 533. With a share of 6000 it would be 200, too small, so the rate
        // drops to 25. The next calls see 240 and lower the rate to 20, then 300, which is applied
        // as the packet size.
        const int32_t packet = int32_t(share / float(rate));
        if (float(packet) > c_smallestPacket) {
            connection->setPacketSize(packet);
            DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__) << "DownGrading packetSize for conn:" << int(id) << " to " << packet;
        } else if (rate > c_minimumUpdateRate) {
            // The last step is shortened to end on the floor: 12 becomes 10, not 7.
            const int32_t lowered = std::max(rate - c_updateRateStep, c_minimumUpdateRate);
            connection->setUpdateRate(lowered);
            DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__) << "DownGrading updaterate for conn:" << int(id) << " to " << lowered;
            // The client is told of a lowered rate. A smaller packet size is not announced here.
            GEUpdateRate event{uint8_t(lowered)};
            connection->getGameEventManager()->sendEvent(&event);
        }
    }
}

// ---- timers and packets ----

void ServerConnections::updateConnectionTimers(float dt)
{
    if (m_host.getNetServer() == nullptr)
        return;
    // The time broadcast and the bandwidth check share this countdown, so a choked server takes a
    // further downgrade step at each interval.
    m_serverTimeCountdown -= dt;
    if (m_serverTimeCountdown <= 0.0f) {
        GEServerTime time{uint32_t(m_host.game().getTimeLimit()), uint32_t(m_host.game().clock().seconds())};
        sendEventToAll(time, true);
        m_serverTimeCountdown = c_serverTimeInterval;
        checkBandwidth();
    }
    for (auto& [id, connection] : m_connections) {
        // Only counted down here. ProcessGameState sends once the update timer has reached zero
        // and sets it again.
        connection->setUpdateTimer(connection->getUpdateTimer() - dt);
        connection->setRelevanceTimer(connection->getRelevanceTimer() - dt);
        uint32_t latency = 0;
        // When the transport has no figure, the last known round trip stays.
        if (m_host.getNetServer()->getLatency(id, latency))
            connection->setLastRoundTripMs(int32_t(latency));
        uint8_t delivered = 0;
        // Takes the delivery reports the transport has ready, until one fails.
        while (m_host.getNetServer()->getPacketStatus(id, delivered))
            if (!connection->handlePacketStatus(delivered)) {
                // Listed, not closed: closing would erase from the map this loop is walking.
                // closeDisconnected does it at the end of a receive pass.
                m_disconnectList.emplace_back(id, ServerHost::c_closePacketFailed);
                break;
            }
    }
}

void ServerConnections::ProcessGameState(float)
{
    if (m_host.getNetServer() == nullptr)
        return;
    for (auto& [id, connection] : m_connections) {
        if (connection->getUpdateTimer() > 0.0f)
            continue;
        // A late connection keeps the phase of its updates instead of getting a burst.
        const float period = 1.0f / float(std::max(connection->getUpdateRate(), 1));
        // How late the update is, in periods. At 20 updates a second the period is 0.05. A timer
        // of -0.07 is 1.4 periods late, the whole period is skipped and the remaining 0.4 gives
        // 0.05 - 0.02 = 0.03 until the next one.
        const float late = std::fabs(connection->getUpdateTimer()) / period;
        connection->setUpdateTimer(period - period * (late - std::trunc(late)));
        // Before transmit, so that the packet written next carries the ghosts' current state.
        m_hooks.updateGhosts(id, *connection);
        transmit(id, *connection);
    }
}

void ServerConnections::transmit(uint8_t connectionId, ClientConnection& connection)
{
    if (!connection.transmit()) {
        // The caller is walking the connection map, so the close is queued here as well.
        m_disconnectList.emplace_back(connectionId, ServerHost::c_closePacketFailed);
        return;
    }
    BitStream& out = connection.getOutStream();
    // Nothing was written, so the transport is not called.
    if (out.getSizeInBytes() == 0)
        return;
    // A full send buffer is no reason to close: sending is marked suspended, and the next packet
    // the transport accepts lifts the mark. Other results are only logged.
    const io::ProtocolResult sent = m_host.getNetServer()->sendBitStream(connectionId, out, 0);
    if (sent == io::PROk)
        connection.setSendSuspended(false);
    else if (sent == io::PRSendBufferOverflow)
        connection.setSendSuspended(true);
    else
        DebugMessage(DTError, c_serverConnectionsSource, __LINE__) << "Error buffering packet. Reason " << int(sent);
    m_host.getNetServer()->flush(connectionId);
}

// ---- closing ----

void ServerConnections::closeDisconnected()
{
    // Closing may add nothing new, but take the list first: the teardown sends events.
    std::vector<std::pair<uint8_t, int32_t>> list;
    // Entries added during the teardown land in the emptied member list and wait for the next
    // call, so the loop below walks a list that does not change.
    list.swap(m_disconnectList);
    for (const auto& [id, reason] : list) {
        // An id listed twice, say by a timeout and a failed packet, comes here the second time,
        // when its connection is already gone.
        if (getConnection(id) == nullptr && m_host.getNetServer() != nullptr) {
            // Known to the transport only (the connection object was never made) or already closed.
            m_host.getNetServer()->disconnect(id, reason, "");
            continue;
        }
        // Copied out of the player because closeConnection needs the name after the player has
        // been destroyed.
        std::string name;
        IPlayer* player = m_host.game().getPlayer(id);
        // Counted before the teardown: the events of the peer's own removal
        // are queued to its connection too and go with it unsent.
        if (ClientConnection* closing = getConnection(id))
            if (GameEventManager* events = closing->getGameEventManager())
                DebugMessage(DTDebug, c_serverConnectionsSource, __LINE__)
                    << "conn:" << int(id) << " (" << (player != nullptr ? printableText(player->getName()) : "")
                    << ") closing with " << events->getUnacknowledgedCount() << " of " << events->getEventsQueued()
                    << " events unacknowledged";
        // Only a network player belongs to the connection. An AI or local player under the same id
        // is left alone.
        if (player != nullptr && player->testFlags(world::c_playerIsNetwork)) {
            name = player->getName();
            // Logged while the player still exists, as the entry is made from him.
            logGameEvent("disconnectPlayer", player, {});
            DebugMessage(DTDebug, c_serverConnectionsSource, __LINE__) << "Destroying Player " << printableText(name);
            tearDownPlayer(player);
        }
        closeConnection(id, reason, name);
        DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__)
            << "Client " << int(id) << " disconnected at frame " << m_host.getServerFrame() << ", time "
            << (m_host.getNetServer() != nullptr ? m_host.getNetServer()->getTime() : 0u);
        DebugMessage(DTLog, c_serverConnectionsSource, __LINE__) << "conn:" << int(id) << " Disconnected.";
    }
}

// Kills the player, loosens him from vehicle, body and camera, and then destroys the body and the
// player, in that order. The player must not point at an object that has been destroyed.
void ServerConnections::tearDownPlayer(IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    m_hooks.killPlayer(player, false);
    // Kept aside, because clearing the body reference below would lose the object that still has
    // to be destroyed.
    world::IObject* controlled = game != nullptr ? game->getBodyObject() : nullptr;
    player->setVehicle(nullptr, -1);
    if (game != nullptr) {
        game->setBodyObject(nullptr);
        game->setDefaultVehicle(nullptr);
        game->setCameraObject(nullptr);
    }
    if (controlled != nullptr)
        m_hooks.destroyObject(controlled);
    m_hooks.destroyPlayer(player);
}

void ServerConnections::closeConnection(int32_t connectionId, int32_t reason, const std::string& text)
{
    if (getConnection(connectionId) == nullptr)
        return;
    DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__) << "Erasing connection " << connectionId << " from the connectionmap";
    // Destroys the connection object, so pointers from getConnection end here. The range check in
    // the lookup above makes the cast exact.
    m_connections.erase(uint8_t(connectionId));
    // What is kept under this id goes with it: held datagrams, debug numbers and what the hook
    // forgets. A later client given the same number would otherwise inherit them.
    m_heldDatagrams.erase(std::remove_if(m_heldDatagrams.begin(), m_heldDatagrams.end(),
                                         [connectionId](const HeldDatagram& held) { return held.connectionId == connectionId; }),
                          m_heldDatagrams.end());
    m_debugNumbers.erase(connectionId);
    m_hooks.forgetConnection(connectionId);
    if (m_host.getNetServer() != nullptr)
        m_host.getNetServer()->disconnect(connectionId, reason, text);
}

// ---- the server interface ----

void ServerConnections::enableGhosting(int32_t connectionId)
{
    ClientConnection* connection = getConnection(connectionId);
    if (connection == nullptr)
        return;
    DebugMessage(DTLog, c_serverConnectionsSource, __LINE__) << "conn:" << connectionId << " Ghosting is enabled";
    connection->setGhostingEnabled(true);
}

void ServerConnections::forceObjectInScope(int32_t connectionId, int32_t networkId)
{
    GhostManager* ghosts = getGhostManager(connectionId);
    // Network ids are 16 bits wide and 0 means none. A larger value would be cut by the cast below
    // and name a different object.
    if (ghosts == nullptr || io::networkManager == nullptr || networkId <= 0 || networkId > 0xffff)
        return;
    world::IObject* object = io::networkManager->getObject(uint16_t(networkId));
    if (object == nullptr) {
        // The id is registered without a world object, so there is no tree to walk and only the id
        // itself is forced.
        if (io::networkManager->getDescriptor(uint16_t(networkId)) != nullptr)
            ghosts->forceInScope(uint16_t(networkId));
        return;
    }
    // Walks the object and all its descendants with a stack of its own. An object without a
    // network id is not forced, but its children are still visited.
    std::vector<world::IObject*> pending{object};
    while (!pending.empty()) {
        world::IObject* next = pending.back();
        pending.pop_back();
        if (uint16_t id = networkIdOfObject(next); id != 0)
            ghosts->forceInScope(id);
        for (world::IObject* child = next->getFirstChild(); child != nullptr; child = child->getNextSibling())
            pending.push_back(child);
    }
}

// Gives "" for an unknown player, "bot" for an AI player, and "localhost" for the server's own
// player or when no usable address is to be had. Otherwise it is the address with its port.
std::string ServerConnections::getPlayerAddress(int32_t playerId)
{
    IPlayer* player = m_host.game().getPlayer(playerId);
    if (player == nullptr)
        return "";
    if (player->testFlags(world::c_playerIsAi))
        return "bot";
    std::string text;
    if (!player->testFlags(world::c_playerIsNetwork) || m_host.getNetServer() == nullptr ||
        !m_host.getNetServer()->getAddressText(playerId, text))
        return "localhost";
    int a = 0, b = 0, c = 0, d = 0, port = 0;
    // All five numbers must be read. A text without a port gives 4 and ends as "localhost".
    if (std::sscanf(text.c_str(), "%d.%d.%d.%d:%d", &a, &b, &c, &d, &port) != 5)
        return "localhost";
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, "%d.%d.%d.%d:%d", a, b, c, d, port);
    return formatted;
}

// ---- the content check ----

void ServerConnections::checkContent(int32_t connectionId, uint32_t clientChecksum)
{
    ClientConnection* connection = getConnection(connectionId);
    if (connection == nullptr)
        return;
    DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__)
        << "Got CrcAck from client " << clientChecksum << " server " << m_contentChecksum;
    IGameApplication* app = getGameApplication();
    const int mode = app != nullptr ? app->getServerContentCheck() : 0;
    const bool dedicated = app != nullptr && app->isDedicatedServer();
    const std::vector<uint32_t> stored = app != nullptr ? app->getContentCrcs(m_host.settings().getModName()) : std::vector<uint32_t>();
    bool passed = true;
    if (mode == 1) {
        if (!dedicated) {
            passed = clientChecksum == m_contentChecksum;
            if (passed)
                DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__) << "non-dedicated: local crc matches remote";
        } else {
            // In mode 1 a dedicated server accepts only the first stored checksum. With an empty
            // list nobody passes.
            passed = !stored.empty() && stored.front() == clientChecksum;
            if (passed)
                DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__) << "dedicated: stored crc matches remote";
        }
    } else if (mode == 2) {
        // In mode 2 any stored checksum will do, and a server that is not dedicated tries its own
        // first. With a stored list of A and B, a client sending B passes here, but would fail on
        // a dedicated server in mode 1.
        passed = !dedicated && clientChecksum == m_contentChecksum;
        if (passed)
            DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__) << "non-dedicated: local crc matches remote";
        for (size_t i = 0; !passed && i < stored.size(); ++i) {
            passed = stored[i] == clientChecksum;
            if (passed)
                DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__) << "non-dedicated: local crc matches remote (m)";
            else
                DebugMessage(DTWarning, c_serverConnectionsSource, __LINE__) << "non-dedicated: crc fail " << stored[i];
        }
    }
    connection->setContentCheckPassed(passed);
}

void ServerConnections::sendEventToReady(GameEvent& event)
{
    for (auto& entry : m_connections)
        if (entry.second->isReady())
            entry.second->getGameEventManager()->sendEvent(&event);
}

ServerConnections::ServerConnections(ServerHost& host)
    : ServerPart(host), m_maxDatagramsPerFrame(c_maxDatagramsPerFrame)
{
}

// Defined here because destroying the map's owned connections needs the full ClientConnection
// type.
ServerConnections::~ServerConnections() = default;

// At least 1: with 0 each datagram would be held and none ever handled.
void ServerConnections::setMaxDatagramsPerFrame(int32_t count) { m_maxDatagramsPerFrame = std::max(count, 1); }

void ServerConnections::releaseReceiveBuffer()
{
    // clear alone keeps the memory, so shrink_to_fit asks for its release. The receive loop writes
    // into this buffer, so it must not run again until the buffer has been given its size back.
    m_receiveBuffer.clear();
    m_receiveBuffer.shrink_to_fit();
}

// The way to close a connection from code that is still using it or walking the map. It takes
// effect at the end of the next receive pass, or of the one now running.
void ServerConnections::queueDisconnect(int32_t connectionId, int32_t reason)
{
    m_disconnectList.emplace_back(uint8_t(connectionId), reason);
}

// ---- the host settings whose change reaches a running server ----

void ServerConnections::setPassword(const std::string& password)
{
    m_host.settings().m_password = password;
    io::NetServer* transport = m_host.getNetServer();
    if (transport != nullptr && !transport->setPassword(password))
        DebugMessage(DTWarning, c_hostSettingsSource, __LINE__)
            << "The server password stays: a new one is at most " << io::NetServer::c_maxPasswordLength
            << " characters";
}

void ServerConnections::setReservedSlots(const std::string& password, int32_t slots)
{
    HostSettings& settings = m_host.settings();
    settings.m_reservedPassword = password;
    settings.m_reservedSlots = slots;
    io::NetServer* transport = m_host.getNetServer();
    if (transport != nullptr && !transport->setReservedPassword(password, slots))
        DebugMessage(DTWarning, c_hostSettingsSource, __LINE__)
            << "No reserved slots: their password is longer than " << io::NetServer::c_maxPasswordLength
            << " characters";
}

void ServerConnections::setBandwidthChokeLimit(int32_t bytesPerSecond)
{
    m_host.settings().m_bandwidthLimit = bytesPerSecond;
    // Acts at once, but by one step per connection. The timer's repeated checks do the rest.
    checkBandwidth();
}

void ServerConnections::setMaxAllowedConnectionType(int32_t type)
{
    // A maximum outside the table is ignored, since SetConnectionType would refuse each type
    // lowered to it.
    if (type < CTConnecting || type >= CTNumTypes)
        return;
    m_host.settings().m_maxAllowedConnectionType = type;
    // The maximum is stored before this loop because SetConnectionType compares with it. Raising
    // the maximum changes no existing connection. Lowering it moves down those above it.
    for (auto& [id, connection] : m_connections)
        if (connection->getConnectionType() > type)
            SetConnectionType(id, type);
}

void ServerConnections::setAllowNoseCam(bool on)
{
    m_host.settings().m_allowNoseCam = on;
    // After the assignment, because the event is built from the stored settings. The other two
    // view settings below follow the same order.
    sendRoundStatus();
}

void ServerConnections::setExternalViews(bool on)
{
    m_host.settings().m_externalViews = on;
    sendRoundStatus();
}

void ServerConnections::setCrossHairCenterPoint(bool on)
{
    m_host.settings().m_crossHairCenterPoint = on;
    sendRoundStatus();
}

} // namespace tovi::tw
