/*
 * Plays one sample through a pool of tone streams, where m_virtualTones maps the id of each
 * started tone to its pool slot. newTone offers the spare stream under a new id, the caller sets
 * it up through getTone and confirms with play, and startPending then puts it into a free, new or
 * stolen slot. update starts a confirmed tone and asks for voices; updateStates frees the slots of
 * tones that no longer play. Looping tones are ranked by distance in m_heap, one-shot tones mainly
 * by age in m_timeList.
 */
#include "TWSoundEngine/ToneBuffer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/Listener3d.h"

namespace tovi::tw::sound {

namespace {

const char* const c_toneBufferSource = "TWSoundEngine\\ToneBuffer";
constexpr unsigned c_defaultMaxTones = 8;

// The standard heap functions treat the largest entry as the top, so pop removes the farthest.
// Equal distances are settled by the higher id, which makes the choice repeatable.
bool above(const DistanceHeap::Entry& a, const DistanceHeap::Entry& b)
{
    return a.distance < b.distance || (a.distance == b.distance && a.id < b.id);
}

} // namespace

void DistanceHeap::pop()
{
    if (m_entries.empty())
        return;
    std::pop_heap(m_entries.begin(), m_entries.end(), above);
    m_entries.pop_back();
}

void DistanceHeap::push(const Entry& entry)
{
    // At capacity the farthest entry leaves without being compared with the new one: with room for
    // 2, pushing 7 onto 5 and 9 leaves 5 and 7. A capacity of 0 sets no limit.
    if (m_capacity > 0 && m_entries.size() >= m_capacity)
        pop();
    m_entries.push_back(entry);
    std::push_heap(m_entries.begin(), m_entries.end(), above);
}

float toneDistance(const ToneStream& tone)
{
    const kov2::sfx::Listener3d* listener = kov2::sfx::Listener3d::getListener();
    if (listener == nullptr)
        return 0.0f;
    const kov2::Vec3 from = listener->getPosition();
    const kov2::Vec3 to = tone.getPosition();
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

ToneBuffer::~ToneBuffer() = default;

// Gives null when the stream cannot be created or loaded. Location and flags are the last ones set
// on the buffer, so a tone made late matches those already in the pool.
std::unique_ptr<ToneStream> ToneBuffer::newPoolTone() const
{
    std::unique_ptr<ToneStream> tone(ToneStream::create(m_context));
    if (!tone || !tone->load(m_key.name, m_key.is3d, m_key.streaming))
        return nullptr;
    tone->setLocation(m_location);
    tone->setFlags(m_flags);
    return tone;
}

bool ToneBuffer::init(const ToneBufferKey& key)
{
    if (!m_tones.empty())
        return false;
    m_key = key;
    m_heap.setCapacity(m_maxTones);
    std::unique_ptr<ToneStream> first = newPoolTone();
    // Without a spare every start would have nothing to swap in.
    std::unique_ptr<ToneStream> spare = first ? newPoolTone() : nullptr;
    // A failure leaves m_tones empty, so newTone goes on returning 0 and init can be called again.
    if (!spare)
        return false;
    m_tones.push_back(std::move(first));
    m_freeSlots.push_back(0);
    m_spare = std::move(spare);
    m_triggerPending = false;
    return true;
}

int ToneBuffer::newTone()
{
    if (m_tones.empty())
        return 0;
    // The previous trigger is settled before the id moves on, because startPending files the spare
    // under m_lastToneId. If play was not called for it, it is dropped and its spare is used
    // again.
    startPending();
    m_triggerConfirmed = false;
    // Ids wrap past the largest int to 1, never to 0 ("none") or to an id
    // still sounding.
    do
        m_lastToneId = m_lastToneId == INT_MAX ? 1 : m_lastToneId + 1;
    while (m_virtualTones.count(m_lastToneId) != 0);
    m_triggerPending = true;
    return m_lastToneId;
}

ToneStream* ToneBuffer::getTone(int id)
{
    // Until it starts, the new tone is the spare itself, so a position set through this pointer is
    // in place when startPending measures the distance.
    if (m_triggerPending && id == m_lastToneId)
        return m_spare.get();
    auto found = m_virtualTones.find(id);
    return found != m_virtualTones.end() ? m_tones[size_t(found->second)].get() : nullptr;
}

void ToneBuffer::play(int id)
{
    if (m_triggerPending && id == m_lastToneId) {
        m_triggerConfirmed = true;
        return;
    }
    // A known tone that lost its voice asks for one again.
    auto found = m_virtualTones.find(id);
    if (found != m_virtualTones.end() && !m_tones[size_t(found->second)]->isPlaying())
        m_awaitingVoice.insert(id);
}

void ToneBuffer::update()
{
    startPending();
    for (int id : m_awaitingVoice) {
        // An id stopped or stolen since it was added has no entry in m_virtualTones and is passed
        // over.
        auto found = m_virtualTones.find(id);
        if (found != m_virtualTones.end())
            m_context.voices.requestVoice(m_tones[size_t(found->second)].get(), m_key.loop);
    }
    m_awaitingVoice.clear();
}

void ToneBuffer::updateStates()
{
    for (auto it = m_virtualTones.begin(); it != m_virtualTones.end();) {
        if (!m_tones[size_t(it->second)]->isPlaying()) {
            m_freeSlots.push_back(it->second);
            it = m_virtualTones.erase(it);
        } else {
            ++it;
        }
    }
    // This must follow the erasing above, so that ended ids leave m_timeList before one of them
    // can be picked as a victim.
    updatePriorities();
}

void ToneBuffer::stop(int id)
{
    auto found = m_virtualTones.find(id);
    if (found == m_virtualTones.end()) {
        // A pending tone has no slot and no rank yet, so clearing the flags is enough and the
        // spare stays for the next start.
        if (m_awaitingVoice.erase(id) == 0 && m_triggerPending && id == m_lastToneId) {
            m_triggerPending = false;
            m_triggerConfirmed = false;
            return;
        }
    } else {
        m_tones[size_t(found->second)]->stop();
        m_freeSlots.push_back(found->second);
        m_virtualTones.erase(found);
    }
    updatePriorities();
}

void ToneBuffer::stopAll()
{
    for (const auto& [id, slot] : m_virtualTones) {
        m_tones[size_t(slot)]->stop();
        m_freeSlots.push_back(slot);
    }
    m_virtualTones.clear();
    m_awaitingVoice.clear();
    updatePriorities();
}

void ToneBuffer::setMaxTones(unsigned count)
{
    if (count == m_maxTones)
        return;
    stopAll();
    m_maxTones = count == 0 ? c_defaultMaxTones : count;
    m_heap.setCapacity(m_maxTones);
}

int ToneBuffer::getPlayingCount() const
{
    return int(std::count_if(m_tones.begin(), m_tones.end(), [](const auto& tone) { return tone->isPlaying(); }));
}

void ToneBuffer::setFlags(int flags)
{
    m_flags = flags;
    for (auto& tone : m_tones)
        tone->setFlags(flags);
    // The spare is included because the next start puts it into the pool without setting its flags
    // again.
    if (m_spare)
        m_spare->setFlags(flags);
}

void ToneBuffer::setLocation(int location)
{
    m_location = location;
    for (auto& tone : m_tones)
        tone->setLocation(location);
    if (m_spare)
        m_spare->setLocation(location);
}

void ToneBuffer::startPending()
{
    const bool start = m_triggerPending && m_triggerConfirmed;
    m_triggerPending = false;
    m_triggerConfirmed = false;
    if (!start)
        return;
    const float distance = toneDistance(*m_spare);
    if (!m_freeSlots.empty()) {
        const int slot = m_freeSlots.back();
        m_freeSlots.pop_back();
        startInSlot(slot, distance);
        return;
    }
    if (m_tones.size() < m_maxTones) {
        // The replacement is made first: if that fails, the current spare is still in place and
        // the start falls through to stealing.
        if (std::unique_ptr<ToneStream> fresh = newPoolTone()) {
            const int slot = int(m_tones.size());
            m_tones.push_back(std::move(m_spare));
            m_spare = std::move(fresh);
            m_virtualTones[m_lastToneId] = slot;
            m_tones.back()->setDistance(distance);
            m_heap.push({m_lastToneId, distance});
            m_awaitingVoice.insert(m_lastToneId);
            return;
        }
    }
    allocateStealTone(distance);
}

// No id may still map to the slot on entry. The swap makes the slot's old stream the next spare,
// so nothing has to be loaded. The voice is asked for later, in update.
void ToneBuffer::startInSlot(int slot, float distance)
{
    m_tones[size_t(slot)]->stop();
    std::swap(m_tones[size_t(slot)], m_spare);
    m_virtualTones[m_lastToneId] = slot;
    m_tones[size_t(slot)]->setDistance(distance);
    m_heap.push({m_lastToneId, distance});
    m_awaitingVoice.insert(m_lastToneId);
}

void ToneBuffer::reportBug(int line, const char* expression, const char* where) const
{
    kov2::DebugMessage(kov2::DTAssert, c_toneBufferSource, line, expression)
        << "\n " << where << "<" << m_key.name << ">"
        << "\nThere is a BIGGUS BUGGUS in the soundengine, must be looked at immediately!";
}

void ToneBuffer::allocateStealTone(float distance)
{
    int victim = 0;
    // With a full heap holding distances 5 and 9, a new loop at 7 takes the slot of the tone at 9.
    // One at 9 or beyond is not started, and getTone then returns null for its id.
    if (m_key.loop) {
        // The farthest tone gives way to a nearer one only.
        if (m_heap.empty() || distance >= m_heap.top().distance)
            return;
        victim = m_heap.top().id;
    } else if (!m_timeList.empty()) {
        victim = m_timeList.back();
        m_timeList.pop_back();
        if (m_timePriorityMap.erase(victim) == 0) {
            reportBug(__LINE__, "mapIter != m_timePriorityMap.end()", "allocateStealTone()");
            return;
        }
    } else {
        // The time list is filled by updatePriorities only, so it can be empty while tones started
        // since then hold the slots. The heap then gives the farthest of them.
        if (m_heap.empty())
            return;
        victim = m_heap.top().id;
    }
    auto found = m_virtualTones.find(victim);
    if (found == m_virtualTones.end()) {
        reportBug(__LINE__, "iter != m_virtualTones.end()", "allocateStealTone()");
        return;
    }
    const int slot = found->second;
    m_virtualTones.erase(found);
    startInSlot(slot, distance);
}

void ToneBuffer::updatePriorities()
{
    // Loops are measured again because the listener and the tones can have moved. One-shot tones
    // keep the distance taken at their start and leave the heap empty here.
    m_heap.popAll();
    if (m_key.loop) {
        for (const auto& [id, slot] : m_virtualTones) {
            ToneStream& tone = *m_tones[size_t(slot)];
            const float distance = toneDistance(tone);
            tone.setDistance(distance);
            m_heap.push({id, distance});
        }
        return;
    }
    for (auto it = m_timeList.begin(); it != m_timeList.end();) {
        const int id = *it;
        if (m_virtualTones.count(id) != 0) {
            ++it;
            continue;
        }
        it = m_timeList.erase(it);
        if (m_timePriorityMap.erase(id) == 0)
            reportBug(__LINE__, "mapIter != m_timePriorityMap.end()", "updatePriorities()");
    }
    // Tones new since the last update join the front, farthest first, so the
    // farthest of them is the first to go.
    DistanceHeap fresh;
    for (const auto& [id, slot] : m_virtualTones)
        if (m_timePriorityMap.count(id) == 0)
            fresh.push({id, m_tones[size_t(slot)]->getDistance()});
    // With id 2 already listed and new ids 4 at distance 10 and 5 at distance 30, the list becomes
    // 4, 5, 2, and stealing from the back takes 2, then 5, then 4.
    while (!fresh.empty()) {
        const int id = fresh.top().id;
        fresh.pop();
        m_timeList.push_front(id);
        m_timePriorityMap[id] = m_timeList.begin();
    }
}

} // namespace tovi::tw::sound
