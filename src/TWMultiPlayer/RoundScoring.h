/*
 * RoundScoring: what the server's round rules ask of the score rules. The
 * tickets of both teams live with the score manager, and every death, kill
 * or spawn goes through the server's score event; the round rules reach both
 * through this interface only:
 *
 *     server.roundScoring().subtractTickets(2, 1);
 *     server.roundScoring().scoreEvent(player, ScoreDeath, nullptr, -1, 0);
 *
 * Until the score system hands the server its own (setRoundScoring), the
 * server keeps the tickets itself and writes each score event to the event
 * log.
 */
#pragma once

#include <cstdint>

#include "Engine/World/IPlayer.h"

namespace tovi::tw {

// Score types: the numbers of the score messages and of the score manager.
enum ScoreType : int32_t {
    ScoreFlagCapture = 0,
    ScoreAttack = 1,
    ScoreDefence = 2,
    ScoreKill = 3,
    ScoreDeath = 4,
    ScoreDeathNoMsg = 5,
    ScoreTK = 6,
    ScoreSpawned = 7,
    ScoreObjective = 8,
    ScoreObjectiveTK = 9,
};

// The event log's name of a score type; "(unknown)" outside 0..9.
const char* scoreTypeName(int32_t type);

class IRoundScoring {
public:
    virtual ~IRoundScoring() = default;
    // Team 1 or 2; 0 for any other team.
    virtual int32_t getTickets(int32_t team) = 0;
    // Never below 0.
    virtual void setTickets(int32_t team, int32_t tickets) = 0;
    // Stops at 0.
    virtual void subtractTickets(int32_t team, int32_t tickets) = 0;
    // One scoring incident of a player; other is the victim of a kill, weapon a template id or -1.
    virtual void scoreEvent(kov2::world::IPlayer* player, int32_t type, kov2::world::IPlayer* other, int32_t weapon,
                            int32_t value) = 0;
};

} // namespace tovi::tw
