// The server's round rules: the game-logic tick of the pre-round countdown
// and of a played round, the start tickets, the death of a player and the
// ticket settings. Tickets and scores live with the score manager.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectArmor.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/EventLogger.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "TWGame/GameEnums.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/RoundSettings.h"
#include "TWMultiPlayer/ServerBots.h"
#include "TWMultiPlayer/ServerDamage.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/ServerObjects.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "TWMultiPlayer/ServerScore.h"
#include "TWMultiPlayer/ServerVotes.h"
#include "TWMultiPlayer/WorldTick.h"
#include "TWSpawnSystem/SpawnServices.h"
#include "WorldObjTemplTW/Flag.h"
#include "WorldObjTemplTW/Objective.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::tw {

using namespace kov2;
using world::armorOf;

namespace {

constexpr const char* c_serverRoundsSource = "TWMultiPlayer\\ServerGameLogic";
// One sixteenth. Ticket and loss settings are multiplied by this and the maximum of players, so
// they hold as given for 16 players and count four times for 64.
constexpr float c_ticketShare = 0.0625f;
// Below this length a velocity gives no usable viewing direction for deathCamera.
constexpr float c_deathCameraSpeed = 0.05f;
// Added to the soldier's hit points so that the killing damage clearly exceeds them.
constexpr float c_killDamageMargin = 100000.0f;
constexpr int32_t c_vehicleActionDeath = 5;
constexpr int32_t c_vehicleActionStop = 3;

// Guards the per-team arrays, which are indexed with team - 1.
bool validTeam(int32_t team) { return team == 1 || team == 2; }

// The bots an AI level's round asks for, made as unspawned AI players.
void fillWithBots(ServerHost& host, bool countdown)
{
    ServerBots::autoSpawnBots(host, countdown, [&host](const std::string& name, int32_t team) {
        return host.players().createUnspawnedAIPlayer(name, team);
    });
}

// A float that fits an int32 by saturation; NaN counts as 0.
int32_t saturate(double value)
{
    // NaN is the one value that differs from itself. It needs its own test because both
    // comparisons below are false for it.
    if (!(value == value))
        return 0;
    // The limits are checked before the cast, since converting an out-of-range double to an
    // integer is undefined in C++.
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

bool armorDestroyed(world::IObject* object)
{
    world::IArmor* armor = armorOf(object);
    // An object without armour counts as intact.
    return armor != nullptr && armor->isDestroyed();
}

} // namespace

// ---- the game-logic tick ----

void ServerRounds::gameLogicTick(float dt)
{
    // Counted in every round state; playingTick uses it to run the spawn pass on each third tick.
    ++m_logicTicks;
    if (checkMinimumPlayers())
        return;
    // The state is read once per tick. When preRoundTick switches to playing, the first
    // playingTick follows on the next tick.
    switch (m_host.getRoundState()) {
    case ServerHost::c_roundStatePlaying:
        playingTick(dt);
        break;
    case ServerHost::c_roundStateOver:
    case ServerHost::c_roundStateOverRestart:
        roundOverTick(dt);
        break;
    case ServerHost::c_roundStatePreRound:
        preRoundTick(dt);
        break;
    default:
        break;
    }
    // Runs in every round state, after the round's own step, but not on a tick that restarted the
    // map.
    m_host.votes().processKicks();
}

void ServerRounds::preRoundTick(float dt)
{
    // The round is set up on the first pre-round tick rather than inside restartMap, so a first
    // start and a restart take the same path.
    if (m_objectiveInitPending) {
        beginRound();
        m_objectiveInitPending = false;
    }
    // Held at 0, so a start delay of 0 still gives one pre-round tick and with it beginRound.
    m_host.round().startCountdown = std::max(m_host.round().startCountdown - dt, 0.0f);
    if (m_host.round().startCountdown <= 0.0f)
        m_host.setRoundState(ServerHost::c_roundStatePlaying);
    fillWithBots(m_host, true);
    // Nobody spawns before the round starts.
    if (world::playerManager != nullptr)
        for (IPlayer* player : world::playerManager->getPlayers())
            if (TWPlayer* game = TWPlayer::from(player))
                game->setSpawnTimer(m_host.round().startCountdown);
}

double ServerRounds::startTicketBase(int32_t team)
{
    if (!validTeam(team))
        return 0.0;
    const float ratio = m_host.game().getGamePlayMode() == GPM_OBJECTIVEMODE ? m_host.round().objectiveTicketRatio
                                                                             : m_host.round().ticketRatio;
    // With a ratio of 1, 32 players and a setting of 100 this is 32 * 0.0625 * 100 = 200. The
    // fraction is kept here, as roundEndDecision divides by this value.
    return double(ratio) *
           (double(m_host.game().getMaxNrOfPlayers()) * c_ticketShare * double(m_ticketsPerTeam[team - 1]));
}

// Whole tickets with the fraction dropped: 12 players and a setting of 50 give 37.5, so the team
// starts with 37.
int32_t ServerRounds::startTickets(int32_t team) { return saturate(std::trunc(startTicketBase(team))); }

void ServerRounds::beginRound()
{
    if (IGameApplication* app = getGameApplication())
        if (EventLogger* log = app->getEventLogger(); log != nullptr && log->isOpen())
            log->beginRound();
    // Every object spawner starts the round afresh; in objective mode the
    // defender holds 100 tickets.
    int32_t tickets[2] = {startTickets(1), startTickets(2)};
    const bool objectiveMode = m_host.game().getGamePlayMode() == GPM_OBJECTIVEMODE;
    // May change the two figures, so the scores and the pools are filled from the array after this
    // call.
    world::startObjectiveRound(objectiveMode, tickets);
    for (int32_t team : {1, 2})
        if (world::TeamScore* score = teamScoreOf(team))
            score->setTickets(tickets[team - 1]);
    if (objectiveMode)
        for (int32_t team : {1, 2})
            m_roundEnd.objectivePool[team - 1] = tickets[team - 1];
}

void ServerRounds::playingTick(float dt)
{
    // Runs on the first playing tick, before timers and spawning.
    if (m_roundInitPending) {
        roundInit();
        m_roundInitPending = false;
    }
    fillWithBots(m_host, false);
    if (world::playerManager != nullptr)
        for (IPlayer* player : world::playerManager->getPlayers())
            if (TWPlayer* game = TWPlayer::from(player); game != nullptr && !game->isAlive())
                game->setSpawnTimer(std::max(game->getSpawnTimer() - dt, 0.0f));
    if (m_host.round().spawnPlayers && m_logicTicks % 3 == 0)
        spawnPass();
    if (m_host.round().spawnWaves)
        spawnWaveTick(dt);
    // Must come before killDestroyedPlayers, which looks for armour that is already destroyed.
    m_host.damage().applyPendingDestructions();
    killDestroyedPlayers();
    outsideAreaTick(dt);
    // The ticket steps depend on this order. The pool is written first, so that the zero set by
    // the wave test is not overwritten, and the completion then scales what is left.
    objectivePoolTick();
    waveTestTick();
    bleedTick(dt);
    objectiveCompletionTick();
    // Last, so that the decision sees all of this tick's deaths and ticket losses.
    roundEndDecision();
}

void ServerRounds::roundInit()
{
    logGameEvent("roundInit", nullptr,
             {{"tickets_team1", std::to_string(getTickets(1))}, {"tickets_team2", std::to_string(getTickets(2))}});
    if (m_host.round().gameModeTest)
        fillWithBots(m_host, false);
    // In test mode everyone with a spawn group enters at once here. In other rounds spawnPass
    // brings players in one at a time.
    if (!m_host.round().gameModeTest || !m_host.round().spawnPlayers || world::playerManager == nullptr)
        return;
    for (IPlayer* player : world::playerManager->getPlayers())
        if (TWPlayer* game = TWPlayer::from(player); game != nullptr && !game->isAlive() && game->getSpawnGroup() != 0)
            spawnPlayer(player);
}

// At most one player spawns per pass.
void ServerRounds::spawnPass()
{
    if (world::playerManager == nullptr)
        return;
    const double waveEnd = double(m_host.round().timeToNextWave) + double(m_host.round().spawnWaveTime);
    // A copy: a spawn may add objects but never players; the copy keeps the walk safe anyway.
    const world::PlayerList players = world::playerManager->getPlayers();
    for (IPlayer* player : players) {
        TWPlayer* game = TWPlayer::from(player);
        if (game == nullptr || game->isAlive() || game->getSpawnGroup() == 0 || game->getSpawnTimer() > 0.0f)
            continue;
        // In test mode a player with the wave flag gets no further spawn after the first window,
        // the same moment from which waveTestTick looks for survivors.
        if (m_host.round().gameModeTest && game->game().waveFlag && m_host.game().clock().seconds() > waveEnd)
            continue;
        spawnPlayer(player);
        // The walk goes on after a spawn that did not succeed, so one blocked player does not hold
        // up those behind him.
        if (game->isAlive())
            break;
    }
}

void ServerRounds::spawnWaveTick(float dt)
{
    // Two phases share this method: m_waveTimer runs down the wait between waves, then
    // spawnWaveCountdown runs down the open window. With 20 s and 10 s a full cycle takes about 30
    // s. roundReset sets the timer to 0, so a round begins with an open window.
    m_waveTimer -= dt;
    if (m_waveTimer >= 0.0f)
        return;
    // The timer is negative here, so this takes the overshoot off the window. Putting the timer
    // back to 0 makes the next tick's overshoot exactly dt.
    m_host.round().spawnWaveCountdown += m_waveTimer;
    m_waveTimer = 0.0f;
    if (m_host.round().spawnWaveCountdown >= 0.0f)
        return;
    m_waveTimer = m_host.round().timeToNextWave;
    m_host.round().spawnWaveCountdown = m_host.round().spawnWaveTime;
    if (world::playerManager == nullptr)
        return;
    for (IPlayer* player : world::playerManager->getPlayers())
        if (TWPlayer* game = TWPlayer::from(player);
            game != nullptr && !game->isAlive() && game->getSpawnTimer() <= 0.0f)
            game->setSpawnTimer(std::clamp(m_host.round().timeToNextWave, 0.0f, ServerHost::c_maxSpawnTimer));
}

void ServerRounds::killDestroyedPlayers()
{
    if (world::playerManager == nullptr)
        return;
    // A copy, as killPlayer can change teams and removals during the walk.
    const world::PlayerList players = world::playerManager->getPlayers();
    for (IPlayer* player : players) {
        TWPlayer* game = TWPlayer::from(player);
        if (game == nullptr || !game->isAlive())
            continue;
        IObject* soldier = game->getBodyObject();
        // A destroyed vehicle kills its occupant even when his own soldier is unharmed.
        if (armorDestroyed(soldier) || armorDestroyed(player->getVehicle()))
            killPlayer(player, false);
    }
}

void ServerRounds::outsideAreaTick(float dt)
{
    if (world::playerManager == nullptr)
        return;
    world::CombatArea area;
    if (m_host.game().getUseActiveCombatArea()) {
        area = m_host.game().getActiveCombatArea();
    } else {
        // Without an active combat area the terrain's size is the boundary; the corner keeps the
        // default of CombatArea.
        area.width = world::terrainSizeX();
        area.depth = world::terrainSizeZ();
        // Without a terrain there is no outside.
        if (area.width <= 0.0f || area.depth <= 0.0f)
            return;
    }
    const float grace = float(m_host.game().getDesertionLimit());
    for (IPlayer* player : world::playerManager->getPlayers()) {
        TWPlayer* game = TWPlayer::from(player);
        IObject* vehicle = player->getVehicle();
        if (game == nullptr || !game->isAlive() || vehicle == nullptr)
            continue;
        const Vec3& at = vehicle->getAbsolutePosition();
        // Standing on the edge is still inside. The damaging ground material counts as outside
        // wherever it lies.
        const bool outside = at.x < area.minX || at.x > area.minX + area.width || at.z < area.minZ ||
                             at.z > area.minZ + area.depth ||
                             world::terrainMaterial(at.x, at.z) == int32_t(m_host.round().materialToGiveDamage);
        if (!outside) {
            // Coming back in clears the whole count, so the next excursion gets the full grace
            // time.
            game->setTimeOutside(0.0f);
            continue;
        }
        // The count travels to the clients with the player's state.
        game->setTimeOutside(game->getTimeOutside() + dt);
        // Setting the time back to the limit makes it exceed the limit again next tick, so damage
        // continues until he returns. With a limit of 10 s, 5 damage per second and a step of 0.1
        // s, he loses 0.5 per tick.
        if (game->getTimeOutside() > grace) {
            if (IObject* soldier = game->getBodyObject())
                m_host.damage().applyDamage(soldier, dt * m_host.round().damageForBeingOutSideWorld, -1, -1, -1, Vec3(), -1,
                                            false, false);
            game->setTimeOutside(grace);
        }
    }
}

// ---- death of a player ----

void ServerRounds::killPlayer(IPlayer* player, bool noMessage)
{
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr || !game->isAlive())
        return;
    // Cleared before anything else happens, so a second call for the same player, for instance out
    // of the damage below, returns at the check above.
    game->setAlive(false);
    // The dead are outside nothing: his warning goes with his soldier.
    game->setTimeOutside(0.0f);
    m_host.score().scoreEvent(player, noMessage ? world::STDeathNoMsg : world::STDeath, nullptr, -1, -1);
    if (!game->game().tagged)
        world::dropFlagOfDyingPlayer(player);
    // Needs the vehicle he died in, so it comes before he is moved to his free camera.
    deathCamera(player);
    IObject* vehicle = player->getVehicle();
    // Vehicle and soldier are kept in locals, because seatInDefaultVehicle later replaces both the
    // player's vehicle and his body object.
    IObject* soldier = game->getBodyObject();
    if (vehicle != nullptr) {
        vehicle->handleEvent(c_vehicleActionDeath, nullptr);
        vehicle->handleEvent(c_vehicleActionStop, nullptr);
    }
    if (auto* body = dynamic_cast<world::TWSoldier*>(soldier)) {
        // Read before dropKit, so the dropped kit can still be found by its id.
        const int32_t kitId = body->getKitId();
        body->dropKit();
        // A kit dropped inside a vehicle would ride along with the wreck.
        if (vehicle != soldier && kitId >= 0 && world::objectManager != nullptr)
            m_host.objects().destroyObject(world::objectManager->getObjectById(uint32_t(kitId)));
    }
    // Dead out of an intact vehicle, so its seat is free again; a destroyed
    // vehicle ejects its crew itself at the end of the tick.
    if (vehicle != nullptr && vehicle != soldier && vehicle != game->getFreeCamera() &&
        !armorDestroyed(world::getRootParent(vehicle)) && !armorDestroyed(vehicle))
        m_host.players().takePlayerOutOfVehicle(player, false);
    // Skipped if he already sits in the camera, which avoids leaving and entering the same object.
    if (IObject* camera = game->getFreeCamera(); camera != nullptr && camera != player->getVehicle())
        seatInDefaultVehicle(player, camera);
    // His dead soldier lets him go, as a client's does: no longer seen
    // through his eyes, the body is drawn where it fell.
    if (auto* body = dynamic_cast<world::TWSoldier*>(soldier); body != nullptr && body->getPlayer() == player)
        body->releasePlayer();
    const int32_t state = m_host.getRoundState();
    const bool roundOver = state == ServerHost::c_roundStateOver || state == ServerHost::c_roundStateOverRestart;
    if (!roundOver)
        if (world::IArmor* armor = armorOf(soldier); armor != nullptr && !armor->isDestroyed()) {
            DebugMessage(DTDebug, c_serverRoundsSource, __LINE__) << "setting hitpoints to -1";
            // With 80 hit points the damage is 100080. A body with destroyed armour is skipped,
            // and so is this step when the round is over.
            m_host.damage().applyDamage(soldier, armor->getHitPoints() + c_killDamageMargin, -1, -1, -1, Vec3(), -1, false,
                                        false);
            if (auto* body = dynamic_cast<world::TWSoldier*>(soldier); body != nullptr && !player->testFlags(world::c_playerIsNetwork))
                body->setFirstPerson(false);
        }
    game->setSpawnTimer(deathSpawnTimer(player));
    if (!roundOver)
        loseDeathTickets(player);
    // Last, because it may change his team and the tickets must come from the team he died in.
    balanceTeams(player);
}

