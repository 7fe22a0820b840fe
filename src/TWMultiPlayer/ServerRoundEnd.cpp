// The end of a round on the server: the minimum of players, the ticket
// bleed and the objective pools of a played round, the round end decision,
// the round-over tick with its clean-up and places, the restart of the map
// and, after the last round, the restart of the program with a reconnect
// password.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "AI/AIMain.h"
#include "AI/IAICollisionHandler.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/EventLogger.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "TWGame/GameEnums.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GhostManager.h"
#include "TWMultiPlayer/HostSettings.h"
#include "TWMultiPlayer/RoundRules.h"
#include "TWMultiPlayer/RoundSettings.h"
#include "TWMultiPlayer/ServerBots.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/ServerObjects.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "TWMultiPlayer/ServerScore.h"
#include "TWMultiPlayer/WorldTick.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"
#include "WorldObjTemplTW/ControlPoint.h"
#include "WorldObjTemplTW/Flag.h"
#include "WorldObjTemplTW/Kit.h"
#include "WorldObjTemplTW/Objective.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_serverRoundEndSource = "TWMultiPlayer\\ServerGameLogic";
constexpr int32_t c_closeServerRestart = 25;
constexpr size_t c_statusModChars = 31;
// Lower and upper bounds of the campaign score of missions 1 to 16.
constexpr int32_t c_campaignLower[16] = {-2, -2, -2, -2, -3, -3, -3, -3, -4, -4, -4, -4, -4, -4, -4, -4};
// Indexed by mission - 1, so the mission must be 1 to 16. In each column the upper bound exceeds
// the lower one, which keeps the division in campaignResult away from zero: mission 1 runs from -2
// to 5, a span of 7.
constexpr int32_t c_campaignUpper[16] = {5, 7, 9, 11, 13, 15, 17, 17, 17, 19, 20, 21, 22, 23, 24, 25};

// With no application object the round counts as multiplayer, so the restart and player-minimum
// rules apply.
bool isMultiplayer()
{
    const IGameApplication* app = getGameApplication();
    return app == nullptr || app->getGameMode() != GMSingle;
}

// Folds "no application", "no logger" and "logger closed" into one null result, so a caller needs
// a single test.
EventLogger* openEventLog()
{
    IGameApplication* app = getGameApplication();
    EventLogger* log = app != nullptr ? app->getEventLogger() : nullptr;
    return log != nullptr && log->isOpen() ? log : nullptr;
}

// The area values of the control points the team owns.
int32_t heldArea(int32_t team)
{
    int64_t held = 0;
    if (world::objectManager == nullptr)
        return 0;
    for (world::IObject* object : world::objectManager->getControlPoints()) {
        auto* point = dynamic_cast<world::ControlPoint*>(object);
        if (point == nullptr || point->getControlTeam() != team)
            continue;
        // A point carries a separate value for each team, so the same point can weigh differently
        // depending on who holds it.
        held += team == 1 ? point->getAreaValueTeam1() : point->getAreaValueTeam2();
    }
    // Content's values may be huge: the sum saturates rather than wraps.
    return int32_t(std::clamp<int64_t>(held, INT32_MIN, INT32_MAX));
}

int32_t groupsOf(world::TWSpawnPointManager* manager, int32_t team)
{
    // Without a spawn point manager both teams have 0 groups, and bleedTick then looks for living
    // players.
    return manager != nullptr ? int32_t(manager->getGroupIdsOfTeam(team).size()) : 0;
}

bool livingPlayerOf(int32_t team)
{
    if (world::playerManager == nullptr)
        return false;
    for (world::IPlayer* player : world::playerManager->getPlayers())
        if (TWPlayer* game = TWPlayer::from(player); game != nullptr && game->isAlive() && game->getTeam() == team)
            return true;
    return false;
}

// What the objective manager says a team has achieved, 0 to 1.
float completionOf(int32_t team)
{
    if (world::objectiveManager == nullptr)
        return 0.0f;
    world::Objective* root = world::objectiveManager->getRootObjective(team);
    const float progress = root != nullptr ? root->getProgress() : 0.0f;
    // NaN counts as nothing achieved.
    return progress > 0.0f ? std::min(progress, 1.0f) : 0.0f;
}

} // namespace

