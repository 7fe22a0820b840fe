/*
 * The frame loop's pacing. Each frame is due one period (1 / frame-rate
 * limit) after the previous one was due, so late wake-ups do not add up; a
 * frame more than a quarter second late (a level load, a stall) starts a new
 * schedule instead of a burst of frames that catch up. A dedicated server
 * (or headless client) sleeps, after its frame's work, to the next frame's
 * deadline, so it wakes once a frame; any other process spins on the clock:
 *
 *     double t = pacer.beginFrame(limit, dedicated);   // this frame's start
 *     ... input, game, sound ...
 *     pacer.markFrameStart(t);
 *     ... updates ...
 *     if (dedicated) pacer.sleepOutFrame();
 *
 * Tests install a clock of their own; null members keep the engine's.
 */
#pragma once

#include <cstdint>

namespace tovi::tw {

class FramePacer {
public:
    // Seconds since the program clock started and an absolute sleep on the
    // same scale.
    struct Clock {
        double (*now)() = nullptr;
        void (*sleepUntil)(double seconds) = nullptr;
    };

    void setClock(const Clock& clock) { m_clock = clock; }
    double now() const;
    // The clock restarted: the next frame is paced against its start.
    void reset();

    // Waits until the next frame is due and answers its start; the frame
    // time is then the time since the last marked start.
    double beginFrame(float frameRateLimit, bool dedicated);
    void markFrameStart(double start) { m_lastFrameStart = start; }
    // The dedicated server's sleep at the end of the frame begun last.
    void sleepOutFrame();

    // When the previous frame began, after pacing; the length of the last frame.
    double getFrameStartTime() const { return m_lastFrameStart; }
    float getFrameTime() const { return m_frameTime; }

private:
    void sleepUntil(double seconds) const;

    Clock m_clock;
    double m_lastFrameStart = 0.0;
    // When the current frame was due, and its period.
    double m_deadline = 0.0;
    double m_period = 0.0;
    float m_frameTime = 0.0f;
};

} // namespace tovi::tw
