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
#include "TWMultiPlayer/ServerVotes.h"
#include "TWMultiPlayer/ServerChat.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerDamage.h"
#include "TWMultiPlayer/ServerRounds.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_gameServerSource = "TWMainNewRend\\GameServer";
constexpr int32_t c_maxServerPlayers = 64;

void runScript(const std::string& path)
{
    if (io::mainConsole == nullptr)
        return;
    std::string result;
    io::mainConsole->run(path, {}, result);
}

} // namespace

bool PeriodTimer::advance(float seconds)
{
    m_accumulated += seconds;
    if (m_accumulated <= m_period)
        return false;
    m_accumulated = 0.0f;
    return true;
}

ActionBuffer* GameServer::actionBufferOf(IPlayer* player)
{
    TWPlayer* gamePlayer = TWPlayer::from(player);
    return gamePlayer != nullptr ? gamePlayer->getActionBuffer() : nullptr;
}

GameServer::GameServer()
    : m_ghosts(std::make_unique<ServerGhosts>(*this)),
      m_objects(std::make_unique<ServerObjects>(*this, m_createdObjects)),
      m_score(std::make_unique<ServerScore>(*this)),
      m_votes(std::make_unique<ServerVotes>(*this)),
      m_chat(std::make_unique<ServerChat>(*this)),
      m_damage(std::make_unique<ServerDamage>(*this)),
      m_rounds(std::make_unique<ServerRounds>(*this)),
      m_connectionsPart(std::make_unique<ServerConnections>(*this)),
      m_administration(std::make_unique<ServerAdministration>(*this)),
      m_players(std::make_unique<ServerPlayers>(*this))
{
    // A part calls only the parts below it; what it needs of a higher one
    // goes through the hooks wired here.
    const auto killPlayer = [this](IPlayer* player, bool noMessage) { m_rounds->killPlayer(player, noMessage); };
    m_connectionsPart->setHooks({
        .killPlayer = killPlayer,
        .destroyObject = [this](IObject* object) { m_objects->destroyObject(object); },
        .destroyPlayer = [this](IPlayer* player) { m_players->destroyPlayer(player); },
        .forgetConnection = [this](int32_t connectionId) { m_chat->forgetConnection(connectionId); },
        .updateGhosts = [this](int32_t connectionId, ClientConnection& connection) {
            m_ghosts->updateGhosts(connectionId, connection);
        },
    });
    m_players->setHooks({
        .spawnPlayer = [this](IPlayer* player) { return m_rounds->spawnPlayer(player); },
        .killPlayer = killPlayer,
        .banTeamKillerOnLeave = [this](IPlayer* player) { m_administration->banTeamKillerOnLeave(player); },
    });
    m_votes->setHooks({.banAddress = [this](const std::string& address, const std::string& duration) {
        m_administration->addAddressToBanList(address, duration);
    }});
    m_score->setHooks({.campaign = [this]() -> const CampaignState& { return m_rounds->campaign(); }});
    m_damage->setHooks({.killPlayer = killPlayer});
    registerGameEventTypes();
    world::setCurrentGame(static_cast<Game*>(this));
    installShotQueries();
    installAIQueries();
}

GameServer::~GameServer()
{
    removeShotQueries();
    removeAIQueries();
    stopServer();
    if (world::getCurrentGame() == static_cast<IGame*>(static_cast<Game*>(this)))
        world::setCurrentGame(nullptr);
}

IBase* GameServer::queryInterface(uint32_t iid)
{
    if (iid == c_iidGameServerAlias)
        return static_cast<IGameServer*>(this);
    if (iid == world::IGameRemoteAdministration::c_iid)
        return &m_remoteAdministration;
    return CountedGame::queryInterface(iid);
}

bool GameServer::init()
{
    Game::init();
    setIsAiLevel(false);
    clock().setTicks(0);
    m_round = RoundSettings{};
    m_rounds->reset();
    setRoundState(c_roundStatePreRound);
    m_round.minimumReached = isAiLevel();
    return true;
}

