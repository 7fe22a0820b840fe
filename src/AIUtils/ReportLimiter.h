/*
 * Keeps the AI's per-step reports from flooding the log: a check that fails
 * every frame reports once per owner (a bot) and cause, and again only
 * after the cause went away and came back; each report carries how many
 * times the cause has come so far.
 *
 *     uint32_t times = 0;
 *     if (AI::reportLimiter().raise(botIndex, RCNoEquipment, times))
 *         DebugMessage(DTWarning, ...) << "... (" << times << " times)";
 *     ...
 *     AI::reportLimiter().clear(botIndex, RCNoEquipment);   // the cause went away
 */
#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace tovi::tw {

// The causes of per-step reports.
enum ReportCause : int32_t {
    RCNoEquipment = 0,
    RCNoValidGenerator = 1,
    RCNoDefaultBehaviour = 2,
    RCEquipmentMissing = 3,
    // A path asked for a vehicle the pathfinding does not know.
    RCUnknownPathVehicle = 16,
    // A bot moved by the light-detail entries, whose motion is approximate.
    RCLightDetailMove = 17,
    // The strategic AI and the bot spawner (owner: the side).
    RCNoKits = 18,
    RCNoValidKit = 19,
    RCBehaviourMissing = 20,
    RCPlaceDeadBot = 21,
    RCNoStrategy = 22,
};

class ReportLimiter {
public:
    // True when the cause is new for the owner (write the report); times
    // gets how often the cause has come for it, this time included.
    bool raise(int32_t owner, int32_t cause, uint32_t& times);
    // The cause went away: its next coming is reported again.
    void clear(int32_t owner, int32_t cause);
    // Every owner and cause forgotten (a new roster).
    void clearAll() { m_entries.clear(); }

private:
    struct Entry {
        bool active = false;
        uint32_t times = 0;
    };
    std::map<std::pair<int32_t, int32_t>, Entry> m_entries;
};

namespace AI {
// The one limiter of the AI's per-step reports.
ReportLimiter& reportLimiter();
} // namespace AI

} // namespace tovi::tw
