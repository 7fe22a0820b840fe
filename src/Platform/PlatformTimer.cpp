/*
 * Wakes threads at a fixed rate: the timer's thread waits on a condition variable for its next
 * deadline or a stop request, and the event holds a flag that waiting threads test. Both change
 * their flag under a mutex and wait with a predicate, so a signal sent before the wait begins
 * isn't lost and a spurious wake does nothing.
 */
#include "Platform/PlatformTimer.h"

#include <chrono>

namespace tovi::platform {

void ManualResetEvent::set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = true;
    m_changed.notify_all();
}

void ManualResetEvent::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

void ManualResetEvent::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_set; });
}

bool ManualResetEvent::waitFor(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_set; });
}

bool ManualResetEvent::isSet()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

bool PeriodicTimer::start(uint32_t periodMilliseconds, std::function<void()> callback)
{
    // With the old thread joined, the fields below can be written without the lock. A rejected
    // call therefore still ends the timer that was running.
    stop();
    if (periodMilliseconds == 0 || !callback)
        return false;
    m_period = periodMilliseconds;
    m_callback = std::move(callback);
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void PeriodicTimer::stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_stopChanged.notify_all();
    // Waits out a callback in progress, so stop() must come from a thread other than the timer's.
    m_thread.join();
}

void PeriodicTimer::run()
{
    // Deadlines advance by whole periods so a late wake does not drift the rate.
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        next += std::chrono::milliseconds(m_period);
        if (m_stopChanged.wait_until(lock, next, [this] { return m_stop; }))
            return;
        // Unlocked during the callback, so stop() can set its flag meanwhile; the next wait's
        // predicate sees it.
        lock.unlock();
        m_callback();
        lock.lock();
    }
}

} // namespace tovi::platform
