/*
 * Builds and tears down one device source with its ring of buffers. The constructor takes the type
 * and channels from the flags, sizes the ring from the cache time and rate, and then asks the
 * device for the source and buffers. A failure on the way leaves m_source at 0, which is what
 * hasBuffer() tests, so a caller must check it after construction. release() undoes the work, and
 * the destructor calls it again harmlessly. The voices share one count of those in hardware, which
 * is passed on to the driver.
 */
#include "TWSoundEngine/Voice.h"

#include <cstdint>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/Driver.h"
#include "Platform/Sound/PlatformSound.h"

namespace tovi::tw::sound {

namespace {

const char* const c_voiceSource = "TWSoundEngine\\Voice";
int s_hardwareVoices = 0;

} // namespace

int Voice::hardwareVoices() { return s_hardwareVoices; }

int Voice::rateOfQuality(int quality)
{
    if (quality == 1)
        return 22050;
    if (quality == 2)
        return 44100;
    // Any quality but 1 and 2 lands here, 0 included.
    return 11025;
}

// The cache in bytes, truncated and made even; a stereo ring is snapped down
// to whole frames so that no frame is split between its ends.
int Voice::sizeFor(int cacheSizeMs, int channels, int rate)
{
    // The product is taken in 64 bits so that a long cache cannot overflow it. For 100 ms at
    // 11025, mono gives 2205 bytes, made even as 2206; stereo gives 4410, which the snap to 4-byte
    // frames lowers to 4408.
    int size = int(double(int64_t(cacheSizeMs) * channels * rate * 2) * 0.001);
    if (size % 2 != 0)
        ++size;
    size -= size % (channels * 2);
    return size;
}

Voice::Voice(int flags, const VoiceOptions& options)
{
    using kov2::DebugMessage;
    m_rate = rateOfQuality(options.quality);
    const bool software = (flags & c_forceSoftware) != 0 || !options.hardware;
    // The first matching type bit wins, so a 3D flag overrides both 2D ones.
    if (flags & c_3d) {
        m_type = c_3d;
        m_channels = 1;
    } else if (flags & c_2dMono) {
        m_type = c_2dMono;
        m_channels = 1;
    } else if (flags & c_2dStereo) {
        m_type = c_2dStereo;
        m_channels = 2;
    } else {
        DebugMessage(kov2::DTError, c_voiceSource, __LINE__) << "Invalid voice type!";
        return;
    }
    m_size = sizeFor(options.cacheSizeMs, m_channels, m_rate);
    // Each of the four quarters holds whole frames.
    m_ringSize = m_size - m_size % (c_ringBuffers * m_channels * 2);
    platform::SoundDevice* device = kov2::sfx::soundDevice();
    if (device == nullptr) {
        DebugMessage(kov2::DTAssert, c_voiceSource, __LINE__, "dsObj") << "Failed to acquire DS";
        return;
    }
    m_source = device->createSource();
    kov2::sfx::logDeviceError(c_voiceSource, __LINE__, "CreateSoundBuffer");
    // A cache too short for one frame in each quarter leaves a ring of 0 bytes; the source just
    // made is then given back.
    if (m_source == 0 || m_ringSize <= 0) {
        release();
        return;
    }
    for (int i = 0; i < c_ringBuffers; ++i)
        m_buffers.push_back(device->createBuffer());
    // Silent until a sample buffer primes the ring.
    device->setGain(m_source, 0.0f);
    // Set only once the voice is complete, so that release() takes off the count exactly what was
    // added here.
    m_inHardware = !software;
    if (m_inHardware)
        ++s_hardwareVoices;
    if (kov2::sfx::IDriver* driver = kov2::sfx::IDriver::getDriver())
        driver->setUsedHardware3dBuffers(s_hardwareVoices);
    DebugMessage(kov2::DTDebug, c_voiceSource, __LINE__)
        << "Voice created. " << m_channels << " channels, " << m_rate << " kHz" << " hw: " << (software ? "No" : "Yes")
        << " sw: " << (software ? "Yes" : "No");
}

Voice::~Voice() { release(); }

void Voice::release()
{
    platform::SoundDevice* device = kov2::sfx::soundDevice();
    if (m_source == 0 || device == nullptr) {
        m_source = 0;
        return;
    }
    // The source is stopped and deleted before its buffers, so that no buffer is deleted while the
    // source may still use it.
    device->stop(m_source);
    if (m_type == c_3d)
        // The 3D part shares the source's count: the voice's own reference is what is left.
        kov2::DebugMessage(kov2::DTDebug, c_voiceSource, __LINE__)
            << "" << reinterpret_cast<uintptr_t>(this) << "3DSB released: " << 1;
    device->deleteSource(m_source);
    for (uint32_t buffer : m_buffers)
        device->deleteBuffer(buffer);
    kov2::sfx::logDeviceError(c_voiceSource, __LINE__, "Release");
    m_buffers.clear();
    m_source = 0;
    if (m_inHardware) {
        --s_hardwareVoices;
        m_inHardware = false;
        if (kov2::sfx::IDriver* driver = kov2::sfx::IDriver::getDriver())
            driver->setUsedHardware3dBuffers(s_hardwareVoices);
    }
}

// Turns the gain down without stopping the source or touching the ring.
void Voice::silence()
{
    platform::SoundDevice* device = kov2::sfx::soundDevice();
    if (m_source == 0 || device == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_voiceSource, __LINE__, "buffer") << "Tried to silence a non-existant buffer!";
        return;
    }
    device->setGain(m_source, 0.0f);
    kov2::sfx::logDeviceError(c_voiceSource, __LINE__, "SetVolume");
}

} // namespace tovi::tw::sound
