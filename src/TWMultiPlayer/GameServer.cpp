/*
 * Runs a hosted game from start to stop: it opens the network transport, loads the level, and
 * moves the world on once per frame. The actual work lies in parts such as rounds, players,
 * connections and votes, which share the round settings and reach higher parts through hooks set
 * in the constructor. StartServer prepares level, objects and checksums before the transport
 * begins to listen. From then on update is the frame's path: local input, received packets, world
 * ticks, state out to the clients, and last the players waiting for removal.
 */
#include "TWMultiPlayer/GameServer.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/EventLogger.h"
#include "TWGame/GameApplication.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/ClientSession.h"
#include "TWMultiPlayer/GameEvent.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerGhosts.h"
#include "TWMultiPlayer/ServerObjects.h"
#include "TWMultiPlayer/ServerScore.h"
#include "TWMultiPlayer/ServerStatistics.h"
#include "TWMultiPlayer/ServerVotes.h"
#include "TWMultiPlayer/ServerChat.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerDamage.h"
#include "TWMultiPlayer/ServerRounds.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_gameServerSource = "TWMainNewRend\\GameServer";
// Hard limit on the player count: a request for 100 ends up as 64.
constexpr int32_t c_maxServerPlayers = 64;

// Runs a console script and drops its output text. Without a console nothing happens, so callers
// need not check for one.
void runScript(const std::string& path)
{
    if (io::mainConsole == nullptr)
        return;
    std::string result;
    io::mainConsole->run(path, {}, result);
}

} // namespace

// Returns true once the summed time goes past the period, then starts again from zero. With a
// period of 1.0 and steps of 0.4 the third call fires at 1.2, and the extra 0.2 is not carried
// over. A single long step also fires just once.
bool PeriodTimer::advance(float seconds)
{
    m_accumulated += seconds;
    if (m_accumulated <= m_period)
        return false;
    m_accumulated = 0.0f;
    return true;
}

// Null if the player is no TWPlayer, so callers have to test the result.
ActionBuffer* GameServer::actionBufferOf(IPlayer* player)
{
    TWPlayer* gamePlayer = TWPlayer::from(player);
    return gamePlayer != nullptr ? gamePlayer->getActionBuffer() : nullptr;
}

// Base classes are built before members, so ServerHost receives references to m_round and m_parts
// before these exist. It may bind them but must not read through them in its constructor. The same
// holds for the parts: one being built cannot rely on its siblings.
GameServer::GameServer()
    : ServerHost(static_cast<Game&>(*this), *this, m_round, m_parts),
      m_parts{std::make_unique<ServerGhosts>(*this), std::make_unique<ServerObjects>(*this, m_createdObjects),
              std::make_unique<ServerScore>(*this), std::make_unique<ServerVotes>(*this),
              std::make_unique<ServerChat>(*this), std::make_unique<ServerDamage>(*this),
              std::make_unique<ServerRounds>(*this), std::make_unique<ServerConnections>(*this),
              std::make_unique<ServerAdministration>(*this), std::make_unique<ServerPlayers>(*this)},
      m_statistics(std::make_unique<ServerStatistics>(*this))
{
    // A part calls only the parts below it; what it needs of a higher one
    // goes through the hooks wired here.
    const auto killPlayer = [this](IPlayer* player, bool noMessage) { rounds().killPlayer(player, noMessage); };
    // The hooks capture this and look the target part up on each call, so they are valid only
    // while the game lives. One killPlayer lambda serves connections, players and damage, which
    // keeps every death on the path through rounds.
    connections().setHooks({
        .killPlayer = killPlayer,
        .destroyObject = [this](IObject* object) { objects().destroyObject(object); },
        .destroyPlayer = [this](IPlayer* player) { players().destroyPlayer(player); },
        .forgetConnection = [this](int32_t connectionId) { chat().forgetConnection(connectionId); },
        .updateGhosts = [this](int32_t connectionId, ClientConnection& connection) {
            ghosting().updateGhosts(connectionId, connection);
        },
    });
    players().setHooks({
        .spawnPlayer = [this](IPlayer* player) { return rounds().spawnPlayer(player); },
        .killPlayer = killPlayer,
        .banTeamKillerOnLeave = [this](IPlayer* player) { administration().banTeamKillerOnLeave(player); },
    });
    votes().setHooks({.banAddress = [this](const std::string& address, const std::string& duration) {
        administration().addAddressToBanList(address, duration);
    }});
    // The return type is spelled out because a lambda would otherwise deduce a plain CampaignState
    // and return a copy instead of the reference.
    score().setHooks({.campaign = [this]() -> const CampaignState& { return rounds().campaign(); }});
    damage().setHooks({.killPlayer = killPlayer});
    registerGameEventTypes();
    // Done after the parts exist and are wired, since from here on code elsewhere can reach this
    // game through the global pointer.
    world::setCurrentGame(static_cast<Game*>(this));
    installShotQueries();
    installAIQueries();
}

