#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/ControlMap.h"
#include "Engine/Io/InputDevice.h"
#include "TWThreadedInput/ThreadedInput.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using tovi::tw::SamplingClock;
using tovi::tw::ThreadedInput;
using halvo::test::MessageCapture;

namespace {

constexpr double c_period = 1.0 / 30.0;

double g_now = 0.0;
double fakeNow() { return g_now; }

// What the fakes were asked, in order.
struct Recorder {
    std::vector<std::string> calls;
    std::vector<float> deviceUpdates;
    int mapUpdates = 0;
};

// Input 0 reads the number of control map updates so far, so each sample
// tells which update it followed; the first query of a fill is recorded.
class RecordingMap : public ControlMap {
public:
    RecordingMap(std::string name, Recorder& recorder) : m_name(std::move(name)), m_recorder(recorder) {}
    bool hasTriggerMapping(int32_t input) override
    {
        if (input == 0)
            m_recorder.calls.push_back(m_name);
        return false;
    }
    bool hasAxisMapping(int32_t input) override { return input == 0; }
    float getAxisValue(int32_t) override { return float(m_recorder.mapUpdates); }
    bool isAnalog(int32_t) override { return true; }

private:
    std::string m_name;
    Recorder& m_recorder;
};

class FakeMapManager : public RefCounted<IControlMapManager> {
public:
    explicit FakeMapManager(Recorder& recorder) : m_recorder(recorder) {}
    ~FakeMapManager() override
    {
        for (auto& [name, map] : m_maps)
            map->release();
    }
    void add(const std::string& name) { m_maps[name] = new RecordingMap(name, m_recorder); }
    void forget(const std::string& name)
    {
        m_maps.at(name)->release();
        m_maps.erase(name);
    }

    void update(float) override
    {
        ++m_recorder.mapUpdates;
        m_recorder.calls.push_back("maps");
    }
    IControlMap* create(const std::string&) override { return nullptr; }
    IControlMap* getById(int32_t) override { return nullptr; }
    IControlMap* getByName(const std::string& name) override
    {
        auto it = m_maps.find(name);
        return it != m_maps.end() ? it->second : nullptr;
    }
    void remove(IControlMap*) override {}
    void removeById(int32_t) override {}
    void removeByName(const std::string&) override {}
    void setActiveControlMap(IControlMap*) override {}
    IControlMap* getActiveControlMap() override { return nullptr; }

private:
    Recorder& m_recorder;
    std::map<std::string, IControlMap*> m_maps;
};

class RecordingDevices : public RefCounted<IInputDeviceManager> {
public:
    explicit RecordingDevices(Recorder& recorder) : m_recorder(recorder) {}
    bool init(InputDeviceFlags&) override { return true; }
    IInputDevice* getDevice(InputDeviceFlags) override { return nullptr; }
    InputDeviceFlags getDevices() override { return IDFNone; }
    bool acquire(InputDeviceFlags) override { return true; }
    bool unacquire(InputDeviceFlags) override { return true; }
    void update(float dt) override { m_recorder.deviceUpdates.push_back(dt); }
    InputDeviceFlags getInitializedDevices() override { return IDFNone; }

private:
    Recorder& m_recorder;
};

// Gives up on the ring of every player after the first.
class OneRingInput : public ThreadedInput {
public:
    using ThreadedInput::ThreadedInput;

protected:
    std::unique_ptr<PlayerInput[]> allocatePlayerRing() override
    {
        if (m_rings++ > 0)
            return nullptr;
        return ThreadedInput::allocatePlayerRing();
    }

private:
    int m_rings = 0;
};

class ThreadedInputTest : public ::testing::Test {
protected:
    ThreadedInputTest()
    {
        SamplingClock::setTimeSource(&fakeNow);
        SamplingClock::instance().reset();
        g_now = 0.0;
        controlMapManager = maps;
        inputDeviceManager = devices;
        maps->add("defaultGameControlMap");
        maps->add("game");
        maps->add("foot");
        maps->add("air");
    }
    ~ThreadedInputTest() override
    {
        controlMapManager = savedMaps;
        inputDeviceManager = savedDevices;
        maps->release();
        devices->release();
        SamplingClock::setTimeSource(nullptr);
        SamplingClock::instance().reset();
    }

