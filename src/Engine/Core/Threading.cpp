/*
 * Runs a subclass's run() on a platform thread and wraps the platform mutex, keeping the platform
 * data in a private Impl. start() passes entry and the object to the platform, and entry calls
 * run() on the new thread. m_started means that stop() is still due, not that run() is active: it
 * stays true after run() returns, until stop() has waited and closed the handle. Nothing locks
 * these fields, so one owner should make the start() and stop() calls.
 */
#include "Engine/Core/Threading.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"

namespace tovi::kov2 {

namespace {
const char* const c_threadingSource = "Engine\\Core\\Threading_win32";
}

struct Thread::Impl {
    platform::ThreadHandle m_handle = platform::c_noThread;
    uint32_t m_threadId = 0;
    bool m_started = false;
};

Thread::Thread() : m_impl(new Impl) {}

Thread::~Thread()
{
    if (m_impl == nullptr) {
        DebugMessage(DTAssert, c_threadingSource, __LINE__, "m_impl") << "sanity check: no implementation pointer";
        return;
    }
    if (m_impl->m_started) {
        DebugMessage(DTAssert, c_threadingSource, __LINE__, "!m_impl->m_started") << "sanity check: dtor called while running";
        // Impl is deleted next, so the thread has to end and its handle be closed before that.
        stop();
    }
    delete m_impl;
}

void Thread::entry(void* self) { static_cast<Thread*>(self)->run(); }

bool Thread::start(const char* name, int priority)
{
    if (m_impl->m_started) {
        DebugMessage(DTAssert, c_threadingSource, __LINE__, "!m_impl->m_started") << "sanity check: attempt to run thread twice";
        // The running thread stays as it is; no second one is made.
        return false;
    }
    // run() may begin before the fields below are filled in, so it should not count on getHandle()
    // or getThreadId().
    platform::ThreadHandle handle = platform::createThread(&Thread::entry, this);
    if (handle == platform::c_noThread) {
        m_impl->m_started = false;
        return false;
    }
    m_impl->m_handle = handle;
    m_impl->m_threadId = platform::getThreadId(handle);
    m_impl->m_started = true;

    bool change = true;
    int platformPriority = platform::c_threadPriorityNormal;
    switch (priority) {
    case 0: platformPriority = platform::c_threadPriorityIdle; break;
    case 1: platformPriority = platform::c_threadPriorityBelowNormal; break;
    case 2: change = false; break;
    case 3: platformPriority = platform::c_threadPriorityAboveNormal; break;
    case 4: platformPriority = platform::c_threadPriorityTimeCritical; break;
    // change stays true, so an unknown number sets normal priority and the thread keeps running.
    default: DebugMessage(DTError, c_threadingSource, __LINE__) << "unknown thread priority"; break;
    }
    if (change && !platform::setThreadPriority(handle, platformPriority))
        DebugMessage(DTWarning, c_threadingSource, __LINE__) << "failed to change thread priority";

    if (name != nullptr && theProfiler != nullptr)
        theProfiler->registerThread(handle, m_impl->m_threadId, name);
    return true;
}

bool Thread::stop()
{
    if (!m_impl->m_started) {
        DebugMessage(DTAssert, c_threadingSource, __LINE__, "m_impl->m_started") << "sanity check: attempt to stop non-running thread";
        return true;
    }
    // A repeated start() is possible after this, since the handle and m_started are reset once the
    // wait is over.
    platform::waitForThread(m_impl->m_handle);
    platform::closeThreadHandle(m_impl->m_handle);
    m_impl->m_handle = platform::c_noThread;
    m_impl->m_started = false;
    return true;
}

platform::ThreadHandle Thread::getHandle() const { return m_impl->m_handle; }

// Keeps the last thread's id after stop(), while getHandle() goes back to c_noThread; 0 before the
// first start.
uint32_t Thread::getThreadId() const { return m_impl->m_threadId; }

// ---------------------------------------------------------------------------

struct Mutex::Impl {
    platform::PlatformMutex m_mutex;
};

Mutex::Mutex() : m_impl(new Impl) {}

// No thread may still hold or wait for the mutex here, as the platform mutex goes with Impl.
Mutex::~Mutex() { delete m_impl; }

void Mutex::lock() { m_impl->m_mutex.lock(); }

void Mutex::unlock() { m_impl->m_mutex.unlock(); }

bool Mutex::tryLock(uint32_t milliseconds) { return m_impl->m_mutex.tryLock(milliseconds); }

} // namespace tovi::kov2
