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

struct PatchRegistration {
    IActivePatch* player = nullptr; // null once removed during a pass
};

namespace {

struct FrontState {
    std::vector<std::unique_ptr<ToneBuffer>> table; // entry 0 stays empty
    std::map<ToneBufferKey, int, ToneBufferKeyLess> keys;
    ToneHandle cachedHandle;
    ToneStream* cachedTone = nullptr;
    std::set<int> activeBuffers; // table indices: a stable update order
    std::list<PatchRegistration*> patches; // newest first
    std::vector<PatchRegistration*> pendingRemovals;
    bool updating = false;
};

FrontState& front()
{
    static FrontState s;
    return s;
}

// The tone-pool flag every pool of the front carries.
constexpr int c_frontPoolFlags = 32;
constexpr int c_locationHardware = 2;
constexpr int c_locationSoftware = 4;

void eraseRegistration(PatchRegistration* registration)
{
    FrontState& s = front();
    s.patches.remove(registration);
    std::erase(s.pendingRemovals, registration);
    delete registration;
}

} // namespace

bool ToneBufferKeyLess::operator()(const ToneBufferKey& a, const ToneBufferKey& b) const
{
    return std::tie(a.loop, a.is3d, a.streaming, a.name) < std::tie(b.loop, b.is3d, b.streaming, b.name);
}

int SoundEngine::getToneBufferIndex(const ToneBufferKey& key)
{
    auto found = front().keys.find(key);
    return found != front().keys.end() ? found->second : createToneBuffer(key);
}

int SoundEngine::createToneBuffer(const ToneBufferKey& key)
{
    FrontState& s = front();
    if (s.table.empty())
        s.table.emplace_back();
    auto buffer = std::make_unique<ToneBuffer>();
    if (!buffer->init(key))
        return 0;
    buffer->setFlags(c_frontPoolFlags);
    if (VoiceManager::isPlayingInHardware())
        buffer->setLocation(c_locationHardware);
    else if (VoiceManager::isPlayingInSoftware())
        buffer->setLocation(c_locationSoftware);
    const int index = int(s.table.size());
    s.keys[key] = index;
    s.table.push_back(std::move(buffer));
    return index;
}

void SoundEngine::releaseToneBuffers()
{
    FrontState& s = front();
    s.activeBuffers.clear();
    s.table.clear();
    s.keys.clear();
    clearToneCache();
}

ToneBuffer* SoundEngine::getToneBuffer(int index)
{
    FrontState& s = front();
    return index > 0 && size_t(index) < s.table.size() ? s.table[size_t(index)].get() : nullptr;
}

int SoundEngine::getToneBufferCount() { return int(front().table.size()); }

void SoundEngine::makeToneHandle(int index, ToneHandle& handle) { handle = ToneHandle{index, 0}; }

bool SoundEngine::refreshToneHandle(ToneHandle& handle)
{
    FrontState& s = front();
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
            s.activeBuffers.insert(handle.toneBufferIndex);
        }
    }
    s.cachedHandle = handle;
    s.cachedTone = tone;
    return true;
}

void SoundEngine::playToneHandle(const ToneHandle& handle)
{
    FrontState& s = front();
    ToneBuffer* buffer = getToneBuffer(handle.toneBufferIndex);
    if (buffer == nullptr || s.cachedTone == nullptr || !(handle == s.cachedHandle)) {
        clearToneCache();
        return;
    }
    buffer->play(handle.toneId);
    s.activeBuffers.insert(handle.toneBufferIndex);
}

ToneStream* SoundEngine::getCachedTone(const ToneHandle& handle)
{
    FrontState& s = front();
    if (handle.toneBufferIndex != 0 && handle == s.cachedHandle && s.cachedTone != nullptr)
        return s.cachedTone;
    clearToneCache();
    return nullptr;
}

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
    front().cachedHandle = ToneHandle{};
    front().cachedTone = nullptr;
}

void SoundEngine::updateActiveToneBuffers()
{
    FrontState& s = front();
    for (int index : s.activeBuffers)
        if (ToneBuffer* buffer = getToneBuffer(index))
            buffer->update();
}

void SoundEngine::updateActiveToneBufferStates()
{
    FrontState& s = front();
    for (auto it = s.activeBuffers.begin(); it != s.activeBuffers.end();) {
        ToneBuffer* buffer = getToneBuffer(*it);
        if (buffer != nullptr)
            buffer->updateStates();
        if (buffer == nullptr || !buffer->hasActiveTones())
            it = s.activeBuffers.erase(it);
        else
            ++it;
    }
}

size_t SoundEngine::getActiveToneBufferCount() { return front().activeBuffers.size(); }

