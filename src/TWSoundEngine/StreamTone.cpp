/*
 * Keeps a list of the living streams and asks for a voice for those that are not playing. Each
 * stream passes its voice, volume and stop calls to its buffer under the buffer's mutex. The maker
 * given to kov2::sfx holds a pointer to the StreamTones, so the destructor takes back one that is
 * still installed.
 */
#include "TWSoundEngine/StreamTone.h"

#include <algorithm>
#include <mutex>

#include "TWSoundEngine/GroupVolumeManager.h"
#include "TWSoundEngine/ToneStream.h"

namespace tovi::tw::sound {

StreamTones::~StreamTones()
{
    if (m_installed)
        uninstall();
}

void StreamTones::install()
{
    m_groups.addGroup(StreamTone::c_group);
    kov2::sfx::setStreamSoundMaker([this](int channels, int rate) { return make(channels, rate); });
    m_installed = true;
}

void StreamTones::uninstall()
{
    kov2::sfx::setStreamSoundMaker(nullptr);
    m_installed = false;
}

std::unique_ptr<kov2::sfx::IStreamSound> StreamTones::make(int channels, int rate)
{
    return std::make_unique<StreamTone>(*this, channels, rate);
}

void StreamTones::requestVoices()
{
    for (StreamTone* stream : m_live)
        if (!stream->isPlaying())
            m_tones.voices.requestVoice(stream, true);
}

StreamTone::StreamTone(StreamTones& streams, int channels, int rate) : m_streams(streams), m_buffer(channels, rate)
{
    m_streams.m_live.push_back(this);
}

// The voice goes back before the buffer: the sound thread must not reach it.
StreamTone::~StreamTone()
{
    // Without this, requestVoices would later follow a pointer to a dead stream.
    std::erase(m_streams.m_live, this);
    m_streams.m_tones.voices.releaseTone(this);
    stop();
}

bool StreamTone::isPlaying() const
{
    std::lock_guard lock(m_buffer.getMutex());
    return m_buffer.isPlaying();
}

void StreamTone::stop()
{
    std::lock_guard lock(m_buffer.getMutex());
    m_buffer.stop();
}

void StreamTone::play(Voice* voice)
{
    std::lock_guard lock(m_buffer.getMutex());
    m_buffer.attachVoice(voice);
}

// The stream's volume times its group's and the master volume.
void StreamTone::update(float)
{
    const float* group = m_streams.m_groups.getVolume(c_group);
    const float volume = m_volume.load() * (group != nullptr ? *group : 1.0f) * m_streams.m_tones.volumeFactor;
    std::lock_guard lock(m_buffer.getMutex());
    // A stream at 0.5 in a group at 0.8 with a factor of 1 plays at 0.4, and a product of 2 is cut
    // to 1. NaN fails the comparison and gives 0, as a negative product does.
    m_buffer.setVolume(volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f);
    m_buffer.commitSettings();
}

} // namespace tovi::tw::sound