// ---- the game-logic tick's first step ----

bool ServerRounds::checkMinimumPlayers()
{
    // One-shot: once the minimum has been reached, later ticks leave here even if players drop out
    // again.
    if (m_host.round().minimumReached || !isMultiplayer() || world::playerManager == nullptr)
        return false;
    int32_t humans = 0;
    // Bots and players without a live connection do not count towards the minimum.
    for (IPlayer* player : world::playerManager->getPlayers())
        if (TWPlayer* game = TWPlayer::from(player); game != nullptr && !game->isAi() && game->isConnected())
            ++humans;
    if (humans < m_host.round().minNrOfPlayers)
        return false;
    // Set before either exit below, so the restart that greets the full server happens at most
    // once.
    m_host.round().minimumReached = true;
    // In the pre-round the countdown already leads to a fresh start, so there is nothing to
    // restart.
    if (m_host.getRoundState() == ServerHost::c_roundStatePreRound)
        return false;
    restartMap();
    // True tells gameLogicTick to stop this tick, because restartMap has just put the round back
    // into the pre-round state.
    return true;
}

// ---- the played round's tickets and end ----

void ServerRounds::objectivePoolTick()
{
    if (m_host.game().getGamePlayMode() != GPM_OBJECTIVEMODE)
        return;
    // The pool is the lasting figure and the score's tickets are derived from it. Writing it
    // afresh each playing tick keeps objectiveCompletionTick from compounding: with a pool of 100
    // and the opponent at 0.25 the result is 75 every tick, not 75, then 56, then 42.
    setCurrentNumberOfTickets(1, m_roundEnd.objectivePool[0]);
    setCurrentNumberOfTickets(2, m_roundEnd.objectivePool[1]);
}

void ServerRounds::waveTestTick()
{
    if (!m_host.round().gameModeTest)
        return;
    // The test starts once the clock has passed one wait plus one spawn window. With a wait of 20
    // s and a window of 10 s nobody is judged before 30 s, so teams have had a chance to spawn.
    if (m_host.game().clock().seconds() < double(m_host.round().timeToNextWave) + double(m_host.round().spawnWaveTime))
        return;
    // A team with nobody alive is set to 0 tickets, which roundEndDecision reads later in the same
    // tick.
    for (int32_t team : {1, 2})
        if (!livingPlayerOf(team))
            setCurrentNumberOfTickets(team, 0);
}

void ServerRounds::bleedTick(float dt)
{
    const int32_t mode = m_host.game().getGamePlayMode();
    if (mode != GPM_CQ && mode != GPM_COOP && mode != GPM_OBJECTIVEMODE)
        return;
    world::TWSpawnPointManager* manager = world::getSpawnPointManager();
    // Both counts are taken before the loop, so the two teams are judged on the same situation.
    const int32_t groups[2] = {groupsOf(manager, 1), groupsOf(manager, 2)};
    for (int32_t team : {2, 1}) {
        // 3 - team swaps the teams: 1 gives 2 and 2 gives 1.
        const int32_t other = 3 - team;
        BleedSituation situation;
        // A team's bleed is driven by the area its opponent holds, not by its own.
        situation.opponentHeld = heldArea(other);
        situation.ownGroups = groups[team - 1];
        situation.opponentGroups = groups[other - 1];
        situation.changeableGroup = manager != nullptr && manager->anyChangeableGroupOfOtherTeam(team);
        // Living players only count while some team has no spawn group.
        situation.livingPlayer = (groups[0] == 0 || groups[1] == 0) && livingPlayerOf(team);
        // Each team has its own timer and rate, both first set in setTicketLostPerMin, so one
        // team's bleed does not disturb the other's.
        const int32_t lost = bleedTickets(m_bleedTimer[team - 1], dt, situation, m_ticketLossRate[team - 1],
                                          m_roundEnd.ticketLossNoSpawn);
        if (lost > 0)
            if (world::TeamScore* score = teamScoreOf(team))
                score->subtractTickets(lost);
    }
}