    // A stall puts the clock at now; later steps count from there.
    void synchronise(ThreadedInput& input)
    {
        g_now += 1000.0;
        input.getNumPendingInputs();
        input.skipPendingSamples();
        recorder = Recorder();
    }

    static float gameValue(const ThreadedInput& input)
    {
        GameInput game;
        EXPECT_TRUE(input.getGameInput(game));
        return game.getInput(0);
    }

    Recorder recorder;
    IControlMapManager* savedMaps = controlMapManager;
    IInputDeviceManager* savedDevices = inputDeviceManager;
    FakeMapManager* maps = new FakeMapManager(recorder);
    RecordingDevices* devices = new RecordingDevices(recorder);
};

} // namespace

TEST_F(ThreadedInputTest, DueSamplesFollowTheClock)
{
    ThreadedInput input(30.0f, 1024);
    // The first update finds the clock at 0: one sample, and the clock starts now.
    g_now = 500.0;
    EXPECT_EQ(input.getNumPendingInputs(), 1);
    SamplingClock& clock = SamplingClock::instance();
    EXPECT_EQ(clock.lastSampleTime, 500.0);
    EXPECT_EQ(clock.batchStartTime, 500.0);
    EXPECT_EQ(clock.nextSampleTime, 500.0);

    for (int k = 0; k <= 10; ++k) {
        SCOPED_TRACE(k);
        synchronise(input);
        const int32_t written = input.getWritePosition();
        const double start = clock.lastSampleTime;
        // Half a period past k whole ones; k = 0 is just under one period.
        g_now = start + (k + 0.5) * c_period;
        EXPECT_EQ(input.getNumPendingInputs(), k);
        EXPECT_EQ(input.getWritePosition(), written + k);
        if (k == 0) {
            EXPECT_TRUE(recorder.deviceUpdates.empty());
            continue;
        }
        EXPECT_EQ(clock.batchStartTime, start);
        EXPECT_NEAR(clock.lastSampleTime, start + k * c_period, 1e-9);
        EXPECT_NEAR(clock.nextSampleTime, start + (k + 1) * c_period, 1e-9);
        // The devices are read once per batch with the whole time, the maps once per sample.
        ASSERT_EQ(recorder.deviceUpdates.size(), size_t(k));
        EXPECT_NEAR(recorder.deviceUpdates[0], k * c_period, 1e-6);
        for (int i = 1; i < k; ++i)
            EXPECT_EQ(recorder.deviceUpdates[size_t(i)], 0.0f);
        EXPECT_EQ(recorder.mapUpdates, k);
        // The samples come back in the order they were taken.
        for (int i = 1; i <= k; ++i) {
            EXPECT_EQ(gameValue(input), float(i));
            EXPECT_TRUE(input.nextSample());
        }
        EXPECT_FALSE(input.nextSample());
    }

    // Eleven periods are a stall: one sample and the clock resynchronised.
    synchronise(input);
    g_now = clock.lastSampleTime + 11.5 * c_period;
    EXPECT_EQ(input.getNumPendingInputs(), 1);
    EXPECT_EQ(clock.lastSampleTime, g_now);
    EXPECT_EQ(clock.batchStartTime, g_now);
    EXPECT_EQ(clock.nextSampleTime, g_now);
    EXPECT_EQ(input.getBatchStartTime(), g_now);
}

