/*
 * Runs threads behind small numeric handles and provides a recursive mutex on top of pthreads.
 * createThread starts the thread, waits for it to publish its system id and enters it in a
 * registry under a new handle; later calls look the handle up there. The registry and the new
 * thread each hold a reference to one shared block, so either may finish first. Priority and CPU
 * time calls turn the handle into the system id and ask the kernel about that id. Registry access
 * goes through one mutex, which is not held while joining a thread.
 */
#include "Platform/PlatformThread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace tovi::platform {

namespace {

uint32_t systemThreadId() { return uint32_t(syscall(SYS_gettid)); }

// State shared by the creating side and the new thread. It lives in malloc'd
// memory and is freed by whichever side lets go last, so neither side deletes
// through the engine's operator new on a thread that did not allocate it.
struct ThreadShared {
    // One reference for the thread itself and one for its registry record.
    std::atomic<int> references{2};
    // 0 means not yet published; createThread waits for it to change.
    std::atomic<uint32_t> systemId{0};
    std::atomic<bool> finished{false};
    ThreadEntry entry = nullptr;
    void* argument = nullptr;
};

void releaseShared(ThreadShared* shared)
{
    // fetch_sub returns the count before the subtraction: the first side sees 2 and leaves the
    // block alone, the second sees 1 and frees it. The destructor is called by hand because the
    // block was built with placement new in malloc'd memory.
    if (shared->references.fetch_sub(1) == 1) {
        shared->~ThreadShared();
        std::free(shared);
    }
}

void* threadStart(void* raw)
{
    auto* shared = static_cast<ThreadShared*>(raw);
    // Published before the entry runs, so createThread can return while a long-running entry is
    // still at work.
    shared->systemId.store(systemThreadId());
    shared->systemId.notify_all();
    shared->entry(shared->argument);
    // Set before the reference is dropped, because the block may be freed as soon as releaseShared
    // returns.
    shared->finished.store(true);
    releaseShared(shared);
    return nullptr;
}

struct ThreadRecord {
    pthread_t thread{};
    ThreadShared* shared = nullptr;
    // Set once pthread_join has been done; the thread must then be neither joined again nor
    // detached.
    bool joined = false;
};

// Guards the registry and g_nextHandle.
std::mutex g_registryMutex;
std::map<ThreadHandle, ThreadRecord>& registry()
{
    static std::map<ThreadHandle, ThreadRecord> records;
    return records;
}
// Starts at 1 because 0 is c_noThread.
ThreadHandle g_nextHandle = 1;

// Reads utime and stime (fields 14 and 15) of /proc/self/task/<tid>/stat.
bool readTaskTimes(uint32_t systemId, uint64_t& kernelTime, uint64_t& userTime)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/task/%u/stat", systemId);
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    char buffer[1024];
    size_t length = std::fread(buffer, 1, sizeof(buffer) - 1, file);
    std::fclose(file);
    buffer[length] = '\0';
    // The command name (field 2) may hold spaces and parentheses: fields
    // are counted from the last ')'.
    const char* p = std::strrchr(buffer, ')');
    if (p == nullptr)
        return false;
    ++p;
    unsigned long long user = 0, system = 0;
    // The loop first steps to field 3, the state letter right after the command name, and stops
    // once field 15 has been read.
    int field = 2;
    char* end = nullptr;
    while (*p != '\0' && field < 15) {
        while (*p == ' ')
            ++p;
        ++field;
        if (field == 14)
            user = std::strtoull(p, &end, 10);
        else if (field == 15)
            system = std::strtoull(p, &end, 10);
        while (*p != '\0' && *p != ' ')
            ++p;
    }
    // The text ended before stime, so neither time is reported.
    if (field < 15)
        return false;
    long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0)
        return false;
    // With 100 ticks per second a tick is 100000 units, so 250 ticks become 25000000 units, or 2.5
    // seconds.
    uint64_t unitsPerTick = 10000000ull / uint64_t(ticksPerSecond);
    kernelTime = system * unitsPerTick;
    userTime = user * unitsPerTick;
    return true;
}

// 2 seconds and 500 microseconds give 20000000 + 5000 = 20005000 units.
uint64_t toHundredNanoseconds(const timeval& t) { return uint64_t(t.tv_sec) * 10000000ull + uint64_t(t.tv_usec) * 10ull; }

