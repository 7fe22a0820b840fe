#include "TWSoundEngine/ToneStream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>

#include "Engine/SfxPc/BufferData.h"

namespace tovi::tw::sound {

ToneStream* ToneStream::create(ToneContext& context) { return new (std::nothrow) ToneStream(context); }

// The buffer goes with the tone. A voice it still holds goes back to the
// pool first: the voice manager and the sound thread must not reach a
// deleted tone, whichever order the owners are torn down in.
ToneStream::~ToneStream() { m_context.voices.releaseTone(this); }

bool ToneStream::load(const std::string& name, bool is3d, bool streaming)
{
    if (name.empty())
        return false;
    if (m_buffer && name == m_name && is3d == m_is3d && streaming == m_streaming)
        return true;
    if (m_buffer)
        return false;
    m_is3d = is3d;
    m_streaming = streaming;
    if (is3d) {
        auto buffer = std::make_unique<kov2::sfx::Buffer3dData>();
        if (!buffer->loadSample(name))
            return false;
        std::lock_guard lock(buffer->getMutex());
        buffer->setPosition(kov2::Vec3(0.0f, 0.0f, 0.0f));
        buffer->setVelocity(kov2::Vec3(0.0f, 0.0f, 0.0f));
        buffer->setMinDistance(1.0f);
        buffer->setMaxDistance(1e9f);
        m_buffer = std::move(buffer);
    } else {
        auto buffer = std::make_unique<kov2::sfx::Buffer2dData>();
        if (!buffer->loadSample(name))
            return false;
        m_stereo = buffer->isStereo();
        m_buffer = std::move(buffer);
    }
    m_name = name;
    return true;
}

// A NaN from a script's envelope counts as silence, never reaching the device.
void ToneStream::setVolume(float volume) { m_volume = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f; }

void ToneStream::setRandomStartPitch(float low, float high)
{
    m_randomLow = low;
    m_randomHigh = high;
}

void ToneStream::setFrequency(unsigned hz)
{
    if (!m_buffer)
        return;
    std::lock_guard lock(m_buffer->getMutex());
    m_buffer->setFrequency(float(hz));
}

unsigned ToneStream::getFrequency() const
{
    if (!m_buffer)
        return 0;
    std::lock_guard lock(m_buffer->getMutex());
    return unsigned(m_buffer->getFrequency());
}

void ToneStream::setMinDistance(float distance)
{
    if (!m_is3d || !m_buffer)
        return;
    std::lock_guard lock(m_buffer->getMutex());
    static_cast<kov2::sfx::Buffer3dData&>(*m_buffer).setMinDistance(distance);
}

float ToneStream::getMinDistance() const
{
    if (!m_is3d || !m_buffer)
        return 0.0f;
    std::lock_guard lock(m_buffer->getMutex());
    return static_cast<const kov2::sfx::Buffer3dData&>(*m_buffer).getMinDistance();
}

void ToneStream::setMaxDistance(float distance)
{
    if (!m_is3d || !m_buffer)
        return;
    std::lock_guard lock(m_buffer->getMutex());
    static_cast<kov2::sfx::Buffer3dData&>(*m_buffer).setMaxDistance(distance);
}

float ToneStream::getMaxDistance() const
{
    if (!m_is3d || !m_buffer)
        return 0.0f;
    std::lock_guard lock(m_buffer->getMutex());
    return static_cast<const kov2::sfx::Buffer3dData&>(*m_buffer).getMaxDistance();
}

void ToneStream::setFlags(int flags)
{
    // Bit 0x10 means something only to a 3D tone; 0x08 with 0x10 is no valid pair.
    if (!m_is3d)
        flags &= ~0x10;
    if ((flags & 0x18) != 0x18)
        m_flags = flags & 0x38;
}

void ToneStream::setLocation(int location)
{
    if ((location & 6) != 6)
        m_location = location & 6;
}

bool ToneStream::isPlaying() const
{
    if (!m_buffer)
        return false;
    std::lock_guard lock(m_buffer->getMutex());
    return m_buffer->isPlaying();
}

void ToneStream::stop()
{
    if (!m_buffer)
        return;
    std::lock_guard lock(m_buffer->getMutex());
    if (m_stopMode == 0 || m_stopMode == 1)
        m_buffer->stop();
    else if (m_stopMode == 2 && m_buffer->isPlayingLooped())
        m_buffer->attachVoice(nullptr); // the pass under way finishes first
}

void ToneStream::play(Voice* voice)
{
    if (!m_buffer)
        return;
    std::lock_guard lock(m_buffer->getMutex());
    m_buffer->attachVoice(voice);
}

void ToneStream::update(float dt)
{
    if (m_buffer)
        calcPitch(dt);
}

void ToneStream::calcPitch(float dt)
{
    const bool playing = isPlaying();
    if (!playing) {
        m_pitch = 1.0f;
        m_randomPitchDrawn = 0.0f;
    }
    // A random start pitch is drawn once per start and kept for the whole play.
    if (m_randomPitchDrawn == 0.0f) {
        const float r = float(std::rand() % 32768);
        m_randomPitchOffset = r * (m_randomHigh + m_randomLow) * 0.00003051851f - m_randomLow;
        m_randomPitchDrawn = 1.0f;
        m_pitch += m_randomPitchOffset;
    }
    if (m_pitchSource != nullptr) {
        m_pitchTimer += dt;
        if (m_pitchTimer > m_context.pitchChangeInterval || !playing) {
            m_pitch = 1.0f;
            m_pitchSource->writePitch(m_pitch);
            m_pitch += m_randomPitchOffset;
            m_pitchTimer = 0.0f;
        }
        m_pitchSource = nullptr;
    }
    // Envelopes with extreme parameters can overflow: such a pitch plays unshifted.
    if (!std::isfinite(m_pitch))
        m_pitch = 1.0f;
    std::lock_guard lock(m_buffer->getMutex());
    m_buffer->setPitch(m_pitch);
    m_buffer->setVolume(m_context.volumeFactor * m_volume);
    if (m_is3d) {
        auto& buffer = static_cast<kov2::sfx::Buffer3dData&>(*m_buffer);
        buffer.setPosition(m_position);
        buffer.setVelocity(m_velocity);
    } else {
        static_cast<kov2::sfx::Buffer2dData&>(*m_buffer).setPan(std::isfinite(m_pan) ? std::clamp(m_pan, -10000.0f, 10000.0f) : 0.0f);
    }
    m_buffer->commitSettings();
}

} // namespace tovi::tw::sound
