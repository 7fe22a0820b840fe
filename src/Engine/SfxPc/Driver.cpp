/*
 * Opens, queries and closes the single output device, reads sample files whole into memory, and
 * mixes a loopback device into a capture file. init chooses the default or the loopback device
 * from the environment; other code reaches the result through getDevice or the free soundDevice,
 * both null until init succeeds. In capture mode renderCapture measures how far the file lags
 * behind the performance counter and mixes that much, in portions the caller bounds. No lock is
 * taken here, so createDriver and destroyDriver must not overlap other use of the driver.
 */
#include "Engine/SfxPc/Driver.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/SfxPc/SoundCapture.h"
#include "Platform/PlatformTime.h"
#include "Platform/Sound/PlatformSound.h"

namespace tovi::kov2::sfx {

namespace {

const char* const c_source = "Engine\\SfxPc\\Driver";
IDriver* s_driver = nullptr;

// The rate a device opens at before any quality was set.
constexpr int c_initialRate = 22050;

// Answers 0 when the variable is unset, empty, outside 1..4096 or followed by stray characters:
// "64" gives 64, while "64x" and "5000" give 0.
int environmentSources()
{
    const char* text = std::getenv("HALVO_SOUND_SOURCES");
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > 4096)
        return 0;
    return int(value);
}

} // namespace

platform::SoundDevice* soundDevice()
{
    IDriver* driver = IDriver::getDriver();
    return driver ? driver->getDevice() : nullptr;
}

// Can follow a device call unconditionally: it asks the device for its last error and logs only
// when that text is not empty.
void logDeviceError(const char* source, int line, const std::string& call)
{
    IDriver* driver = IDriver::getDriver();
    platform::SoundDevice* device = driver ? driver->getDevice() : nullptr;
    if (!device)
        return;
    const std::string error = device->takeLastError();
    if (!error.empty())
        DebugMessage(DTDebug, source, line) << call << " failed: " << error;
}

bool SoundFileSource::open(const std::string& name)
{
    // The former file is dropped first, so a failed open leaves an empty source instead of the old
    // bytes.
    m_data.clear();
    m_position = 0;
    if (io::fileManager == nullptr)
        return false;
    INonlinearStream* stream = io::fileManager->open(name, OMOpenExisting, OARead, 0);
    if (stream == nullptr)
        return false;
    m_data.resize(stream->getSize());
    const uint32_t got = m_data.empty() ? 0 : stream->read(m_data.data(), uint32_t(m_data.size()));
    // After a short read the data shrinks to the bytes that arrived, so length does not count the
    // zeros resize put there.
    m_data.resize(got);
    stream->release();
    return true;
}

// The position never passes the end of the data, which keeps the unsigned subtraction from
// wrapping; skip and seek clamp for the same reason. With 10 bytes and position 8, a read of 4
// copies 2 and the next one returns 0.
uint32_t SoundFileSource::read(void* buffer, uint32_t size)
{
    const uint32_t count = std::min<uint32_t>(size, uint32_t(m_data.size()) - m_position);
    if (count > 0)
        std::memcpy(buffer, m_data.data() + m_position, count);
    m_position += count;
    return count;
}

void SoundFileSource::close() {}

void SoundFileSource::skip(uint32_t count)
{
    m_position += std::min<uint32_t>(count, uint32_t(m_data.size()) - m_position);
}

void SoundFileSource::seek(uint32_t position) { m_position = std::min<uint32_t>(position, uint32_t(m_data.size())); }

// A name added again gets the new bytes, but a file already opened keeps its old ones, since open
// copies them.
void MemorySoundFileSource::addFile(const std::string& name, std::vector<uint8_t> bytes)
{
    for (auto& file : m_files) {
        if (file.first == name) {
            file.second = std::move(bytes);
            return;
        }
    }
    m_files.emplace_back(name, std::move(bytes));
}

bool MemorySoundFileSource::open(const std::string& name)
{
    for (const auto& file : m_files) {
        if (file.first == name) {
            m_data = file.second;
            m_position = 0;
            return true;
        }
    }
    return false;
}

bool IDriver::createDriver()
{
    if (s_driver == nullptr)
        s_driver = new IDriver();
    return s_driver != nullptr;
}

void IDriver::destroyDriver()
{
    delete s_driver;
    s_driver = nullptr;
}

IDriver* IDriver::getDriver() { return s_driver; }

IDriver::IDriver() = default;

// The capture goes first: its file is completed before the device closes.
IDriver::~IDriver() { m_capture.reset(); }