void ServerRounds::objectiveCompletionTick()
{
    if (m_host.game().getGamePlayMode() != GPM_OBJECTIVEMODE)
        return;
    // Relies on objectivePoolTick having run earlier in the tick, since these figures are the
    // undiminished pools.
    const int32_t pool[2] = {getTickets(1), getTickets(2)};
    // A team keeps the share its opponent has not yet achieved, with fractions dropped. At a pool
    // of 50 and an opponent at 0.25, 37.5 becomes 37; at full completion it becomes 0.
    setCurrentNumberOfTickets(1, int32_t(std::trunc((1.0f - completionOf(2)) * float(pool[0]))));
    setCurrentNumberOfTickets(2, int32_t(std::trunc((1.0f - completionOf(1)) * float(pool[1]))));
}

void ServerRounds::roundEndDecision()
{
    RoundFigures figures;
    figures.mode = m_host.game().getGamePlayMode();
    for (int32_t team : {1, 2}) {
        figures.tickets[team - 1] = getTickets(team);
        // The fraction is measured against the untruncated start figure, so it can differ slightly
        // from a division by the whole tickets the team began with.
        figures.fraction[team - 1] = ticketFraction(getTickets(team), startTicketBase(team));
        world::TeamScore* score = teamScoreOf(team);
        figures.score[team - 1] = score != nullptr ? score->getScore() : 0;
    }
    // A time limit of 0 or less means no limit. The comparison is strict, so the round still runs
    // at exactly the limit.
    figures.timeUp =
        m_host.game().getTimeLimit() > 0 && m_host.game().clock().seconds() > double(m_host.game().getTimeLimit());
    figures.assaultTeam = m_host.round().assultTeam;
    figures.minorVictory = m_host.round().minorVictory;
    figures.majorVictory = m_host.round().majorVictory;
    const RoundOutcome outcome = decideRoundEnd(figures);
    if (!outcome.decided)
        return;
    // The winner must be stored before the state changes to over, because the score manager
    // refuses one afterwards.
    if (world::scoreManager != nullptr)
        world::scoreManager->setWinningTeam(uint8_t(outcome.winner));
    m_host.setRoundState(ServerHost::c_roundStateOver);
    if (world::scoreManager != nullptr)
        world::scoreManager->setVictoryType(uint8_t(outcome.victoryType));
    // Uses the outcome directly rather than reading it back, so the campaign is settled even
    // without a score manager.
    campaignResult(outcome.winner, outcome.victoryType);
}

void ServerRounds::campaignResult(int32_t winner, int32_t victoryType)
{
    const int32_t mode = m_host.game().getGamePlayMode();
    CampaignState& campaign = m_roundEnd.campaign;
    // Restricts the campaign to single-player conquest and co-op rounds; the mission range also
    // protects the two bound tables from a bad index.
    if ((mode != GPM_CQ && mode != GPM_COOP) || isMultiplayer() || campaign.mission < 1 || campaign.mission > 16)
        return;
    IPlayer* local = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
    TWPlayer* player = TWPlayer::from(local);
    if (player == nullptr)
        return;
    // Kept so that roundReset can take the result back when the map is started again.
    campaign.scoreBeforeRound = campaign.score;
    // A win adds the victory type and a loss costs twice as much: type 2 gives +2 or -4.
    campaign.score += player->getTeam() == winner ? victoryType : -2 * victoryType;
    const int32_t lower = c_campaignLower[campaign.mission - 1];
    const int32_t upper = c_campaignUpper[campaign.mission - 1];
    // Failure means falling below the lower bound; standing exactly on it still passes. In mission
    // 1 a score of -2 goes on and -3 fails.
    campaign.failed = campaign.score < lower;
    campaign.score = std::min(campaign.score, upper);
    // Places the score between the bounds. In mission 1 a score of 4 plus a type 3 win is 7,
    // capped to 5, giving (5 + 2) / 7 = 1. A failed score gives a negative value, as there is no
    // lower clamp.
    campaign.progress = float(campaign.score - lower) / float(upper - lower);
}

void ServerRounds::endRoundNow()
{
    // Goes into isLastRound together with the rounds left and holds until roundReset clears it.
    m_roundEnd.forceMapChange = true;
    // The score manager takes no winner once the round is over: a draw first.
    if (world::scoreManager != nullptr)
        world::scoreManager->setWinningTeam(0);
    // The rest of the ending happens in roundOverTick, which finds the state on a later tick. No
    // victory type is set and the campaign score is left alone.
    m_host.setRoundState(ServerHost::c_roundStateOver);
}

