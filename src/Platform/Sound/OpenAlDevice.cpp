// The sound device on OpenAL Soft. Every call into the library is here.
#include "Platform/Sound/PlatformSound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <mutex>

namespace tovi::platform {

std::string soundErrorName(int code)
{
    switch (code) {
    case AL_NO_ERROR: return "AL_NO_ERROR";
    case AL_INVALID_NAME: return "AL_INVALID_NAME";
    case AL_INVALID_ENUM: return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE: return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION: return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY: return "AL_OUT_OF_MEMORY";
    default: return "AL_ERROR_" + std::to_string(code);
    }
}

namespace {

// Kept apart from soundErrorName() because the two sets share numbers: AL_INVALID_NAME and
// ALC_INVALID_DEVICE are both 0xA001.
std::string alcErrorName(ALCenum code)
{
    switch (code) {
    case ALC_INVALID_DEVICE: return "ALC_INVALID_DEVICE";
    case ALC_INVALID_CONTEXT: return "ALC_INVALID_CONTEXT";
    case ALC_INVALID_ENUM: return "ALC_INVALID_ENUM";
    case ALC_INVALID_VALUE: return "ALC_INVALID_VALUE";
    case ALC_OUT_OF_MEMORY: return "ALC_OUT_OF_MEMORY";
    default: return "ALC_ERROR_" + std::to_string(code);
    }
}

} // namespace

// Holds the library's handles, so that the class's header needs none of its types. A non-null
// context is the mark of an open device; a device without a context exists only midway through
// opening or closing.
struct SoundDevice::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    // The rate the device reports, which can differ from the one asked for.
    int rate = 0;
    int monoSources = 0;
    // The sound thread's refills and the main thread's calls both report here.
    std::mutex errorMutex;
    std::string lastError;
    // Extension functions looked up at run time, null when the library does not offer them. They
    // belong to one opening of the device, and close() clears them.
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    LPALCRESETDEVICESOFT resetDevice = nullptr;
    LPALDEFERUPDATESSOFT deferUpdates = nullptr;
    LPALPROCESSUPDATESSOFT processUpdates = nullptr;

    // Keeps the first failure since the last take; later ones add nothing new.
    void note(const std::string& name)
    {
        std::lock_guard lock(errorMutex);
        if (lastError.empty())
            lastError = name;
    }
    // Overwrites a stored error, unlike note(); used for failures found here before the library is
    // called.
    void replaceError(const char* name)
    {
        std::lock_guard lock(errorMutex);
        lastError = name;
    }
    // alGetError reads and clears the error flag, so calling this right after an operation charges
    // the error to that operation and not to a later one.
    void check()
    {
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR)
            note(soundErrorName(error));
    }
    void checkDevice()
    {
        const ALCenum error = alcGetError(device);
        if (error != ALC_NO_ERROR)
            note(alcErrorName(error));
    }

    // Builds the list of keys and values, ended by 0, that both creating a context and resetting
    // the device take. For 44100 and 32 on an ordinary device it is ALC_FREQUENCY, 44100,
    // ALC_HRTF_SOFT, ALC_FALSE, ALC_MONO_SOURCES, 32, 0.
    std::vector<ALCint> attributes(int newRate, int mono) const
    {
        std::vector<ALCint> list{ALC_FREQUENCY, newRate, ALC_HRTF_SOFT, ALC_FALSE};
        if (loopback) {
            // A loopback device has no hardware format to follow, so the list must name one;
            // render() relies on it being 16-bit stereo.
            list.insert(list.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT});
        }
        // With 0 the key is left out and the library picks the number of sources itself.
        if (mono > 0)
            list.insert(list.end(), {ALC_MONO_SOURCES, mono});
        list.push_back(0);
        return list;
    }

    // Needs device and loopback set beforehand, since attributes() reads loopback. On failure
    // context is null again and the device is left for the caller to close.
    bool makeContext(int newRate, int mono)
    {
        const std::vector<ALCint> list = attributes(newRate, mono);
        context = alcCreateContext(device, list.data());
        if (!context || !alcMakeContextCurrent(context)) {
            checkDevice();
            if (context)
                alcDestroyContext(context);
            context = nullptr;
            return false;
        }
        // Stands as the fallback; readCounts() replaces it when the device reports a positive
        // rate.
        rate = newRate;
        readCounts();
        deferUpdates = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
        processUpdates = reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
        // Gain falls with the inverse of the distance, and the distance is first clamped to the
        // reference and maximum that setDistances() gives.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        check();
        return true;
    }

    // Stores what the device granted in place of what was requested, so it must run again after
    // each reset.
    void readCounts()
    {
        ALCint value = 0;
        alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &value);
        monoSources = value;
        ALCint frequency = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
        if (frequency > 0)
            rate = frequency;
    }
};

