/*
 * Keeps a first-in, first-out queue of events behind one mutex. Posting appends a copy; taking
 * tests for emptiness and pops under the same lock, so two takers cannot receive the same event.
 */
#include "Platform/PlatformEvents.h"

#include <deque>
#include <mutex>

namespace tovi::platform {

namespace {

std::mutex g_mutex;
std::deque<Event> g_events;

} // namespace

void postEvent(const Event& event)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_events.push_back(event);
}

void postQuitEvent(int exitCode) { postEvent(Event{ETQuit, exitCode}); }

bool takeEvent(Event& event)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_events.empty())
        return false;
    event = g_events.front();
    g_events.pop_front();
    return true;
}

void clearEvents()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_events.clear();
}

} // namespace tovi::platform
