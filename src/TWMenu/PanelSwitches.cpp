/*
 * Requests to open, close, toggle or force a panel change the switch states first, then the
 * panel's own fields, and last the spawn screen. The two panels look at each other: on a key
 * release the cursor goes, and the spawn screen returns, only if the other panel is down too.
 * While a panel is forced, key requests neither open nor close it until game logic sends mode 0.
 */
#include "TWMenu/PanelSwitches.h"

#include "TWMenu/MapVote.h"
#include "TWMenu/Scoreboard.h"

namespace tovi::tw {

void PanelSwitches::suspendSpawn()
{
    // An already closed spawn screen leaves the flag as it was, so a second panel opening does not
    // lose the note made by the first.
    if (!spawnOpen())
        return;
    m_spawn->showSpawnScreen(false);
    set(SSpawnSuspended, true);
}

void PanelSwitches::resumeSpawn()
{
    if (m_spawn != nullptr)
        m_spawn->showSpawnScreen(true);
    set(SSpawnSuspended, false);
}

void PanelSwitches::showScoreboard(int source, int mode)
{
    int m = mode;
    if (source == 0) {
        const bool endOfRound = m == 4;
        // Only the step into the end of a round asks for a full redraw; a repeated mode 4 finds
        // endGame already set.
        if (endOfRound && !m_scoreboard.endGame)
            m_scoreboard.redrawAll = true;
        m_scoreboard.endGame = endOfRound;
        m_scoreboard.singlePlayer = singlePlayer();
        set(SScoreboardForced, m > 0);
        set(SCursor, m > 0);
        m_scoreboard.forced = true;
        m_scoreboard.fromSpawn = true;
        m_scoreboard.setShown(m > 0);
    } else if (!state(SScoreboardForced)) {
        // The spawn screen comes back once the panel is closed: it refuses
        // to show over a scoreboard held open by its key.
        bool resume = false;
        switch (m) {
        case 1:
            // A latch ends on the second press. Mode 3 sets it and clears the released state, the
            // release (0) keeps the panel up as mode 1, the next press lands here and drops the
            // latch, and the release after that closes the panel.
            if (state(SScoreboardReleased))
                set(SScoreboardLatched, false);
            // With the map vote up, the press goes to that panel instead, and m = 0 closes the
            // scoreboard below.
            if (m_mapVote.active) {
                showMapVote(3, 1);
                m = 0;
            }
            break;
        case 2: set(SCursor, true); break;
        case 0:
            set(SScoreboardReleased, true);
            if (state(SScoreboardLatched))
                m = 1;
            else if (!m_mapVote.active)
                set(SCursor, false);
            resume = state(SSpawnSuspended) && !m_mapVote.active && !state(SScoreboardLatched);
            break;
        case 3:
            set(SScoreboardLatched, !state(SScoreboardLatched));
            set(SScoreboardReleased, false);
            break;
        default: break;
        }
        set(SScoreboardForced, false);
        m_scoreboard.forced = false;
        m_scoreboard.fromSpawn = state(SScoreboardLatched);
        m_scoreboard.setShown(m > 0);
        if (m > 0)
            suspendSpawn();
        if (resume)
            resumeSpawn();
    }
    if (m > 0)
        m_scoreboard.mouseActive = state(SCursor);
}

void PanelSwitches::showMapVote(int source, int mode)
{
    if (singlePlayer())
        return;
    int m = mode;
    if ((source == 1 || source == 3) && !state(SMapVoteForced)) {
        bool resume = false;
        switch (m) {
        case 1:
            if (state(SMapVoteReleased))
                set(SMapVoteLatched, false);
            // A scoreboard latch moves over to the map vote. Clearing the released state lets the
            // key's coming release pass without ending the latch.
            if (state(SScoreboardLatched)) {
                set(SMapVoteLatched, true);
                set(SScoreboardLatched, false);
                set(SMapVoteReleased, false);
            }
            break;
        case 2: set(SCursor, true); break;
        case 0:
            set(SMapVoteReleased, true);
            if (state(SMapVoteLatched))
                m = 1;
            else if (!m_scoreboard.shown)
                set(SCursor, false);
            // Worked out before setActive, so it rests on the latch and the other panel, not on
            // this panel's own active flag.
            resume = state(SSpawnSuspended) && !m_scoreboard.shown && !state(SMapVoteLatched);
            break;
        case 3:
            set(SMapVoteLatched, !state(SMapVoteLatched));
            set(SMapVoteReleased, false);
            break;
        default: break;
        }
        set(SMapVoteForced, false);
        m_mapVote.forced = false;
        m_mapVote.fromSpawn = state(SMapVoteLatched);
        m_mapVote.setActive(m > 0);
        if (m > 0)
            suspendSpawn();
        if (resume)
            resumeSpawn();
    } else if (source == 0 || source == 2) {
        set(SMapVoteForced, m != 0);
        set(SCursor, m != 0);
        set(SMapVoteLatched, false);
        m_mapVote.forced = true;
        m_mapVote.fromSpawn = true;
        m_mapVote.setActive(m != 0);
    }
    if (m > 0)
        m_mapVote.mouseActive = state(SCursor);
}

} // namespace tovi::tw
