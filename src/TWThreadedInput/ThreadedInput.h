/*
 * The threaded input: turns the continuous state of the input devices into
 * samples taken at a fixed rate, so the game advances in whole input ticks
 * on every machine. Each sample holds one GameInput and, for every local
 * player, one PlayerInput, written into rings of ringSize slots and read
 * back in order, each once. Despite its name it has no thread: sampling
 * happens on the main thread when the frame asks what is pending.
 *
 *     ThreadedInput input(30.0f, 1024);
 *     input.setDefaultControlMap("defaultGameControlMap");
 *     input.addPlayerControlMap("defaultPlayerInputControlMap", playerId);
 *     int n = input.getNumPendingInputs();          // samples what is due
 *     for (int i = 0; i < n; ++i) {
 *         input.getGameInput(game);
 *         input.getPlayerInput(player, playerId);
 *         ...
 *         input.nextSample();
 *     }
 *
 * The sampling clock is one for the whole program (SamplingClock); its time
 * source is the platform's monotonic clock unless a test installs another.
 * A stall of more than ten periods yields one sample and resynchronises the
 * clock rather than replaying what was missed.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Engine/Io/Input.h"

namespace tovi::kov2::io {
class IControlMap;
}

namespace tovi::tw {

namespace io = kov2::io;

// The program-wide sampling clock, in seconds of the time source.
struct SamplingClock {
    double lastSampleTime = 0.0;  // the time the most recent sample belongs to
    double batchStartTime = 0.0;  // the time of the first sample of the latest batch
    double nextSampleTime = 0.0;  // last sample time plus one period

    static SamplingClock& instance();
    // Seconds of the clock the samples are taken against.
    static double now();
    // Replaces the time source (null: the platform's monotonic clock).
    using TimeSource = double (*)();
    static void setTimeSource(TimeSource source);
    // All three times back to 0, as at start-up.
    void reset() { *this = SamplingClock(); }
};

class ThreadedInput {
public:
    static constexpr const char* c_defaultGameControlMap = "defaultGameControlMap";
    // More due samples than this at once count as a stall.
    static constexpr int c_maxSamplesPerBatch = 10;

    ThreadedInput(float rate, int32_t ringSize);
    virtual ~ThreadedInput();
    ThreadedInput(const ThreadedInput&) = delete;
    ThreadedInput& operator=(const ThreadedInput&) = delete;

    // Gives the player the named control map, making the player's ring on
    // first use; a known player keeps its ring. False (logged) when no map
    // has the name or the ring cannot be allocated.
    bool addPlayerControlMap(const std::string& name, int32_t playerId);
    // The game control map of that name; false when none has it (the
    // default map applies then).
    bool setDefaultControlMap(const std::string& name);
    // Takes every sample that is due.
    void update();
    // update, then the number of samples not yet consumed.
    int32_t getNumPendingInputs();
    // The oldest pending sample's records; false without a game ring or for
    // a player never added (the output is then untouched).
    bool getGameInput(io::GameInput& input) const;
    bool getPlayerInput(io::PlayerInput& input, int32_t playerId) const;
    // Consumes the oldest pending sample; false when none is pending.
    bool nextSample();
    // Drops every pending sample.
    void skipPendingSamples() { m_readPosition = m_writePosition; }
    double getBatchStartTime() const { return SamplingClock::instance().batchStartTime; }

    float getRate() const { return m_rate; }
    int32_t getRingSize() const { return m_ringSize; }
    int32_t getWritePosition() const { return m_writePosition; }
    int32_t getReadPosition() const { return m_readPosition; }
    size_t getPlayerCount() const { return m_playerRings.size(); }

protected:
    // A ring of ringSize records, or null when it cannot be had.
    virtual std::unique_ptr<io::PlayerInput[]> allocatePlayerRing();

private:
    int32_t currentSlot(int32_t position) const { return position % m_ringSize; }
    void writeSample();

    int32_t m_writePosition = 0;
    int32_t m_readPosition = 0;
    int32_t m_ringSize;
    float m_rate;
    double m_period;
    std::unique_ptr<io::GameInput[]> m_gameRing;
    io::IControlMap* m_gameControlMap = nullptr;
    // Found once and kept: control maps live as long as their manager.
    io::IControlMap* m_defaultGameControlMap = nullptr;
    std::map<int32_t, io::IControlMap*> m_playerControlMaps;
    std::map<int32_t, std::unique_ptr<io::PlayerInput[]>> m_playerRings;
};

} // namespace tovi::tw