void ServerRounds::setRoundLimits(uint32_t timeLimit, int32_t scoreLimit, int32_t third, int32_t maxPlayers)
{
    // The cap keeps a large unsigned value from turning negative, which roundEndDecision would
    // read as "no limit". The qualified name calls Game's own version even where a derived class
    // overrides it.
    m_host.game().Game::setTimeLimit(int32_t(std::min<uint32_t>(timeLimit, uint32_t(INT32_MAX))));
    m_host.round().scoreLimit = scoreLimit;
    m_roundEnd.limitsThird = third;
    m_host.game().setMaxNrOfPlayers(maxPlayers);
    // Sent last, after all the limits above are in place.
    m_host.connections().sendRoundStatus();
}

// ---- the round-over tick ----

bool ServerRounds::isLastRound() const { return tw::isLastRound(m_host.round().roundsLeft, m_roundEnd.forceMapChange); }

void ServerRounds::roundOverTick(float dt)
{
    // This block runs once per finished round: roundReset arms the flag and the end of the block
    // clears it. The countdown below then runs on the same tick and those that follow.
    if (m_roundEnd.endOfRoundPending) {
        // Statistics and the log come before the clean-up, which kills the remaining players and
        // would add their deaths to the figures.
        m_host.score().sendStatistics();
        if (EventLogger* log = openEventLog()) {
            log->logRoundStats(world::playerManager);
            log->endRound();
        }
        endOfRoundCleanUp();
        // Fixed here for the whole countdown, so the restart that was announced to the clients is
        // also the one carried out when the time is up.
        m_roundEnd.lastRound = isLastRound();
        if (m_roundEnd.lastRound)
            announceRestart();
        m_host.connections().sendGameStatus(ServerHost::c_roundStateOver, "", "");
        // Has to happen before restartMap, which resets the players' statistics.
        countPlaces();
        m_roundEnd.endOfRoundPending = false;
    }
    // Once the restart is asked for, the round waits for it.
    if (!isMultiplayer() || m_roundEnd.restartRequested)
        return;
    // Below zero means "run out". With 0.05 s left and a step of 0.1 s the value becomes -0.05 and
    // the restart follows in this same tick, while exactly 0 waits one more.
    if (m_host.round().restartCountdown >= 0.0f)
        m_host.round().restartCountdown -= dt;
    if (m_host.round().restartCountdown >= 0.0f)
        return;
    // The program restart replaces the map restart; returning here leaves the round count as it
    // is.
    if (m_roundEnd.lastRound) {
        restartProgram();
        return;
    }
    // Reloads restartCountdown through roundReset, so the next round over starts with a full wait.
    restartMap();
    // -1 plays on for ever.
    if (m_host.round().roundsLeft > 0)
        --m_host.round().roundsLeft;
}

