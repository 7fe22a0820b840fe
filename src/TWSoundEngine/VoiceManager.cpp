/*
 * Lends a fixed pool of voices to tones and takes them back when they finish. A voice moves from
 * m_freeVoices to m_active in requestVoice, to m_updated in updateVoices, and in beginFrame back
 * to m_active if its tone still plays or to m_freeVoices if not. A frame therefore runs
 * beginFrame, the requests, then updateVoices. The sound thread works on m_threadVoices, a copy of
 * m_updated, and the mutex guards that copy and the owner of each voice. createMutex must come
 * first, as no voices are allocated without it.
 */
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

// The index into the used and refused counters: 0 for 3D, 1 for 2D mono, 2 for 2D stereo.
int kindIndex(int type) { return type == Voice::c_3d ? 0 : type == Voice::c_2dMono ? 1 : 2; }

int wantedType(const IVoiceTone& tone)
{
    if (tone.is3d())
        return Voice::c_3d;
    return tone.isStereo() ? Voice::c_2dStereo : Voice::c_2dMono;
}

// The void pointer must have been stored from an IVoiceTone*, as setOwner does; one stored from a
// derived class pointer could come back wrong.
IVoiceTone* ownerOf(const Voice* voice) { return static_cast<IVoiceTone*>(voice->m_owner); }

void sortByAddress(std::list<Voice*>& voices) { voices.sort(std::less<Voice*>()); }

} // namespace

VoiceManager::VoiceManager() = default;
VoiceManager::~VoiceManager() = default;

// threadUpdate reads the owner under the same mutex, so it sees either the old tone or the new
// one. Without a mutex threadUpdate does nothing and no lock is needed.
void VoiceManager::setOwner(Voice* voice, IVoiceTone* tone)
{
    if (m_mutex) {
        std::lock_guard lock(*m_mutex);
        voice->m_owner = tone;
    } else {
        voice->m_owner = tone;
    }
}

void VoiceManager::createMutex()
{
    if (!m_mutex)
        m_mutex = std::make_unique<std::recursive_mutex>();
}

// The sound thread must be out of threadUpdate by now, since that holds the mutex destroyed here.
void VoiceManager::destroyMutex() { m_mutex.reset(); }

// Destroys the voices and builds the pool anew. The other lists hold plain pointers into m_all, so
// they must be empty before this runs; setMaxVoices sees to that through releaseAllVoices.
void VoiceManager::allocateVoices()
{
    if (!m_mutex)
        return;
    m_freeVoices.clear();
    for (auto& voice : m_all)
        voice->release();
    m_all.clear();
    m_voiceCount = 0;
    if (m_maxVoices == 0)
        return;
    // A detail outside 1 to 3 is clamped into the tables.
    const int detail = std::clamp(m_settings.soundDetail, 1, 3) - 1;
    const float mono = float(int(m_settings.reserve2dMono[detail]));
    const float stereo = float(int(m_settings.reserve2dStereo[detail]));
    float relax = 0.0f;
    if (m_maxVoices <= 17)
        relax = m_settings.relaxHwReservations[0];
    else if (m_maxVoices <= 25)
        relax = m_settings.relaxHwReservations[1];
    else if (m_maxVoices <= 33)
        relax = m_settings.relaxHwReservations[2];
    // Relaxing moves part of the 2D reservation into software voices and adds as many to the
    // total, which leaves more 3D voices. With 16 voices, 4 mono, 2 stereo and a relax of 0.5, the
    // total is 16 + 3 = 19: voices 0 and 1 are software mono, 2 and 3 mono, 4 software stereo, 5
    // stereo, and 6 to 18 are 3D. Above 33 voices relax stays 0.
    m_voiceCount = m_maxVoices + unsigned(int((mono + stereo) * relax));
    for (unsigned i = 0; i < m_voiceCount; ++i) {
        int flags = Voice::c_3d;
        if (float(i) < mono)
            flags = mono * relax > float(i) ? Voice::c_2dMono | Voice::c_forceSoftware : Voice::c_2dMono;
        else if (float(i) < mono + stereo)
            flags = stereo * relax > float(i) - mono ? Voice::c_2dStereo | Voice::c_forceSoftware : Voice::c_2dStereo;
        auto voice = std::make_unique<Voice>(flags, m_settings.options);
        // A device that runs out of sources is no error: the pool keeps the voices made so far.
        if (!voice->hasBuffer()) {
            voice->release();
            kov2::DebugMessage(kov2::DTDebug, c_managerSource, __LINE__) << "Could only preallocate " << i << " voices.";
            m_voiceCount = i;
            break;
        }
        voice->silence();
        m_all.push_back(std::move(voice));
    }
    for (auto& voice : m_all)
        m_freeVoices.push_back(voice.get());
}

