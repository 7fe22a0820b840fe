#include "TWSoundEngine/VoiceManager.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/RendMisc/SimpleBlockGraphD3D.h"
#include "Engine/SfxPc/BufferData.h"
#include "Engine/SfxPc/Driver.h"

namespace tovi::tw::sound {

namespace {

const char* const c_managerSource = "TWSoundEngine\\VoiceManager";

struct State {
    VoiceManagerSettings settings;
    std::unique_ptr<std::recursive_mutex> mutex;
    unsigned maxVoices = 0;
    unsigned voiceCount = 0;
    std::vector<std::unique_ptr<Voice>> all;
    std::list<Voice*> freeVoices;
    std::list<Voice*> active;
    std::vector<Voice*> updated;
    std::vector<Voice*> threadVoices;
    VoiceCounters counters;
    bool hardware = false;
    bool software = false;
    // All kinds, 3D, 2D mono, 2D stereo: voices in use and refused requests.
    std::array<std::unique_ptr<kov2::rend::SimpleBlockGraphD3D>, VoiceManager::c_statisticsGraphs> graphs;
};

State& state()
{
    static State s;
    return s;
}

int kindIndex(int type) { return type == Voice::c_3d ? 0 : type == Voice::c_2dMono ? 1 : 2; }

int wantedType(const IVoiceTone& tone)
{
    if (tone.is3d())
        return Voice::c_3d;
    return tone.isStereo() ? Voice::c_2dStereo : Voice::c_2dMono;
}

IVoiceTone* ownerOf(const Voice* voice) { return static_cast<IVoiceTone*>(voice->m_owner); }

// The sound thread reads owners under the manager's mutex.
void setOwner(Voice* voice, IVoiceTone* tone)
{
    if (state().mutex) {
        std::lock_guard lock(*state().mutex);
        voice->m_owner = tone;
    } else {
        voice->m_owner = tone;
    }
}

void sortByAddress(std::list<Voice*>& voices) { voices.sort(std::less<Voice*>()); }

} // namespace

void VoiceManager::setSettings(const VoiceManagerSettings& settings) { state().settings = settings; }
const VoiceManagerSettings& VoiceManager::getSettings() { return state().settings; }

void VoiceManager::createMutex()
{
    if (!state().mutex)
        state().mutex = std::make_unique<std::recursive_mutex>();
}

void VoiceManager::destroyMutex() { state().mutex.reset(); }

void VoiceManager::allocateVoices()
{
    State& s = state();
    if (!s.mutex)
        return;
    s.freeVoices.clear();
    for (auto& voice : s.all)
        voice->release();
    s.all.clear();
    s.voiceCount = 0;
    if (s.maxVoices == 0)
        return;
    // A detail outside 1 to 3 is clamped into the tables.
    const int detail = std::clamp(s.settings.soundDetail, 1, 3) - 1;
    const float mono = float(int(s.settings.reserve2dMono[detail]));
    const float stereo = float(int(s.settings.reserve2dStereo[detail]));
    float relax = 0.0f;
    if (s.maxVoices <= 17)
        relax = s.settings.relaxHwReservations[0];
    else if (s.maxVoices <= 25)
        relax = s.settings.relaxHwReservations[1];
    else if (s.maxVoices <= 33)
        relax = s.settings.relaxHwReservations[2];
    s.voiceCount = s.maxVoices + unsigned(int((mono + stereo) * relax));
    for (unsigned i = 0; i < s.voiceCount; ++i) {
        int flags = Voice::c_3d;
        if (float(i) < mono)
            flags = mono * relax > float(i) ? Voice::c_2dMono | Voice::c_forceSoftware : Voice::c_2dMono;
        else if (float(i) < mono + stereo)
            flags = stereo * relax > float(i) - mono ? Voice::c_2dStereo | Voice::c_forceSoftware : Voice::c_2dStereo;
        auto voice = std::make_unique<Voice>(flags, s.settings.options);
        if (!voice->hasBuffer()) {
            voice->release();
            kov2::DebugMessage(kov2::DTDebug, c_managerSource, __LINE__) << "Could only preallocate " << i << " voices.";
            s.voiceCount = i;
            break;
        }
        voice->silence();
        s.all.push_back(std::move(voice));
    }
    for (auto& voice : s.all)
        s.freeVoices.push_back(voice.get());
}

void VoiceManager::releaseAllVoices()
{
    State& s = state();
    if (!s.mutex)
        return;
    s.active.clear();
    {
        std::lock_guard lock(*s.mutex);
        s.threadVoices.clear();
    }
    for (Voice* voice : s.updated) {
        if (IVoiceTone* tone = ownerOf(voice))
            tone->stop();
        setOwner(voice, nullptr);
        s.freeVoices.push_back(voice);
    }
    s.updated.clear();
}

void VoiceManager::releaseTone(IVoiceTone* tone)
{
    State& s = state();
    if (tone == nullptr)
        return;
    auto owned = [tone](const Voice* voice) { return voice->m_owner == tone; };
    if (s.mutex) {
        std::lock_guard lock(*s.mutex);
        std::erase_if(s.threadVoices, owned);
    }
    auto giveBack = [&](auto& voices) {
        for (auto it = voices.begin(); it != voices.end();) {
            if (!owned(*it)) {
                ++it;
                continue;
            }
            setOwner(*it, nullptr);
            s.freeVoices.push_back(*it);
            it = voices.erase(it);
        }
    };
    giveBack(s.active);
    giveBack(s.updated);
}

void VoiceManager::setMaxVoices(unsigned count)
{
    state().maxVoices = count;
    releaseAllVoices();
    allocateVoices();
}

unsigned VoiceManager::getMaxVoices() { return state().maxVoices; }

void VoiceManager::setQuality(int quality)
{
    if (quality < 0 || quality > 2) {
        kov2::DebugMessage(kov2::DTError, c_managerSource, __LINE__) << "Invalid quality setting";
        quality = 0;
    }
    const unsigned remembered = state().maxVoices;
    setMaxVoices(0);
    state().settings.options.quality = quality;
    kov2::sfx::IDriver* driver = kov2::sfx::IDriver::getDriver();
    const bool formatSet = driver && driver->setPrimaryBufferFormat(quality);
    if (!formatSet)
        kov2::DebugMessage(kov2::DTAssert, c_managerSource, __LINE__, "bRet") << "Failed to set primary buffer freq";
    if (!kov2::sfx::reloadAllSamples(uint32_t(Voice::rateOfQuality(quality))))
        kov2::DebugMessage(kov2::DTAssert, c_managerSource, __LINE__, "bRet") << "Failed 2 reload sampledata";
    setMaxVoices(remembered);
}

namespace {

void setPlaybackMode(bool hardware, bool software)
{
    State& s = state();
    if (s.hardware == hardware && s.software == software)
        return;
    s.hardware = hardware;
    s.software = software;
    VoiceManager::releaseAllVoices();
}

} // namespace

void VoiceManager::playInHardware() { setPlaybackMode(true, false); }
void VoiceManager::playInSoftware() { setPlaybackMode(false, true); }
void VoiceManager::playInAvailable() { setPlaybackMode(false, false); }
bool VoiceManager::isPlayingInHardware() { return state().hardware; }
bool VoiceManager::isPlayingInSoftware() { return state().software; }

void VoiceManager::requestVoice(IVoiceTone* tone, bool loop)
{
    State& s = state();
    if (s.maxVoices == 0 || tone == nullptr)
        return;
    const int type = wantedType(*tone);
    const auto ofType = [type](const Voice* v) { return v->getType() == type; };
    if (std::none_of(s.freeVoices.begin(), s.freeVoices.end(), ofType)) {
        auto held = std::find_if(s.active.begin(), s.active.end(), ofType);
        bool take = held != s.active.end();
        if (take && type == Voice::c_3d) {
            const IVoiceTone* holder = ownerOf(*held);
            if (tone->getPriority() < holder->getPriority() ||
                (tone->getPriority() == holder->getPriority() && holder->getDistance() <= tone->getDistance()))
                take = false;
        }
        if (!take) {
            ++s.counters.refused[kindIndex(type)];
            return;
        }
        Voice* voice = *held;
        if (IVoiceTone* holder = ownerOf(voice))
            holder->stop();
        setOwner(voice, nullptr);
        s.active.erase(held);
        s.freeVoices.push_back(voice);
        sortByAddress(s.freeVoices);
    }
    auto chosen = s.freeVoices.end();
    if (type == Voice::c_3d || !s.settings.options.hardware) {
        chosen = std::find_if(s.freeVoices.begin(), s.freeVoices.end(), ofType);
    } else {
        for (auto it = s.freeVoices.begin(); it != s.freeVoices.end(); ++it) {
            if (!ofType(*it))
                continue;
            if ((*it)->isInHardware()) {
                chosen = it;
                break;
            }
            chosen = it; // the last one in software
        }
    }
    if (chosen == s.freeVoices.end()) {
        ++s.counters.refused[kindIndex(type)];
        return;
    }
    Voice* voice = *chosen;
    s.freeVoices.erase(chosen);
    setOwner(voice, tone);
    voice->m_loop = loop;
    voice->m_started = false;
    s.active.push_back(voice);
}

void VoiceManager::beginFrame()
{
    State& s = state();
    for (Voice* voice : s.updated) {
        IVoiceTone* tone = ownerOf(voice);
        if (tone && tone->isPlaying()) {
            if (s.active.size() < s.all.size()) {
                s.active.push_back(voice);
                continue;
            }
            tone->stop();
        }
        setOwner(voice, nullptr);
        s.freeVoices.push_back(voice);
    }
    s.updated.clear();
    for (Voice* voice : s.freeVoices)
        voice->silence();
    sortByAddress(s.active);
}

void VoiceManager::updateVoices(float dt)
{
    State& s = state();
    if (!s.graphs[0])
        createStatisticsGraphs();
    while (!s.active.empty()) {
        Voice* voice = s.active.back();
        IVoiceTone* tone = ownerOf(voice);
        if (tone) {
            tone->update(dt);
            if (!voice->m_started)
                tone->play(voice);
        }
        voice->m_started = true;
        s.updated.push_back(voice);
        s.active.pop_back();
        ++s.counters.used[kindIndex(voice->getType())];
    }
    if (s.mutex) {
        std::lock_guard lock(*s.mutex);
        s.threadVoices = s.updated;
    }
}

void VoiceManager::threadUpdate()
{
    State& s = state();
    if (!s.mutex)
        return;
    std::lock_guard lock(*s.mutex);
    for (Voice* voice : s.threadVoices) {
        IVoiceTone* tone = ownerOf(voice);
        kov2::sfx::BufferData* buffer = tone ? tone->getSampleBuffer() : nullptr;
        if (!buffer)
            continue;
        std::lock_guard bufferLock(buffer->getMutex());
        buffer->streamUpdate();
    }
}

unsigned VoiceManager::getVoiceCount() { return state().voiceCount; }
unsigned VoiceManager::getFreeVoiceCount() { return state().voiceCount - unsigned(state().updated.size()); }
const std::vector<std::unique_ptr<Voice>>& VoiceManager::getAllVoices() { return state().all; }

VoiceCounters VoiceManager::takeCounters()
{
    VoiceCounters counters = state().counters;
    state().counters = VoiceCounters{};
    return counters;
}

// ---- statistics ----

void VoiceManager::createStatisticsGraphs()
{
    constexpr float c_ranges[c_statisticsGraphs] = {96.0f, 96.0f, 12.0f, 8.0f};
    constexpr uint32_t c_colors[2] = {0xff00ff00u, 0xffff0000u}; // in use, refused
    State& s = state();
    for (int i = 0; i < c_statisticsGraphs; ++i) {
        auto graph = std::make_unique<kov2::rend::SimpleBlockGraphD3D>(short(400), short(2));
        graph->setDimensions({0, 200 + 100 * i, 200, 300 + 100 * i});
        graph->setColors(c_colors);
        graph->setMinMax(0.0f, c_ranges[i]);
        s.graphs[size_t(i)] = std::move(graph);
    }
}

void VoiceManager::drawStatistics()
{
    State& s = state();
    if (!s.graphs[0])
        createStatisticsGraphs();
    const VoiceCounters& c = s.counters;
    const float samples[c_statisticsGraphs][2] = {
        {float(c.used[0] + c.used[1] + c.used[2]), float(c.refused[0] + c.refused[1] + c.refused[2])},
        {float(c.used[0]), float(c.refused[0])},
        {float(c.used[1]), float(c.refused[1])},
        {float(c.used[2]), float(c.refused[2])}};
    for (int i = 0; i < c_statisticsGraphs; ++i) {
        s.graphs[size_t(i)]->addValues(samples[i]);
        s.graphs[size_t(i)]->draw();
    }
    s.counters = VoiceCounters{};
}

const kov2::rend::SimpleBlockGraphD3D* VoiceManager::getStatisticsGraph(int index)
{
    return index >= 0 && index < c_statisticsGraphs ? state().graphs[size_t(index)].get() : nullptr;
}

} // namespace tovi::tw::sound
