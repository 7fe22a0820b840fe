/*
 * The HUD's game-state indicators: the ticket texts (negative tickets read
 * 0), the strip of control point owners and the low-ticket warning, and the
 * debriefing's heading by the round's result. The Score component writes
 * these into its data objects every HUD update:
 *
 *     std::vector<int> strip = controlPointStrip(7, 3, 2);   // 2, 2, 2, 0, 0, 1, 1
 *
 * Main thread only.
 */
#pragma once

#include <string>
#include <vector>

namespace tovi::tw {

// "%d" of the tickets, 0 below 0.
std::string ticketText(int tickets);
// slots entries: 0 empty, then allied (2) from the first upward and axis (1) from the last downward.
std::vector<int> controlPointStrip(int slots, int allied, int axis);

// The low-ticket check's outcome for one frame.
struct TicketWarning {
    bool playWarning = false;    // game-play sound 3, once per dip
    bool loop = false;           // the heartbeat loop plays
    float loopVolume = 0.0f;
    bool stopBlinks = false;
    bool lowTicketTip = false;   // the low-ticket tool tip is asked for
};
class LowTicketCheck {
public:
    TicketWarning check(int tickets, int startTickets, bool objectiveMode, bool toolTipsOn);

private:
    bool m_warned = false;
};

// Round results: 0 draw, 1 minor, 2 major, 3 total.
// The lexicon key of the heading; objective mode with a result uses "VICTORY"/"DEFEAT".
std::string debriefingHeadingKey(int result, bool won, bool objectiveMode);

} // namespace tovi::tw