void ServerRounds::deathCamera(IPlayer* player)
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
        // Spans from one velocity ahead of the vehicle to a quarter behind it, so the view lies
        // along the line of travel. At rest both points would coincide, hence the other branch.
        look.setLookAt(position + velocity, position - velocity * 0.25f, Vec3(0.0f, 1.0f, 0.0f));
        camera->setAbsoluteMatrix(look);
    } else {
        camera->setAbsoluteMatrix(vehicle->getAbsoluteMatrix());
    }
}

float ServerRounds::deathSpawnTimer(IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    // Without waves the plain delay applies, and the team-kill count is neither charged nor
    // cleared.
    if (!m_host.round().spawnWaves)
        return std::clamp(m_host.round().spawnDelay, 0.0f, ServerHost::c_maxSpawnTimer);
    float t = m_waveTimer;
    // If the next wave is too near, or a window is open, he waits for the one after. With a wait
    // of 20 s and a full window of 10 s, a timer of 15 stays 15, while 4 becomes 34.
    if (t <= m_host.round().spawnWaveTime)
        t += m_host.round().timeToNextWave + m_host.round().spawnWaveCountdown;
    // The penalty is in whole wave cycles, rounded up: one team kill at 0.5 costs a full cycle,
    // which turns a wait of 15 s into 45 s.
    const double penalty =
        std::ceil(double(game->game().teamKillPenaltyCount) * double(m_host.round().spawnDelayPenaltyForTK));
    // Paid once; the next death starts from zero.
    game->game().teamKillPenaltyCount = 0;
    // The killer's mark goes; the victims keep his id.
    if (world::playerManager != nullptr)
        for (IPlayer* other : world::playerManager->getPlayers())
            if (TWPlayer* victim = TWPlayer::from(other);
                victim != nullptr && victim->game().lastTeamKiller >= 0 &&
                (victim->game().lastTeamKiller & 0xFF) == player->getId())
                victim->game().lastTeamKiller &= 0xFF;
    const double timer =
        penalty * (double(m_host.round().timeToNextWave) + double(m_host.round().spawnWaveTime)) + double(t);
    // NaN and overflow end at the limits rather than in the timer.
    if (!(timer == timer))
        return 0.0f;
    return float(std::clamp(timer, 0.0, double(ServerHost::c_maxSpawnTimer)));
}