void ServerRounds::endOfRoundCleanUp()
{
    world::IGameSetup* setup = world::getGameSetup();
    if (world::playerManager != nullptr) {
        // A copy, because killPlayer reaches into team balancing and removal, and the walk must
        // not depend on the manager's list staying the same.
        const world::PlayerList players = world::playerManager->getPlayers();
        for (IPlayer* player : players) {
            TWPlayer* game = TWPlayer::from(player);
            if (game == nullptr)
                continue;
            if (game->isAlive()) {
                // Read before the kill: killPlayer seats the player in his free camera, after
                // which getVehicle would return that instead.
                IObject* vehicle = player->getVehicle();
                // In the over state this costs no tickets. When restartMap comes here from a
                // running round it may, which is why restartMap sets the tickets afterwards.
                killPlayer(player, false);
                if (game->isAi() && vehicle != nullptr && !vehicle->isRemoved())
                    resetObjectTreePhysics(vehicle, false);
            }
            IObject* camera = game->getFreeCamera();
            if (!game->isAi() && camera != nullptr && setup != nullptr) {
                Mat4 at = camera->getAbsoluteMatrix();
                // Row 3 holds the position, so the camera moves to its team's waiting place and
                // keeps the direction it was facing.
                at.setRow(3, setup->getBeforeSpawnCameraPosition(game->getTeam()));
                camera->setAbsoluteMatrix(at);
            }
        }
    }
    if (world::objectManager == nullptr)
        return;
    // Copied because destroying objects can change the manager's own map during the walk.
    const world::ObjectMap controlled = world::objectManager->getControllableObjects();
    for (const auto& entry : controlled)
        if (entry.second != nullptr && entry.second->getParent() == nullptr)
            m_host.objects().destroyObject(entry.second);
    // Taken after the first pass, so it reflects what that pass left behind.
    const world::ObjectMap all = world::objectManager->getAllObjects();
    for (const auto& entry : all) {
        IObject* object = entry.second;
        if (object == nullptr || object->isRemoved())
            continue;
        world::IObjectTemplate* objectTemplate = object->getTemplate();
        const bool removeAtRestart =
            objectTemplate != nullptr && (objectTemplate->getFlags() & world::OTFRemoveAtRestart) != 0;
        // Kits go even when their template does not carry the remove-at-restart flag.
        if (removeAtRestart || dynamic_cast<world::Kit*>(object) != nullptr)
            m_host.objects().destroyObject(object);
    }
}

void ServerRounds::announceRestart()
{
    IGameApplication* app = getGameApplication();
    // An empty password does not stop the restart; it goes ahead without the reconnect arguments
    // in restartProgram.
    const std::string password = makeReconnectPassword();
    if (password.empty())
        DebugMessage(DTError, c_serverRoundEndSource, __LINE__) << "No reconnect password: the random source failed";
    m_host.game().setReconnectPassword(password);
    // One slot for each connection present now, which restartProgram hands to the new process.
    m_host.settings().setReconnectSlots(int32_t(m_host.connections().getConnections().size()));
    // Without an application there is no following level to ask for, so the current mod is kept.
    m_roundEnd.nextMod = app != nullptr ? app->getFollowingLevel().mod : m_host.settings().getModName();
    // Cut before it is stored, so the clients and the restart request get the same name.
    if (m_roundEnd.nextMod.size() > c_statusModChars)
        m_roundEnd.nextMod.resize(c_statusModChars);
    // The password goes to the clients and the new process only.
    DebugMessage(DTDebug, c_serverRoundEndSource, __LINE__) << "Reconnect password " << (password.empty() ? "none" : "****");
    DebugMessage(DTDebug, c_serverRoundEndSource, __LINE__) << "Next mod: " << m_roundEnd.nextMod;
    // The first notice, given when the countdown begins. restartProgram sends the same status
    // again just before it closes the connections.
    m_host.connections().sendGameStatus(c_gameStatusRestart, password, m_roundEnd.nextMod);
}

void ServerRounds::restartProgram()
{
    IGameApplication* app = getGameApplication();
    const bool dedicated = app != nullptr && app->isDedicatedServer();
    const std::string password = m_host.game().getReconnectPassword();
    // Repeated so that a client who joined during the countdown also learns the password and mod.
    // It must come before the connections are closed.
    m_host.connections().sendGameStatus(c_gameStatusRestart, password, m_roundEnd.nextMod);
    // The ids are gathered first because closing a connection can alter the map they are read
    // from.
    std::vector<uint8_t> ids;
    for (const auto& entry : m_host.connections().getConnections())
        ids.push_back(entry.first);
    for (uint8_t id : ids)
        m_host.connections().closeConnection(id, c_closeServerRestart, "");
    // A non-dedicated program has to be told to host again. A missing application counts as
    // non-dedicated.
    std::string arguments = dedicated ? "" : "+hostServer 1";
    // The application's restart passes the password on in the new process's
    // environment, never its argument vector.
    if (!password.empty())
        arguments += std::string(arguments.empty() ? "" : " ") + "+reconnectPassword " + password +
                     " +reconnectSlots " + std::to_string(m_host.settings().getReconnectSlots());
    // Asked once: the frame that follows restarts the program.
    m_roundEnd.restartRequested = true;
    if (app != nullptr)
        app->requestRestart(arguments, m_roundEnd.nextMod);
}