TEST_F(ThreadedInputTest, PlayersFillTheirSlotsBeforeTheGameInput)
{
    ThreadedInput input(30.0f, 4);
    // Only game samples without players; they still count.
    synchronise(input);
    g_now += 2.2 * c_period;
    EXPECT_EQ(input.getNumPendingInputs(), 2);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"maps", "defaultGameControlMap", "maps",
                                                        "defaultGameControlMap"}));

    ASSERT_TRUE(input.setDefaultControlMap("game"));
    ASSERT_TRUE(input.addPlayerControlMap("foot", 7));
    ASSERT_TRUE(input.addPlayerControlMap("air", 3));
    synchronise(input);
    g_now += 1.5 * c_period;
    EXPECT_EQ(input.getNumPendingInputs(), 1);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"maps", "air", "foot", "game"}));
    PlayerInput player;
    EXPECT_TRUE(input.getPlayerInput(player, 3));
    EXPECT_EQ(player.getInput(0), 1.0f);
    EXPECT_FALSE(input.getPlayerInput(player, 4));

    // A player added again keeps its ring and its pending sample; the next
    // sample reads the new map. The ring wraps after four slots.
    ASSERT_TRUE(input.addPlayerControlMap("foot", 3));
    EXPECT_EQ(input.getPlayerCount(), 2u);
    EXPECT_TRUE(input.getPlayerInput(player, 3));
    EXPECT_EQ(player.getInput(0), 1.0f);
    EXPECT_TRUE(input.nextSample());
    recorder.calls.clear();
    g_now += 5.0 * c_period;
    EXPECT_EQ(input.getNumPendingInputs(), 5);
    EXPECT_EQ(std::vector<std::string>(recorder.calls.begin(), recorder.calls.begin() + 4),
              (std::vector<std::string>{"maps", "foot", "foot", "game"}));
    // Five samples in four slots: the oldest pending slot holds the newest sample.
    EXPECT_EQ(gameValue(input), 6.0f);
}

TEST_F(ThreadedInputTest, RefusedPlayersAndEmptyQueues)
{
    MessageCapture capture;
    OneRingInput input(30.0f, 8);
    EXPECT_FALSE(input.addPlayerControlMap("missing", 1));
    EXPECT_TRUE(input.addPlayerControlMap("foot", 1));
    // A ring that cannot be had leaves the players before it as they were.
    EXPECT_FALSE(input.addPlayerControlMap("air", 2));
    EXPECT_EQ(capture.texts(DTError),
              (std::vector<std::string>{"QXV: PlayerControlMap dont exist!", "QXV: Unable to allocate memory!"}));
    EXPECT_EQ(input.getPlayerCount(), 1u);

    synchronise(input);
    EXPECT_FALSE(input.nextSample());
    EXPECT_EQ(input.getReadPosition(), input.getWritePosition());
    g_now += 1.5 * c_period;
    EXPECT_EQ(input.getNumPendingInputs(), 1);
    PlayerInput player;
    EXPECT_TRUE(input.getPlayerInput(player, 1));
    EXPECT_EQ(player.getInput(0), 1.0f);
    player.setInputBit(5, true);
    EXPECT_FALSE(input.getPlayerInput(player, 2));
    EXPECT_TRUE(player.testButton(5)); // untouched
    input.skipPendingSamples();
    EXPECT_EQ(input.getNumPendingInputs(), 0);
}

TEST_F(ThreadedInputTest, WithoutAGameMapOrRingTheGameInputStaysCleared)
{
    maps->forget("defaultGameControlMap");
    ThreadedInput input(30.0f, 1);
    ASSERT_TRUE(input.setDefaultControlMap("game"));
    synchronise(input);
    g_now += 1.5 * c_period;
    ASSERT_EQ(input.getNumPendingInputs(), 1);
    EXPECT_EQ(gameValue(input), 1.0f);
    input.nextSample();

    // No game map and no default map: the one slot is cleared, not left
    // with the last sample; the same without any control map manager.
    EXPECT_FALSE(input.setDefaultControlMap("unknown"));
    for (IControlMapManager* manager : {static_cast<IControlMapManager*>(maps), static_cast<IControlMapManager*>(nullptr)}) {
        controlMapManager = manager;
        g_now += c_period;
        ASSERT_EQ(input.getNumPendingInputs(), 1);
        GameInput game;
        game.setInputBit(0, true);
        EXPECT_TRUE(input.getGameInput(game));
        EXPECT_EQ(game.inputMask, 0u);
        input.nextSample();
    }
    controlMapManager = maps;

    // No ring at all: creation is reported, samples are counted, nothing is read.
    MessageCapture capture;
    ThreadedInput ringless(30.0f, 0);
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>{"Unable to allocate memory to Input"}));
    g_now += c_period;
    EXPECT_EQ(ringless.getNumPendingInputs(), 1);
    GameInput game;
    EXPECT_FALSE(ringless.getGameInput(game));
    EXPECT_FALSE(ringless.addPlayerControlMap("foot", 1));
    EXPECT_TRUE(ringless.nextSample());
}