// A destroyed object whose time is up: a networked one must leave the
// network manager (which holds it by pointer) and the clients with it.
void GameServer::destroyObjects(IObject* object) { m_objects->destroyObject(object); }

// ---- the damage rules the game base calls ----

void GameServer::handleProjectileDamage(IObject* projectile, IObject* other, const Vec3* velocity, const Vec3* normal,
                                        const Vec3* relativePosition, int32_t ownMaterial, int32_t otherMaterial)
{
    m_damage->handleProjectileDamage(projectile, other, velocity, normal, relativePosition, ownMaterial, otherMaterial);
}

void GameServer::handleCollisionDamage(IObject* other, IObject* object, const Vec3* velocity, const Vec3* normal,
                                       const Vec3* relativePosition, int32_t otherMaterial, int32_t ownMaterial)
{
    m_damage->handleCollisionDamage(other, object, velocity, normal, relativePosition, otherMaterial, ownMaterial);
}

void GameServer::explosion(const Vec3& center, float radius, int32_t material, float damage, int32_t attacker,
                           world::IArmor* sparedArmor, int32_t attackerTeam, int32_t weapon, float force,
                           IObject* ignoredObject, float verticalScale, bool teamKillFlag, bool noStatistics)
{
    m_damage->explosion(center, radius, material, damage, attacker, sparedArmor, attackerTeam, weapon, force,
                        ignoredObject, verticalScale, teamKillFlag, noStatistics);
}

bool GameServer::applyDamage(IObject* object, float damage, int32_t attacker, int32_t attackerTeam, int32_t weapon,
                             const Vec3& position, int32_t value, bool kickBackAllowed, bool teamKillsCount)
{
    return m_damage->applyDamage(object, damage, attacker, attackerTeam, weapon, position, value, kickBackAllowed,
                                 teamKillsCount);
}

// ---- the network manager's reports ----

void GameServer::onDescriptorAdded(io::NetworkableDescriptor* descriptor) { m_ghosts->onDescriptorAdded(descriptor); }

void GameServer::onDescriptorRemoved(io::NetworkableDescriptor* descriptor) { m_ghosts->onDescriptorRemoved(descriptor); }

void GameServer::onGlobalDescriptorAdded(io::NetworkableDescriptor* descriptor)
{
    m_ghosts->onGlobalDescriptorAdded(descriptor);
}

Game::IObject* GameServer::createObjectOnAllClients(world::IObjectTemplate* objectTemplate, const Vec3& position,
                                                    const Vec3& rotation)
{
    return m_objects->createObjectOnAllClients(objectTemplate, position, rotation, false, 0);
}

void GameServer::printMessage(const std::string& text)
{
    DebugMessage(DTInfo, c_gameServerSource, __LINE__) << text;
}

int32_t GameServer::setMaxNrOfPlayers(int32_t count)
{
    const int32_t limit = Game::setMaxNrOfPlayers(std::min(count, c_maxServerPlayers));
    // A running transport takes the new limit at once.
    if (m_netServer != nullptr)
        m_netServer->setMaxConnections(uint32_t(std::max(getMaxNrOfPlayers(), 0)));
    return limit;
}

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
        transport->release();
        return nullptr;
    }
    transport->setMaxConnections(uint32_t(std::max(getMaxNrOfPlayers(), 0)));
    transport->setReconnectPassword(getReconnectPassword(), m_reconnectSlots);
    // Connections must ask for a player in time (handleCreatePlayer reports them).
    transport->setJoinDeadline(io::NetServer::c_joinDeadline);
    return transport;
}

