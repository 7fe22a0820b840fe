/*
 * Turns ticket counts, control point counts and a round's result into plain values, without
 * drawing or playing anything itself. The free functions keep nothing between calls.
 * LowTicketCheck remembers whether its warning has been given, so one instance has to follow one
 * side's count from call to call.
 */
#include "TWMenu/HudScore.h"

#include <algorithm>

namespace tovi::tw {

std::string ticketText(int tickets) { return std::to_string(std::max(tickets, 0)); }

std::vector<int> controlPointStrip(int slots, int allied, int axis)
{
    std::vector<int> strip(static_cast<size_t>(std::max(slots, 0)), 0);
    for (int k = 0; k < allied && k < slots; ++k)
        strip[k] = 2;
    // Axis is written second and wins where the two runs meet: 3 slots with 2 allied and 2 axis
    // give 2, 1, 1.
    for (int k = 0; k < axis && k < slots; ++k)
        strip[slots - 1 - k] = 1;
    return strip;
}

TicketWarning LowTicketCheck::check(int tickets, int startTickets, bool objectiveMode, bool toolTipsOn)
{
    TicketWarning out;
    if (objectiveMode) {
        if (tickets <= 10) {
            out.loop = true;
            out.loopVolume = 1.0f - 0.1f * static_cast<float>(tickets);
        }
        return out;
    }
    // A start count of 0 reads as ratio 0 and so ends in the stopBlinks branch instead of dividing
    // by zero.
    const float r = startTickets != 0 ? static_cast<float>(tickets) / static_cast<float>(startTickets) : 0.0f;
    if (r > 0.05f && r <= 0.2f) {
        // The warning is given on the first call inside the band; only a ratio above 0.2 rearms
        // it. With 100 start tickets, 20 plays it and the tip follows from 19 down.
        out.playWarning = !m_warned;
        m_warned = true;
        out.lowTicketTip = toolTipsOn && r < 0.2f;
        return out;
    }
    if (r > 0.2f) {
        m_warned = false;
        return out;
    }
    if (r <= 0.0f) {
        out.stopBlinks = true;
        return out;
    }
    out.loop = true;
    // Fewer tickets give a louder loop: 3 of 200 is 0.015, so 0.8.
    out.loopVolume = r >= 0.04f ? 0.4f : r >= 0.03f ? 0.6f : r >= 0.02f ? 0.7f : r >= 0.01f ? 0.8f : 1.0f;
    return out;
}

std::string debriefingHeadingKey(int result, bool won, bool objectiveMode)
{
    // A draw is settled before the mode is looked at, so objective mode gets the draw heading too.
    if (result == 0)
        return "DEBRIEFING_DRAW";
    if (objectiveMode)
        return won ? "VICTORY" : "DEFEAT";
    static const char* const c_victory[] = {"DEBRIEFING_MINOR_VICTORY", "DEBRIEFING_MAJOR_VICTORY",
                                            "DEBRIEFING_TOTAL_VICTORY"};
    static const char* const c_defeat[] = {"DEBRIEFING_MINOR_DEFEAT", "DEBRIEFING_MAJOR_DEFEAT",
                                           "DEBRIEFING_TOTAL_DEFEAT"};
    if (result < 1 || result > 3)
        return std::string();
    return won ? c_victory[result - 1] : c_defeat[result - 1];
}

} // namespace tovi::tw