// Takes back what the constructor installed. The queries go first, while the parts they may reach
// are still there, and stopServer covers a game that is destroyed while running.
GameServer::~GameServer()
{
    removeShotQueries();
    removeAIQueries();
    stopServer();
    // Cleared only if it still points here; a game that has since made itself current is left in
    // place. The casts go through Game to IGame because base subobjects may have different
    // addresses.
    if (world::getCurrentGame() == static_cast<IGame*>(static_cast<Game*>(this)))
        world::setCurrentGame(nullptr);
}

// Resolves an interface id from the cheapest answer to the most general: the server's own ids, the
// remote administration, the parts, then the base class. The list of parts is built in full before
// the loop starts, so each listed part is asked, and the first non-null answer in list order wins.
IBase* GameServer::queryInterface(uint32_t iid)
{
    if (iid == c_iidGameServerAlias)
        return static_cast<IGameServer*>(this);
    // The world's objects ask whether they run on the server every frame; no
    // part answers this id, so the search over the parts is skipped.
    if (iid == IGameServer::c_iid)
        return static_cast<IGameServer*>(this);
    if (iid == world::IGameRemoteAdministration::c_iid)
        return &m_remoteAdministration;
    // Each part answers the ids of the interfaces it implements.
    for (IBase* own : {administration().ownInterface(iid), ghosting().ownInterface(iid),
                       connections().ownInterface(iid), damage().ownInterface(iid), objects().ownInterface(iid),
                       players().ownInterface(iid), score().ownInterface(iid), chat().ownInterface(iid)})
        if (own != nullptr)
            return own;
    return CountedGame::queryInterface(iid);
}

// Puts the game back to its state before a first round. The settings and the rounds part are reset
// before setRoundState, because that call also reports the state to the connections.
bool GameServer::init()
{
    Game::init();
    setIsAiLevel(false);
    setDesertionLimit(c_desertionLimit);
    clock().setTicks(0);
    m_round = RoundSettings{};
    rounds().reset();
    setRoundState(c_roundStatePreRound);
    m_round.minimumReached = isAiLevel();
    return true;
}

// Renames the first local player. Returns false if there is none, as on a server without a player
// of its own.
bool GameServer::changePlayerName(const std::string& name)
{
    IPlayer* local = firstLocalPlayer();
    return local != nullptr && players().changePlayerName(local->getId(), name);
}

void GameServer::printMessage(const std::string& text)
{
    DebugMessage(DTInfo, c_gameServerSource, __LINE__) << text;
}

// Caps the request, lets the base class decide, and returns the base's answer, which can differ
// from count.
int32_t GameServer::setMaxNrOfPlayers(int32_t count)
{
    const int32_t limit = Game::setMaxNrOfPlayers(std::min(count, c_maxServerPlayers));
    // A running transport takes the new limit at once.
    if (m_netServer != nullptr)
        m_netServer->setMaxConnections(uint32_t(std::max(getMaxNrOfPlayers(), 0)));
    return limit;
}

