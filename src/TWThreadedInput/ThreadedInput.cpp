/*
 * Takes input samples on demand: update compares the shared SamplingClock with the time source,
 * works out how many whole periods have passed and, unless there was a stall, calls writeSample
 * once for each. A sample fills the same slot number in the game ring and in the players' rings.
 * The caller asks getNumPendingInputs first, reads with the getters and moves on with nextSample.
 */
#include "TWThreadedInput/ThreadedInput.h"

#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/ControlMap.h"
#include "Engine/Io/InputDevice.h"
#include "Platform/Platform.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_threadedInputSource = "TWThreadedInput\\ThreadedInput";

// Seconds since the first reading, so the first sample's clock starts near 0.
double secondsSinceStart()
{
    static const double origin = platform::monotonicSeconds();
    return platform::monotonicSeconds() - origin;
}

SamplingClock::TimeSource g_timeSource = nullptr;

// Null stands for both a size of 0 or less and a failed allocation, which the nothrow form keeps
// from throwing.
template <class Record>
std::unique_ptr<Record[]> allocateRing(int32_t ringSize)
{
    if (ringSize <= 0)
        return nullptr;
    return std::unique_ptr<Record[]>(new (std::nothrow) Record[size_t(ringSize)]);
}

} // namespace

SamplingClock& SamplingClock::instance()
{
    static SamplingClock clock;
    return clock;
}

double SamplingClock::now() { return g_timeSource != nullptr ? g_timeSource() : secondsSinceStart(); }

void SamplingClock::setTimeSource(TimeSource source) { g_timeSource = source; }

// The rate must be above 0, as the period is its inverse: 10 samples a second give 0.1 s. Without
// a game ring the object still samples players, and getGameInput returns false.
ThreadedInput::ThreadedInput(float rate, int32_t ringSize)
    : m_ringSize(ringSize), m_rate(rate), m_period(1.0 / double(rate))
{
    m_gameRing = allocateRing<io::GameInput>(ringSize);
    if (m_gameRing == nullptr)
        DebugMessage(DTError, c_threadedInputSource, __LINE__) << "Unable to allocate memory to Input";
}

ThreadedInput::~ThreadedInput() = default;

std::unique_ptr<io::PlayerInput[]> ThreadedInput::allocatePlayerRing()
{
    return allocateRing<io::PlayerInput>(m_ringSize);
}

bool ThreadedInput::addPlayerControlMap(const std::string& name, int32_t playerId)
{
    io::IControlMap* map = io::controlMapManager != nullptr ? io::controlMapManager->getByName(name) : nullptr;
    if (map == nullptr) {
        DebugMessage(DTError, c_threadedInputSource, __LINE__) << "QXV: PlayerControlMap dont exist!";
        return false;
    }
    auto known = m_playerControlMaps.find(playerId);
    if (known != m_playerControlMaps.end()) {
        known->second = map;
        return true;
    }
    // The ring is obtained before either map is changed, so both hold the same player ids, which
    // writeSample relies on.
    std::unique_ptr<io::PlayerInput[]> ring = allocatePlayerRing();
    if (ring == nullptr) {
        // The other players' rings stay: freeing them would leave their map
        // entries pointing at nothing for the next sample.
        DebugMessage(DTError, c_threadedInputSource, __LINE__) << "QXV: Unable to allocate memory!";
        return false;
    }
    m_playerControlMaps[playerId] = map;
    m_playerRings[playerId] = std::move(ring);
    return true;
}

// A failed lookup also drops the map set before.
bool ThreadedInput::setDefaultControlMap(const std::string& name)
{
    m_gameControlMap = io::controlMapManager != nullptr ? io::controlMapManager->getByName(name) : nullptr;
    return m_gameControlMap != nullptr;
}

void ThreadedInput::update()
{
    if (m_defaultGameControlMap == nullptr && io::controlMapManager != nullptr)
        m_defaultGameControlMap = io::controlMapManager->getByName(c_defaultGameControlMap);

    SamplingClock& clock = SamplingClock::instance();
    const double now = SamplingClock::now();
    if (now - clock.lastSampleTime < m_period)
        return;
    // Whole periods elapsed; past the stall limit the count no longer matters.
    int n = 0;
    // With a period of 0.1, a last sample at 0 and now at 0.35, d runs 0.25, 0.15, 0.05 and n ends
    // at 3. Counting stops at 11, enough to tell a stall from a full batch of 10.
    for (double d = now - clock.lastSampleTime - m_period; d >= 0.0 && n <= c_maxSamplesPerBatch; d -= m_period)
        ++n;
    // Read before nextSampleTime moves on. The last sample time advances by whole periods, not to
    // now, so the 0.05 left over in that example counts toward the next batch.
    clock.batchStartTime = clock.nextSampleTime;
    clock.lastSampleTime += n * m_period;
    clock.nextSampleTime = clock.lastSampleTime + m_period;
    if (n > c_maxSamplesPerBatch) {
        n = 1;
        const double resync = SamplingClock::now();
        clock.lastSampleTime = resync;
        clock.batchStartTime = resync;
        clock.nextSampleTime = resync;
    }

    const float period = float(m_period);
    // Devices are read once per batch; the control maps' timers advance one
    // period per sample.
    if (io::inputDeviceManager != nullptr)
        io::inputDeviceManager->update(float(n * m_period));
    if (io::controlMapManager != nullptr)
        io::controlMapManager->update(period);
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            // For three samples of 0.1 the devices get 0.3, then 0 twice, so the batch's time is
            // counted once.
            if (io::inputDeviceManager != nullptr)
                io::inputDeviceManager->update(0.0f);
            if (io::controlMapManager != nullptr)
                io::controlMapManager->update(period);
        }
        writeSample();
    }
}

void ThreadedInput::writeSample()
{
    // Keeps currentSlot from dividing by 0. With 4 slots, position 5 goes to slot 1; unread
    // samples are overwritten, so the reader must stay within ringSize samples of the writer.
    if (m_ringSize > 0) {
        const int32_t slot = currentSlot(m_writePosition);
        for (auto& [playerId, map] : m_playerControlMaps)
            m_playerRings[playerId][slot].readControlMap(map);
        if (m_gameRing != nullptr) {
            io::GameInput& game = m_gameRing[slot];
            io::IControlMap* map = m_gameControlMap != nullptr ? m_gameControlMap : m_defaultGameControlMap;
            // Without any game map the sample stays cleared, not the slot's old one.
            if (!game.readControlMap(map))
                game = io::GameInput();
        }
    }
    ++m_writePosition;
}

int32_t ThreadedInput::getNumPendingInputs()
{
    update();
    return m_writePosition - m_readPosition;
}

// Does not test whether a sample is pending, and returns the same one until nextSample is called.
bool ThreadedInput::getGameInput(io::GameInput& input) const
{
    if (m_gameRing == nullptr)
        return false;
    input = m_gameRing[currentSlot(m_readPosition)];
    return true;
}

bool ThreadedInput::getPlayerInput(io::PlayerInput& input, int32_t playerId) const
{
    auto ring = m_playerRings.find(playerId);
    if (ring == m_playerRings.end())
        return false;
    input = ring->second[currentSlot(m_readPosition)];
    return true;
}

bool ThreadedInput::nextSample()
{
    if (m_readPosition >= m_writePosition)
        return false;
    ++m_readPosition;
    return true;
}

} // namespace tovi::tw