SoundDevice::SoundDevice() : m_impl(std::make_unique<Impl>()) {}

SoundDevice::~SoundDevice() { close(); }

// Closing first lets an open device be opened again. close() leaves the stored error alone, so a
// failure noted by makeContext() can still be taken after the cleanup.
bool SoundDevice::openDefault(int rate, int monoSources)
{
    close();
    m_impl->device = alcOpenDevice(nullptr);
    if (!m_impl->device)
        return false;
    m_impl->loopback = false;
    // The reset function comes with the HRTF extension; where that is absent the pointer stays
    // null and setRate() refuses a new rate.
    if (alcIsExtensionPresent(m_impl->device, "ALC_SOFT_HRTF"))
        m_impl->resetDevice = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(m_impl->device, "alcResetDeviceSOFT"));
    if (!m_impl->makeContext(rate, monoSources)) {
        close();
        return false;
    }
    return true;
}

bool SoundDevice::openLoopback(int rate, int monoSources)
{
    close();
    // Asked with a null device because none exists yet; the functions further down are asked of
    // the opened one.
    auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!openLoop)
        return false;
    m_impl->device = openLoop(nullptr);
    if (!m_impl->device)
        return false;
    m_impl->loopback = true;
    m_impl->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(m_impl->device, "alcRenderSamplesSOFT"));
    m_impl->resetDevice = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(m_impl->device, "alcResetDeviceSOFT"));
    // The render function is required here, which lets render() call it without a test of its own.
    if (!m_impl->renderSamples || !m_impl->makeContext(rate, monoSources)) {
        close();
        return false;
    }
    return true;
}

bool SoundDevice::isOpen() const { return m_impl->context != nullptr; }
bool SoundDevice::isLoopback() const { return m_impl->loopback; }
int SoundDevice::getRate() const { return m_impl->context ? m_impl->rate : 0; }
int SoundDevice::getMonoSources() const { return m_impl->context ? m_impl->monoSources : 0; }

// Compares with the reported rate: if 44100 was asked for and the device runs at 48000,
// setRate(44100) resets the device once more, while setRate(48000) returns true at once.
bool SoundDevice::setRate(int rate)
{
    if (!m_impl->context)
        return false;
    if (rate == m_impl->rate)
        return true;
    if (!m_impl->resetDevice) {
        m_impl->replaceError("ALC_INVALID_DEVICE");
        return false;
    }
    // Passes the granted count back as the request, so that the reset asks for as many voices as
    // before.
    ALCint mono = m_impl->monoSources;
    const std::vector<ALCint> list = m_impl->attributes(rate, mono);
    if (!m_impl->resetDevice(m_impl->device, list.data())) {
        m_impl->checkDevice();
        return false;
    }
    m_impl->rate = rate;
    m_impl->readCounts();
    return true;
}

// The library wants a context no longer current before it is destroyed, and destroyed before its
// device is closed. Each handle is tested on its own, so this also clears up after a half-finished
// opening and does no harm when repeated.
void SoundDevice::close()
{
    if (m_impl->context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_impl->context);
        m_impl->context = nullptr;
    }
    if (m_impl->device) {
        alcCloseDevice(m_impl->device);
        m_impl->device = nullptr;
    }
    m_impl->loopback = false;
    m_impl->rate = 0;
    m_impl->monoSources = 0;
    m_impl->renderSamples = nullptr;
    m_impl->resetDevice = nullptr;
    m_impl->deferUpdates = nullptr;
    m_impl->processUpdates = nullptr;
}

// A frame is one left and one right value, so 512 frames write 1024 values. On false, out is
// untouched.
bool SoundDevice::render(int16_t* out, size_t frames)
{
    if (!m_impl->context || !m_impl->loopback || !out)
        return false;
    m_impl->renderSamples(m_impl->device, out, static_cast<ALCsizei>(frames));
    return true;
}

