#include "TWSoundEngine/StreamTone.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "TWSoundEngine/GroupVolumeManager.h"
#include "TWSoundEngine/ToneStream.h"

namespace tovi::tw::sound {

namespace {

// The living streams; made and deleted on the main thread.
std::vector<StreamTone*>& liveStreams()
{
    static std::vector<StreamTone*> streams;
    return streams;
}

} // namespace

void StreamTone::install()
{
    GroupVolumeManager::addGroup(c_group);
    kov2::sfx::setStreamSoundMaker(&StreamTone::make);
}

void StreamTone::uninstall() { kov2::sfx::setStreamSoundMaker(nullptr); }

std::unique_ptr<kov2::sfx::IStreamSound> StreamTone::make(int channels, int rate)
{
    return std::make_unique<StreamTone>(channels, rate);
}

void StreamTone::requestVoices()
{
    for (StreamTone* stream : liveStreams())
        if (!stream->isPlaying())
            VoiceManager::requestVoice(stream, true);
}

size_t StreamTone::liveCount() { return liveStreams().size(); }

StreamTone::StreamTone(int channels, int rate) : m_buffer(channels, rate) { liveStreams().push_back(this); }

// The voice goes back before the buffer: the sound thread must not reach it.
StreamTone::~StreamTone()
{
    auto& streams = liveStreams();
    streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
    VoiceManager::releaseTone(this);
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
    const float* group = GroupVolumeManager::getVolume(c_group);
    const float volume = m_volume.load() * (group != nullptr ? *group : 1.0f) * ToneStream::getVolumeFactor();
    std::lock_guard lock(m_buffer.getMutex());
    m_buffer.setVolume(volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f);
    m_buffer.commitSettings();
}

} // namespace tovi::tw::sound