bool GameServer::StartServer(const std::string& address, int32_t port, const std::string& password,
                             int32_t scriptMode)
{
    DebugMessage(DTDebug, c_gameServerSource, __LINE__) << "StartServer";
    if (m_netServer != nullptr) {
        DebugMessage(DTWarning, c_gameServerSource, __LINE__) << "Server is already up and running.";
        return false;
    }
    m_password = password;
    m_netServer = createTransport(password);
    if (m_netServer == nullptr)
        return false;
    m_connectionsPart->setReceiveBufferSize(m_netServer->getMaxPacketSize());
    host();
    registerNetworkedObjects();
    m_connectionsPart->setTemplateChecksum(templateChecksum());
    if (m_netServer->init(address, port, true) != io::PROk) {
        m_netServer->release();
        m_netServer = nullptr;
        return false;
    }
    if (m_reservedSlots > 0)
        m_netServer->setReservedPassword(m_reservedPassword, m_reservedSlots);
    m_connectionsPart->clearDisconnects();
    DebugMessage(DTWarning, c_gameServerSource, __LINE__) << "Server is up and running";
    m_port = port;
    m_startTime = m_netServer->getTime();
    if (!m_mapName.empty() && isAiLevel())
        runScript(m_mapName + (scriptMode == 2 ? "SinglePlayer/Bots.con" : "SinglePlayer/Skirmish.con"));
    if (IGameApplication* app = getGameApplication()) {
        if (app->isDedicatedServer())
            runScript(app->getReadPath("Settings/ServerAutoexec.con"));
        app->applyBloodSetting();
    }
    return true;
}

void GameServer::stopServer()
{
    m_connectionsPart->releaseReceiveBuffer();
    if (m_netServer == nullptr)
        return;
    m_netServer->shutdown();
    m_netServer->release();
    m_netServer = nullptr;
}

void GameServer::setPassword(const std::string& password)
{
    m_password = password;
    if (m_netServer != nullptr && !m_netServer->setPassword(password))
        DebugMessage(DTWarning, c_gameServerSource, __LINE__)
            << "The server password stays: a new one is at most " << io::NetServer::c_maxPasswordLength
            << " characters";
}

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
    IGameApplication* app = getGameApplication();
    if (app == nullptr || app->isDedicatedServer() ||
        (app->getServerContentCheck() == 0 && !app->isContentCrcRequested()))
        return;
    uint32_t textureValue = 0;
    uint32_t consoleValue = 0;
    m_connectionsPart->setContentChecksum(computeContentChecksum(textureValue, consoleValue));
    DebugMessage(DTWarning, c_gameServerSource, __LINE__)
        << "non-dedicated server using crc: texture=" << textureValue << " console=" << consoleValue;
    DebugMessage(DTWarning, c_gameServerSource, __LINE__) << "QXV: local Content Crc32 : " << m_connectionsPart->getContentChecksum();
    if (app->isContentCrcRequested())
        app->writeContentCrc(m_connectionsPart->getContentChecksum());
}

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
        networkable->setObject(nullptr);
        DebugMessage(DTDebug, c_gameServerSource, __LINE__) << "Adding networkable for " << name;
        networkable->setBasePriority(-1.0f);
        io::networkManager->addNetworkable(networkable);
    }
}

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

void GameServer::update(int32_t ticks, float tickLength)
{
    const int32_t n = ticks > c_maxTicksPerFrame ? 1 : std::max(ticks, 0);
    feedLocalInput(n);
    m_connectionsPart->ProcessReceivedPackets();
    for (int32_t i = 0; i < n; ++i)
        worldTick(tickLength);
    m_ghosts->UpdateStateMasks();
    m_votes->updateVotes();
    // The vote display shows its next queued entry on each firing once it exists.
    if (m_voteDisplayTimer.advance(tickLength))
        ++m_voteDisplayCount;
    if (m_netServer != nullptr)
        m_netServer->expireBans();
    const double now = io::getTime();
    const float dt = m_hadFrame ? float(now - m_previousFrameTime) : 0.0f;
    m_connectionsPart->updateConnectionTimers(dt);
    m_connectionsPart->ProcessGameState(dt);
    m_previousFrameTime = now;
    m_hadFrame = true;
    trimActionBuffers();
    for (auto& entry : m_playerInputs)
        entry.second.clear();
    for (auto it = m_removalList.begin(); it != m_removalList.end();) {
        IPlayer* player = it->get();
        if (getPlayer(player->getId()) != player) {
            it = m_removalList.erase(it);
            continue;
        }
        if (isAlive(player)) {
            DebugMessage(DTWarning, c_gameServerSource, __LINE__)
                << "Player " << printableText(player->getName()) << " is alive and is to be removed.";
            ++it;
            continue;
        }
        destroyPlayer(player->getId());
        it = m_removalList.erase(it);
    }
}

