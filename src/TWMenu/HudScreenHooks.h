/*
 * The host's HUD update reaches the spawn screen, the debriefing and the
 * in-game map through these hooks, which the in-game components set
 * (InGameComponents::linkSpawnScreens); an unset one is skipped.
 */
#pragma once

#include <functional>

namespace tovi::tw {

struct HudFrame;

// HUD: the spawn screen's, the debriefing's and the in-game map's parts of
// the HUD update.
struct HudScreenHooks {
    // The debriefing: its update (frame time, time scale), its state set, its reset before a round.
    std::function<void(float, float)> updateDebriefing;
    std::function<void(int)> setDebriefingState;
    std::function<void()> resetDebriefing;
    // The spawn screen: open or not, the soldier's kit, the per-frame update of a dead player
    // (first: the first frame after dying), the alive flag.
    std::function<bool()> spawnScreenOpen;
    std::function<void(int)> setGameKit;
    std::function<void(const HudFrame&, float, bool)> updateDead;
    std::function<void(bool)> setAlive;
    // The kit change offered at a supply point goes once the player has left it.
    std::function<void()> checkKitChange;
    // A spawn screen reopen pending after a restart: opens it and answers true.
    std::function<bool()> reopenSpawnScreen;
    // The in-game map: the player's position (x, y, heading), zoom, display, expand and the
    // frame time; answers the map's fade.
    std::function<float(float, float, float, float, bool, bool, float)> updateMap;
};

} // namespace tovi::tw
