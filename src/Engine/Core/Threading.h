/*
 * Threads and mutexes.
 *
 * Thread is a base class: a subclass supplies run(), the body that runs on
 * the new thread. start() creates the thread (and, when given a name,
 * registers it with theProfiler for its CPU-time lines); stop() waits until
 * run() has returned. stop() does not ask run() to end: the owner tells it
 * to through data of its own (say a flag read under a Mutex) first.
 *
 *     class Receiver : public Thread { void run() override { ... } };
 *     Receiver receiver;
 *     receiver.start("NetServerThread", 4);
 *     ...                       // tell run() to end
 *     receiver.stop();
 *
 * Priorities: 0 idle, 1 below normal, 2 as created, 3 above normal,
 * 4 time-critical. They are best effort: a refusal is reported as a warning.
 *
 * Mutex is recursive: the owning thread may lock it again and unlocks it as
 * often. A mutex whose owner thread ended without unlocking goes to the next
 * thread that locks it.
 */
#pragma once

#include <cstdint>

#include "Platform/PlatformThread.h"

namespace tovi::kov2 {

class Thread {
public:
    Thread();
    // Does not stop the thread; one still running is waited for after the
    // assertion, since run() may still use the object. The owner calls stop()
    // first: by the time this base destructor runs, the subclass is gone.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when the system cannot create the thread or it already runs.
    bool start(const char* name, int priority);
    // Waits until run() has returned; always true.
    bool stop();

    platform::ThreadHandle getHandle() const;
    uint32_t getThreadId() const;

protected:
    virtual void run() = 0;

private:
    static void entry(void* self);

    struct Impl;
    Impl* m_impl;
};

class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Waits without time limit.
    void lock();
    void unlock();
    // True when the calling thread obtained the mutex within the time.
    bool tryLock(uint32_t milliseconds);

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace tovi::kov2