void ServerRounds::loseDeathTickets(IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    const int32_t mode = m_host.game().getGamePlayMode();
    if (mode == GPM_OBJECTIVEMODE) {
        // Objective mode charges its own pool under its own rules, so the score is not touched
        // here.
        loseObjectiveTickets(game->getTeam());
        return;
    }
    const IGameApplication* app = getGameApplication();
    const bool single = app != nullptr && app->getGameMode() == GMSingle;
    // A human of a single-player game pays the setting; everyone else one ticket.
    if (world::TeamScore* score = teamScoreOf(game->getTeam()); score != nullptr && (mode == GPM_CQ || mode == GPM_COOP))
        score->subtractTickets(single && !game->isAi() ? m_roundEnd.ticketsLostPerDeath : 1);
}

bool ServerRounds::killPlayerById(int32_t playerId)
{
    IPlayer* player = m_host.game().getPlayer(playerId);
    if (player == nullptr) {
        DebugMessage(DTDebug, c_serverRoundsSource, __LINE__) << "console killPlayer Player NOT FOUND";
        return false;
    }
    DebugMessage(DTDebug, c_serverRoundsSource, __LINE__) << "console killPlayer " << playerId;
    killPlayer(player, false);
    // True means the player was found. If he was already dead, killPlayer left him as he was.
    return true;
}