// Creates and configures a transport without opening it. The caller takes over the reference and
// must release it; null means that creation failed, and the reason has been logged.
kov2::io::NetServer* GameServer::createTransport(const std::string& password)
{
    auto* transport = new (std::nothrow) io::NetServer();
    if (transport == nullptr) {
        DebugMessage(DTError, c_gameServerSource, __LINE__) << "Failed to create server instance";
        return nullptr;
    }
    transport->setGameVersion(c_gameVersion);
    // A password the transport refuses would leave the server open to all.
    if (!transport->setPassword(password)) {
        DebugMessage(DTError, c_gameServerSource, __LINE__)
            << "The server password is longer than " << io::NetServer::c_maxPasswordLength << " characters";
        // Gives up the only reference, so the half-configured transport goes away before null is
        // returned.
        transport->release();
        return nullptr;
    }
    transport->setMaxConnections(uint32_t(std::max(getMaxNrOfPlayers(), 0)));
    transport->setReconnectPassword(getReconnectPassword(), m_reconnectSlots);
    // Connections must ask for a player in time (handleCreatePlayer reports them).
    transport->setJoinDeadline(io::NetServer::c_joinDeadline);
    return transport;
}

// Order matters here. The transport is created first because its packet size sets the receive
// buffer; the level is loaded next, since it brings the objects that are registered and
// checksummed; init comes after that, so no client connects to a half-prepared game. A false
// result leaves m_netServer as it was on entry.
bool GameServer::StartServer(const std::string& address, int32_t port, const std::string& password,
                             int32_t scriptMode)
{
    DebugMessage(DTDebug, c_gameServerSource, __LINE__) << "StartServer";
    // A running server is left untouched; a restart has to go through stopServer first.
    if (m_netServer != nullptr) {
        DebugMessage(DTWarning, c_gameServerSource, __LINE__) << "Server is already up and running.";
        return false;
    }
    m_password = password;
    m_netServer = createTransport(password);
    if (m_netServer == nullptr)
        return false;
    connections().setReceiveBufferSize(m_netServer->getMaxPacketSize());
    // Loads the level if that has not been done yet, which is why the objects can be registered on
    // the next line.
    host();
    registerNetworkedObjects();
    connections().setTemplateChecksum(templateChecksum());
    // On failure the transport is dropped and the pointer cleared, so that StartServer can be
    // tried again with another port. The level remains loaded, and host() will not load it a
    // second time.
    if (m_netServer->init(address, port, true) != io::PROk) {
        m_netServer->release();
        m_netServer = nullptr;
        return false;
    }
    if (m_reservedSlots > 0)
        m_netServer->setReservedPassword(m_reservedPassword, m_reservedSlots);
    connections().clearDisconnects();
    DebugMessage(DTWarning, c_gameServerSource, __LINE__) << "Server is up and running";
    m_port = port;
    // Taken from the transport's clock, so a running time has to be measured against the same
    // clock and not against io::getTime.
    m_startTime = m_netServer->getTime();
    // The name is joined without a separator, so m_mapName must end in one: "maps/a/" with mode 2
    // gives "maps/a/SinglePlayer/Bots.con", any other mode the Skirmish script.
    if (!m_mapName.empty() && isAiLevel())
        runScript(m_mapName + (scriptMode == 2 ? "SinglePlayer/Bots.con" : "SinglePlayer/Skirmish.con"));
    if (IGameApplication* app = getGameApplication()) {
        // Runs after the server is up, so the script's commands act on a running transport.
        if (app->isDedicatedServer())
            runScript(app->getReadPath("Settings/ServerAutoexec.con"));
        app->applyBloodSetting();
    }
    return true;
}

// Can be called more than once, and the destructor does so whatever the state. The receive buffer
// is released before the null test, because a failed start may have left a buffer without a
// transport.
void GameServer::stopServer()
{
    connections().releaseReceiveBuffer();
    if (m_netServer == nullptr)
        return;
    m_netServer->shutdown();
    m_netServer->release();
    // Null marks the server as stopped; StartServer and the other methods test this pointer.
    m_netServer = nullptr;
}

// Loads the level on the first call only; m_levelHosted keeps a second start from loading it
// again. The checksum and the managers are handled on each call. Returns false, and does nothing,
// without a map name.
bool GameServer::host()
{
    if (m_mapName.empty())
        return false;
    if (!m_levelHosted)
        loadLevel(m_mapName, m_modeScript, "host");
    m_levelHosted = true;
    computeHostChecksum();
    registerNetworkedManagers();
    return true;
}

