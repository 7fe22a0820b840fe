/*
 * The sound driver: the one output device of the process, its primary
 * format (the mixing rate chosen by the sound quality), the capabilities the
 * voice layer sizes itself by, and the file source every WAVE sample is read
 * through. One process-wide driver, made and destroyed on the main thread
 * around the sound thread's lifetime:
 *
 *     IDriver::createDriver();
 *     if (IDriver::getDriver()->init(window, &fileSource))
 *         IDriver::getDriver()->setPrimaryBufferFormat(quality);
 *     ...
 *     IDriver::destroyDriver();
 *
 * The device is the platform's default output, or its loopback device when
 * HALVO_SOUND_CAPTURE names a capture file (the sound thread renders it);
 * HALVO_SOUND_SOURCES sets the count of mono sources (hardware voices).
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovi::platform {
class SoundDevice;
}

namespace tovi::kov2::sfx {

class SoundCapture;

// Where sample files are read from: a whole file held in memory.
class ISoundFileSource {
public:
    virtual ~ISoundFileSource() = default;
    virtual bool open(const std::string& name) = 0;
    // Bytes read, at most size.
    virtual uint32_t read(void* buffer, uint32_t size) = 0;
    virtual void close() = 0;
    virtual void skip(uint32_t count) = 0;
    virtual uint32_t length() = 0;
    virtual uint32_t position() = 0;
    virtual void seek(uint32_t position) = 0;
};

// Reads through the file manager.
class SoundFileSource : public ISoundFileSource {
public:
    bool open(const std::string& name) override;
    uint32_t read(void* buffer, uint32_t size) override;
    void close() override;
    void skip(uint32_t count) override;
    uint32_t length() override { return uint32_t(m_data.size()); }
    uint32_t position() override { return m_position; }
    void seek(uint32_t position) override;

protected:
    std::vector<uint8_t> m_data;
    uint32_t m_position = 0;
};

// A file source over bytes in memory, named by the caller (tests, tools).
class MemorySoundFileSource : public SoundFileSource {
public:
    void addFile(const std::string& name, std::vector<uint8_t> bytes);
    bool open(const std::string& name) override;

private:
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_files;
};

class IDriver {
public:
    static bool createDriver();
    static void destroyDriver();
    static IDriver* getDriver();

    virtual ~IDriver();
    // Opens the output device; false leaves the driver without one.
    virtual bool init(void* windowHandle, ISoundFileSource* fileSource);
    // Quality 0 is 11025 Hz, 2 is 44100 Hz, anything else 22050 Hz.
    virtual bool setPrimaryBufferFormat(int quality);
    virtual unsigned getPrimaryBufferFrequency();
    virtual ISoundFileSource* getFileSource() { return m_fileSource; }
    virtual int getMaxHardware3dBuffers();
    virtual int getFreeHardware3dBuffers();
    virtual unsigned getMaxSampleRate();
    virtual unsigned getMinSampleRate();

    // The output device; null when init failed.
    platform::SoundDevice* getDevice();
    // The game's hardware voice limit, which caps the hardware counts.
    void setHardwareVoiceLimit(int limit) { m_hardwareVoiceLimit = limit; }
    // Loopback only: whether the driver renders into a capture file.
    bool isCapturing() const { return !m_capturePath.empty(); }
    const std::string& getCapturePath() const { return m_capturePath; }
    // Sound thread: mixes what is due by the clock into the capture file, at
    // most maxFrames of the device's rate, and answers the frames still due.
    // The first call opens the file: the time before it is silence.
    size_t renderCapture(size_t maxFrames);
    // The performance counter that the capture's start stands for; by
    // default the moment the device opened.
    void setCaptureOrigin(uint64_t counter) { m_captureStart = counter; }
    uint64_t getCaptureOrigin() const { return m_captureStart; }
    // The capture goes on with the file a process before this one wrote
    // from that counter on (a restart): silence fills the time between.
    void continueCapture(uint64_t origin)
    {
        m_captureStart = origin;
        m_captureContinues = true;
    }
    // Hardware voices handed out (sources living on the device's mono count).
    void setUsedHardware3dBuffers(int count) { m_usedHardware = count; }

    static int qualityRate(int quality);

protected:
    IDriver();

private:
    std::unique_ptr<platform::SoundDevice> m_device;
    void* m_windowHandle = nullptr;
    ISoundFileSource* m_fileSource = nullptr;
    int m_hardwareVoiceLimit = 1 << 30;
    int m_usedHardware = 0;
    std::string m_capturePath;
    uint64_t m_captureStart = 0;
    bool m_captureContinues = false;
    std::unique_ptr<SoundCapture> m_capture;
    std::vector<int16_t> m_mix;
};

// The driver's output device; null without a driver or device.
platform::SoundDevice* soundDevice();

// Logs a failing device call at Debug level with its error name.
void logDeviceError(const char* source, int line, const std::string& call);

} // namespace tovi::kov2::sfx
