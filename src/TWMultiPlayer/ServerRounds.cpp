// The server's round rules: the game-logic tick of the pre-round countdown
// and of a played round, the start tickets, the death of a player and the
// ticket settings. Tickets and scores go through the round scoring.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/EventLogger.h"
#include "TWGame/GameApplication.h"
#include "TWGame/GameEnums.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/RoundScoring.h"
#include "TWSpawnSystem/SpawnServices.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_sourcePath = "TWMultiPlayer\\ServerGameLogic";
constexpr float c_ticketShare = 0.0625f;
constexpr float c_deathCameraSpeed = 0.05f;
constexpr float c_killDamageMargin = 100000.0f;
constexpr int32_t c_vehicleActionDeath = 5;
constexpr int32_t c_vehicleActionStop = 3;
// Seconds a player may stay outside the combat area before it hurts.
constexpr float c_outsideAreaGrace = 10.0f;

bool validTeam(int32_t team) { return team == 1 || team == 2; }

// A float that fits an int32 by saturation; NaN counts as 0.
int32_t saturate(double value)
{
    if (!(value == value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

world::IArmor* armorOf(world::IObject* object)
{
    return object != nullptr ? static_cast<world::IArmor*>(world::findArmor(object)) : nullptr;
}

bool armorDestroyed(world::IObject* object)
{
    world::IArmor* armor = armorOf(object);
    return armor != nullptr && armor->isDestroyed();
}

// The server's stand-in for the score system: tickets kept here, score events in the event log.
class OwnRoundScoring final : public IRoundScoring {
public:
    explicit OwnRoundScoring(GameServer& server) : m_server(server) {}
    int32_t getTickets(int32_t team) override { return validTeam(team) ? m_tickets[team - 1] : 0; }
    void setTickets(int32_t team, int32_t tickets) override
    {
        if (validTeam(team))
            m_tickets[team - 1] = std::max(tickets, 0);
    }
    void subtractTickets(int32_t team, int32_t tickets) override
    {
        if (validTeam(team))
            m_tickets[team - 1] = std::max(saturate(double(m_tickets[team - 1]) - double(tickets)), 0);
    }
    void scoreEvent(world::IPlayer* player, int32_t type, world::IPlayer* other, int32_t, int32_t) override
    {
        IGameApplication* app = getGameApplication();
        EventLogger* log = app != nullptr ? app->getEventLogger() : nullptr;
        if (log == nullptr || !log->isOpen() || m_server.getRoundState() != GameServer::c_roundStatePlaying)
            return;
        log->beginEvent("scoreEvent", player);
        log->addEventParam("score_type", scoreTypeName(type));
        if (other != nullptr)
            log->addEventParam("victim_id", int(other->getId()));
        log->addEventParam("weapon", "(none)");
        log->endEvent();
    }

private:
    GameServer& m_server;
    int32_t m_tickets[2] = {0, 0};
};

} // namespace

const char* scoreTypeName(int32_t type)
{
    static constexpr const char* c_names[] = {"FlagCapture", "Attack",   "Defence", "Kill",      "Death",
                                              "DeathNoMsg",  "TK",       "Spawned", "Objective", "ObjectiveTK"};
    return type >= 0 && type < int32_t(std::size(c_names)) ? c_names[type] : "(unknown)";
}

void GameServer::setRoundScoring(IRoundScoring* scoring) { m_scoring = scoring; }

IRoundScoring& GameServer::roundScoring()
{
    if (m_scoring != nullptr)
        return *m_scoring;
    if (m_ownScoring == nullptr)
        m_ownScoring = std::make_unique<OwnRoundScoring>(*this);
    return *m_ownScoring;
}

void GameServer::sendEventToReady(GameEvent& event)
{
    for (auto& entry : m_connections)
        if (entry.second->isReady())
            entry.second->getGameEventManager()->sendEvent(&event);
}

// ---- the game-logic tick ----

void GameServer::gameLogicTick(float dt)
{
    ++m_logicTicks;
    switch (getRoundState()) {
    case c_roundStatePlaying:
        playingTick(dt);
        break;
    case c_roundStatePreRound:
        preRoundTick(dt);
        break;
    default:
        // The end of a round, the minimum of players and the kicks come with the round end.
        break;
    }
}

void GameServer::preRoundTick(float dt)
{
    if (m_objectiveInitPending) {
        beginRound();
        m_objectiveInitPending = false;
    }
    m_round.startCountdown = std::max(m_round.startCountdown - dt, 0.0f);
    if (m_round.startCountdown <= 0.0f)
        setRoundState(c_roundStatePlaying);
    // Nobody spawns before the round starts.
    if (world::playerManager != nullptr)
        for (IPlayer* player : world::playerManager->getPlayers())
            if (TWPlayer* game = TWPlayer::from(player))
                game->setSpawnTimer(m_round.startCountdown);
}

int32_t GameServer::startTickets(int32_t team)
{
    if (!validTeam(team))
        return 0;
    const float ratio = getGamePlayMode() == GPM_OBJECTIVEMODE ? m_round.objectiveTicketRatio : m_round.ticketRatio;
    return saturate(std::trunc(double(ratio) * (double(getMaxNrOfPlayers()) * c_ticketShare *
                                                 double(m_ticketsPerTeam[team - 1]))));
}

void GameServer::beginRound()
{
    if (IGameApplication* app = getGameApplication())
        if (EventLogger* log = app->getEventLogger(); log != nullptr && log->isOpen())
            log->beginRound();
    // Object spawners and the objective defender come with their objects.
    for (int32_t team : {1, 2})
        roundScoring().setTickets(team, startTickets(team));
}

void GameServer::playingTick(float dt)
{
    if (m_roundInitPending) {
        roundInit();
        m_roundInitPending = false;
    }
    if (world::playerManager != nullptr)
        for (IPlayer* player : world::playerManager->getPlayers())
            if (TWPlayer* game = TWPlayer::from(player); game != nullptr && !game->isAlive())
                game->setSpawnTimer(std::max(game->getSpawnTimer() - dt, 0.0f));
    if (m_round.spawnPlayers && m_logicTicks % 3 == 0)
        spawnPass();
    if (m_round.spawnWaves)
        spawnWaveTick(dt);
    applyPendingDestructions();
    killDestroyedPlayers();
    outsideAreaTick(dt);
}

void GameServer::roundInit()
{
    logEvent("roundInit", nullptr,
             {{"tickets_team1", std::to_string(roundScoring().getTickets(1))},
              {"tickets_team2", std::to_string(roundScoring().getTickets(2))}});
    if (!m_round.gameModeTest || !m_round.spawnPlayers || world::playerManager == nullptr)
        return;
    for (IPlayer* player : world::playerManager->getPlayers())
        if (TWPlayer* game = TWPlayer::from(player); game != nullptr && !game->isAlive() && game->getSpawnGroup() != 0)
            spawnPlayer(player);
}

// At most one player spawns per pass.
void GameServer::spawnPass()
{
    if (world::playerManager == nullptr)
        return;
    const double waveEnd = double(m_round.timeToNextWave) + double(m_round.spawnWaveTime);
    // A copy: a spawn may add objects but never players; the copy keeps the walk safe anyway.
    const world::PlayerList players = world::playerManager->getPlayers();
    for (IPlayer* player : players) {
        TWPlayer* game = TWPlayer::from(player);
        if (game == nullptr || game->isAlive() || game->getSpawnGroup() == 0 || game->getSpawnTimer() > 0.0f)
            continue;
        if (m_round.gameModeTest && game->game().waveFlag && getServerTime() > waveEnd)
            continue;
        spawnPlayer(player);
        if (game->isAlive())
            break;
    }
}

void GameServer::spawnWaveTick(float dt)
{
    m_waveTimer -= dt;
    if (m_waveTimer >= 0.0f)
        return;
    m_round.spawnWaveCountdown += m_waveTimer;
    m_waveTimer = 0.0f;
    if (m_round.spawnWaveCountdown >= 0.0f)
        return;
    m_waveTimer = m_round.timeToNextWave;
    m_round.spawnWaveCountdown = m_round.spawnWaveTime;
    if (world::playerManager == nullptr)
        return;
    for (IPlayer* player : world::playerManager->getPlayers())
        if (TWPlayer* game = TWPlayer::from(player);
            game != nullptr && !game->isAlive() && game->getSpawnTimer() <= 0.0f)
            game->setSpawnTimer(std::clamp(m_round.timeToNextWave, 0.0f, c_maxSpawnTimer));
}

void GameServer::addPendingDestruction(const PendingDestruction& entry)
{
    m_pendingDestructions[m_pendingFill].push_back(entry);
}

// The buffer filled last tick is dealt now; this tick's entries wait for the next.
void GameServer::applyPendingDestructions()
{
    const int due = 1 - m_pendingFill;
    std::vector<PendingDestruction> entries;
    entries.swap(m_pendingDestructions[due]);
    m_pendingFill = due;
    for (const PendingDestruction& entry : entries) {
        IObject* object = io::networkManager != nullptr ? io::networkManager->getObject(uint16_t(entry.objectId)) : nullptr;
        if (object != nullptr)
            applyDamage(object, entry.damage, entry.attacker, entry.team, entry.weapon, entry.position, -1, true, true);
    }
}

void GameServer::killDestroyedPlayers()
{
    if (world::playerManager == nullptr)
        return;
    const world::PlayerList players = world::playerManager->getPlayers();
    for (IPlayer* player : players) {
        TWPlayer* game = TWPlayer::from(player);
        if (game == nullptr || !game->isAlive())
            continue;
        IObject* soldier = game->getBodyObject();
        if (armorDestroyed(soldier) || armorDestroyed(player->getVehicle()))
            killPlayer(player, false);
    }
}

void GameServer::outsideAreaTick(float dt)
{
    if (world::playerManager == nullptr)
        return;
    world::CombatArea area;
    if (getUseActiveCombatArea()) {
        area = getActiveCombatArea();
    } else {
        area.width = world::terrainSizeX();
        area.depth = world::terrainSizeZ();
        // Without a terrain there is no outside.
        if (area.width <= 0.0f || area.depth <= 0.0f)
            return;
    }
    const float grace = c_outsideAreaGrace;
    for (IPlayer* player : world::playerManager->getPlayers()) {
        TWPlayer* game = TWPlayer::from(player);
        IObject* vehicle = player->getVehicle();
        if (game == nullptr || !game->isAlive() || vehicle == nullptr)
            continue;
        const Vec3& at = vehicle->getAbsolutePosition();
        const bool outside = at.x < area.minX || at.x > area.minX + area.width || at.z < area.minZ ||
                             at.z > area.minZ + area.depth ||
                             world::terrainMaterial(at.x, at.z) == int32_t(m_round.materialToGiveDamage);
        float& timeOutside = game->game().timeOutside;
        if (!outside) {
            timeOutside = 0.0f;
            continue;
        }
        timeOutside += dt;
        if (timeOutside > grace) {
            if (IObject* soldier = game->getBodyObject())
                applyDamage(soldier, dt * m_round.damageForBeingOutSideWorld, -1, -1, -1, Vec3(), -1, false, false);
            timeOutside = grace;
        }
    }
}

// ---- death of a player ----

void GameServer::killPlayer(IPlayer* player, bool noMessage)
{
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr || !game->isAlive())
        return;
    game->setAlive(false);
    roundScoring().scoreEvent(player, noMessage ? ScoreDeathNoMsg : ScoreDeath, nullptr, -1, 0);
    // A carried flag is dropped by the flag rules.
    deathCamera(player);
    IObject* vehicle = player->getVehicle();
    IObject* soldier = game->getBodyObject();
    if (vehicle != nullptr) {
        vehicle->handleEvent(c_vehicleActionDeath, nullptr);
        vehicle->handleEvent(c_vehicleActionStop, nullptr);
    }
    // The soldier's kit is dropped by the soldier's own kit rules.
    if (IObject* camera = game->getFreeCamera(); camera != nullptr && camera != player->getVehicle())
        seatInDefaultVehicle(player, camera);
    const int32_t state = getRoundState();
    const bool roundOver = state == c_roundStateOver || state == c_roundStateOverRestart;
    if (!roundOver)
        if (world::IArmor* armor = armorOf(soldier); armor != nullptr && !armor->isDestroyed()) {
            DebugMessage(DTDebug, c_sourcePath, __LINE__) << "setting hitpoints to -1";
            applyDamage(soldier, armor->getHitPoints() + c_killDamageMargin, -1, -1, -1, Vec3(), -1, false, false);
        }
    game->setSpawnTimer(deathSpawnTimer(player));
    if (!roundOver)
        loseDeathTickets(player);
}

void GameServer::deathCamera(IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    IObject* vehicle = player->getVehicle();
    IObject* camera = game != nullptr ? game->getCameraObject() : nullptr;
    if (vehicle == nullptr || camera == nullptr || camera == vehicle)
        return;
    world::IPhysicsNode* node = world::physicsNodeOf(vehicle);
    const Vec3 velocity = node != nullptr ? node->getVelocity() : Vec3();
    const Vec3& position = vehicle->getAbsolutePosition();
    if (velocity.length() > c_deathCameraSpeed) {
        Mat4 look;
        look.setLookAt(position + velocity, position - velocity * 0.25f, Vec3(0.0f, 1.0f, 0.0f));
        camera->setAbsoluteMatrix(look);
    } else {
        camera->setAbsoluteMatrix(vehicle->getAbsoluteMatrix());
    }
}

float GameServer::deathSpawnTimer(IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    if (!m_round.spawnWaves)
        return std::clamp(m_round.spawnDelay, 0.0f, c_maxSpawnTimer);
    float t = m_waveTimer;
    if (t <= m_round.spawnWaveTime)
        t += m_round.timeToNextWave + m_round.spawnWaveCountdown;
    const double penalty =
        std::ceil(double(game->game().teamKillPenaltyCount) * double(m_round.spawnDelayPenaltyForTK));
    game->game().teamKillPenaltyCount = 0;
    // The killer's mark goes; the victims keep his id.
    if (world::playerManager != nullptr)
        for (IPlayer* other : world::playerManager->getPlayers())
            if (TWPlayer* victim = TWPlayer::from(other);
                victim != nullptr && victim->game().lastTeamKiller >= 0 &&
                (victim->game().lastTeamKiller & 0xFF) == player->getId())
                victim->game().lastTeamKiller &= 0xFF;
    const double timer = penalty * (double(m_round.timeToNextWave) + double(m_round.spawnWaveTime)) + double(t);
    // NaN and overflow end at the limits rather than in the timer.
    if (!(timer == timer))
        return 0.0f;
    return float(std::clamp(timer, 0.0, double(c_maxSpawnTimer)));
}

void GameServer::loseDeathTickets(IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    const int32_t mode = getGamePlayMode();
    // A game server plays a multiplayer game: every death costs one ticket. Objective
    // pools come with the objectives.
    if (mode == GPM_CQ || mode == GPM_COOP)
        roundScoring().subtractTickets(game->getTeam(), 1);
}

bool GameServer::killPlayerById(int32_t playerId)
{
    IPlayer* player = getPlayer(playerId);
    if (player == nullptr) {
        DebugMessage(DTDebug, c_sourcePath, __LINE__) << "console killPlayer Player NOT FOUND";
        return false;
    }
    DebugMessage(DTDebug, c_sourcePath, __LINE__) << "console killPlayer " << playerId;
    killPlayer(player, false);
    return true;
}

void GameServer::seatInDefaultVehicle(IPlayer* player, IObject* object)
{
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr || object == nullptr)
        return;
    // Leaving and entering vehicles with their events comes with the vehicle rules.
    player->setVehicle(nullptr, -1);
    game->setDefaultVehicle(object);
    game->setBodyObject(object);
    player->setVehicle(object, -1);
}