// The system id behind a handle; 0 when the handle is unknown.
uint32_t resolveSystemId(ThreadHandle handle)
{
    if (handle == c_currentThreadPseudoHandle)
        return systemThreadId();
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = registry().find(handle);
    // The record's own reference keeps the shared block alive while the lock is held, even if the
    // thread has already ended.
    return it != registry().end() ? it->second.shared->systemId.load() : 0;
}

// Folds the priority scale into five nice values, where a lower one means more processor time: -15
// and below give 19, -14 to -1 give 5, 0 gives 0, 1 to 14 give -5, and 15 and above give -20.
// Negative nice values usually need extra privileges.
int priorityToNice(int priority)
{
    if (priority <= c_threadPriorityIdle)
        return 19;
    if (priority < c_threadPriorityNormal)
        return 5;
    if (priority == c_threadPriorityNormal)
        return 0;
    if (priority < c_threadPriorityTimeCritical)
        return -5;
    return -20;
}

// Reverses priorityToNice by range, so nice values set elsewhere also find a place. In-between
// priorities come back as the nearest named step: -7 is set as nice 5 and reads back as -1.
int niceToPriority(int nice)
{
    if (nice >= 19)
        return c_threadPriorityIdle;
    if (nice > 0)
        return c_threadPriorityBelowNormal;
    if (nice == 0)
        return c_threadPriorityNormal;
    if (nice > -20)
        return c_threadPriorityAboveNormal;
    return c_threadPriorityTimeCritical;
}

} // namespace

ThreadHandle createThread(ThreadEntry entry, void* argument)
{
    if (entry == nullptr)
        return c_noThread;
    void* memory = std::malloc(sizeof(ThreadShared));
    if (memory == nullptr)
        return c_noThread;
    auto* shared = new (memory) ThreadShared;
    shared->entry = entry;
    shared->argument = argument;

    pthread_t thread{};
    if (pthread_create(&thread, nullptr, threadStart, shared) != 0) {
        // No thread exists to drop the second reference, so the block is destroyed directly
        // instead of through releaseShared.
        shared->~ThreadShared();
        std::free(memory);
        return c_noThread;
    }
    // Callers set the priority right away, which needs the system id.
    shared->systemId.wait(0);

    std::lock_guard<std::mutex> lock(g_registryMutex);
    ThreadHandle handle = g_nextHandle++;
    if (g_nextHandle == c_currentThreadPseudoHandle)
        g_nextHandle = 1;
    // The thread may already have finished by now; the registry's reference still keeps its block
    // readable.
    registry()[handle] = ThreadRecord{thread, shared, false};
    return handle;
}

ThreadHandle currentThreadHandle() { return c_currentThreadPseudoHandle; }

uint32_t getThreadId(ThreadHandle handle) { return resolveSystemId(handle); }

uint32_t currentThreadSystemId() { return systemThreadId(); }

bool isThreadActive(ThreadHandle handle, bool& active)
{
    if (handle == c_currentThreadPseudoHandle) {
        active = true;
        return true;
    }
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = registry().find(handle);
    if (it == registry().end())
        return false;
    active = !it->second.shared->finished.load();
    return true;
}

bool waitForThread(ThreadHandle handle)
{
    pthread_t thread{};
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        auto it = registry().find(handle);
        if (it == registry().end())
            return false;
        // A repeated wait succeeds at once, since a pthread may be joined only once.
        if (it->second.joined)
            return true;
        // A thread joining itself would never return. This catches a thread that waits on its own
        // real handle; the pseudo-handle is not in the registry and fails the lookup above.
        if (pthread_equal(it->second.thread, pthread_self()))
            return false;
        thread = it->second.thread;
    }
    // Joined outside the lock so other threads can query meanwhile. Only the
    // handle's owner waits, so no second join can race with this one.
    pthread_join(thread, nullptr);
    std::lock_guard<std::mutex> lock(g_registryMutex);
    // Looked up afresh, because an iterator must not be relied on after the lock has been dropped.
    auto it = registry().find(handle);
    if (it != registry().end())
        it->second.joined = true;
    return true;
}

void closeThreadHandle(ThreadHandle handle)
{
    ThreadRecord record;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        auto it = registry().find(handle);
        if (it == registry().end())
            return;
        // Copied out before the erase, so the remaining cleanup can run without the lock.
        record = it->second;
        registry().erase(it);
    }
    // A thread that was never joined is detached, so the system reclaims its resources when it
    // ends.
    if (!record.joined)
        pthread_detach(record.thread);
    // If the thread is still running, its own reference keeps the block alive and threadStart
    // frees it later.
    releaseShared(record.shared);
}