void SoundEngine::updateVoices(float seconds)
{
    VoiceManager::beginFrame();
    // Triggered tones start here and ask for voices.
    updateActiveToneBuffers();
    StreamTone::requestVoices();
    VoiceManager::updateVoices(seconds);
    updateActiveToneBufferStates();
}

namespace {

// A change moves the pools, then releases every voice.
void setPlaybackMode(bool hardware, bool software, void (*setVoices)())
{
    if (VoiceManager::isPlayingInHardware() == hardware && VoiceManager::isPlayingInSoftware() == software)
        return;
    const int location = hardware ? c_locationHardware : software ? c_locationSoftware : 0;
    for (int index = 1; index < SoundEngine::getToneBufferCount(); ++index)
        if (ToneBuffer* pool = SoundEngine::getToneBuffer(index))
            pool->setLocation(location);
    setVoices();
}

} // namespace

void SoundEngine::playInHardware() { setPlaybackMode(true, false, &VoiceManager::playInHardware); }
void SoundEngine::playInSoftware() { setPlaybackMode(false, true, &VoiceManager::playInSoftware); }
void SoundEngine::playInAvailable() { setPlaybackMode(false, false, &VoiceManager::playInAvailable); }

PatchRegistration* SoundEngine::registerPatchPlayer(IActivePatch* player)
{
    auto* registration = new PatchRegistration{player};
    front().patches.push_front(registration);
    return registration;
}

void SoundEngine::unregisterPatchPlayerLater(PatchRegistration* registration)
{
    FrontState& s = front();
    if (registration != nullptr && std::find(s.pendingRemovals.begin(), s.pendingRemovals.end(), registration) ==
                                       s.pendingRemovals.end())
        s.pendingRemovals.push_back(registration);
}

void SoundEngine::unregisterPatchPlayerNow(PatchRegistration* registration)
{
    if (registration == nullptr)
        return;
    if (front().updating) {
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
    FrontState& s = front();
    s.updating = true;
    // Players registered during the pass go to the front, behind the walk.
    for (PatchRegistration* registration : s.patches)
        if (registration->player != nullptr)
            registration->player->update(seconds);
    s.updating = false;
    const std::vector<PatchRegistration*> removals = std::move(s.pendingRemovals);
    s.pendingRemovals.clear();
    for (PatchRegistration* registration : removals)
        eraseRegistration(registration);
}

int SoundEngine::getActivePatchCount() { return int(front().patches.size()); }

void SoundEngine::setPitchChangeRate(unsigned rate)
{
    ToneStream::setPitchChangeInterval(rate == 0 ? FLT_MAX : 1.0f / float(rate));
}

float SoundEngine::getPitchChangeRate()
{
    const float interval = ToneStream::getPitchChangeInterval();
    return interval == 0.0f ? 0.0f : 1.0f / interval;
}

void SoundEngine::setToneVolumeFactor(float factor) { ToneStream::setVolumeFactor(factor); }

namespace {
float s_masterVolume = 1.0f;
} // namespace

void SoundEngine::setMasterVolume(float volume)
{
    // Written so that NaN lands on 0 rather than reaching the device.
    if (!(volume >= 0.0f))
        volume = 0.0f;
    else if (volume > 1.0f)
        volume = 1.0f;
    s_masterVolume = volume;
    setToneVolumeFactor(volume);
}

float SoundEngine::getMasterVolume() { return s_masterVolume; }

SoundPatchContainer* SoundEngine::createSoundPatchContainer() { return new (std::nothrow) SoundPatchContainer(); }

PatchPlayerSet* SoundEngine::createPatchPlayerSet() { return new (std::nothrow) PatchPlayerSet(); }

std::vector<kov2::Vec3> SoundEngine::playingSourcePositions()
{
    std::vector<kov2::Vec3> positions;
    for (const auto& buffer : front().table) {
        if (!buffer)
            continue;
        for (size_t i = 0; ToneStream* tone = buffer->getToneAt(i); ++i)
            if (tone->is3d() && tone->isPlaying())
                positions.push_back(tone->getPosition());
    }
    return positions;
}

std::string SoundEngine::listPlaying()
{
    std::vector<std::string> lines;
    for (const auto& buffer : front().table) {
        if (!buffer)
            continue;
        for (size_t i = 0; ToneStream* tone = buffer->getToneAt(i); ++i) {
            if (!tone->isPlaying())
                continue;
            std::ostringstream line;
            line.precision(3);
            line << tone->getName() << " group " << tone->getGroup() << " vol " << tone->getVolume() << " pitch "
                 << tone->getPitch() << " 3d " << (tone->is3d() ? 1 : 0);
            lines.push_back(line.str());
        }
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += (out.empty() ? "" : "\n") + line;
    return out;
}

} // namespace tovi::tw::sound
