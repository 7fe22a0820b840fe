#include "Engine/Core/MessageRepeatFilter.h"

#include <algorithm>
#include <iterator>

namespace tovi::kov2 {

bool MessageRepeatFilter::admit(int type, const std::string& sourcePath, int line, const std::string& text, double now,
                                uint32_t& held, const std::string& expression)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    held = 0;
    Key key(type, sourcePath, line, text);
    auto it = m_seen.find(key);
    if (it == m_seen.end()) {
        if (m_seen.size() >= c_maxPlaces)
            forgetQuietPlaces(now);
        m_seen.emplace(std::move(key), Seen{now, 0, expression});
        return true;
    }
    Seen& seen = it->second;
    if (now - seen.written < m_window) {
        if (seen.held++ == 0)
            m_nextDue = std::min(m_nextDue, seen.written + m_window);
        return false;
    }
    held = seen.held;
    seen.written = now;
    seen.held = 0;
    return true;
}

template <class Ended>
std::vector<MessageRepeatFilter::HeldRepeats> MessageRepeatFilter::takeHeld(Ended ended)
{
    std::vector<HeldRepeats> taken;
    m_nextDue = c_never;
    for (auto it = m_seen.begin(); it != m_seen.end();) {
        const Seen& seen = it->second;
        if (seen.held == 0 || !ended(seen)) {
            if (seen.held > 0)
                m_nextDue = std::min(m_nextDue, seen.written + m_window);
            ++it;
            continue;
        }
        const auto& [type, sourcePath, line, text] = it->first;
        taken.push_back(HeldRepeats{type, sourcePath, line, seen.expression, text, seen.held});
        // Its window is over: the next one is written at once, as if new.
        it = m_seen.erase(it);
    }
    return taken;
}

std::vector<MessageRepeatFilter::HeldRepeats> MessageRepeatFilter::takeEnded(double now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (now < m_nextDue)
        return {};
    return takeHeld([this, now](const Seen& seen) { return now - seen.written >= m_window; });
}

std::vector<MessageRepeatFilter::HeldRepeats> MessageRepeatFilter::takeAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nextDue == c_never)
        return {};
    return takeHeld([](const Seen&) { return true; });
}

void MessageRepeatFilter::forgetQuietPlaces(double now)
{
    // A place quiet for a window would be written at once anyway. Its held
    // count was handed out already when the handler takes the ended ones
    // first; when every place is within its window the table starts again and
    // those counts are lost.
    for (auto it = m_seen.begin(); it != m_seen.end();)
        it = now - it->second.written >= m_window && it->second.held == 0 ? m_seen.erase(it) : std::next(it);
    if (m_seen.size() >= c_maxPlaces) {
        m_seen.clear();
        m_nextDue = c_never;
    }
}

std::string MessageRepeatFilter::repeatNote(uint32_t held) { return " (repeated " + std::to_string(held) + " times)"; }

} // namespace tovi::kov2