// A listen server checks its clients against its own content, computed as a
// client computes it; a dedicated server checks against stored checksums.
void GameServer::computeHostChecksum()
{
    // The checksum is skipped unless the content check is on or its value was asked for.
    IGameApplication* app = getGameApplication();
    if (app == nullptr || app->isDedicatedServer() ||
        (app->getServerContentCheck() == 0 && !app->isContentCrcRequested()))
        return;
    uint32_t textureValue = 0;
    uint32_t consoleValue = 0;
    // Fills both values as output parameters; they are used for the log line alone, while the
    // combined result goes to the connections.
    connections().setContentChecksum(computeContentChecksum(textureValue, consoleValue));
    DebugMessage(DTWarning, c_gameServerSource, __LINE__)
        << "non-dedicated server using crc: texture=" << textureValue << " console=" << consoleValue;
    DebugMessage(DTWarning, c_gameServerSource, __LINE__)
        << "QXV: local Content Crc32 : " << connections().getContentChecksum();
    if (app->isContentCrcRequested())
        app->writeContentCrc(connections().getContentChecksum());
}

// Gives the spawn point and score managers a network identity. They are no world objects, so
// registerNetworkedObjects does not find them in its lists.
void GameServer::registerNetworkedManagers()
{
    if (io::networkManager == nullptr)
        return;
    const std::pair<IBase*, const char*> managers[] = {{world::spawnPointManager, "spawnPointManager"},
                                                       {world::scoreManager, "ScoreManager"}};
    for (const auto& [manager, name] : managers) {
        auto* networkable =
            manager != nullptr ? static_cast<world::Networkable*>(manager->queryInterface(world::Networkable::c_iid))
                               : nullptr;
        // A manager lives for the whole run: a later game keeps its registration.
        if (networkable == nullptr || networkable->getNetworkId() != 0)
            continue;
        // Cleared because a manager's networkable stands for no object in the world.
        networkable->setObject(nullptr);
        DebugMessage(DTDebug, c_gameServerSource, __LINE__) << "Adding networkable for " << name;
        networkable->setBasePriority(-1.0f);
        io::networkManager->addNetworkable(networkable);
    }
}

// Registers the objects of both lists that have no network id yet. An id other than 0 means
// already registered, so the method can run again after more objects appear without adding any
// twice.
void GameServer::registerNetworkedObjects()
{
    if (world::objectManager == nullptr || io::networkManager == nullptr)
        return;
    for (world::ObjectMap* list :
         {&world::objectManager->getCollidableObjects(), &world::objectManager->getNonCollidableObjects()})
        for (const auto& entry : *list) {
            world::Networkable* networkable = entry.second != nullptr ? world::networkableOf(entry.second) : nullptr;
            if (networkable != nullptr && networkable->getNetworkId() == 0)
                io::networkManager->addObject(entry.second);
        }
}

// One frame of the server. Input and packets come before the ticks so that the ticks can use them,
// and the state masks are updated after the ticks so that ProcessGameState works from the new
// world. Packets, votes and connections are served even if no tick is due.
void GameServer::update(int32_t ticks, float tickLength)
{
    // Too long a backlog is dropped instead of caught up: above c_maxTicksPerFrame a single tick
    // runs. A negative count becomes 0.
    const int32_t n = ticks > c_maxTicksPerFrame ? 1 : std::max(ticks, 0);
    feedLocalInput(n);
    connections().ProcessReceivedPackets();
    for (int32_t i = 0; i < n; ++i)
        worldTick(tickLength);
    ghosting().UpdateStateMasks();
    votes().updateVotes();
    votes().advanceVoteDisplay(tickLength);
    if (m_netServer != nullptr)
        m_netServer->expireBans();
    const double now = io::getTime();
    // The first frame has no predecessor to measure from, so its time step is 0; otherwise the
    // timers would jump by the whole clock value.
    const float dt = m_hadFrame ? float(now - m_previousFrameTime) : 0.0f;
    connections().updateConnectionTimers(dt);
    connections().ProcessGameState(dt);
    m_previousFrameTime = now;
    m_hadFrame = true;
    trimActionBuffers();
    // Empties the queues but keeps the players' entries. Input beyond this frame's ticks is
    // discarded, so it cannot pile up and arrive late.
    for (auto& entry : m_playerInputs)
        entry.second.clear();
    for (auto it = m_removalList.begin(); it != m_removalList.end();) {
        IPlayer* player = it->get();
        // The listed player may be gone already, and its id may belong to someone new. Comparing
        // the pointer and not just the id keeps the newcomer from being removed. The list's
        // reference keeps the old object valid for getId.
        if (getPlayer(player->getId()) != player) {
            it = m_removalList.erase(it);
            continue;
        }
        // A living player stays on the list and is looked at again next frame, with a warning each
        // time, until it is dead.
        if (isAlive(player)) {
            DebugMessage(DTWarning, c_gameServerSource, __LINE__)
                << "Player " << printableText(player->getName()) << " is alive and is to be removed.";
            ++it;
            continue;
        }
        // The list still holds its reference during the call; it is given up by the erase that
        // follows.
        players().destroyPlayer(player);
        it = m_removalList.erase(it);
    }
}

