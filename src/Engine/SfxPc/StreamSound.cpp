// The ring of a streamed buffer is refilled from its queue a quarter at a
// time, as sample buffers refill from their sample; the ring's rate is the
// voice's, so the stream's own rate is the pitch the source plays it at.
#include "Engine/SfxPc/StreamSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Engine/SfxPc/Driver.h"
#include "Platform/Sound/PlatformSound.h"

namespace tovi::kov2::sfx {

namespace {

const char* const c_streamSource = "Engine\\SfxPc\\StreamBuffer2dData";
StreamSoundMaker s_maker;

} // namespace

void setStreamSoundMaker(StreamSoundMaker maker) { s_maker = std::move(maker); }

std::unique_ptr<IStreamSound> createStreamSound(int channels, int rate)
{
    if (!s_maker || channels < 1 || channels > 2 || rate < 1000 || rate > 192000)
        return nullptr;
    return s_maker(channels, rate);
}

StreamBuffer2dData::StreamBuffer2dData(int channels, int rate) : m_channels(channels), m_rate(rate) {}

void StreamBuffer2dData::push(const int16_t* samples, size_t count)
{
    count -= count % size_t(m_channels);
    std::lock_guard lock(m_queueMutex);
    m_received = true;
    // What the ring played as silence while the queue was dry is skipped.
    const size_t skipped = std::min(count, m_owedFrames * size_t(m_channels));
    m_owedFrames -= skipped / size_t(m_channels);
    m_queue.insert(m_queue.end(), samples + skipped, samples + count);
    const size_t kept = size_t(c_maxQueuedSeconds) * size_t(m_rate) * size_t(m_channels);
    if (m_queue.size() > kept)
        m_queue.erase(m_queue.begin(), m_queue.end() - ptrdiff_t(kept));
}

size_t StreamBuffer2dData::queuedSamples()
{
    std::lock_guard lock(m_queueMutex);
    return m_queue.size();
}

// The stream is resampled to the voice's rate here (linear), so the ring
// lasts the time it was sized for whatever the stream's rate.
void StreamBuffer2dData::fillQuarter(std::vector<uint8_t>& out)
{
    const size_t rings = m_voice->getRingBuffers().size();
    const size_t bytes = rings == 0 ? 0 : size_t(m_ringSize) / rings;
    const int voiceChannels = std::max(1, m_voice->getChannels());
    const size_t frames = bytes / (2 * size_t(voiceChannels));
    out.assign(bytes, 0);
    if (m_paused.load() || m_voice->getRate() <= 0)
        return;
    const double step = double(m_rate) / double(m_voice->getRate());
    const size_t channels = size_t(m_channels);
    std::lock_guard lock(m_queueMutex);
    const size_t queued = m_queue.size() / channels;
    size_t made = 0;
    for (; made < frames; ++made) {
        const size_t at = size_t(m_phase);
        if (at + 1 >= queued)
            break;
        const double part = m_phase - double(at);
        float values[2];
        for (size_t side = 0; side < channels; ++side) {
            const double a = m_queue[at * channels + side], b = m_queue[(at + 1) * channels + side];
            values[side] = float(a + (b - a) * part);
        }
        for (int side = 0; side < voiceChannels; ++side) {
            // A mono voice hears the mean of a stereo stream.
            const float value = voiceChannels == 1 && channels == 2 ? (values[0] + values[1]) * 0.5f
                                                                     : values[std::min<size_t>(size_t(side), channels - 1)];
            const int16_t sample = int16_t(std::lrint(value));
            std::memcpy(out.data() + (made * size_t(voiceChannels) + size_t(side)) * 2, &sample, 2);
        }
        m_phase += step;
    }
    const size_t used = std::min(size_t(m_phase), queued);
    m_queue.erase(m_queue.begin(), m_queue.begin() + ptrdiff_t(used * channels));
    m_phase -= double(used);
    if (m_received)
        m_owedFrames += size_t(double(frames - made) * step);
}

bool StreamBuffer2dData::attachVoice(IVoiceRing* voice)
{
    if (voice == nullptr) {
        stop();
        return true;
    }
    m_voice = voice;
    m_ringSize = voice->getRingSize();
    m_loop = true;
    m_active = true;
    // Resampled to the ring's rate: played as it is.
    m_frequencyHz = voice->getRate();
    applyAllSettings();
    primeRing(*voice, m_ringScratch, [this](std::vector<uint8_t>& out) { fillQuarter(out); }, c_streamSource);
    return true;
}

void StreamBuffer2dData::streamUpdate()
{
    platform::SoundDevice* out = soundDevice();
    if (!m_voice || !out)
        return;
    const uint32_t src = m_voice->getSource();
    const std::vector<uint32_t>& ring = m_voice->getRingBuffers();
    uint32_t done[8] = {};
    const int processed = out->unqueueProcessed(src, done, int(std::min<size_t>(ring.size(), 8)));
    for (int i = 0; i < processed; ++i) {
        fillQuarter(m_ringScratch);
        out->bufferData(done[i], m_voice->getChannels(), 16, m_ringScratch.data(), m_ringScratch.size(),
                        m_voice->getRate());
        out->queueBuffers(src, &done[i], 1);
    }
    // A ring that ran dry (the thread came late) starts again.
    if (processed > 0 && out->state(src) != platform::SSPlaying)
        out->play(src);
    logDeviceError(c_streamSource, __LINE__, "streamUpdate");
}

} // namespace tovi::kov2::sfx