void ServerRounds::seatInDefaultVehicle(IPlayer* player, IObject* object)
{
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr || object == nullptr)
        return;
    // Leaving and entering vehicles with their events comes with the vehicle rules. The
    // player's tick moves what he drives; his free camera moves in the dead players' pass.
    IObject* previous = player->getVehicle();
    // The old seat is given up before the new one is taken.
    player->setVehicle(nullptr, -1);
    if (previous != nullptr && previous != game->getFreeCamera())
        clearObjectTreeMode(previous, false);
    game->setDefaultVehicle(object);
    // From here on getBodyObject returns this object, not the soldier.
    game->setBodyObject(object);
    player->setVehicle(object, -1);
    if (object != game->getFreeCamera())
        setObjectTreeMode(object, false);
    // Announced once the player's own fields agree with the new seat.
    m_host.players().announceDefaultVehicle(player, object);
}

// ---- tickets ----

world::TeamScore* ServerRounds::teamScoreOf(int32_t team)
{
    // Null for a missing score manager or a team other than 1 or 2, so callers must test the
    // result.
    return world::scoreManager != nullptr && validTeam(team) ? &world::scoreManager->getTeamScore(uint32_t(team))
                                                             : nullptr;
}

void ServerRounds::setNumberOfTickets(int32_t team, uint32_t tickets)
{
    // This is the setting for coming rounds. The tickets of the running round are changed with
    // setCurrentNumberOfTickets.
    if (validTeam(team))
        m_ticketsPerTeam[team - 1] = tickets;
}