bool setThreadPriority(ThreadHandle handle, int priority)
{
    uint32_t id = resolveSystemId(handle);
    if (id == 0)
        return false;
    // On Linux the nice value belongs to the single thread named by its id.
    return setpriority(PRIO_PROCESS, id_t(id), priorityToNice(priority)) == 0;
}

bool getThreadPriority(ThreadHandle handle, int& priority)
{
    uint32_t id = resolveSystemId(handle);
    if (id == 0)
        return false;
    // -1 is also a valid nice value, so errno is cleared first and alone tells a failure from a
    // real -1.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, id_t(id));
    if (nice == -1 && errno != 0)
        return false;
    priority = niceToPriority(nice);
    return true;
}

bool getThreadTimes(ThreadHandle handle, uint64_t& kernelTime, uint64_t& userTime)
{
    uint32_t id = resolveSystemId(handle);
    if (id == 0)
        return false;
    // Compared by system id, so a thread that passes its own real handle takes this path as well
    // as one using the pseudo-handle.
    if (id == systemThreadId()) {
        // The calling thread's own times come at microsecond resolution.
        rusage usage{};
        if (getrusage(RUSAGE_THREAD, &usage) != 0)
            return false;
        kernelTime = toHundredNanoseconds(usage.ru_stime);
        userTime = toHundredNanoseconds(usage.ru_utime);
        return true;
    }
    return readTaskTimes(id, kernelTime, userTime);
}

bool getProcessTimes(uint64_t& kernelTime, uint64_t& userTime)
{
    // RUSAGE_SELF sums the times over all threads of the process.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return false;
    kernelTime = toHundredNanoseconds(usage.ru_stime);
    userTime = toHundredNanoseconds(usage.ru_utime);
    return true;
}

// ---------------------------------------------------------------------------

static_assert(sizeof(pthread_mutex_t) <= 64, "mutex storage too small");

namespace {
// The header keeps the mutex as raw aligned bytes and so needs no pthread include; the assertion
// above checks that the type fits.
pthread_mutex_t* asMutex(unsigned char* storage) { return reinterpret_cast<pthread_mutex_t*>(storage); }

// EOWNERDEAD hands over a mutex whose owner ended while holding it; marking
// it consistent keeps it usable for everyone after.
bool acquired(pthread_mutex_t* mutex, int result)
{
    if (result == EOWNERDEAD) {
        // Without this call, unlocking would leave the mutex permanently unusable and later locks
        // would fail.
        pthread_mutex_consistent(mutex);
        return true;
    }
    return result == 0;
}
} // namespace

// If setup fails, m_valid stays false: lock and unlock then do nothing and tryLock returns false.
PlatformMutex::PlatformMutex() : m_valid(false)
{
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return;
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    // Robust mode is what makes the system report EOWNERDEAD, which acquired handles, instead of
    // blocking forever on a mutex whose owner has ended.
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    m_valid = pthread_mutex_init(asMutex(m_storage), &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
}

PlatformMutex::~PlatformMutex()
{
    if (m_valid)
        pthread_mutex_destroy(asMutex(m_storage));
}

void PlatformMutex::lock()
{
    if (m_valid)
        acquired(asMutex(m_storage), pthread_mutex_lock(asMutex(m_storage)));
}

void PlatformMutex::unlock()
{
    if (m_valid)
        pthread_mutex_unlock(asMutex(m_storage));
}

bool PlatformMutex::tryLock(uint32_t milliseconds)
{
    if (!m_valid)
        return false;
    pthread_mutex_t* mutex = asMutex(m_storage);
    if (milliseconds == 0)
        return acquired(mutex, pthread_mutex_trylock(mutex));
    // The deadline is an absolute time on the monotonic clock, so changes to the wall clock do not
    // stretch or shorten the wait.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += time_t(milliseconds / 1000);
    deadline.tv_nsec += long(milliseconds % 1000) * 1000000L;
    // Carries into the seconds, as tv_nsec must stay below one billion. For 1500 ms starting at
    // 10.7 s, the sums are 11 s and 1200000000 ns, which become 12 s and 200000000 ns.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    int result;
    do
        result = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
    while (result == EINTR);
    // A timeout arrives here as a non-zero result and becomes false.
    return acquired(mutex, result);
}

} // namespace tovi::platform