// ---- tickets ----

void GameServer::setNumberOfTickets(int32_t team, uint32_t tickets)
{
    if (validTeam(team))
        m_ticketsPerTeam[team - 1] = tickets;
}

uint32_t GameServer::getNumberOfTickets(int32_t team) const { return validTeam(team) ? m_ticketsPerTeam[team - 1] : 0; }

void GameServer::setNumberOfTicketPerPlayer(int32_t team, uint32_t perPlayer)
{
    if (!validTeam(team))
        return;
    const float own = m_round.teamRatio[team - 1];
    const float other = m_round.teamRatio[2 - team];
    const double share = other != 0.0f ? double(own) / double(other) : 0.0;
    const double tickets = double(perPlayer) * double(getMaxNrOfPlayers() / 2) * share;
    m_ticketsPerTeam[team - 1] = uint32_t(std::clamp(std::trunc(tickets), 0.0, double(UINT32_MAX)));
}

void GameServer::setTicketLostPerMin(int32_t team, float value)
{
    if (!validTeam(team))
        return;
    m_ticketLossValue[team - 1] = value;
    m_ticketLossRate[team - 1] = value * float(getMaxNrOfPlayers()) * c_ticketShare;
    m_bleedTimer[team - 1] = m_ticketLossRate[team - 1] != 0.0f ? 60.0f / m_ticketLossRate[team - 1] : 0.0f;
}

float GameServer::getTicketLossPerMin(int32_t team) const { return validTeam(team) ? m_ticketLossRate[team - 1] : 0.0f; }

void GameServer::setCurrentNumberOfTickets(int32_t team, int32_t tickets)
{
    if (validTeam(team))
        roundScoring().setTickets(team, std::max(tickets, 0));
}

int32_t GameServer::getTickets(int32_t team) { return roundScoring().getTickets(team); }

} // namespace tovi::tw