uint32_t SoundDevice::createBuffer()
{
    if (!m_impl->context)
        return 0;
    // A failed generation leaves the 0 in place, which callers read as no buffer.
    ALuint id = 0;
    alGenBuffers(1, &id);
    m_impl->check();
    return id;
}

// The library refuses to delete a buffer still attached to a source or queued on one, so detach or
// unqueue it first.
void SoundDevice::deleteBuffer(uint32_t buffer)
{
    if (!m_impl->context || buffer == 0)
        return;
    ALuint id = buffer;
    alDeleteBuffers(1, &id);
    m_impl->check();
}

bool SoundDevice::bufferData(uint32_t buffer, int channels, int bits, const void* data, size_t bytes, int rate)
{
    if (!m_impl->context)
        return false;
    ALenum format = 0;
    if (channels == 1)
        format = bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    else if (channels == 2)
        format = bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    // Other channel counts leave format at 0. The bits need their own test, since 24 bits would
    // have been given a 16-bit format above.
    if (format == 0 || (bits != 8 && bits != 16)) {
        m_impl->replaceError("AL_INVALID_ENUM");
        return false;
    }
    alBufferData(buffer, format, data, static_cast<ALsizei>(bytes), rate);
    // Read here and not through check(), because the caller needs to know whether this upload
    // worked.
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        m_impl->note(soundErrorName(error));
        return false;
    }
    return true;
}

// Failure, such as no voice being left, answers 0 and leaves the error's name for takeLastError().
uint32_t SoundDevice::createSource()
{
    if (!m_impl->context)
        return 0;
    ALuint id = 0;
    alGenSources(1, &id);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        m_impl->note(soundErrorName(error));
        return 0;
    }
    return id;
}

void SoundDevice::deleteSource(uint32_t source)
{
    if (!m_impl->context || source == 0)
        return;
    ALuint id = source;
    alSourceStop(id);
    alDeleteSources(1, &id);
    m_impl->check();
}

// Buffer 0 detaches the present one. The library refuses the change while the source is playing or
// paused. This and the source calls below expect an open device and a live source.
void SoundDevice::setSourceBuffer(uint32_t source, uint32_t buffer)
{
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    m_impl->check();
}

// The buffers play in array order and must share one format. They can't be refilled or deleted
// until they are unqueued.
void SoundDevice::queueBuffers(uint32_t source, const uint32_t* buffers, int count)
{
    alSourceQueueBuffers(source, count, buffers);
    m_impl->check();
}

// With 3 buffers processed and a capacity of 2, the two oldest are taken and the third waits for
// the next call. The count is clamped because asking for more than are processed makes the library
// reject the whole request.
int SoundDevice::unqueueProcessed(uint32_t source, uint32_t* buffers, int capacity)
{
    int count = processedCount(source);
    if (count > capacity)
        count = capacity;
    if (count <= 0)
        return 0;
    alSourceUnqueueBuffers(source, count, buffers);
    m_impl->check();
    return count;
}

// On a stopped source the whole queue counts as processed, so all of it can be taken back after
// stop(). A failed query answers 0.
int SoundDevice::processedCount(uint32_t source)
{
    ALint value = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &value);
    m_impl->check();
    return value;
}

// Includes processed buffers until they are unqueued; the difference from processedCount() is what
// is left to play.
int SoundDevice::queuedCount(uint32_t source)
{
    ALint value = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &value);
    m_impl->check();
    return value;
}

// Resumes a paused source, but starts one that is already playing from the beginning again.
void SoundDevice::play(uint32_t source) { alSourcePlay(source); m_impl->check(); }
void SoundDevice::pause(uint32_t source) { alSourcePause(source); m_impl->check(); }
void SoundDevice::stop(uint32_t source) { alSourceStop(source); m_impl->check(); }
void SoundDevice::rewind(uint32_t source) { alSourceRewind(source); m_impl->check(); }

SoundSourceState SoundDevice::state(uint32_t source)
{
    ALint value = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &value);
    m_impl->check();
    switch (value) {
    case AL_PLAYING: return SSPlaying;
    case AL_PAUSED: return SSPaused;
    case AL_STOPPED: return SSStopped;
    default: return SSInitial;
    }
}