uint32_t ServerRounds::getNumberOfTickets(int32_t team) const { return validTeam(team) ? m_ticketsPerTeam[team - 1] : 0; }

void ServerRounds::setNumberOfTicketPerPlayer(int32_t team, uint32_t perPlayer)
{
    if (!validTeam(team))
        return;
    const float own = m_host.round().teamRatio[team - 1];
    // 2 - team is the other team's index: 1 for team 1 and 0 for team 2.
    const float other = m_host.round().teamRatio[2 - team];
    // A ratio of 0 on the other side would divide by zero, so the share and the tickets become 0.
    const double share = other != 0.0f ? double(own) / double(other) : 0.0;
    // The halving is an integer division, so 33 players count as 16 per side. With 10 per player,
    // 32 players and a ratio of 2 to 1, team 1 gets 320 and team 2 gets 80.
    const double tickets = double(perPlayer) * double(m_host.game().getMaxNrOfPlayers() / 2) * share;
    m_ticketsPerTeam[team - 1] = uint32_t(std::clamp(std::trunc(tickets), 0.0, double(UINT32_MAX)));
}

void ServerRounds::setTicketLostPerMin(int32_t team, float value)
{
    if (!validTeam(team))
        return;
    m_ticketLossValue[team - 1] = value;
    m_ticketLossRate[team - 1] = value * float(m_host.game().getMaxNrOfPlayers()) * c_ticketShare;
    // Seconds per lost ticket. A setting of 10 with 32 players gives a rate of 20 and a timer of 3
    // s. A rate of 0 would divide by zero and sets the timer to 0.
    m_bleedTimer[team - 1] = m_ticketLossRate[team - 1] != 0.0f ? 60.0f / m_ticketLossRate[team - 1] : 0.0f;
}

// Returns the rate scaled to the maximum of players, not the value that was set: 20 in the example
// above, not 10.
float ServerRounds::getTicketLossPerMin(int32_t team) const { return validTeam(team) ? m_ticketLossRate[team - 1] : 0.0f; }

void ServerRounds::setCurrentNumberOfTickets(int32_t team, int32_t tickets)
{
    if (world::TeamScore* score = teamScoreOf(team))
        score->setTickets(std::max(tickets, 0));
}

int32_t ServerRounds::getTickets(int32_t team)
{
    world::TeamScore* score = teamScoreOf(team);
    // A team without a score reads as having 0 tickets.
    return score != nullptr ? score->getTickets() : 0;
}

void ServerRounds::reset()
{
    // Returns pools, campaign and restart flags to their declared defaults. The ticket settings
    // and loss rates are kept, and the clock, countdowns and round state are left to roundReset.
    m_roundEnd = RoundEndState{};
    m_waveTimer = 0.0f;
    m_roundInitPending = true;
    m_objectiveInitPending = true;
}

} // namespace tovi::tw