void VoiceManager::releaseAllVoices()
{
    if (!m_mutex)
        return;
    m_active.clear();
    {
        // Emptied before the tones are stopped, so that the sound thread no longer streams for
        // them.
        std::lock_guard lock(*m_mutex);
        m_threadVoices.clear();
    }
    for (Voice* voice : m_updated) {
        if (IVoiceTone* tone = ownerOf(voice))
            tone->stop();
        setOwner(voice, nullptr);
        m_freeVoices.push_back(voice);
    }
    m_updated.clear();
}

// Takes back whatever voices the tone holds without calling into it, so a tone's destructor can
// use it. Once the first lock is released, the sound thread can no longer reach the tone, because
// a streaming pass holds the mutex to its end.
void VoiceManager::releaseTone(IVoiceTone* tone)
{
    if (tone == nullptr)
        return;
    auto owned = [tone](const Voice* voice) { return voice->m_owner == tone; };
    if (m_mutex) {
        std::lock_guard lock(*m_mutex);
        std::erase_if(m_threadVoices, owned);
    }
    auto giveBack = [&](auto& voices) {
        for (auto it = voices.begin(); it != voices.end();) {
            if (!owned(*it)) {
                ++it;
                continue;
            }
            setOwner(*it, nullptr);
            m_freeVoices.push_back(*it);
            it = voices.erase(it);
        }
    };
    giveBack(m_active);
    giveBack(m_updated);
}

// The count is stored first because allocateVoices reads it. A count of 0 leaves the pool empty
// and makes requestVoice ignore its calls.
void VoiceManager::setMaxVoices(unsigned count)
{
    m_maxVoices = count;
    releaseAllVoices();
    allocateVoices();
}

void VoiceManager::setQuality(int quality)
{
    if (quality < 0 || quality > 2) {
        kov2::DebugMessage(kov2::DTError, c_managerSource, __LINE__) << "Invalid quality setting";
        quality = 0;
    }
    const unsigned remembered = m_maxVoices;
    // The pool goes before the rate changes, since a voice's rate and ring size are fixed when it
    // is made. It is rebuilt at the end even if the format or the reload failed.
    setMaxVoices(0);
    m_settings.options.quality = quality;
    kov2::sfx::IDriver* driver = kov2::sfx::IDriver::getDriver();
    const bool formatSet = driver && driver->setPrimaryBufferFormat(quality);
    if (!formatSet)
        kov2::DebugMessage(kov2::DTAssert, c_managerSource, __LINE__, "bRet") << "Failed to set primary buffer freq";
    if (!kov2::sfx::reloadAllSamples(uint32_t(Voice::rateOfQuality(quality))))
        kov2::DebugMessage(kov2::DTAssert, c_managerSource, __LINE__, "bRet") << "Failed 2 reload sampledata";
    setMaxVoices(remembered);
}

void VoiceManager::setPlaybackMode(bool hardware, bool software)
{
    if (m_hardware == hardware && m_software == software)
        return;
    m_hardware = hardware;
    m_software = software;
    releaseAllVoices();
}

// Gives the tone a free voice of its type or takes one from an active tone; playback starts at the
// next updateVoices. A refusal is just counted, so the caller learns of it by the tone not
// playing.
void VoiceManager::requestVoice(IVoiceTone* tone, bool loop)
{
    if (m_maxVoices == 0 || tone == nullptr)
        return;
    const int type = wantedType(*tone);
    const auto ofType = [type](const Voice* v) { return v->getType() == type; };
    if (std::none_of(m_freeVoices.begin(), m_freeVoices.end(), ofType)) {
        auto held = std::find_if(m_active.begin(), m_active.end(), ofType);
        bool take = held != m_active.end();
        if (take && type == Voice::c_3d) {
            const IVoiceTone* holder = ownerOf(*held);
            // A 2D request takes the held voice outright, but a 3D one needs a higher priority, or
            // the same priority and a smaller distance. Against a holder of equal priority at
            // distance 10, a tone at 8 wins, while one at 10 or 12 is refused.
            if (tone->getPriority() < holder->getPriority() ||
                (tone->getPriority() == holder->getPriority() && holder->getDistance() <= tone->getDistance()))
                take = false;
        }
        if (!take) {
            ++m_counters.refused[kindIndex(type)];
            return;
        }
        Voice* voice = *held;
        if (IVoiceTone* holder = ownerOf(voice))
            holder->stop();
        setOwner(voice, nullptr);
        m_active.erase(held);
        // The voice passes through the free list so that the search below finds it like any other.
        m_freeVoices.push_back(voice);
        sortByAddress(m_freeVoices);
    }
    auto chosen = m_freeVoices.end();
    if (type == Voice::c_3d || !m_settings.options.hardware) {
        chosen = std::find_if(m_freeVoices.begin(), m_freeVoices.end(), ofType);
    } else {
        for (auto it = m_freeVoices.begin(); it != m_freeVoices.end(); ++it) {
            if (!ofType(*it))
                continue;
            if ((*it)->isInHardware()) {
                chosen = it;
                break;
            }
            chosen = it; // the last one in software
        }
    }
    if (chosen == m_freeVoices.end()) {
        ++m_counters.refused[kindIndex(type)];
        return;
    }
    Voice* voice = *chosen;
    m_freeVoices.erase(chosen);
    setOwner(voice, tone);
    voice->m_loop = loop;
    // Tells updateVoices to call play() once for the new owner.
    voice->m_started = false;
    m_active.push_back(voice);
}