void ServerRounds::countPlaces()
{
    // A multiplayer round that never reached its minimum of players awards no places; a
    // single-player round does.
    if ((isMultiplayer() && !m_host.round().minimumReached) || world::playerManager == nullptr)
        return;
    const world::PlayerList& ranked = world::playerManager->getRankedPlayers();
    int32_t place = 0;
    for (IPlayer* player : ranked) {
        if (place >= 3)
            break;
        if (TWPlayer* game = TWPlayer::from(player))
            ++game->game().places[place];
        // The place advances for an entry that is no TWPlayer too, so the player behind it is not
        // moved up.
        ++place;
    }
}

// ---- the restart of the map ----

void ServerRounds::restartMap()
{
    const int32_t mode = m_host.game().getGamePlayMode();
    // Flags are dropped first, while their carriers are still alive. killPlayer would skip players
    // marked as tagged, and this pass does not.
    if (mode == GPM_CTF && m_host.getRoundState() == ServerHost::c_roundStatePlaying && world::playerManager != nullptr) {
        const world::PlayerList players = world::playerManager->getPlayers();
        for (IPlayer* player : players)
            if (TWPlayer* game = TWPlayer::from(player); game != nullptr && game->isAlive())
                world::dropFlagOfDyingPlayer(player);
    }
    if (world::objectiveManager != nullptr)
        for (world::Objective* objective : world::objectiveManager->collectObjectives())
            m_host.objects().destroyObject(objective);
    // After a normal round end this is the second clean-up and catches what appeared during the
    // countdown. When the player minimum triggers the restart from a running round it is the
    // first.
    endOfRoundCleanUp();
    world::resetRoundGoals();
    if (world::objectManager != nullptr) {
        // Projectiles get a pass of their own, as the clean-up takes objects by parent, template
        // flag or kit type and may leave them. The AI is reset after this.
        const world::ObjectMap projectiles = world::objectManager->getProjectiles();
        for (const auto& entry : projectiles)
            m_host.objects().destroyObject(entry.second);
    }
    // Scores and player statistics are reset after the clean-up, because its kills are themselves
    // scored as deaths.
    if (world::scoreManager != nullptr)
        world::scoreManager->resetRound();
    if (world::playerManager != nullptr)
        for (IPlayer* player : world::playerManager->getPlayers())
            if (TWPlayer* game = TWPlayer::from(player))
                game->resetStatistics();
    for (int32_t team : {1, 2})
        setCurrentNumberOfTickets(team, startTickets(team));
    logGameEvent("restartMap", nullptr,
             {{"tickets_team1", std::to_string(getTickets(1))}, {"tickets_team2", std::to_string(getTickets(2))}});
    // Comes after the steps above because the flag drop and the kills depend on the old round
    // state.
    roundReset();
    // The projectiles are gone: the AI tracks none of them any more, and its
    // strategic side starts the map again.
    if (AIMain* ai = AIMain::getInstance())
        ai->resetForMapRestart();
    if (IAICollisionHandler* handler = IAICollisionHandler::getInstance())
        handler->clearAll();
    // Comes after the objects have been destroyed, so the connections start again from the cleaned
    // world.
    resetGhostsForRestart();
}

void ServerRounds::roundReset()
{
    // The time limit and the wave test are measured against this clock.
    m_host.game().clock().setTicks(0);
    m_host.score().setStatisticsPending(true);
    m_host.setRoundState(ServerHost::c_roundStatePreRound);
    m_host.connections().sendRoundStatus();
    m_waveTimer = 0.0f;
    // A forced map change applies to one round end; left set, it would also count in the next
    // isLastRound.
    m_roundEnd.forceMapChange = false;
    m_host.round().startCountdown = m_host.round().roundDelayBeforeStartingGame;
    m_host.round().spawnWaveCountdown = m_host.round().spawnWaveTime;
    m_host.round().restartCountdown = m_host.round().timeBeforeRestartMap;
    // Starting the mission again takes back the last result. A score of 3 that fell to -1 returns
    // to 3.
    m_roundEnd.campaign.score = m_roundEnd.campaign.scoreBeforeRound;
    // The three flags arm the one-time steps of the coming round: roundInit on the first playing
    // tick, the closing block of roundOverTick, and beginRound on the first pre-round tick.
    m_roundInitPending = true;
    m_roundEnd.endOfRoundPending = true;
    m_objectiveInitPending = true;
}