// In a queue the offset counts from the first buffer still queued, so unqueueing lowers it.
int SoundDevice::byteOffset(uint32_t source)
{
    ALint value = 0;
    alGetSourcei(source, AL_BYTE_OFFSET, &value);
    m_impl->check();
    return value;
}

// A looping queue repeats as a whole and its buffers never count as processed, so a ring being
// refilled needs this off.
void SoundDevice::setLooping(uint32_t source, bool looping)
{
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    m_impl->check();
}

void SoundDevice::setGain(uint32_t source, float gain) { alSourcef(source, AL_GAIN, gain); m_impl->check(); }

// Out-of-range factors are clamped, not refused: 12 becomes 10, and 0 becomes 1/1024, as the
// library rejects a pitch of 0.
void SoundDevice::setPitch(uint32_t source, float pitch)
{
    if (pitch < c_minPitch)
        pitch = c_minPitch;
    if (pitch > c_maxPitch)
        pitch = c_maxPitch;
    alSourcef(source, AL_PITCH, pitch);
    m_impl->check();
}

// A relative source's position is measured from the listener, so (0, 0, 0) is at the listener
// wherever it moves.
void SoundDevice::setRelative(uint32_t source, bool relative)
{
    alSourcei(source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
    m_impl->check();
}

void SoundDevice::setPosition(uint32_t source, float x, float y, float z)
{
    alSource3f(source, AL_POSITION, x, y, z);
    m_impl->check();
}

void SoundDevice::setVelocity(uint32_t source, float x, float y, float z)
{
    alSource3f(source, AL_VELOCITY, x, y, z);
    m_impl->check();
}

// With reference 1 and rolloff 1, a source at distance 4 has gain 1 / (1 + 1 * (4 - 1)) = 0.25.
// Beyond maximum the gain falls no further.
void SoundDevice::setDistances(uint32_t source, float reference, float maximum, float rolloff)
{
    alSourcef(source, AL_REFERENCE_DISTANCE, reference);
    alSourcef(source, AL_MAX_DISTANCE, maximum);
    alSourcef(source, AL_ROLLOFF_FACTOR, rolloff);
    m_impl->check();
}

// Angles span the full cone: an inner angle of 90 reaches 45 degrees to each side of the axis.
// Between the cones the gain is blended.
void SoundDevice::setCone(uint32_t source, float inner, float outer, float outerGain)
{
    alSourcef(source, AL_CONE_INNER_ANGLE, inner);
    alSourcef(source, AL_CONE_OUTER_ANGLE, outer);
    alSourcef(source, AL_CONE_OUTER_GAIN, outerGain);
    m_impl->check();
}

// A zero vector makes the source sound equally in all directions, and the cone then has no effect.
void SoundDevice::setDirection(uint32_t source, float x, float y, float z)
{
    alSource3f(source, AL_DIRECTION, x, y, z);
    m_impl->check();
}

void SoundDevice::setListenerPosition(float x, float y, float z) { alListener3f(AL_POSITION, x, y, z); m_impl->check(); }
void SoundDevice::setListenerVelocity(float x, float y, float z) { alListener3f(AL_VELOCITY, x, y, z); m_impl->check(); }

void SoundDevice::setListenerOrientation(const float front[3], const float top[3])
{
    // The library takes both vectors as one array of six, front first.
    const ALfloat values[6] = {front[0], front[1], front[2], top[0], top[1], top[2]};
    alListenerfv(AL_ORIENTATION, values);
    m_impl->check();
}

void SoundDevice::setDopplerFactor(float factor) { alDopplerFactor(factor); m_impl->check(); }
void SoundDevice::setSpeedOfSound(float speed) { alSpeedOfSound(speed); m_impl->check(); }

// Where the library lacks the extension, this and processUpdates() do nothing and changes apply as
// they are made.
void SoundDevice::deferUpdates()
{
    if (m_impl->context && m_impl->deferUpdates)
        m_impl->deferUpdates();
}

void SoundDevice::processUpdates()
{
    if (m_impl->context && m_impl->processUpdates)
        m_impl->processUpdates();
}

std::string SoundDevice::takeLastError()
{
    std::string error;
    std::lock_guard lock(m_impl->errorMutex);
    // Reading and clearing under one lock means that an error noted by another thread is either
    // returned now or kept for the next take.
    error.swap(m_impl->lastError);
    return error;
}

} // namespace tovi::platform