void VoiceManager::beginFrame()
{
    for (Voice* voice : m_updated) {
        IVoiceTone* tone = ownerOf(voice);
        if (tone && tone->isPlaying()) {
            // A voice that plays on keeps its owner and m_started, so its tone is updated but not
            // started again.
            if (m_active.size() < m_all.size()) {
                m_active.push_back(voice);
                continue;
            }
            tone->stop();
        }
        setOwner(voice, nullptr);
        m_freeVoices.push_back(voice);
    }
    m_updated.clear();
    for (Voice* voice : m_freeVoices)
        voice->silence();
    // Requests look for a voice to take from the front, and updateVoices works from the back.
    sortByAddress(m_active);
}

void VoiceManager::updateVoices(float dt)
{
    if (!m_graphs[0])
        createStatisticsGraphs();
    while (!m_active.empty()) {
        Voice* voice = m_active.back();
        IVoiceTone* tone = ownerOf(voice);
        if (tone) {
            // The update comes before play(), so that a new tone's pitch, volume and position are
            // set before it gets its voice.
            tone->update(dt);
            if (!voice->m_started)
                tone->play(voice);
        }
        voice->m_started = true;
        m_updated.push_back(voice);
        m_active.pop_back();
        ++m_counters.used[kindIndex(voice->getType())];
    }
    if (m_mutex) {
        std::lock_guard lock(*m_mutex);
        // The sound thread gets its own copy, so the main thread can change m_updated without a
        // lock. A voice freed in beginFrame stays in the copy until the next update, but has no
        // owner and is skipped.
        m_threadVoices = m_updated;
    }
}

void VoiceManager::threadUpdate()
{
    if (!m_mutex)
        return;
    std::lock_guard lock(*m_mutex);
    for (Voice* voice : m_threadVoices) {
        IVoiceTone* tone = ownerOf(voice);
        kov2::sfx::BufferData* buffer = tone ? tone->getSampleBuffer() : nullptr;
        if (!buffer)
            continue;
        // Locks the manager's mutex first, then the buffer's. Code that holds a buffer's mutex
        // must not wait for the manager's, or the two threads could deadlock; this is why tones
        // are stopped outside the manager's lock.
        std::lock_guard bufferLock(buffer->getMutex());
        buffer->streamUpdate();
    }
}

// Returns the counts since the last reset and starts again from zero. drawStatistics resets the
// same counters, so each sees only what the other has left.
VoiceCounters VoiceManager::takeCounters()
{
    VoiceCounters counters = m_counters;
    m_counters = VoiceCounters{};
    return counters;
}

// ---- statistics ----

void VoiceManager::createStatisticsGraphs()
{
    constexpr float c_ranges[c_statisticsGraphs] = {96.0f, 96.0f, 12.0f, 8.0f};
    constexpr uint32_t c_colors[2] = {0xff00ff00u, 0xffff0000u}; // in use, refused
    for (int i = 0; i < c_statisticsGraphs; ++i) {
        auto graph = std::make_unique<kov2::rend::SimpleBlockGraphD3D>(short(400), short(2));
        // The graphs are stacked without a gap, from 200 to 300 for the first down to 500 to 600
        // for the last.
        graph->setDimensions({0, 200 + 100 * i, 200, 300 + 100 * i});
        graph->setColors(c_colors);
        graph->setMinMax(0.0f, c_ranges[i]);
        m_graphs[size_t(i)] = std::move(graph);
    }
}

void VoiceManager::drawStatistics()
{
    if (!m_graphs[0])
        createStatisticsGraphs();
    const VoiceCounters& c = m_counters;
    // The first row sums all kinds and the others follow kindIndex; each pair is in use, then
    // refused, in the order of the graph colors.
    const float samples[c_statisticsGraphs][2] = {
        {float(c.used[0] + c.used[1] + c.used[2]), float(c.refused[0] + c.refused[1] + c.refused[2])},
        {float(c.used[0]), float(c.refused[0])},
        {float(c.used[1]), float(c.refused[1])},
        {float(c.used[2]), float(c.refused[2])}};
    for (int i = 0; i < c_statisticsGraphs; ++i) {
        m_graphs[size_t(i)]->addValues(samples[i]);
        m_graphs[size_t(i)]->draw();
    }
    m_counters = VoiceCounters{};
}

// Null for an index out of range, and also until the first updateVoices or drawStatistics has made
// the graphs.
const kov2::rend::SimpleBlockGraphD3D* VoiceManager::getStatisticsGraph(int index) const
{
    return index >= 0 && index < c_statisticsGraphs ? m_graphs[size_t(index)].get() : nullptr;
}

} // namespace tovi::tw::sound