void ServerRounds::resetGhostsForRestart()
{
    for (auto& [id, connection] : m_host.connections().getConnections()) {
        if (GhostManager* ghosts = m_host.connections().getGhostManager(id)) {
            // Permanent ghosts (the managers) stay; the round's objects go.
            ghosts->beginScopePass();
            ghosts->deleteGhosts(true);
        }
        // Applies to each connection, including one that has no ghost manager.
        connection->setGhostingEnabled(false);
        DebugMessage(DTLog, c_serverRoundEndSource, __LINE__) << "conn:" << int(id) << " Ghosting is disabled";
    }
    const int32_t highest = io::networkManager != nullptr ? io::networkManager->regressCurrentId() : -1;
    GEEnableGhosting enable{uint32_t(highest)};
    // Sent after the loop, when ghosting is off for all connections, so none of them is still
    // being served from the old round.
    m_host.connections().sendEventToAll(enable, true);
}

// ---- the objective-mode tickets of a death ----

void ServerRounds::loseObjectiveTickets(int32_t team)
{
    if (team != 1 && team != 2)
        return;
    // Without an objective manager there are no exemptions and the death costs tickets.
    if (world::objectiveManager != nullptr) {
        // A team that is not the defender is treated as the attacker.
        const bool defender = world::objectiveManager->getDefender() == team;
        if (!(defender ? world::objectiveManager->m_defenderLoseTicketsOnDeath
                       : world::objectiveManager->m_attackerLoseTicketsOnDeath))
            return;
    }
    // Lowers the pool, not the score, since objectivePoolTick overwrites the score from it. The
    // floor is 0: a pool of 2 with a cost of 5 ends at 0.
    m_roundEnd.objectivePool[team - 1] = std::max(m_roundEnd.objectivePool[team - 1] - m_roundEnd.ticketsLostPerDeath, 0);
}

void ServerRounds::balanceTeams(IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    // Comes before the round-state check, so a bot's death is reported even when no balancing
    // follows.
    if (game != nullptr && game->isAi() && m_host.game().isAiLevel())
        ServerBots::reportKilled(player);
    const int32_t state = m_host.getRoundState();
    // Once the round is over nobody is moved, so the clean-up kills leave the teams as they were.
    if (game == nullptr || world::playerManager == nullptr || state == ServerHost::c_roundStateOver ||
        state == ServerHost::c_roundStateOverRestart)
        return;
    const int32_t chosen = world::playerManager->chooseTeam(m_host.round().teamRatio[0], m_host.round().teamRatio[1]);
    if (game->isAi() && m_host.game().isAiLevel()) {
        const int32_t players = world::playerManager->getPlayerCount();
        // Bots already waiting for removal are allowed for, otherwise one surplus would remove
        // several. With a maximum of 16 and 2 waiting, 18 players are accepted; at 19 a bot goes,
        // provided the chosen team is not his own.
        if (players <= m_host.game().getMaxNrOfPlayers() + int32_t(m_host.getRemovalCount()) || chosen == game->getTeam())
            return;
        ServerBots::removeFromAI(player);
        m_host.addToRemovalList(player);
        // Group 0 keeps spawnPass from bringing him back before he is removed.
        game->setSpawnGroup(0);
        DebugMessage(DTDebug, c_serverRoundEndSource, __LINE__)
            << "XXNNXX: Balancing teams " << game->getTeam() << " " << player->getName() << " " << player->getId()
            << " " << players << " " << m_host.game().getMaxNrOfPlayers();
        return;
    }
    if (!m_host.round().autoBalanceTeam)
        return;
    const int32_t difference =
        world::playerManager->countPlayersInTeam(1) - world::playerManager->countPlayersInTeam(2);
    // A lead of one is tolerated, as an odd number of players cannot be split evenly: 5 against 4
    // stays, 6 against 4 triggers the change. A chosen value other than 1 or 2 moves nobody.
    if (std::abs(difference) > 1 && (chosen == 1 || chosen == 2))
        m_host.players().setTeam(player, chosen);
}

} // namespace tovi::tw
