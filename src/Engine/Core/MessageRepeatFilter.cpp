#include "Engine/Core/MessageRepeatFilter.h"

#include <iterator>

namespace tovi::kov2 {

bool MessageRepeatFilter::admit(int type, const std::string& sourcePath, int line, const std::string& text, double now,
                                uint32_t& held)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    held = 0;
    Key key(type, sourcePath, line, text);
    auto it = m_seen.find(key);
    if (it == m_seen.end()) {
        if (m_seen.size() >= c_maxPlaces)
            forgetQuietPlaces(now);
        m_seen.emplace(std::move(key), Seen{now, 0});
        return true;
    }
    Seen& seen = it->second;
    if (now - seen.written < m_window) {
        ++seen.held;
        return false;
    }
    held = seen.held;
    seen = Seen{now, 0};
    return true;
}

void MessageRepeatFilter::forgetQuietPlaces(double now)
{
    // A place quiet for a window would be written at once anyway; only its
    // count of held repeats is lost, and only when the table is full.
    for (auto it = m_seen.begin(); it != m_seen.end();)
        it = now - it->second.written >= m_window ? m_seen.erase(it) : std::next(it);
    if (m_seen.size() >= c_maxPlaces)
        m_seen.clear();
}

std::string MessageRepeatFilter::repeatNote(uint32_t held) { return " (repeated " + std::to_string(held) + " times)"; }

} // namespace tovi::kov2
