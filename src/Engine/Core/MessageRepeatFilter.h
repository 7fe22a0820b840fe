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
 * Repeats held back after the last admitted one are reported only when the
 * message comes again. Safe to call from any thread.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace tovi::kov2 {

class MessageRepeatFilter {
public:
    // Places remembered at most; beyond it the ones quiet for a window are forgotten.
    static constexpr size_t c_maxPlaces = 1024;

    explicit MessageRepeatFilter(double windowSeconds = 1.0) : m_window(windowSeconds) {}

    // True when the message is to be written now; held is then the number of
    // its repeats held back since it was last written.
    bool admit(int type, const std::string& sourcePath, int line, const std::string& text, double now, uint32_t& held);
    // " (repeated N times)", what an admitted message with held repeats carries.
    static std::string repeatNote(uint32_t held);

private:
    using Key = std::tuple<int, std::string, int, std::string>;
    struct Seen {
        double written;
        uint32_t held;
    };

    void forgetQuietPlaces(double now);

    double m_window;
    std::mutex m_mutex;
    std::map<Key, Seen> m_seen;
};

} // namespace tovi::kov2