// Queues a player for removal at the end of an update. A null or an already listed player is
// ignored, since a second entry would bring the same player up twice.
void GameServer::addToRemovalList(IPlayer* player)
{
    if (player == nullptr || std::any_of(m_removalList.begin(), m_removalList.end(),
                                         [player](const kov2::RefPtr<IPlayer>& listed) { return listed.get() == player; }))
        return;
    // The list keeps a reference of its own, so the player outlives other owners until update has
    // dealt with the entry.
    player->addRef();
    m_removalList.emplace_back(player);
}

// Pushes exactly n actions for each local player with a buffer, one per coming tick. Missing input
// is filled with neutral: with n = 3 and two queued inputs the third action is neutral, so no key
// seems held down. With n = 0 nothing is pushed.
void GameServer::feedLocalInput(int32_t n)
{
    const io::PlayerInput neutral;
    for (auto it = m_playerInputs.begin(); it != m_playerInputs.end();) {
        IPlayer* player = getPlayer(it->first);
        if (player == nullptr) {
            // erase returns the next entry, so the loop continues without the increment at its
            // end.
            it = m_playerInputs.erase(it);
            continue;
        }
        ActionBuffer* buffer = actionBufferOf(player);
        // Computer players are passed over, so queued local input does not reach their buffers.
        if (buffer != nullptr && !player->testFlags(world::c_playerIsAi)) {
            auto queued = it->second.begin();
            for (int32_t i = 0; i < n; ++i) {
                const io::PlayerInput& input = queued != it->second.end() ? *queued++ : neutral;
                ActionEntry entry;
                entry.action = PlayerAction::fromInput(input);
                entry.sequence = m_serverFrame;
                buffer->pushWithSequence(entry);
            }
        }
        ++it;
    }
}

// Remembers both limits for the server and applies them to the local application, if there is one.
void GameServer::setMaxNameTagDistance(float distance, float scope)
{
    m_maxNameTagDistance = distance;
    m_maxNameTagDistanceScope = scope;
    if (IGameApplication* app = getGameApplication())
        app->limitNameTagDistance(distance, scope);
}

// ---- settings every connection hears ----

void GameServer::setRoundState(int32_t state)
{
    // Stored before it is announced. The two empty texts are the password and mod, which matter
    // only for a restart.
    setState(state);
    connections().sendGameStatus(state, "", "");
}

int32_t GameServer::setTimeLimit(int32_t seconds)
{
    // The new limit has to be in place first, because the round status sent next includes the time
    // limit.
    Game::setTimeLimit(seconds);
    connections().sendRoundStatus();
    return seconds;
}

// ---- the campaign's figures and the statistics ----

int32_t GameServer::getCampaignScores() { return rounds().campaign().score; }

int32_t GameServer::getMissionNr() { return rounds().campaign().mission; }

// The game keeps ownership; the pointer is valid as long as this server object.
GameStatistics* GameServer::statistics() { return m_statistics.get(); }

} // namespace tovi::tw

