/*
 * ServerRounds: the game server's rounds and spawning. The game-logic tick
 * runs the rules of the round state (countdown, play, round over), spawns
 * players and waves, kills the destroyed, counts tickets, bleeds and
 * objectives, decides the end of a round and restarts the map; spawning
 * places a player's soldier at a spawn point with his kit. It reaches the
 * connections, the players and the other parts through the ServerHost.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/Vector.h"
#include "TWMultiPlayer/ServerScore.h"

namespace tovi::kov2::io {
class PlayerInput;
}
namespace tovi::kov2::world {
class IObject;
class IPlayer;
class ISpawnPoint;
class TeamScore;
}

namespace tovi::tw {

class ServerHost;

class ServerRounds {
public:
    using IObject = kov2::world::IObject;
    using IPlayer = kov2::world::IPlayer;
    using Vec3 = kov2::Vec3;

    explicit ServerRounds(ServerHost& host) : m_host(host) {}
    ServerRounds(const ServerRounds&) = delete;
    ServerRounds& operator=(const ServerRounds&) = delete;

    // The round-end state, the wave timer and the pending round and objective starts of a new game.
    void reset();

    // ---- rounds (ServerRounds.cpp) ----
    // The game-logic tick of one server tick: the round state's rules, then the kicks.
    void gameLogicTick(float dt);
    // The start of a round: its event-log record and, in wave test mode, the first spawns.
    void roundInit();
    // Once per round in the countdown: the event log's round and the start tickets of both teams.
    void beginRound();
    // trunc(ratio x player limit x 0.0625 x base tickets), saturated.
    int32_t startTickets(int32_t team);
    // The same before truncation: what the shares of tickets left are measured against.
    double startTicketBase(int32_t team);
    // The death of a living player: score, camera, kit, free camera, armor, spawn timer, tickets.
    void killPlayer(IPlayer* player, bool noMessage);
    // The console's kill: false (and logged) for an unknown id.
    bool killPlayerById(int32_t playerId);
    // Ticket settings: base tickets, loss per minute (value x limit / 16), current tickets.
    void setNumberOfTickets(int32_t team, uint32_t tickets);
    uint32_t getNumberOfTickets(int32_t team) const;
    void setNumberOfTicketPerPlayer(int32_t team, uint32_t perPlayer);
    void setTicketLostPerMin(int32_t team, float value);
    float getTicketLossPerMin(int32_t team) const;
    void setCurrentNumberOfTickets(int32_t team, int32_t tickets);
    int32_t getTickets(int32_t team);
    // The team's figures in the score manager; null without one or for another team.
    static kov2::world::TeamScore* teamScoreOf(int32_t team);
    float getWaveTimer() const { return m_waveTimer; }

    // ---- round end (ServerRoundEnd.cpp) ----
    // The minimum player count, checked each tick: true when reaching it restarted the map.
    bool checkMinimumPlayers();
    // A new round on the same map: clean-up, goals, scores, start tickets, round reset, ghosts.
    void restartMap();
    // Clocks and flags of a new round, state 3; the clients get the round status.
    void roundReset();
    // A draw now, and the next round end behaves like the last round.
    void endRoundNow();
    // Time limit, score limit, a third value kept for others, player limit; the clients are told.
    void setRoundLimits(uint32_t timeLimit, int32_t scoreLimit, int32_t third, int32_t maxPlayers);
    // Rounds left 1 or fewer (never for the endless -1), or a forced map change.
    bool isLastRound() const;
    void setForceMapChange(bool on) { m_roundEnd.forceMapChange = on; }
    bool getForceMapChange() const { return m_roundEnd.forceMapChange; }
    float getBleedTimer(int32_t team) const { return team == 1 || team == 2 ? m_bleedTimer[team - 1] : 0.0f; }
    bool isRestartRequested() const { return m_roundEnd.restartRequested; }
    CampaignState& campaign() { return m_roundEnd.campaign; }
    int32_t getObjectivePool(int32_t team) const
    {
        return team == 1 || team == 2 ? m_roundEnd.objectivePool[team - 1] : 0;
    }

    // ---- spawning (ServerSpawning.cpp) ----
    // A soldier of the team's skin at a spawn point of the chosen group, with the team's kit.
    bool spawnPlayer(IPlayer* player);
    // The console's spawn: the player of that connection.
    bool spawnPlayerById(int32_t playerId);
    // Moves a living player to a spawn point of his chosen group.
    bool respawn(IPlayer* player);
    void changeKit(IPlayer* player, int32_t kit);
    // A kit (its events and records) then the item's own pick-up.
    int32_t pickUp(IObject* item, IPlayer* player, IObject* soldier);
    // One input sample of a player as the server applies it on foot.
    void playerActions(IPlayer* player, const kov2::io::PlayerInput& input);

private:
    void preRoundTick(float dt);
    void playingTick(float dt);
    void spawnPass();
    void spawnWaveTick(float dt);
    void killDestroyedPlayers();
    void outsideAreaTick(float dt);
    void deathCamera(IPlayer* player);
    float deathSpawnTimer(IPlayer* player);
    void loseDeathTickets(IPlayer* player);
    // A free camera for a dead player: seated in it as his default vehicle.
    void seatInDefaultVehicle(IPlayer* player, IObject* object);
    kov2::world::ISpawnPoint* chooseSpawnPoint(IPlayer* player);
    IObject* giveKit(IPlayer* player, IObject* soldier, int32_t kit, const Vec3& position, const Vec3& rotation);
    void placeSpawnedSoldier(IObject* soldier, kov2::world::ISpawnPoint* point, bool bot,
                             const Vec3& carrierVelocity = Vec3());
    // A spawn point that says so makes the spawned player use (enter the nearest vehicle).
    void enterOnSpawn(IPlayer* player, kov2::world::ISpawnPoint* point, bool bot);
    void roundOverTick(float dt);
    void objectivePoolTick();
    void waveTestTick();
    void bleedTick(float dt);
    void objectiveCompletionTick();
    void roundEndDecision();
    void campaignResult(int32_t winner, int32_t victoryType);
    void endOfRoundCleanUp();
    void announceRestart();
    void restartProgram();
    void countPlaces();
    void resetGhostsForRestart();
    void loseObjectiveTickets(int32_t team);
    void balanceTeams(IPlayer* player);

    struct RoundEndState {
        bool forceMapChange = false;
        bool endOfRoundPending = true;
        bool lastRound = false;
        bool restartRequested = false;
        int32_t objectivePool[2] = {0, 0};
        int32_t ticketsLostPerDeath = 1;
        // Per minute, while a team has neither spawn points nor living soldiers.
        float ticketLossNoSpawn = 1000.0f;
        int32_t limitsThird = 0;
        std::string nextMod;
        CampaignState campaign;
    };

    ServerHost& m_host;
    RoundEndState m_roundEnd;
    uint32_t m_ticketsPerTeam[2] = {0, 0};
    float m_ticketLossValue[2] = {0.0f, 0.0f};
    float m_ticketLossRate[2] = {0.0f, 0.0f};
    float m_bleedTimer[2] = {0.0f, 0.0f};
    float m_waveTimer = 0.0f;
    bool m_roundInitPending = true;
    bool m_objectiveInitPending = true;
    uint32_t m_logicTicks = 0;
};

} // namespace tovi::tw
