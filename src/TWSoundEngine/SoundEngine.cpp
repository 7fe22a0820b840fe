/*
 * Keeps a table of tone pools and a list of active patches, and lets players reach tones through
 * handles. A player calls refreshToneHandle first, which finds or makes the tone and caches it;
 * getCachedTone and playToneHandle then accept only that same handle, until the cache is cleared
 * or another handle is refreshed. update runs the patches, which may start tones, and updateVoices
 * afterwards runs the pools in which tones were started.
 */
#include "TWSoundEngine/SoundEngine.h"

#include <algorithm>
#include <cfloat>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <tuple>
#include <vector>

#include "TWSoundEngine/PatchPlayer.h"
#include "TWSoundEngine/SoundPatchTemplate.h"
#include "TWSoundEngine/StreamTone.h"
#include "TWSoundEngine/VoiceManager.h"

namespace tovi::tw::sound {

// Allocated on its own, so its address stays a valid token for the player until eraseRegistration
// frees it.
struct PatchRegistration {
    IActivePatch* player = nullptr; // null once removed during a pass
};

namespace {

// Not owned: setting another engine or null leaves the old one alive.
SoundEngine* g_soundEngine = nullptr;

// The tone-pool flag every pool of the front carries.
constexpr int c_frontPoolFlags = 32;
constexpr int c_locationHardware = 2;
constexpr int c_locationSoftware = 4;

} // namespace

SoundEngine* getSoundEngine() { return g_soundEngine; }
void setSoundEngine(SoundEngine* engine) { g_soundEngine = engine; }

bool ToneBufferKeyLess::operator()(const ToneBufferKey& a, const ToneBufferKey& b) const
{
    return std::tie(a.loop, a.is3d, a.streaming, a.name) < std::tie(b.loop, b.is3d, b.streaming, b.name);
}

// Members are built in declaration order, so the voices and groups exist before the tone context
// and the streams are given them.
SoundEngine::SoundEngine() : m_tones(m_voices), m_streams(m_tones, m_groups) {}

// Tone pools go before the voices (by the members' order); registrations
// left by players still alive go with the list.
SoundEngine::~SoundEngine()
{
    for (PatchRegistration* registration : m_patches)
        delete registration;
}

// The pointer must leave both lists before the delete, or a removal still pending from
// unregisterPatchPlayerLater would free it a second time at the end of the next pass.
void SoundEngine::eraseRegistration(PatchRegistration* registration)
{
    m_patches.remove(registration);
    std::erase(m_pendingRemovals, registration);
    delete registration;
}

int SoundEngine::getToneBufferIndex(const ToneBufferKey& key)
{
    auto found = m_keys.find(key);
    return found != m_keys.end() ? found->second : createToneBuffer(key);
}

int SoundEngine::createToneBuffer(const ToneBufferKey& key)
{
    // Entry 0 is a null placeholder, so the first pool gets index 1. After releaseToneBuffers the
    // table is empty and the placeholder is made anew.
    if (m_table.empty())
        m_table.emplace_back();
    auto buffer = std::make_unique<ToneBuffer>(m_tones);
    // A failed load leaves neither key nor entry, so the next getToneBufferIndex for this key
    // tries again.
    if (!buffer->init(key))
        return 0;
    buffer->setFlags(c_frontPoolFlags);
    if (m_voices.isPlayingInHardware())
        buffer->setLocation(c_locationHardware);
    else if (m_voices.isPlayingInSoftware())
        buffer->setLocation(c_locationSoftware);
    const int index = int(m_table.size());
    m_keys[key] = index;
    m_table.push_back(std::move(buffer));
    return index;
}

// The cache is cleared too, since its tone pointer came from a pool that is destroyed here.
void SoundEngine::releaseToneBuffers()
{
    m_activeBuffers.clear();
    m_table.clear();
    m_keys.clear();
    clearToneCache();
}

ToneBuffer* SoundEngine::getToneBuffer(int index) const
{
    return index > 0 && size_t(index) < m_table.size() ? m_table[size_t(index)].get() : nullptr;
}

// A tone id of 0 gets a new tone: a loop is started here, while a one-shot waits for
// playToneHandle, so the caller can set it up first. A loop whose tone is gone gets another and
// starts again; a one-shot in that state is over, and its handle is reset.
bool SoundEngine::refreshToneHandle(ToneHandle& handle)
{
    ToneBuffer* buffer = getToneBuffer(handle.toneBufferIndex);
    if (buffer == nullptr) {
        // Index 0, or a pool released since the handle was made.
        clearToneCache();
        if (handle.toneBufferIndex != 0)
            handle = ToneHandle{};
        return false;
    }
    ToneStream* tone = buffer->getTone(handle.toneId);
    if (tone == nullptr) {
        if (!buffer->getKey().loop && handle.toneId != 0) {
            // A one-shot that had a tone has played out.
            clearToneCache();
            handle = ToneHandle{};
            return false;
        }
        handle.toneId = buffer->newTone();
        tone = buffer->getTone(handle.toneId);
        if (tone == nullptr) {
            clearToneCache();
            handle.toneId = 0;
            return false;
        }
        if (buffer->getKey().loop) {
            buffer->play(handle.toneId);
            m_activeBuffers.insert(handle.toneBufferIndex);
        }
    }
    // Cached only once the id is settled, because later calls compare the whole handle, id
    // included.
    m_cachedHandle = handle;
    m_cachedTone = tone;
    return true;
}

// Needs a refreshToneHandle of the same handle beforehand; for a handle that is not the cached one
// nothing plays and the cache is dropped.
void SoundEngine::playToneHandle(const ToneHandle& handle)
{
    ToneBuffer* buffer = getToneBuffer(handle.toneBufferIndex);
    if (buffer == nullptr || m_cachedTone == nullptr || !(handle == m_cachedHandle)) {
        clearToneCache();
        return;
    }
    buffer->play(handle.toneId);
    m_activeBuffers.insert(handle.toneBufferIndex);
}

ToneStream* SoundEngine::getCachedTone(const ToneHandle& handle)
{
    if (handle.toneBufferIndex != 0 && handle == m_cachedHandle && m_cachedTone != nullptr)
        return m_cachedTone;
    clearToneCache();
    return nullptr;
}

// The handle goes back to index 0, so a second stop returns at once; playing again takes a new
// makeToneHandle.
void SoundEngine::stopToneHandle(ToneHandle& handle)
{
    if (handle.toneBufferIndex == 0)
        return;
    if (ToneBuffer* buffer = getToneBuffer(handle.toneBufferIndex))
        buffer->stop(handle.toneId);
    clearToneCache();
    handle = ToneHandle{};
}

void SoundEngine::clearToneCache()
{
    m_cachedHandle = ToneHandle{};
    m_cachedTone = nullptr;
}

void SoundEngine::updateActiveToneBuffers()
{
    for (int index : m_activeBuffers)
        if (ToneBuffer* buffer = getToneBuffer(index))
            buffer->update();
}

void SoundEngine::updateActiveToneBufferStates()
{
    for (auto it = m_activeBuffers.begin(); it != m_activeBuffers.end();) {
        ToneBuffer* buffer = getToneBuffer(*it);
        if (buffer != nullptr)
            buffer->updateStates();
        // erase returns the next iterator, so the set can shrink during the walk. A pool dropped
        // here comes back when a tone is started in it again.
        if (buffer == nullptr || !buffer->hasActiveTones())
            it = m_activeBuffers.erase(it);
        else
            ++it;
    }
}

void SoundEngine::updateVoices(float seconds)
{
    m_voices.beginFrame();
    // Triggered tones start here and ask for voices.
    updateActiveToneBuffers();
    m_streams.requestVoices();
    m_voices.updateVoices(seconds);
    updateActiveToneBufferStates();
}

void SoundEngine::setPlaybackMode(bool hardware, bool software)
{
    if (m_voices.isPlayingInHardware() == hardware && m_voices.isPlayingInSoftware() == software)
        return;
    const int location = hardware ? c_locationHardware : software ? c_locationSoftware : 0;
    for (int index = 1; index < getToneBufferCount(); ++index)
        if (ToneBuffer* pool = getToneBuffer(index))
            pool->setLocation(location);
    if (hardware)
        m_voices.playInHardware();
    else if (software)
        m_voices.playInSoftware();
    else
        m_voices.playInAvailable();
}

PatchRegistration* SoundEngine::registerPatchPlayer(IActivePatch* player)
{
    auto* registration = new PatchRegistration{player};
    m_patches.push_front(registration);
    return registration;
}

void SoundEngine::unregisterPatchPlayerLater(PatchRegistration* registration)
{
    // One entry per registration: a second would make update delete it twice.
    if (registration != nullptr && std::find(m_pendingRemovals.begin(), m_pendingRemovals.end(), registration) ==
                                       m_pendingRemovals.end())
        m_pendingRemovals.push_back(registration);
}

void SoundEngine::unregisterPatchPlayerNow(PatchRegistration* registration)
{
    if (registration == nullptr)
        return;
    if (m_updating) {
        // A player deleted while the list is walked: skipped from now on,
        // erased with the pass's other removals.
        registration->player = nullptr;
        unregisterPatchPlayerLater(registration);
        return;
    }
    eraseRegistration(registration);
}

void SoundEngine::update(float seconds)
{
    m_updating = true;
    // Players registered during the pass go to the front, behind the walk.
    for (PatchRegistration* registration : m_patches)
        if (registration->player != nullptr)
            registration->player->update(seconds);
    m_updating = false;
    // Moved out first because eraseRegistration also erases from m_pendingRemovals, which would
    // upset a walk over that vector.
    const std::vector<PatchRegistration*> removals = std::move(m_pendingRemovals);
    m_pendingRemovals.clear();
    for (PatchRegistration* registration : removals)
        eraseRegistration(registration);
}

void SoundEngine::setPitchChangeRate(unsigned rate)
{
    // A rate of 20 makes an interval of 0.05 seconds; FLT_MAX is an interval no playing time
    // reaches.
    m_tones.pitchChangeInterval = rate == 0 ? FLT_MAX : 1.0f / float(rate);
}

float SoundEngine::getPitchChangeRate() const
{
    const float interval = m_tones.pitchChangeInterval;
    return interval == 0.0f ? 0.0f : 1.0f / interval;
}

void SoundEngine::setMasterVolume(float volume)
{
    // Written so that NaN lands on 0 rather than reaching the device.
    if (!(volume >= 0.0f))
        volume = 0.0f;
    else if (volume > 1.0f)
        volume = 1.0f;
    // Kept apart from the tone volume factor, which setToneVolumeFactor can change without
    // altering what getMasterVolume returns.
    m_masterVolume = volume;
    setToneVolumeFactor(volume);
}

SoundPatchContainer* SoundEngine::createSoundPatchContainer() { return new (std::nothrow) SoundPatchContainer(); }

// The engine keeps no pointer to the set: the caller owns it and must delete it before the engine,
// to which it holds a reference.
PatchPlayerSet* SoundEngine::createPatchPlayerSet() { return new (std::nothrow) PatchPlayerSet(*this); }

std::vector<kov2::Vec3> SoundEngine::playingSourcePositions() const
{
    std::vector<kov2::Vec3> positions;
    for (const auto& buffer : m_table) {
        if (!buffer)
            continue;
        // The null that getToneAt returns ends the loop, so no tone count is needed.
        for (size_t i = 0; ToneStream* tone = buffer->getToneAt(i); ++i)
            if (tone->is3d() && tone->isPlaying())
                positions.push_back(tone->getPosition());
    }
    return positions;
}

std::string SoundEngine::listPlaying() const
{
    std::vector<std::string> lines;
    for (const auto& buffer : m_table) {
        if (!buffer)
            continue;
        for (size_t i = 0; ToneStream* tone = buffer->getToneAt(i); ++i) {
            if (!tone->isPlaying())
                continue;
            std::ostringstream line;
            // Three significant digits: 0.12345 prints as 0.123.
            line.precision(3);
            line << tone->getName() << " group " << tone->getGroup() << " vol " << tone->getVolume() << " pitch "
                 << tone->getPitch() << " 3d " << (tone->is3d() ? 1 : 0);
            lines.push_back(line.str());
        }
    }
    // Sorted so that the text does not depend on the order in which pools were loaded.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += (out.empty() ? "" : "\n") + line;
    return out;
}

} // namespace tovi::tw::sound
