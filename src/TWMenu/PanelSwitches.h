/*
 * PanelSwitches: how the scoreboard and the map vote panel open and close.
 * A panel is held open while its key is held, latched open by a toggle,
 * or forced open by game logic (the end of a round, a vote). While one is
 * open the spawn screen is hidden; it comes back when the last closes.
 * The eight switch states are the holder's; the spawn screen is reached
 * through ISpawnScreen so that any spawn screen plugs in:
 *
 *     PanelSwitches switches(states, scoreboard, mapVote, singlePlayerTest);
 *     switches.setSpawnScreen(&spawn);
 *     switches.showScoreboard(1, 1);    // key down
 *     switches.showScoreboard(1, 0);    // key up: closed, the spawn screen back
 *
 * Sources: 0 game logic, others keys (the map vote also takes 2 as game
 * logic and 3 as a key). Modes: 0 released, 1 pressed, 2 with the cursor,
 * 3 toggle the latch, 4 the end-of-round scoreboard. Main thread only.
 */
#pragma once

#include <functional>
#include <utility>

namespace tovi::tw {

class MapVoteInterface;
class Scoreboard;

class ISpawnScreen {
public:
    virtual ~ISpawnScreen() = default;
    virtual bool isSpawnScreenOpen() const = 0;
    virtual void showSpawnScreen(bool show) = 0;
};

class PanelSwitches {
public:
    enum State {
        SCursor,
        SScoreboardLatched,
        SScoreboardReleased,
        SScoreboardForced,
        SMapVoteLatched,
        SMapVoteReleased,
        SMapVoteForced,
        SSpawnSuspended,
    };

    PanelSwitches(unsigned char (&states)[8], Scoreboard& scoreboard, MapVoteInterface& mapVote,
                  std::function<bool()> singlePlayer)
        : m_states(states), m_scoreboard(scoreboard), m_mapVote(mapVote), m_singlePlayer(std::move(singlePlayer))
    {
    }

    void setSpawnScreen(ISpawnScreen* spawn) { m_spawn = spawn; }
    void showScoreboard(int source, int mode);
    void showMapVote(int source, int mode);
    bool state(State s) const { return m_states[s] != 0; }

private:
    void set(State s, bool on) { m_states[s] = on ? 1 : 0; }
    bool spawnOpen() const { return m_spawn != nullptr && m_spawn->isSpawnScreenOpen(); }
    void suspendSpawn();
    void resumeSpawn();
    bool singlePlayer() const { return m_singlePlayer && m_singlePlayer(); }

    unsigned char (&m_states)[8];
    Scoreboard& m_scoreboard;
    MapVoteInterface& m_mapVote;
    std::function<bool()> m_singlePlayer;
    ISpawnScreen* m_spawn = nullptr;
};

} // namespace tovi::tw
