/*
 * The main thread's queue of window-system events. A window posts into it
 * (closing the window posts the quit event) and the application's message
 * pump takes the events out once per frame, never waiting:
 *
 *     platform::postQuitEvent(0);
 *     platform::Event event;
 *     while (platform::takeEvent(event))
 *         if (event.type == platform::ETQuit) ...
 *
 * Without a display nothing else posts here; SIGINT and SIGTERM are
 * recorded by PlatformProcess and polled beside this queue. Safe to use
 * from any thread.
 */
#pragma once

#include <cstdint>

namespace tovi::platform {

enum EventType : uint32_t {
    ETQuit = 1, // value: the exit code
};

struct Event {
    EventType type = ETQuit;
    int64_t value = 0;
};

void postEvent(const Event& event);
void postQuitEvent(int exitCode);
// The oldest event, removed from the queue; false when there is none.
bool takeEvent(Event& event);
// Drops every queued event.
void clearEvents();

} // namespace tovi::platform
