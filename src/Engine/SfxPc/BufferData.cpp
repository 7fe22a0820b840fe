// Sample buffers streaming through a voice's ring of device buffers. The
// ring is refilled a quarter at a time: a quarter the device has played is
// taken off the source's queue, filled from the sample (or with silence past
// its end) and queued again.
#include "Engine/SfxPc/BufferData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/Driver.h"
#include "Engine/SfxPc/Listener3d.h"
#include "Platform/Sound/PlatformSound.h"

namespace tovi::kov2::sfx {

namespace {

const char* const c_bufferSource = "Engine\\SfxPc\\BufferData";
const char* const c_buffer2dSource = "Engine\\SfxPc\\Buffer2dData";
const char* const c_buffer3dSource = "Engine\\SfxPc\\Buffer3dData";

} // namespace

// Restarts a voice from nothing: the source is stopped and its buffer detached before the ring
// gets new data, then fill is called once per ring buffer, in playing order, and the whole ring is
// queued and started. Returns false without touching the voice when there is no sound device.
bool primeRing(const IVoiceRing& voice, std::vector<uint8_t>& scratch,
               const std::function<void(std::vector<uint8_t>&)>& fill, const char* source)
{
    platform::SoundDevice* out = soundDevice();
    if (!out)
        return false;
    const uint32_t src = voice.getSource();
    out->stop(src);
    out->setSourceBuffer(src, 0);
    const std::vector<uint32_t>& ring = voice.getRingBuffers();
    for (uint32_t buffer : ring) {
        fill(scratch);
        out->bufferData(buffer, voice.getChannels(), 16, scratch.data(), scratch.size(), voice.getRate());
    }
    out->queueBuffers(src, ring.data(), int(ring.size()));
    out->play(src);
    logDeviceError(source, __LINE__, "Prime");
    return true;
}

// Adds up the bytes of loaded samples for 2D and 3D buffers separately. Buffers sharing one sample
// entry count it once per kind, so an entry used by both a 2D and a 3D buffer appears in both
// sums.
void getSampleMemory(int& bytes2d, int& bytes3d)
{
    std::vector<const SampleEntry*> seen2d, seen3d;
    int64_t sums[2] = {0, 0};
    for (BufferData* buffer : BufferData::allBuffers()) {
        if (buffer->m_bufferIterator == loadedBuffers().end())
            continue;
        const SampleEntry* entry = &buffer->m_bufferIterator->second;
        const bool is3d = dynamic_cast<Buffer3dData*>(buffer) != nullptr;
        std::vector<const SampleEntry*>& seen = is3d ? seen3d : seen2d;
        if (std::find(seen.begin(), seen.end(), entry) != seen.end())
            continue;
        seen.push_back(entry);
        sums[is3d ? 1 : 0] += entry->size;
    }
    // The sums are 64-bit and capped here, so a large total cannot overflow the int results.
    bytes2d = int(std::min<int64_t>(sums[0], std::numeric_limits<int>::max()));
    bytes3d = int(std::min<int64_t>(sums[1], std::numeric_limits<int>::max()));
}

// Turns a linear gain into hundredths of a decibel, limited to -10000..0. The factor is close to
// 2000 / ln(10), so a gain of 0.1 gives -2.3026 * 865.617, truncated to -1993. Zero and negative
// gains return early because their logarithm is not finite.
int gainToMillibels(float gain)
{
    if (gain <= 0.0f)
        return -10000;
    const double millibels = std::log(double(gain)) * double(865.617f);
    return std::clamp(int(millibels), -10000, 0);
}

// The way back to a linear gain: -2000 gives 10^-1 = 0.1. The floor of -10000 means silence and
// returns exactly 0 instead of 0.00001.
float millibelsToGain(int millibels)
{
    if (millibels <= -10000)
        return 0.0f;
    return float(std::pow(10.0, double(millibels) / 2000.0));
}

// The end iterator marks a buffer without a sample; other methods compare against it before they
// dereference. Each buffer also enters the global list, which getSampleMemory walks, and leaves it
// in the destructor.
BufferData::BufferData() : m_bufferIterator(loadedBuffers().end()) { allBuffers().push_back(this); }

BufferData::~BufferData()
{
    releaseSample(*this);
    auto& all = allBuffers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::vector<BufferData*>& BufferData::allBuffers()
{
    static std::vector<BufferData*> buffers;
    return buffers;
}

// Gives up the current sample first, then tries to take an entry that acquireSample can provide,
// and loads the sample only if that fails. After a failed load the old sample is already released
// and m_sampleName holds the new name.
bool BufferData::loadSample(const std::string& name)
{
    releaseSample(*this);
    m_sampleName = name;
    if (acquireSample(name, *this))
        return true;
    Sample sample;
    if (!sample.load(name))
        return false;
    m_bufferIterator = createSampleEntry(name, sample);
    m_frequency = m_bufferIterator->second.frequency;
    return true;
}

// Returns 0 both without an entry and for an entry without data, so fillQuarter can treat either
// as silence. sampleBytes has no such check and must only be called when this is above 0.
int BufferData::sampleSize() const
{
    if (m_bufferIterator == loadedBuffers().end() || !m_bufferIterator->second.buffer)
        return 0;
    return int(m_bufferIterator->second.size);
}

const uint8_t* BufferData::sampleBytes() const { return m_bufferIterator->second.buffer.get(); }

float BufferData::getPitch() const { return std::exp2(m_pitchExponent); }

// Starts the buffer on a voice. A null voice does not detach at once: it only sets a request,
// which streamUpdate turns into an end at the close of a pass through the sample.
bool BufferData::attachVoice(IVoiceRing* voice)
{
    if (voice == nullptr) {
        m_stopRequested = true;
        return true;
    }
    m_voice = voice;
    m_loop = voice->getLoop();
    m_ringSize = voice->getRingSize();
    // These fields must be reset before priming, because fillQuarter reads them along with the
    // voice, loop flag and ring size. A leftover m_endWritten would fill the new ring with
    // silence.
    m_stopping = false;
    m_sampleCursor = 0;
    m_endWritten = false;
    m_active = true;
    applyAllSettings();
    // The whole ring from the start of the sample, playing at once.
    if (!primeRing(*voice, m_scratch, [this](std::vector<uint8_t>& out) { fillQuarter(out); }, c_bufferSource))
        return true;
    // Priming has written the whole ring, so the write totals start at one ring size while the
    // played counts start at 0. Without a device this point is not reached, yet the voice stays
    // attached and the result is true.
    m_writeCursor = m_ringSize;
    m_bytesPlayed = 0;
    m_processedBytes = 0;
    m_stopRequested = false;
    m_endPosition = 0;
    m_totalWritten = m_ringSize;
    return true;
}

// Silences the source and lets go of the voice, so later updates and commits return early. False
// means nothing was playing. The bookkeeping is cleared even without a sound device.
bool BufferData::stop()
{
    if (!m_voice && m_active)
        DebugMessage(DTError, c_bufferSource, __LINE__) << "Messed up states in sound stop";
    if (!m_voice || !m_active)
        return false;
    if (platform::SoundDevice* out = soundDevice()) {
        out->stop(m_voice->getSource());
        out->setSourceBuffer(m_voice->getSource(), 0);
        logDeviceError(c_bufferSource, __LINE__, "Stop");
    }
    m_voice = nullptr;
    m_active = false;
    return true;
}

// Produces the next ring buffer's worth of data. It starts as zeros, so returning early leaves
// silence, and once m_endWritten is set every later call does so. With 10000 sample bytes, a
// 4096-byte quarter and the cursor at 8192, 1808 bytes are left: a last pass copies those and pads
// 2288 zeros, while a loop takes the 2288 from the start.
void BufferData::fillQuarter(std::vector<uint8_t>& out)
{
    const size_t count = m_voice->getRingBuffers().empty() ? 0 : size_t(m_ringSize) / m_voice->getRingBuffers().size();
    out.assign(count, 0);
    const int size = sampleSize();
    const int n = int(count);
    if (m_endWritten || size == 0) {
        m_endWritten = true;
        return;
    }
    // Keeps the cursor inside the sample, so left is at least 1 below.
    m_sampleCursor %= size;
    const int left = size - m_sampleCursor;
    // A last pass that fills the quarter exactly ends here too; wrapping
    // would start the sample again until the next tick stops it.
    if ((!m_loop || m_stopping) && left <= n) {
        fillOnce(out.data(), n);
        m_endWritten = true;
    } else {
        fillLooping(out.data(), n);
    }
}

// Needs a non-empty sample, or the loop would never advance. A sample shorter than the quarter is
// repeated as often as needed: 1000 bytes into 4096 give four full copies and 96 bytes, leaving
// the cursor at 96.
void BufferData::fillLooping(uint8_t* out, int count)
{
    const int size = sampleSize();
    const uint8_t* data = sampleBytes();
    while (count > 0) {
        const int piece = std::min(count, size - m_sampleCursor);
        std::memcpy(out, data + m_sampleCursor, size_t(piece));
        out += piece;
        count -= piece;
        m_sampleCursor = (m_sampleCursor + piece) % size;
    }
}

// Copies what is left of the sample and pads the rest with silence. The cursor may end up equal to
// the sample size.
void BufferData::fillOnce(uint8_t* out, int count)
{
    const int piece = std::min(count, sampleSize() - m_sampleCursor);
    std::memcpy(out, sampleBytes() + m_sampleCursor, size_t(piece));
    std::memset(out + piece, 0, size_t(count - piece));
    m_sampleCursor += piece;
}

// One streaming step: collects the played quarters, works out the play position, decides whether
// the sound is over, and only then refills. The end checks come first so that a finished sound
// queues nothing more.
void BufferData::streamUpdate()
{
    platform::SoundDevice* out = soundDevice();
    if (!m_voice || !out)
        return;
    const uint32_t src = m_voice->getSource();
    const std::vector<uint32_t>& ring = m_voice->getRingBuffers();
    const int quarter = ring.empty() ? 0 : m_ringSize / int(ring.size());
    // The count passed below is capped at 8 to fit this array; a longer ring would give back its
    // remaining buffers on later calls.
    uint32_t done[8] = {};
    const int processed = out->unqueueProcessed(src, done, int(std::min<size_t>(ring.size(), 8)));
    m_processedBytes += processed * quarter;
    // Bytes of unqueued quarters plus the offset in what is still queued. With 4096-byte quarters,
    // two processed and an offset of 100, the position is 8292.
    m_bytesPlayed = m_processedBytes + out->byteOffset(src);
    const int size = sampleSize();

    // An empty sample has size 0 and therefore stops here on its first update.
    if (!m_loop && m_bytesPlayed >= size) {
        stop();
        return;
    }
    if (m_stopRequested) {
        // The quarter under way is committed: the pass it is in ends the sound.
        const int committed = m_processedBytes + quarter;
        // Rounds up to the end of the pass. With 10000 sample bytes, 4096-byte quarters and 8192
        // bytes processed, committed is 12288, so the sound ends at (1 + 1) * 10000 = 20000.
        m_endPosition = size > 0 ? (committed / size + 1) * size : committed;
        // The ring may already hold data past that end. From then on new quarters are silent, and
        // the position check below stops the sound before the surplus matters much.
        if (m_endPosition < m_totalWritten) {
            DebugMessage(DTDebug, c_bufferSource, __LINE__) << "Too much data streamed";
            m_endWritten = true;
        }
        m_stopRequested = false;
        m_stopping = true;
    }
    if (m_stopping && m_bytesPlayed >= m_endPosition) {
        stop();
        return;
    }
    // Refilled in the order they were unqueued, since the sample cursor moves on with each one and
    // the queue must stay in sample order.
    for (int i = 0; i < processed; ++i) {
        fillQuarter(m_scratch);
        out->bufferData(done[i], m_voice->getChannels(), 16, m_scratch.data(), m_scratch.size(), m_voice->getRate());
        out->queueBuffers(src, &done[i], 1);
        m_totalWritten += quarter;
        m_writeCursor += quarter;
    }
    // A ring that ran dry (the thread came late) starts again.
    if (processed > 0 && out->state(src) != platform::SSPlaying)
        out->play(src);
    logDeviceError(c_bufferSource, __LINE__, "streamUpdate");
}

// Like the other setters, stores the value and queues a change code; the device hears of it at the
// next commit. The code carries no value, so repeated changes before a commit all send the latest
// one.
void BufferData::setVolume(float volume)
{
    if (volume == m_volume)
        return;
    volume = std::min(volume, 1.0f);
    m_volume = volume;
    m_millibels = gainToMillibels(volume);
    m_pendingChanges.push_back(BCVolume);
}

void BufferData::setPitch(float pitch)
{
    if (pitch == m_pitch)
        return;
    // The lower limit keeps the logarithm below finite for zero or negative pitches.
    pitch = std::max(pitch, 0.001f);
    m_pitch = pitch;
    // The factor is about 1 / ln(2), which makes this the base-2 logarithm: a pitch of 2 gives
    // about 1, and a 22050 Hz sample then plays at about 44100 Hz.
    m_pitchExponent = float(std::log(pitch) * 1.442695f);
    const double rate = m_bufferIterator != loadedBuffers().end() ? double(m_bufferIterator->second.frequency) : 0.0;
    // A script's pitch can be any number: keep the rate an int can hold.
    const double hz = std::exp2(double(m_pitchExponent)) * rate;
    int frequency = hz > 0.0 ? int(std::min(hz, double(std::numeric_limits<int>::max()))) : 0;
    if (IDriver* driver = IDriver::getDriver()) {
        // The driver's range applies only if it reports a maximum. Without a sample the frequency
        // is 0 before this clamp, which can lift it to the minimum.
        if (driver->getMaxSampleRate() > 0)
            frequency = std::clamp(frequency, int(driver->getMinSampleRate()), int(driver->getMaxSampleRate()));
    }
    m_frequencyHz = frequency;
    m_pendingChanges.push_back(BCPitchFrequency);
}

void BufferData::setFrequency(float hz)
{
    if (hz == m_pitchExponent)
        return;
    m_pitchExponent = hz;
    m_pendingChanges.push_back(BCFrequency);
}

// Frequencies in Hz become a pitch on the ring's own rate.
float BufferData::devicePitch() const
{
    const int rate = m_voice ? m_voice->getRate() : 0;
    // With no voice, no ring rate or no frequency stored yet, the ring plays at its own rate.
    if (rate <= 0 || m_frequencyHz <= 0)
        return 1.0f;
    // A frequency of 44100 on a ring of 22050 Hz gives a pitch of 2.
    return float(m_frequencyHz) / float(rate);
}

// Sends the changes every kind of buffer shares and removes them from the queue. Codes it does not
// know stay queued for the 2D and 3D walks, which run after it.
void BufferData::commitBase()
{
    platform::SoundDevice* out = soundDevice();
    if (!out || !m_voice)
        return;
    const uint32_t src = m_voice->getSource();
    for (auto it = m_pendingChanges.begin(); it != m_pendingChanges.end();) {
        switch (*it) {
        case BCVolume:
            out->setGain(src, millibelsToGain(m_millibels));
            break;
        case BCPitchFrequency:
            out->setPitch(src, devicePitch());
            break;
        case BCFrequency:
            out->setPitch(src, m_voice->getRate() > 0 ? float(int(m_pitchExponent)) / float(m_voice->getRate()) : 1.0f);
            break;
        default:
            ++it;
            continue;
        }
        it = m_pendingChanges.erase(it);
    }
    logDeviceError(c_bufferSource, __LINE__, "commitSettings");
}

void BufferData::commitSettings()
{
    if (m_voice)
        commitBase();
}

// Used when a voice is attached: sends the stored values directly, whether or not a change is
// queued. The queue is left alone, so codes waiting in it are sent again at the next commit.
void BufferData::applyAllSettings()
{
    platform::SoundDevice* out = soundDevice();
    if (!out || !m_voice)
        return;
    out->setGain(m_voice->getSource(), millibelsToGain(m_millibels));
    out->setPitch(m_voice->getSource(), devicePitch());
    logDeviceError(c_bufferSource, __LINE__, "applyAllSettings");
}

void Buffer2dData::setPan(float pan)
{
    // Kept and queued, so a pan set on a tone reaches its voice.
    if (pan == m_pan)
        return;
    m_pan = pan;
    m_pendingChanges.push_back(BCPan);
}

// Without a sample this logs an assertion message and answers false instead of dereferencing the
// end iterator.
bool Buffer2dData::isStereo() const
{
    if (m_bufferIterator == loadedBuffers().end()) {
        DebugMessage(DTAssert, c_buffer2dSource, __LINE__, "m_bufferIterator != m_loadedBuffers.end()") << "Sample not loaded!";
        return false;
    }
    return m_bufferIterator->second.channels == 2;
}

// Pan is a direction around the listener: -10000 far left, 0 ahead, 10000 far right.
void Buffer2dData::sendPan()
{
    platform::SoundDevice* out = soundDevice();
    if (!out || !m_voice)
        return;
    // The clamp also keeps the square root real. A pan of 5000 gives x = 0.5 and z = -0.866, a
    // point on the unit circle, so panning changes the direction but not the distance.
    const float x = std::clamp(float(int(m_pan)) / 10000.0f, -1.0f, 1.0f);
    out->setPosition(m_voice->getSource(), x, 0.0f, -std::sqrt(1.0f - x * x));
}

void Buffer2dData::commitSettings()
{
    if (!m_voice)
        return;
    // The base goes first and leaves BCPan in the queue for the loop below.
    commitBase();
    for (auto it = m_pendingChanges.begin(); it != m_pendingChanges.end();) {
        if (*it == BCPan) {
            sendPan();
            it = m_pendingChanges.erase(it);
        } else {
            ++it;
        }
    }
    logDeviceError(c_buffer2dSource, __LINE__, "SetPan");
}

void Buffer2dData::applyAllSettings()
{
    BufferData::applyAllSettings();
    platform::SoundDevice* out = soundDevice();
    if (!out || !m_voice)
        return;
    // Beside the listener at a fixed distance, never attenuated by distance.
    out->setRelative(m_voice->getSource(), true);
    out->setDistances(m_voice->getSource(), 1.0f, 1.0f, 0.0f);
    sendPan();
}

} // namespace tovi::kov2::sfx

namespace tovi::kov2::sfx {

namespace {

// Exact comparison: the smallest change counts as new, and a vector containing NaN never equals
// itself, so it is queued each time.
bool sameVector(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Falls back to a factor of 1 while no listener exists.
float listenerRolloff()
{
    Listener3d* listener = Listener3d::getListener();
    return listener ? listener->getRolloffFactor() : 1.0f;
}

} // namespace

void Buffer3dData::setPosition(const Vec3& position)
{
    if (sameVector(position, m_position))
        return;
    m_position = position;
    m_pendingChanges.push_back(BCPosition);
}

void Buffer3dData::setVelocity(const Vec3& velocity)
{
    if (sameVector(velocity, m_velocity))
        return;
    m_velocity = velocity;
    m_pendingChanges.push_back(BCVelocity);
}

void Buffer3dData::setMaxDistance(float distance)
{
    if (distance == m_maxDistance)
        return;
    m_maxDistance = distance;
    m_pendingChanges.push_back(BCMaxDistance);
}

void Buffer3dData::setMinDistance(float distance)
{
    if (distance == m_minDistance)
        return;
    m_minDistance = distance;
    m_pendingChanges.push_back(BCMinDistance);
}

void Buffer3dData::setConeAngles(unsigned inside, unsigned outside)
{
    if (inside == m_coneInside && outside == m_coneOutside)
        return;
    m_coneInside = inside;
    m_coneOutside = outside;
    m_pendingChanges.push_back(BCConeAngles);
}

// Returns false without a loaded sample and then leaves both outputs untouched.
bool Buffer3dData::getConeAngles(unsigned& inside, unsigned& outside) const
{
    if (m_bufferIterator == loadedBuffers().end() || !m_bufferIterator->second.buffer)
        return false;
    inside = m_coneInside;
    outside = m_coneOutside;
    return true;
}

void Buffer3dData::setConeOrientation(const Vec3& orientation)
{
    if (sameVector(orientation, m_coneOrientation))
        return;
    m_coneOrientation = orientation;
    m_pendingChanges.push_back(BCConeOrientation);
}

void Buffer3dData::setConeOutsideVolume(float volume)
{
    if (volume == m_coneOutsideVolume)
        return;
    volume = std::min(volume, 1.0f);
    m_coneOutsideVolume = volume;
    m_coneOutsideMillibels = gainToMillibels(volume);
    m_pendingChanges.push_back(BCConeOutsideVolume);
}

// Sends one 3D setting from the stored fields. It does not check the device or voice, so callers
// must have done so. Vectors are converted to device axes first.
void Buffer3dData::send(int change)
{
    platform::SoundDevice* out = soundDevice();
    const uint32_t src = source();
    switch (change) {
    case BCPosition: {
        const Vec3 p = Listener3d::toDevice(m_position);
        out->setPosition(src, p.x, p.y, p.z);
        break;
    }
    case BCVelocity: {
        const Vec3 v = Listener3d::toDevice(m_velocity);
        out->setVelocity(src, v.x, v.y, v.z);
        break;
    }
    // Both distances and the rolloff travel in one call, so either code sends all three. The
    // rolloff used is remembered for commitSettings to compare with the listener's.
    case BCMaxDistance:
    case BCMinDistance:
        m_appliedRolloff = listenerRolloff();
        out->setDistances(src, m_minDistance, m_maxDistance, m_appliedRolloff);
        break;
    // Angles and outside volume also share one call, which is why applyAllSettings lists only one
    // code of each such pair.
    case BCConeAngles:
    case BCConeOutsideVolume:
        out->setCone(src, float(m_coneInside), float(m_coneOutside), millibelsToGain(m_coneOutsideMillibels));
        break;
    case BCConeOrientation: {
        const Vec3 d = Listener3d::toDevice(m_coneOrientation);
        out->setDirection(src, d.x, d.y, d.z);
        break;
    }
    default:
        break;
    }
}

// Silences the source beyond its maximum distance and restores its volume when it comes back.
// Squares are compared to avoid a root: at a maximum of 10, an offset of (6, 8, 0) gives 100 and
// stays audible, while (6, 8, 1) gives 101 and is muted. Without a listener the distance is taken
// from the origin.
void Buffer3dData::updateMute()
{
    Listener3d* listener = Listener3d::getListener();
    const Vec3 at = listener ? listener->getPosition() : Vec3();
    const float dx = m_position.x - at.x, dy = m_position.y - at.y, dz = m_position.z - at.z;
    const bool beyond = dx * dx + dy * dy + dz * dz > m_maxDistance * m_maxDistance;
    // The gain is sent only when the state flips, so code that sets the gain elsewhere must keep
    // m_muted in step.
    if (beyond != m_muted) {
        m_muted = beyond;
        soundDevice()->setGain(source(), beyond ? 0.0f : millibelsToGain(m_millibels));
    }
}

void Buffer3dData::commitSettings()
{
    if (!m_voice || !soundDevice())
        return;
    commitBase();
    soundDevice()->deferUpdates();
    for (auto it = m_pendingChanges.begin(); it != m_pendingChanges.end();) {
        // Relies on the 3D codes lying together in the enumeration, from BCPosition to
        // BCConeOutsideVolume; a code outside that range would stay queued.
        if (*it >= BCPosition && *it <= BCConeOutsideVolume) {
            send(*it);
            it = m_pendingChanges.erase(it);
        } else {
            ++it;
        }
    }
    // The listener's rolloff can change without anything being queued on this buffer, so it is
    // compared at each commit and the distances are sent again if it differs.
    if (listenerRolloff() != m_appliedRolloff)
        send(BCMinDistance);
    // The base walk may just have sent the volume: mute again when beyond.
    if (m_muted)
        soundDevice()->setGain(source(), 0.0f);
    // Runs at each commit even with an empty queue, because the listener may have moved.
    updateMute();
    logDeviceError(c_buffer3dSource, __LINE__, "commitSettings");
}

void Buffer3dData::applyAllSettings()
{
    BufferData::applyAllSettings();
    if (!m_voice || !soundDevice())
        return;
    soundDevice()->setRelative(source(), false);
    for (int change : {BCPosition, BCVelocity, BCMinDistance, BCConeAngles, BCConeOrientation})
        send(change);
    // The base call has just sent the audible gain, so the flag must say unmuted; otherwise
    // updateMute would see no change for a distant sound and leave it audible.
    m_muted = false;
    updateMute();
}

} // namespace tovi::kov2::sfx
