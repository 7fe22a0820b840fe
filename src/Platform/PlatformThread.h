/*
 * Threads, CPU times and mutexes.
 *
 * A thread is named by a handle: a small number that stays valid until
 * closeThreadHandle and is never reused, so a stale handle makes every query
 * fail instead of reaching another thread. currentThreadHandle() is a
 * pseudo-handle that always means the calling thread and needs no closing.
 *
 *     ThreadHandle h = createThread(entry, arg);   // c_noThread on failure
 *     ...
 *     waitForThread(h);                            // returns once entry has returned
 *     closeThreadHandle(h);
 *
 * CPU times are in 100-nanosecond units. Priorities use the scale of the
 * engine's thread priorities: -15 idle, -1 below normal, 0 normal,
 * 1 above normal, 15 time-critical.
 */
#pragma once

#include <cstdint>

namespace tovi::platform {

using ThreadHandle = uint32_t;
constexpr ThreadHandle c_noThread = 0;
constexpr ThreadHandle c_currentThreadPseudoHandle = 0xfffffffeu;

constexpr int c_threadPriorityIdle = -15;
constexpr int c_threadPriorityBelowNormal = -1;
constexpr int c_threadPriorityNormal = 0;
constexpr int c_threadPriorityAboveNormal = 1;
constexpr int c_threadPriorityTimeCritical = 15;

using ThreadEntry = void (*)(void* argument);

// Starts a thread running entry(argument) at once; c_noThread on failure.
ThreadHandle createThread(ThreadEntry entry, void* argument);
ThreadHandle currentThreadHandle();
// The system's id of the thread (what a debugger or /proc shows); 0 for an unknown handle.
uint32_t getThreadId(ThreadHandle handle);
uint32_t currentThreadSystemId();
// Whether the thread has not yet returned from its entry; false when the handle is unknown.
bool isThreadActive(ThreadHandle handle, bool& active);
// Blocks until the thread's entry has returned; false for an unknown handle
// or the calling thread itself.
bool waitForThread(ThreadHandle handle);
// Forgets the handle. A thread still running goes on by itself.
void closeThreadHandle(ThreadHandle handle);

// Best effort: false when the system refuses the priority or the handle is unknown.
bool setThreadPriority(ThreadHandle handle, int priority);
bool getThreadPriority(ThreadHandle handle, int& priority);

bool getThreadTimes(ThreadHandle handle, uint64_t& kernelTime, uint64_t& userTime);
bool getProcessTimes(uint64_t& kernelTime, uint64_t& userTime);

// A recursive mutex: the owning thread may lock it again and unlocks it as
// often. When its owner thread ends without unlocking, the next locker gets it.
class PlatformMutex {
public:
    PlatformMutex();
    ~PlatformMutex();
    PlatformMutex(const PlatformMutex&) = delete;
    PlatformMutex& operator=(const PlatformMutex&) = delete;

    bool isValid() const { return m_valid; }
    void lock();
    void unlock();
    // True when the calling thread owns the mutex within the time.
    bool tryLock(uint32_t milliseconds);

private:
    alignas(16) unsigned char m_storage[64];
    bool m_valid;
};

} // namespace tovi::platform
