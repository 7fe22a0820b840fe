/*
 * Sound output: one device with its mixing context, sources that play
 * buffers (static or queued as a ring), and the listener. The engine's sound
 * driver reaches the audio library only through this class; ids of sources
 * and buffers are plain numbers, 0 meaning none.
 *
 * The device is either the default output or a loopback device whose mix the
 * caller renders itself (tests, and the capture file of the sound thread):
 *
 *     SoundDevice device;
 *     if (device.openLoopback(44100, 32)) {
 *         uint32_t buffer = device.createBuffer();
 *         device.bufferData(buffer, 1, 16, samples, bytes, 44100);
 *         uint32_t source = device.createSource();
 *         device.setSourceBuffer(source, buffer);
 *         device.play(source);
 *         device.render(out, frames);            // 16-bit stereo frames
 *     }
 *
 * Failing library calls are reported through lastError() by the symbolic
 * name of the error ("AL_INVALID_VALUE"); the call is otherwise ignored.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovi::platform {

enum SoundSourceState : int {
    SSInitial = 0,
    SSPlaying = 1,
    SSPaused = 2,
    SSStopped = 3,
};

class SoundDevice {
public:
    SoundDevice();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // The default output device at the rate; false when there is none.
    bool openDefault(int rate, int monoSources = 0);
    // A loopback device mixing 16-bit stereo at the rate, HRTF off.
    bool openLoopback(int rate, int monoSources = 0);
    bool isOpen() const;
    bool isLoopback() const;
    // Rebuilds the context at another rate (sources and buffers stay).
    bool setRate(int rate);
    int getRate() const;
    // Mono sources the context grants (the hardware voice count); 0 when closed.
    int getMonoSources() const;
    void close();

    // Loopback only: mixes frames of 16-bit stereo into out (2 * frames values).
    bool render(int16_t* out, size_t frames);

    // Lowest and highest pitch factor the mixer takes.
    static constexpr float c_minPitch = 1.0f / 1024.0f;
    static constexpr float c_maxPitch = 10.0f;

    uint32_t createBuffer();
    void deleteBuffer(uint32_t buffer);
    // PCM data, channels 1 or 2, bits 8 or 16.
    bool bufferData(uint32_t buffer, int channels, int bits, const void* data, size_t bytes, int rate);

    uint32_t createSource();
    void deleteSource(uint32_t source);
    void setSourceBuffer(uint32_t source, uint32_t buffer);
    void queueBuffers(uint32_t source, const uint32_t* buffers, int count);
    // Takes the processed buffers off the queue; answers how many.
    int unqueueProcessed(uint32_t source, uint32_t* buffers, int capacity);
    int processedCount(uint32_t source);
    int queuedCount(uint32_t source);
    void play(uint32_t source);
    void pause(uint32_t source);
    void stop(uint32_t source);
    void rewind(uint32_t source);
    SoundSourceState state(uint32_t source);
    // Byte offset inside the buffer or queue being played.
    int byteOffset(uint32_t source);
    void setLooping(uint32_t source, bool looping);
    void setGain(uint32_t source, float gain);
    void setPitch(uint32_t source, float pitch);
    void setRelative(uint32_t source, bool relative);
    void setPosition(uint32_t source, float x, float y, float z);
    void setVelocity(uint32_t source, float x, float y, float z);
    void setDistances(uint32_t source, float reference, float maximum, float rolloff);
    // Cone angles in degrees, the gain outside the outer cone, and its axis.
    void setCone(uint32_t source, float inner, float outer, float outerGain);
    void setDirection(uint32_t source, float x, float y, float z);

    void setListenerPosition(float x, float y, float z);
    void setListenerVelocity(float x, float y, float z);
    // Front and top vectors.
    void setListenerOrientation(const float front[3], const float top[3]);
    void setDopplerFactor(float factor);
    void setSpeedOfSound(float speed);

    // Holds every change made until processUpdates, then applies them at once.
    void deferUpdates();
    void processUpdates();

    // The symbolic name of the last failed call, empty when none; clears it.
    std::string takeLastError();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The symbolic name of an audio library error code ("AL_INVALID_NAME").
std::string soundErrorName(int code);

} // namespace tovi::platform
