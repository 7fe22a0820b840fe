/*
 * A periodic timer and a manual-reset event, for threads that are woken at a
 * fixed rate:
 *
 *     ManualResetEvent wake;
 *     PeriodicTimer timer;
 *     timer.start(50, [&] { wake.set(); });   // every 50 ms on the timer's thread
 *     wake.wait(); wake.reset();               // in the woken thread
 *     timer.stop();                            // returns once no callback runs
 *
 * The callback runs on the timer's own thread and should only signal.
 */
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tovi::platform {

class ManualResetEvent {
public:
    void set();
    void reset();
    // Blocks until the event is set; it stays set until reset.
    void wait();
    // False when the time ran out first.
    bool waitFor(uint32_t milliseconds);
    bool isSet();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
};

class PeriodicTimer {
public:
    PeriodicTimer() = default;
    ~PeriodicTimer() { stop(); }
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Replaces a running timer; false for a period of 0.
    bool start(uint32_t periodMilliseconds, std::function<void()> callback);
    void stop();
    bool isRunning() const { return m_thread.joinable(); }
    uint32_t getPeriod() const { return m_period; }

private:
    void run();

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_stopChanged;
    bool m_stop = false;
    uint32_t m_period = 0;
    std::function<void()> m_callback;
};

} // namespace tovi::platform
