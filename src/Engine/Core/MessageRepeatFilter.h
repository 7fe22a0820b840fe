/*
 * Holds back a log message that repeats itself: the same type and text from
 * the same place (source path and line) is let through once per window (one
 * second by default) and counts its repeats in between, so a fault that
 * reports itself every frame writes one line a second, not sixty. The log
 * handler asks it about each message, with the time of a monotonic clock:
 *
 *     uint32_t held = 0;
 *     if (!filter.admit(type, sourcePath, line, text, seconds, held))
 *         return;                                   // a repeat within the window
 *     if (held > 0)
 *         text += MessageRepeatFilter::repeatNote(held);
 *
 * Repeats held back after the last admitted one are not lost when the message
 * stops: once its window is over, takeEnded hands them out, each place once
 * with its count, for the handler to write a count line (on its next message
 * and from the frame); takeAll hands out every held count at shutdown.
 * Safe to call from any thread.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace tovi::kov2 {

class MessageRepeatFilter {
public:
    // Places remembered at most; beyond it the ones quiet for a window are forgotten.
    static constexpr size_t c_maxPlaces = 1024;

    // A message whose repeats were held back and not yet written.
    struct HeldRepeats {
        int type;
        std::string sourcePath;
        int line;
        std::string expression;
        std::string text;
        uint32_t count;
    };

    explicit MessageRepeatFilter(double windowSeconds = 1.0) : m_window(windowSeconds) {}

    // True when the message is to be written now; held is then the number of
    // its repeats held back since it was last written. The expression (of an
    // assertion) is kept for the count line.
    bool admit(int type, const std::string& sourcePath, int line, const std::string& text, double now, uint32_t& held,
               const std::string& expression = std::string());
    // The held repeats of every message whose window is over, in no set order;
    // each is handed out once and the message is forgotten.
    std::vector<HeldRepeats> takeEnded(double now);
    // The held repeats of every message, window over or not (at shutdown).
    std::vector<HeldRepeats> takeAll();
    // " (repeated N times)", what an admitted message with held repeats, or the
    // count line of a message's held repeats, carries.
    static std::string repeatNote(uint32_t held);

private:
    using Key = std::tuple<int, std::string, int, std::string>;
    struct Seen {
        double written;
        uint32_t held;
        std::string expression;
    };
    static constexpr double c_never = std::numeric_limits<double>::infinity();

    void forgetQuietPlaces(double now);
    // Takes the places with held repeats that pass the test, and sets when
    // the next of the others is due.
    template <class Ended>
    std::vector<HeldRepeats> takeHeld(Ended ended);

    double m_window;
    std::mutex m_mutex;
    std::map<Key, Seen> m_seen;
    // No held repeats are due before this time: most messages need no scan.
    double m_nextDue = c_never;
};

} // namespace tovi::kov2