void GameServer::addToRemovalList(IPlayer* player)
{
    if (player == nullptr || std::any_of(m_removalList.begin(), m_removalList.end(),
                                         [player](const kov2::RefPtr<IPlayer>& listed) { return listed.get() == player; }))
        return;
    player->addRef();
    m_removalList.emplace_back(player);
}

void GameServer::feedLocalInput(int32_t n)
{
    const io::PlayerInput neutral;
    for (auto it = m_playerInputs.begin(); it != m_playerInputs.end();) {
        IPlayer* player = getPlayer(it->first);
        if (player == nullptr) {
            it = m_playerInputs.erase(it);
            continue;
        }
        ActionBuffer* buffer = actionBufferOf(player);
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

void GameServer::setReservedSlots(const std::string& password, int32_t slots)
{
    m_reservedPassword = password;
    m_reservedSlots = slots;
    if (m_netServer != nullptr && !m_netServer->setReservedPassword(password, slots))
        DebugMessage(DTWarning, c_gameServerSource, __LINE__)
            << "No reserved slots: their password is longer than " << io::NetServer::c_maxPasswordLength
            << " characters";
}

void GameServer::setMaxNameTagDistance(float distance, float scope)
{
    m_maxNameTagDistance = distance;
    m_maxNameTagDistanceScope = scope;
    if (IGameApplication* app = getGameApplication())
        app->limitNameTagDistance(distance, scope);
}

void GameServer::removeLocalPlayer(int32_t playerId) { destroyPlayer(getPlayer(playerId)); }

void GameServer::setTimeBeforeRestartMap(float seconds)
{
    m_round.timeBeforeRestartMap = std::clamp(seconds, 1.0f, 30.0f);
    m_round.restartCountdown = m_round.timeBeforeRestartMap;
}

void GameServer::setDelayBeforeStartingGame(float seconds)
{
    m_round.startCountdown = seconds;
    m_round.delayBeforeStartingGame = seconds;
    m_round.roundDelayBeforeStartingGame = seconds;
}

void GameServer::setSpawnWaveTime(float seconds)
{
    m_round.spawnWaveTime = seconds;
    m_round.spawnWaveCountdown = seconds;
}

void GameServer::setNrOfRounds(int32_t rounds)
{
    m_round.nrOfRounds = rounds;
    m_round.roundsLeft = rounds;
}

void GameServer::setNrOfTKToKick(float count) { m_round.nrOfTKToKick = count < 0.0f ? 0.0f : count; }

// ---- settings every connection hears ----

void GameServer::setRoundState(int32_t state)
{
    setState(state);
    m_connectionsPart->sendGameStatus(state, "", "");
}

void GameServer::setAllowNoseCam(bool on)
{
    m_allowNoseCam = on;
    m_connectionsPart->sendRoundStatus();
}

void GameServer::setExternalViews(bool on)
{
    m_externalViews = on;
    m_connectionsPart->sendRoundStatus();
}

void GameServer::setCrossHairCenterPoint(bool on)
{
    m_crossHairCenterPoint = on;
    m_connectionsPart->sendRoundStatus();
}

int32_t GameServer::setTimeLimit(int32_t seconds)
{
    Game::setTimeLimit(seconds);
    m_connectionsPart->sendRoundStatus();
    return seconds;
}

void GameServer::setMaxAllowedConnectionType(int32_t type)
{
    if (type < CTConnecting || type >= CTNumTypes)
        return;
    m_maxAllowedConnectionType = type;
    for (auto& [id, connection] : m_connectionsPart->getConnections())
        if (connection->getConnectionType() > type)
            m_connectionsPart->SetConnectionType(id, type);
}

void GameServer::setBandwidthChokeLimit(int32_t bytesPerSecond)
{
    m_bandwidthLimit = bytesPerSecond;
    m_connectionsPart->checkBandwidth();
}

// The console's voting time is the votes' own.
float GameServer::getVotingTime() { return m_votes->getVotingTime(); }

void GameServer::setVotingTime(float seconds) { m_votes->setVotingTime(seconds); }

// ---- the players' part ----

Game::IPlayer* GameServer::addPlayer(const std::string& name, int32_t team, int32_t id, const Vec3& position,
                                     const Vec3& rotation, bool ai)
{
    return m_players->addPlayer(name, team, id, position, rotation, ai);
}

int32_t GameServer::addLocalPlayer(const std::string& name, int32_t team) { return m_players->addLocalPlayer(name, team); }

bool GameServer::destroyPlayer(IPlayer* player) { return m_players->destroyPlayer(player); }

bool GameServer::changePlayerName(int32_t playerId, const std::string& name)
{
    return m_players->changePlayerName(playerId, name);
}

bool GameServer::changePlayerName(const std::string& name) { return m_players->changePlayerName(name); }

void GameServer::setTeam(IPlayer* player, int32_t team) { m_players->setTeam(player, team); }

bool GameServer::movePlayerIntoObject(IPlayer* player, IObject* object)
{
    return m_players->movePlayerIntoObject(player, object);
}

// ---- the rounds' part: what the game base asks of it ----

void GameServer::killPlayer(IPlayer* player) { m_rounds->killPlayer(player, false); }

bool GameServer::killPlayerById(int32_t playerId) { return m_rounds->killPlayerById(playerId); }

int32_t GameServer::getCampaignScores() { return m_rounds->campaign().score; }

int32_t GameServer::getMissionNr() { return m_rounds->campaign().mission; }

bool GameServer::spawnPlayer(IPlayer* player) { return m_rounds->spawnPlayer(player); }

bool GameServer::spawnPlayerById(int32_t playerId) { return m_rounds->spawnPlayerById(playerId); }

int32_t GameServer::pickUp(IObject* item, IPlayer* player, IObject* soldier)
{
    return m_rounds->pickUp(item, player, soldier);
}

bool GameServer::isVoteEnabled(world::VoteType type, int32_t team) { return m_administration->isVoteEnabled(type, team); }

void GameServer::setVoteEnabled(world::VoteType type, int32_t team, bool enabled)
{
    m_administration->setVoteEnabled(type, team, enabled);
}

float GameServer::getVoteMajority(world::VoteType type, int32_t team)
{
    return m_administration->getVoteMajority(type, team);
}

void GameServer::setVoteMajority(world::VoteType type, int32_t team, float majority)
{
    m_administration->setVoteMajority(type, team, majority);
}

void GameServer::runNextLevel() { m_administration->runNextLevel(); }

bool GameServer::addAddressToBanList(const std::string& address, const std::string& duration)
{
    return m_administration->addAddressToBanList(address, duration);
}

bool GameServer::getBanList(std::vector<std::string>& entries) { return m_administration->getBanList(entries); }

std::string GameServer::listPlayers() { return m_administration->listPlayers(); }

bool GameServer::spawnObjectAt(const std::string& templateName, const Vec3& position, const Vec3& rotation)
{
    return m_administration->spawnObjectAt(templateName, position, rotation);
}

void GameServer::enableGhosting(int32_t connectionId) { m_connectionsPart->enableGhosting(connectionId); }

void GameServer::forceObjectInScope(int32_t connectionId, int32_t networkId)
{
    m_connectionsPart->forceObjectInScope(connectionId, networkId);
}

} // namespace tovi::tw

