/*
 * Checks Thread and Mutex against real platform threads. Worker and Task derive from Thread and
 * supply run(); the tests steer them through atomic flags and use waitUntil() to be sure that a
 * thread has reached a point before they look at it. What the engine reports on the way is
 * collected by a MessageCapture and compared with the expected texts. The Mutex tests bring in
 * std::thread as the rival, because a recursive mutex lets its own thread in again and so needs a
 * second one to show exclusion.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Engine/Core/Profiler.h"
#include "Engine/Core/Threading.h"
#include "Platform/PlatformThread.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;
namespace platform = tovi::platform;

namespace {

using Clock = std::chrono::steady_clock;

// Runs until released; records the thread it ran on.
class Worker : public Thread {
public:
    // Set by the test to let run() go on. It stays true after a run, so a Worker started again
    // passes straight through the loop.
    std::atomic<bool> release{false};
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    std::atomic<uint32_t> ranOn{0};
    // A plain int that run() reads on its own thread: set it before start(), not while a run is
    // active.
    int holdMilliseconds = 0;

    ~Worker() override = default;

protected:
    // The loop has no time limit. A started Worker needs release set before stop() or destruction,
    // since both wait for run() to return.
    void run() override
    {
        // Stored before running is set, so a test that has seen running as true can rely on the
        // id.
        ranOn = platform::currentThreadSystemId();
        running = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Keeps run() busy after the release. A stop() that came back early would then find
        // finished still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMilliseconds));
        finished = true;
    }
};

// Polls about once a millisecond and gives up after 10 seconds without reporting it, so the
// caller's next expectations have to show that the flag was not set.
void waitUntil(const std::atomic<bool>& flag)
{
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!flag && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs a function on a Thread.
template <class F>
class Task : public Thread {
public:
    // Holds its own copy of the callable, but whatever that captured by reference must outlive the
    // run.
    explicit Task(F f) : m_f(f) {}

protected:
    void run() override { m_f(); }

private:
    F m_f;
};

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

TEST(Thread, RunsOnItsOwnThreadAndStopWaitsForRunToReturn)
{
    MessageCapture capture;
    Worker worker;
    worker.holdMilliseconds = 50;
    ASSERT_TRUE(worker.start(nullptr, 2));
    waitUntil(worker.running);
    EXPECT_NE(worker.ranOn.load(), platform::currentThreadSystemId());
    EXPECT_EQ(worker.getThreadId(), worker.ranOn.load());
    // Starts as false, so the expectation below holds only if the query really wrote true.
    bool active = false;
    ASSERT_TRUE(platform::isThreadActive(worker.getHandle(), active));
    EXPECT_TRUE(active);

    worker.release = true;
    // At this point run() still has its 50 ms hold ahead, so finished can be true on return only
    // if stop() waited.
    EXPECT_TRUE(worker.stop());
    EXPECT_TRUE(worker.finished);
    // A stopped thread gives up its handle; this is the idle state from which start() works again.
    EXPECT_EQ(worker.getHandle(), platform::c_noThread);

    // Idle again: it can be started once more, and a run that has already
    // ended is stopped at once.
    worker.finished = false;
    worker.holdMilliseconds = 0;
    // release is still true from the first run and the hold is 0, so this run ends by itself.
    // finished had to be cleared first, or the wait below would end before the new run did.
    ASSERT_TRUE(worker.start(nullptr, 2));
    waitUntil(worker.finished);
    auto before = Clock::now();
    EXPECT_TRUE(worker.stop());
    EXPECT_LT(millisecondsSince(before), 1000.0);
    EXPECT_TRUE(capture.messages().empty());
}

TEST(Thread, PrioritiesMapToThePlatformAndAnUnknownOneRunsNormal)
{
    int base = 0;
    ASSERT_TRUE(platform::getThreadPriority(platform::currentThreadHandle(), base));
    // The table below expects normal priority for 2 and 7, which is compared only when the test
    // thread itself runs at normal priority.
    if (base != platform::c_threadPriorityNormal)
        GTEST_SKIP() << "the tests run at a changed priority";
    // Priorities 0 to 2 have a platform value of their own; 7 is unknown and must fall back to
    // normal, with an error reported.
    struct Case {
        int priority;
        int expected;
    } cases[] = {{0, platform::c_threadPriorityIdle},
                 {1, platform::c_threadPriorityBelowNormal},
                 {2, platform::c_threadPriorityNormal},
                 {7, platform::c_threadPriorityNormal}};
    for (const Case& c : cases) {
        // A fresh capture for each case keeps the error of priority 7 apart from the cases that
        // must report none.
        MessageCapture capture;
        Worker worker;
        ASSERT_TRUE(worker.start(nullptr, c.priority));
        waitUntil(worker.running);
        int priority = 99;
        ASSERT_TRUE(platform::getThreadPriority(worker.getHandle(), priority));
        EXPECT_EQ(priority, c.expected) << c.priority;
        worker.release = true;
        worker.stop();
        if (c.priority == 7) {
            ASSERT_EQ(capture.texts(DTError), std::vector<std::string>{"unknown thread priority"});
            EXPECT_EQ(capture.messages()[0].sourcePath, "Engine\\Core\\Threading_win32");
        } else {
            EXPECT_TRUE(capture.texts(DTError).empty()) << c.priority;
        }
    }
}

TEST(Thread, ARefusedPriorityIsOnlyAWarning)
{
    // Raising a priority needs a privilege the tests may not have: either it
    // works silently or the warning comes and the thread still runs.
    MessageCapture capture;
    Worker worker;
    ASSERT_TRUE(worker.start(nullptr, 4));
    waitUntil(worker.running);
    EXPECT_TRUE(worker.running);
    worker.release = true;
    worker.stop();
    EXPECT_TRUE(worker.finished);
    EXPECT_TRUE(capture.texts(DTError).empty());
    // Passes with no warning at all as well as with this one; a different warning text fails.
    for (const std::string& text : capture.texts(DTWarning))
        EXPECT_EQ(text, "failed to change thread priority");
}

TEST(Thread, MisuseIsReportedWithoutLosingTheThread)
{
    MessageCapture capture;
    Worker worker;
    // Stopping an idle thread counts as success, yet it leaves an assertion message behind.
    EXPECT_TRUE(worker.stop());  // not running: returns at once
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"sanity check: attempt to stop non-running thread"});

    capture.clear();
    ASSERT_TRUE(worker.start(nullptr, 2));
    platform::ThreadHandle handle = worker.getHandle();
    // The refused second start must leave the first run's handle in place. Had it been
    // overwritten, the stop() below could not wait for the right thread.
    EXPECT_FALSE(worker.start(nullptr, 2));
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"sanity check: attempt to run thread twice"});
    EXPECT_EQ(worker.getHandle(), handle);
    worker.release = true;
    EXPECT_TRUE(worker.stop());
    EXPECT_TRUE(worker.finished);
}

TEST(Thread, DestroyingARunningThreadWaitsForItsRun)
{
    MessageCapture capture;
    // Both flags live outside the inner scope, so they can still be read after the Task is gone.
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    {
        auto body = [&started, &finished] {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        };
        Task<decltype(body)> task(body);
        ASSERT_TRUE(task.start(nullptr, 2));
        // Leaving the scope right after this destroys the Task during its 50 ms sleep.
        waitUntil(started);  // run() has begun: the object is now in use by it
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"sanity check: dtor called while running"});
}

TEST(Thread, NamedThreadsRegisterWithTheProfiler)
{
    Profiler profiler(false);
    // Set before the threads start, because a named thread enters itself in the profiler that this
    // global points to.
    theProfiler = &profiler;
    Worker named, unnamed;
    ASSERT_TRUE(named.start("WorkerThread", 2));
    ASSERT_TRUE(unnamed.start(nullptr, 2));
    waitUntil(named.running);
    waitUntil(unnamed.running);
    // Two threads run but one entry exists: a thread started without a name is not registered.
    ASSERT_EQ(profiler.getThreads().size(), 1u);
    // Entries are keyed by the handle, so the lookup has to come before stop(), which resets it.
    const ThreadTimes& times = profiler.getThreads().at(named.getHandle());
    EXPECT_EQ(times.m_name, "WorkerThread");
    EXPECT_EQ(times.m_threadId, named.ranOn.load());

    // Its CPU times are read each frame while it runs.
    profiler.enable(true);
    profiler.startGlobalTimer();
    profiler.stopGlobalTimer();
    EXPECT_EQ(profiler.getThreads().size(), 1u);

    // Once it has ended, the next reset drops it.
    named.release = true;
    unnamed.release = true;
    named.stop();
    unnamed.stop();
    // The threads must have been stopped by now, as the reset drops entries of ended threads.
    profiler.reset();
    EXPECT_TRUE(profiler.getThreads().empty());
    // The profiler is a local object, so the global must not go on pointing to it.
    theProfiler = nullptr;
}

TEST(Mutex, IsRecursiveForItsOwnerAndExcludesOthers)
{
    Mutex mutex;
    mutex.lock();
    // The mutex is now held at two levels and needs two unlocks before another thread can get it.
    EXPECT_TRUE(mutex.tryLock(0));  // the owner again: one more level

    std::atomic<int> otherGot{-1};
    auto tryFromOther = [&](uint32_t milliseconds) {
        std::thread other([&] {
            bool got = mutex.tryLock(milliseconds);
            otherGot = got ? 1 : 0;
            // Unlocks at once on success, so that a probe does not change who owns the mutex for
            // the next one.
            if (got)
                mutex.unlock();
        });
        other.join();
        return otherGot.load();
    };
    auto before = Clock::now();
    EXPECT_EQ(tryFromOther(0), 0);
    EXPECT_LT(millisecondsSince(before), 500.0);
    mutex.unlock();
    before = Clock::now();
    EXPECT_EQ(tryFromOther(30), 0);  // still owned once: times out
    // Slightly less than the 30 ms asked for, which leaves room for timer rounding.
    EXPECT_GE(millisecondsSince(before), 25.0);
    mutex.unlock();
    EXPECT_EQ(tryFromOther(0), 1);
}

TEST(Mutex, TimedAttemptGetsAMutexReleasedInTime)
{
    Mutex mutex;
    std::atomic<bool> locked{false};
    std::thread holder([&] {
        mutex.lock();
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        mutex.unlock();
    });
    // Without this wait the main thread could take the mutex before the holder does, and nothing
    // would be tested.
    waitUntil(locked);
    EXPECT_TRUE(mutex.tryLock(5000));
    mutex.unlock();
    holder.join();
}

TEST(Mutex, SerialisesUpdatesFromManyThreads)
{
    Mutex mutex;
    // Deliberately not atomic: only the mutex keeps increments from getting lost, and 4 threads
    // times 20000 must give exactly 80000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                mutex.lock();
                ++counter;
                mutex.unlock();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
}

TEST(Mutex, AnAbandonedMutexGoesToTheNextLocker)
{
    // Runs once through lock() and once through tryLock(), since both have to accept a mutex whose
    // owner has ended.
    for (bool timed : {false, true}) {
        Mutex mutex;
        std::thread owner([&] { mutex.lock(); });  // ends without unlocking
        owner.join();
        if (timed) {
            EXPECT_TRUE(mutex.tryLock(100));
        } else {
            mutex.lock();
        }
        // Now properly owned: another thread is kept out until it is released.
        std::atomic<bool> otherGot{true};
        std::thread other([&] { otherGot = mutex.tryLock(0); });
        other.join();
        EXPECT_FALSE(otherGot);
        mutex.unlock();
    }
}