int IDriver::qualityRate(int quality)
{
    if (quality == 0)
        return 11025;
    if (quality == 2)
        return 44100;
    return 22050;
}

bool IDriver::init(void* windowHandle, ISoundFileSource* fileSource)
{
    m_windowHandle = windowHandle;
    m_fileSource = fileSource;
    // The capture goes before the device, in the same order as in the destructor.
    m_capture.reset();
    m_device.reset();
    // Held locally until it has opened, so after a failure m_device stays null and the queries
    // below answer 0.
    auto device = std::make_unique<platform::SoundDevice>();
    const char* capture = std::getenv("HALVO_SOUND_CAPTURE");
    m_capturePath = capture ? capture : "";
    const int sources = environmentSources();
    const bool opened = m_capturePath.empty() ? device->openDefault(c_initialRate, sources)
                                              : device->openLoopback(c_initialRate, sources);
    if (!opened)
        return false;
    m_device = std::move(device);
    // The origin and the continue flag are reset here, so setCaptureOrigin and continueCapture
    // count only when called after init, and continueCapture only before the first renderCapture.
    m_captureStart = platform::performanceCounter();
    m_captureContinues = false;
    return true;
}

size_t IDriver::renderCapture(size_t maxFrames)
{
    if (m_capturePath.empty() || !m_device || !m_device->isLoopback())
        return 0;
    const uint64_t now = platform::performanceCounter();
    const double elapsed = double(now - m_captureStart) / double(platform::performanceFrequency());
    if (!m_capture) {
        m_capture = std::make_unique<SoundCapture>();
        const bool opened = m_captureContinues ? m_capture->resume(m_capturePath, m_device->getRate())
                                               : m_capture->open(m_capturePath, m_device->getRate());
        if (!opened) {
            // Clearing the path ends capturing until the next init; otherwise each tick would try
            // to open the file again.
            m_capture.reset();
            m_capturePath.clear();
            return 0;
        }
        // Nothing sounds before the sound thread's first tick, nor between
        // the process before a restart and this one.
        const double silent = elapsed * m_capture->getRate() - double(m_capture->getFrames());
        if (silent >= 1.0)
            m_capture->writeSilence(size_t(silent));
        return 0;
    }
    // The file follows the clock, whatever the ticks' jitter.
    const double fileDue = elapsed * m_capture->getRate() - double(m_capture->getFrames());
    const int rate = m_device->getRate();
    // The lag is counted at the file's rate, and the device may run at another: 441 frames due at
    // 44100 Hz are 220 frames of a 22050 Hz device, the half frame staying due.
    const size_t due = fileDue < 1.0 ? 0 : size_t(fileDue * rate / m_capture->getRate());
    const size_t frames = std::min(due, maxFrames);
    if (frames == 0)
        return due;
    m_mix.resize(frames * 2);
    // A failed render writes nothing, so the same stretch of time is still due at the next call.
    if (!m_device->render(m_mix.data(), frames))
        return 0;
    m_capture->write(m_mix.data(), frames, rate);
    // With 3000 frames due and a maximum of 1024 this answers 1976, and the caller can go on at
    // once to catch up.
    return due - frames;
}

bool IDriver::setPrimaryBufferFormat(int quality)
{
    if (!m_device)
        return false;
    const int rate = qualityRate(quality);
    if (!m_device->setRate(rate)) {
        logDeviceError(c_source, __LINE__, "SetFormat");
        return false;
    }
    DebugMessage(DTDebug, c_source, __LINE__) << "PBF set to " << rate;
    return true;
}

unsigned IDriver::getPrimaryBufferFrequency() { return m_device ? unsigned(m_device->getRate()) : 0; }

int IDriver::getMaxHardware3dBuffers()
{
    if (!m_device)
        return 0;
    return std::min(m_device->getMonoSources(), m_hardwareVoiceLimit);
}

int IDriver::getFreeHardware3dBuffers()
{
    if (!m_device)
        return 0;
    // The used count is set from outside and may exceed the device's sources, hence the floor at
    // 0: 32 sources with 40 in use leave 0 free.
    return std::min(std::max(0, m_device->getMonoSources() - m_usedHardware), m_hardwareVoiceLimit);
}

unsigned IDriver::getMaxSampleRate()
{
    return m_device ? unsigned(float(m_device->getRate()) * platform::SoundDevice::c_maxPitch) : 0;
}

unsigned IDriver::getMinSampleRate()
{
    return m_device ? unsigned(float(m_device->getRate()) * platform::SoundDevice::c_minPitch) : 0;
}

platform::SoundDevice* IDriver::getDevice() { return m_device.get(); }

} // namespace tovi::kov2::sfx
