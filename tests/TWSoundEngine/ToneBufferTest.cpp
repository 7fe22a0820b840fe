/*
 * Checks how a pool of tones hands out ids and slots, and which tone loses its place when more are
 * played than it may hold. A test sets up a tone by its id, plays it and runs frame(), in which
 * the pool and the shared voice manager update in turn. After that it asks which ids still resolve
 * and which slot holds them. The pools are locals of the tests, so they are gone before TearDown
 * empties the voice manager and destroys the driver.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Engine/SfxPc/Driver.h"
#include "Engine/SfxPc/Listener3d.h"
#include "TWSoundEngine/ToneBuffer.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundSignal.h"
#include "support/TestSupport.h"
#include "support/WaveFile.h"

using namespace tovi::tw::sound;
using tovi::kov2::Vec3;
using tovi::kov2::sfx::IDriver;
using tovi::kov2::sfx::Listener3d;

namespace {

TEST(DistanceHeap, FarthestOnTopTiesToTheLargerIdAndAFullHeapDropsItsTop)
{
    DistanceHeap heap;
    heap.setCapacity(3);
    // Entries 2 and 3 tie at 9.0, so the larger id is on top. Once entry 4 has pushed out 3, the
    // distances left are 9, 5 and 1, which pop as ids 2, 1 and 4.
    for (auto entry : {DistanceHeap::Entry{1, 5.0f}, {2, 9.0f}, {3, 9.0f}})
        heap.push(entry);
    EXPECT_EQ(heap.top().id, 3);
    heap.push({4, 1.0f}); // full: the top (3) goes first
    std::vector<int> order;
    while (!heap.empty()) {
        order.push_back(heap.top().id);
        heap.pop();
    }
    EXPECT_EQ(order, (std::vector<int>{2, 1, 4}));
}

// 3D pools on the loopback device, the listener at the origin, eight 3D voices.
class ToneBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        ASSERT_TRUE(IDriver::createDriver());
        ASSERT_TRUE(IDriver::getDriver()->init(nullptr, &files));
        ASSERT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(1));
        // The driver got a pointer to the file source in init, so files added afterwards can still
        // be loaded.
        files.addFile("tone.wav", tovi::test::makeWave(tovi::test::pcmBytes(tovi::test::makeTone(22050, 440.0, 0.5))));
        ASSERT_TRUE(Listener3d::createListener());
        Listener3d::getListener()->init();
        VoiceManagerSettings settings;
        // With no 2D reservations all eight voices become 3D. The settings must be in place before
        // setMaxVoices builds the voices from them.
        settings.reserve2dMono[2] = settings.reserve2dStereo[2] = 0.0f;
        settings.options = VoiceOptions{1, 100, false};
        voices.setSettings(settings);
        voices.createMutex();
        voices.setMaxVoices(8);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the voices go while their mutex and the driver still exist.
        voices.setMaxVoices(0);
        voices.destroyMutex();
        Listener3d::destroyListener();
        IDriver::destroyDriver();
    }

    // A tone id configured at a distance on the x axis and confirmed.
    static int start(ToneBuffer& pool, float x)
    {
        // The position has to be known before the next update ranks the tones. With the listener
        // at the origin, x is the distance.
        const int id = pool.newTone();
        pool.getTone(id)->setPosition(Vec3(x, 0.0f, 0.0f));
        pool.play(id);
        return id;
    }
    // One sound update as the voice manager runs it.
    void frame(ToneBuffer& pool)
    {
        voices.beginFrame();
        pool.update();
        voices.updateVoices(0.05f);
        pool.updateStates();
    }

    tovi::kov2::sfx::MemorySoundFileSource files;
    VoiceManager voices;
    ToneContext context{voices};
};

TEST_F(ToneBufferTest, OneShotsStealTheFarthestOfAnUpdateWhileNoneIsOlder)
{
    ToneBuffer pool(context);
    ASSERT_TRUE(pool.init({"tone.wav", true, false, false}));
    pool.setMaxTones(2);
    const int near = start(pool, 10.0f);
    const int middle = start(pool, 20.0f);
    // Two slots for three tones: near and middle fill them, then far takes the place of middle,
    // which at 20 is farther than near at 10. Far itself is the newcomer and stays, although it is
    // the farthest.
    const int far = start(pool, 30.0f);
    frame(pool);
    EXPECT_EQ(pool.getTone(near), pool.getToneAt(0));
    EXPECT_EQ(pool.getTone(middle), nullptr);
    EXPECT_EQ(pool.getTone(far), pool.getToneAt(1));
    EXPECT_EQ(pool.getPlayingCount(), 2);

    // Now the time list rules: tones of one update count the farthest as the
    // oldest, and an older tone goes before a newer one, whatever their distances.
    const int next = start(pool, 1.0f);
    // Near (10) and far (30) date from the same update, so far counts as the older one and its
    // slot 1 goes to next.
    frame(pool);
    EXPECT_EQ(pool.getTone(next), pool.getToneAt(1));
    EXPECT_EQ(pool.getTone(far), nullptr);
    const int last = start(pool, 100.0f);
    // Near is now one update older than next, so it goes, even though the newcomer is at 100 and
    // near at 10.
    frame(pool);
    EXPECT_EQ(pool.getTone(last), pool.getToneAt(0));
    EXPECT_EQ(pool.getTone(near), nullptr);
    EXPECT_NE(pool.getTone(next), nullptr);
}

TEST_F(ToneBufferTest, LoopsGiveWayToNearerTonesOnly)
{
    ToneBuffer pool(context);
    ASSERT_TRUE(pool.init({"tone.wav", true, true, false}));
    pool.setMaxTones(2);
    const int near = start(pool, 10.0f);
    const int far = start(pool, 20.0f);
    frame(pool);
    ASSERT_EQ(pool.getPlayingCount(), 2);
    EXPECT_FLOAT_EQ(pool.getTone(far)->getDistance(), 20.0f);

    // At 25 this loop is farther than both holders, at 10 and 20, so it gets no slot and its id
    // stops resolving.
    const int farther = start(pool, 25.0f);
    frame(pool);
    EXPECT_EQ(pool.getTone(farther), nullptr); // dropped
    EXPECT_NE(pool.getTone(far), nullptr);

    const int nearer = start(pool, 15.0f);
    // The slot is looked up before the update, because far's id resolves to null afterwards. At 15
    // the newcomer beats far at 20 but not near at 10.
    const int farSlotTone = pool.getTone(far) == pool.getToneAt(0) ? 0 : 1;
    frame(pool);
    EXPECT_EQ(pool.getTone(far), nullptr);
    EXPECT_EQ(pool.getTone(nearer), pool.getToneAt(size_t(farSlotTone)));
    EXPECT_NE(pool.getTone(near), nullptr);
    EXPECT_EQ(pool.getPlayingCount(), 2);

    // A tone that lost its voice asks for one again when played.
    {
        // Stopping the sample buffer directly ends the sound without going through the pool, so
        // the id stays valid and can be played again.
        ToneStream* tone = pool.getTone(near);
        std::lock_guard lock(tone->getSampleBuffer()->getMutex());
        tone->getSampleBuffer()->stop();
    }
    pool.play(near);
    frame(pool);
    ASSERT_NE(pool.getTone(near), nullptr);
    EXPECT_TRUE(pool.getTone(near)->isPlaying());
}

// A pool torn down while its tones hold voices: the voices come back and
// neither the thread's tick nor the next update reach the deleted tones.
TEST_F(ToneBufferTest, APoolGoingAwayGivesItsVoicesBack)
{
    {
        // The inner scope destroys the pool while two of the eight voices are in use, so the free
        // count must go from 6 back to 8.
        ToneBuffer pool(context);
        ASSERT_TRUE(pool.init({"tone.wav", true, true, false}));
        start(pool, 1.0f);
        start(pool, 2.0f);
        frame(pool);
        ASSERT_EQ(voices.getFreeVoiceCount(), voices.getVoiceCount() - 2);
    }
    EXPECT_EQ(voices.getFreeVoiceCount(), voices.getVoiceCount());
    voices.threadUpdate();
    voices.beginFrame();
    voices.updateVoices(0.05f);
    voices.releaseAllVoices();
    EXPECT_EQ(voices.getFreeVoiceCount(), voices.getVoiceCount());
}

TEST_F(ToneBufferTest, PendingStopsMaximumAndFailures)
{
    ToneBuffer pool(context);
    ASSERT_TRUE(pool.init({"tone.wav", true, false, false}));
    // A pool that has its sample refuses a second init, even with the same arguments.
    EXPECT_FALSE(pool.init({"tone.wav", true, false, false}));
    const int cancelled = pool.newTone();
    // Stopped before any update, the tone is not started by the next one. Its id is used up all
    // the same, so newTone moves on to the next number.
    pool.play(cancelled);
    pool.stop(cancelled);
    EXPECT_EQ(pool.newTone(), cancelled + 1);
    frame(pool);
    EXPECT_FALSE(pool.hasActiveTones());
    EXPECT_EQ(pool.getTone(cancelled), nullptr);

    start(pool, 5.0f);
    start(pool, 6.0f);
    frame(pool);
    EXPECT_TRUE(pool.hasActiveTones());
    // A new maximum also ends the tones that are playing. Asking for 0 gives 8 slots here, not an
    // empty pool.
    pool.setMaxTones(0);
    EXPECT_EQ(pool.getMaxTones(), 8u);
    EXPECT_FALSE(pool.hasActiveTones());
    EXPECT_EQ(pool.getPlayingCount(), 0);

    // Flags and location reach every tone and the spare.
    pool.setLocation(4);
    pool.setFlags(0x20);
    const int id = pool.newTone();
    EXPECT_EQ(pool.getTone(id)->getLocation(), 4);
    EXPECT_EQ(pool.getTone(id)->getFlags(), 0x20);
    EXPECT_EQ(pool.getToneAt(0)->getFlags(), 0x20);

    // Ids wrap to 1, skipping 0 and the ids still sounding.
    ToneBuffer wrapping(context);
    ASSERT_TRUE(wrapping.init({"tone.wav", true, true, false}));
    wrapping.setLastToneId(0);
    const int sounding = start(wrapping, 1.0f);
    frame(wrapping);
    // After INT_MAX the count starts over at 1. That id still belongs to the loop started above,
    // so the second newTone gives 2.
    wrapping.setLastToneId(INT_MAX - 1);
    EXPECT_EQ(wrapping.newTone(), INT_MAX);
    EXPECT_EQ(wrapping.newTone(), sounding + 1);

    ToneBuffer missing(context);
    // After a failed init the pool can still be asked: newTone answers 0, which is not a valid id,
    // and getTone answers null.
    EXPECT_FALSE(missing.init({"missing.wav", false, false, false}));
    EXPECT_EQ(missing.newTone(), 0);
    EXPECT_EQ(missing.getTone(1), nullptr);
}

} // namespace
