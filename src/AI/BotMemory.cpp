/*
 * Keeps and ages what a bot has seen, heard and been shot at with, by times the caller passes in.
 * Sight and hearing each pair an ordered queue with a map from handle to queue iterator, so a
 * change to one must be matched in the other. Kept entries move to the back when checked, leaving
 * the longest unchecked in front. Added fire records affect the danger sums and the attacker table
 * once update runs.
 */
#include "AI/BotMemory.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Random.h"

namespace tovi::tw {

namespace {

const char* const c_botMemorySource = "BotMemory.cpp";
constexpr float c_sightDegree = 3.14159265358979f / 180.0f;
// The value is pi / 2, the 90 degree width of one direction sector.
constexpr float c_sightQuarterPi = 1.57079632679f;

SightCone makeSightCone(float degrees, float nearFraction, float farFraction)
{
    return {degrees * c_sightDegree, std::cos(degrees * c_sightDegree / 4.0f), nearFraction, farFraction};
}

// The first index is 1 for the narrow set. Within a row the depth bands meet without gaps.
const SightCone c_sightCones[2][3] = {
    {makeSightCone(100.0f, 0.01f, 0.5f), makeSightCone(60.0f, 0.5f, 0.75f), makeSightCone(30.0f, 0.75f, 1.0f)},
    {makeSightCone(75.0f, 0.01f, 0.5f), makeSightCone(45.0f, 0.5f, 0.75f), makeSightCone(15.0f, 0.75f, 1.0f)},
};

} // namespace

const SightCone& sightCone(bool narrow, int32_t cone) { return c_sightCones[narrow ? 1 : 0][std::clamp(cone, 0, 2)]; }

int32_t SightConeCycle::nextCone(bool narrow, float forwardDot)
{
    // The initial 2 makes the first call yield cone 0. The threshold is the new cone's: going from
    // 0 to 1 in the wide set needs a dot above 0.966, so 0.95 restarts at 0.
    m_cone = m_cone >= 2 ? 0 : m_cone + 1;
    if (!(forwardDot > sightCone(narrow, m_cone).turnThreshold))
        m_cone = 0;
    return m_cone;
}

int32_t SightConeCycle::testCount(float radius, float distance)
{
    // About 30 rays per radian of the target's angular size; a target at
    // distance 0 fills the view.
    const double n = distance > 0.0f ? std::floor(double(radius) / double(distance) * 30.0) : 1.0e14;
    // Clamping must precede the cast, as 1.0e14 does not fit an int32_t. Radius 2 at distance 8
    // gives 7.5, so 7 tests.
    return int32_t(std::clamp(n, 1.0, 10.0));
}

// The timers form two sets of four 90 degree sectors, turned 45 degrees against each other. In
// each set the sector looked into, and a neighbour the view reaches, shrink by the share covered.
// Half angles from 0 to pi / 2 keep the factors within 0 to 1.
void DirectionTimers::update(double now, float forwardX, float forwardZ, float halfAngle)
{
    const float passed = float(now - m_lastUpdate);
    for (float& timer : m_timers)
        timer += passed;
    // Stored before the early return, so a vertical view, which has no heading, does not make the
    // same time count twice.
    m_lastUpdate = now;
    const float length = std::sqrt(forwardX * forwardX + forwardZ * forwardZ);
    if (!(length > 1.0e-6f))
        return;
    const float x = forwardX / length;
    const float z = forwardZ / length;
    const float a = 0.7071f * x + 0.7071f * z;
    const float b = 0.7071f * x - 0.7071f * z;
    // Each cosine is taken against the edge shared with the set's previous sector, so g below is
    // the angle to that edge.
    int32_t sectors[2];
    float cosines[2];
    if (a < 0.0f)
        sectors[0] = b < 0.0f ? 3 : 2, cosines[0] = b < 0.0f ? -a : b;
    else
        sectors[0] = b < 0.0f ? 0 : 1, cosines[0] = b < 0.0f ? -b : a;
    if (z < 0.0f)
        sectors[1] = x < 0.0f ? 6 : 5, cosines[1] = x < 0.0f ? -z : x;
    else
        sectors[1] = x < 0.0f ? 7 : 4, cosines[1] = x < 0.0f ? -x : z;
    for (int set = 0; set < 2; ++set) {
        const int32_t base = set * 4;
        const int32_t s = sectors[set] - base;
        const float g = std::acos(std::clamp(cosines[set], 0.0f, 1.0f));
        // e is the part of this sector inside the view. Looking along +z with half angle 0.5,
        // sector 0 has g = 0.785 and e = 1.0, so its timer keeps about 36 percent of its value.
        float e = c_sightQuarterPi;
        const float d = halfAngle - g;
        if (d > 0.0f)
            m_timers[size_t(base + (s + 3) % 4)] *= 1.0f - d / c_sightQuarterPi;
        else
            e = d + c_sightQuarterPi;
        const float f = halfAngle - (c_sightQuarterPi - g);
        if (f > 0.0f)
            m_timers[size_t(base + (s + 1) % 4)] *= 1.0f - f / c_sightQuarterPi;
        else
            e += f;
        m_timers[size_t(base + s)] *= 1.0f - e / c_sightQuarterPi;
    }
}

float DirectionTimers::get(uint32_t index) const
{
    if (index >= 8) {
        kov2::DebugMessage(kov2::DTAssert, c_botMemorySource, __LINE__, "quadId < 8");
        return 0.0f;
    }
    return m_timers[index];
}

void DirectionTimers::reset(uint32_t index)
{
    if (index >= 8) {
        kov2::DebugMessage(kov2::DTAssert, c_botMemorySource, __LINE__, "quadId < 8");
        return;
    }
    m_timers[index] = 0.0f;
}

void SightMemory::recordSighting(uint32_t handle, const kov2::Vec3& aimPoint, int32_t partIndex,
                                 const kov2::Vec3& worldPosition, float now)
{
    auto known = m_helper.find(handle);
    if (known != m_helper.end() && !known->second->second.record.outOfSight)
        return;
    SightEntry entry;
    // The old entry is copied so that its shot and damage counts survive the move to the back.
    if (known != m_helper.end()) {
        entry = known->second->second;
        m_queue.erase(known->second);
    }
    entry.handle = handle;
    entry.record.aimPoint = aimPoint;
    entry.record.outOfSight = false;
    entry.partIndex = partIndex;
    entry.worldPosition = worldPosition;
    m_helper[handle] = m_queue.emplace(now, entry);
}

const SightEntry* SightMemory::find(uint32_t handle) const
{
    auto it = m_helper.find(handle);
    return it != m_helper.end() ? &it->second->second : nullptr;
}

// The pointer leads into the queue node and becomes invalid when refresh reinserts the entry.
// Changing the handle through it would break the map.
SightEntry* SightMemory::find(uint32_t handle)
{
    auto it = m_helper.find(handle);
    return it != m_helper.end() ? &it->second->second : nullptr;
}

void SightMemory::refresh(uint32_t handle, bool visible, bool big, float now)
{
    auto it = m_helper.find(handle);
    if (it == m_helper.end())
        return;
    SightEntry entry = it->second->second;
    if (!visible) {
        // The first failed check only stamps the time, for small objects too. Lost at 100, a small
        // object goes at the next failed check, a big one at the first failed check after 160.
        if (entry.record.outOfSight && (now - entry.outOfSightTime > 60.0f || !big)) {
            forget(handle);
            return;
        }
        if (!entry.record.outOfSight) {
            entry.record.outOfSight = true;
            entry.outOfSightTime = now;
        }
    } else {
        entry.record.outOfSight = false;
    }
    m_queue.erase(it->second);
    it->second = m_queue.emplace(now, entry);
}

// The enemy and neutral lists keep the handle until rebuildLists runs.
void SightMemory::forget(uint32_t handle)
{
    auto it = m_helper.find(handle);
    if (it == m_helper.end())
        return;
    m_queue.erase(it->second);
    m_helper.erase(it);
}

void SightMemory::rebuildLists(int32_t ownSide, const std::function<bool(uint32_t, int32_t&)>& sideOf)
{
    m_enemies.clear();
    m_neutrals.clear();
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        const uint32_t handle = it->second.handle;
        int32_t side = 0;
        if (!sideOf(handle, side)) {
            ++it;
            continue;
        }
        // Tested before the neutral case, so with ownSide 0 the neutral list stays empty.
        if (side == ownSide) {
            m_helper.erase(handle);
            it = m_queue.erase(it);
            continue;
        }
        (side != 0 ? m_enemies : m_neutrals).push_back(handle);
        ++it;
    }
}

std::vector<uint32_t> SightMemory::checkOrder() const
{
    std::vector<uint32_t> order;
    for (const auto& [key, entry] : m_queue)
        order.push_back(entry.handle);
    return order;
}

void SightMemory::clear()
{
    m_queue.clear();
    m_helper.clear();
    m_enemies.clear();
    m_neutrals.clear();
}

bool SightMemory::checkSightMemory() const
{
    auto warn = [](const char* text) {
        kov2::DebugMessage(kov2::DTWarning, c_botMemorySource, __LINE__) << text;
        return false;
    };
    if (m_helper.size() != m_queue.size())
        return warn("Helper map and queue size mismatch");
    for (const auto& [handle, at] : m_helper) {
        bool found = false;
        for (auto it = m_queue.begin(); it != m_queue.end() && !found; ++it)
            found = it == at;
        if (!found)
            return warn("Help iterator not found in queue");
        if (at->second.handle != handle)
            return warn("Help iter infohandle mismatch");
    }
    float previous = -1.0e30f;
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->first < previous)
            return warn("Queue elements not sorted.");
        previous = it->first;
        auto named = m_helper.find(it->second.handle);
        if (named == m_helper.end() || named->second != it)
            return warn("Help iterator missing");
    }
    return true;
}

void FireMemory::add(const FireRecord& record)
{
    // The id shares its index with the record and lets update recognise the record whose copy is
    // in m_newest.
    m_records.push_back(record);
    m_ids.push_back(m_nextId++);
}

float FireMemory::decayed(const FireRecord& record, size_t index, float now)
{
    // Threat 8 at rate 0.5 counts 8 / 4 = 2 after 6 s. The index must be in range.
    return record.threat[index] / ((now - record.time) * record.decayRate + 1.0f);
}

float FireMemory::recordWindow(size_t records)
{
    return records == 0 ? 5.0f : std::min(5.0f, 60.0f / float(records));
}

float FireMemory::attackerWindow(size_t attackers)
{
    // One attacker is kept for 300 s, 10 attackers for 30 s each, and from 30 on the floor of 10 s
    // holds.
    return attackers == 0 ? 300.0f : std::max(10.0f, 300.0f / float(attackers));
}

void FireMemory::update(float now, int32_t ownKind)
{
    m_total = 0.0f;
    m_ownKind = 0.0f;
    const float window = recordWindow(m_records.size());
    std::vector<FireRecord> kept;
    std::vector<uint64_t> keptIds;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const FireRecord& record = m_records[i];
        const float weight = record.direct ? 10.0f : 1.0f;
        float sum = 0.0f;
        for (size_t k = 0; k < record.threat.size(); ++k)
            sum += decayed(record, k, now);
        m_total += weight * sum;
        if (ownKind >= 0 && size_t(ownKind) < record.threat.size())
            m_ownKind += weight * decayed(record, size_t(ownKind), now);
        auto newest = m_newest.find(record.attacker);
        if (now - record.time > window) {
            // An expired record stays while it is its attacker's newest and so keeps adding to the
            // sums above. It goes after a newer one takes its place or the attacker is dropped.
            if (newest != m_newest.end() && newest->second.first == m_ids[i]) {
                kept.push_back(record);
                keptIds.push_back(m_ids[i]);
            }
            continue;
        }
        if (newest == m_newest.end() || newest->second.second.time < record.time)
            m_newest[record.attacker] = {m_ids[i], record};
        kept.push_back(record);
        keptIds.push_back(m_ids[i]);
    }
    m_records.swap(kept);
    m_ids.swap(keptIds);

    m_attackers = 0.0f;
    const float attackerWindowNow = attackerWindow(m_newest.size());
    // Without an own kind, threat index 0 is used here. The weight of 10 for direct shots does not
    // apply to this sum.
    const size_t kind = ownKind >= 0 ? size_t(ownKind) : 0;
    for (auto it = m_newest.begin(); it != m_newest.end();) {
        if (now - it->second.second.time < attackerWindowNow) {
            if (kind < it->second.second.threat.size())
                m_attackers += decayed(it->second.second, kind, now);
            ++it;
        } else {
            it = m_newest.erase(it);
        }
    }
}

// Reads m_newest, which update fills, so a shot added since the last update is not seen yet.
bool FireMemory::getLastFireTimeFrom(int32_t attacker, float& time) const
{
    auto it = m_newest.find(attacker);
    if (it == m_newest.end()) {
        time = -1000.0f;
        return false;
    }
    time = it->second.second.time;
    return true;
}

void FireMemory::clear()
{
    m_records.clear();
    m_ids.clear();
    m_newest.clear();
    m_total = m_ownKind = m_attackers = 0.0f;
}

bool SightMemory::noteShot(uint32_t handle, int32_t slot, float damage)
{
    SightEntry* entry = find(handle);
    if (entry == nullptr)
        return false;
    SightRecord& record = entry->record;
    ++record.shots;
    record.firedAt = true;
    if (slot >= 0 && slot < SightRecord::c_weaponSlots)
        record.possibleDamage[size_t(slot)] += damage;
    return true;
}

bool SightMemory::noteHit(uint32_t handle, int32_t slot, float damage)
{
    SightEntry* entry = find(handle);
    if (entry == nullptr)
        return false;
    SightRecord& record = entry->record;
    ++record.fireCounter;
    if (slot >= 0 && slot < SightRecord::c_weaponSlots)
        record.dealtDamage[size_t(slot)] += damage;
    return true;
}

// ---- hearing ----

float hearingMissChance(const HearingChances& chances, float distance, float radius)
{
    // With the default chances, half the radius gives t = 0.5 and a miss chance of 0.08; a speed
    // factor of 0.5 halves that.
    const float t = radius > 0.0f ? distance / radius : 0.0f;
    return ((1.0f - t) * chances.nearMiss + t * chances.farMiss) * (1.0f - chances.speedFactor);
}

bool hearsNoise(const HearingChances& chances, const NoiseSource& noise, float distance, kov2::Random& random)
{
    if (noise.weaponRadius >= 0.0f && distance <= noise.weaponRadius &&
        random.nextFloat() > hearingMissChance(chances, distance, noise.weaponRadius))
        return true;
    if (!noise.mobile || noise.quietStance || noise.soundRadius < distance)
        return false;
    // soundRadius decides whether the movement can be heard at all, atSpeedRadius only how likely
    // it is.
    return random.nextFloat() > hearingMissChance(chances, distance, noise.atSpeedRadius);
}

kov2::Random& hearingRandom()
{
    static kov2::Random generator(1973207376);
    return generator;
}

bool HearingMemory::add(const HearingRecord& record)
{
    if (contains(record.handle))
        return false;
    m_helper[record.handle] = m_queue.insert(m_queue.end(), record);
    return true;
}

void HearingMemory::update(float now, const std::function<Check(HearingRecord&)>& check,
                           const std::function<bool()>& inTime)
{
    // The count is fixed at the start because checked records return to the back and would be met
    // again. Records not reached in time come first in the next call.
    for (size_t n = m_queue.size(); n > 0 && !m_queue.empty() && inTime(); --n) {
        auto it = m_queue.begin();
        HearingRecord& record = *it;
        const Check found = check(record);
        // time is the last hearing while heard, then the start of the silence. Heard at 10 and
        // found silent at 12, a record goes at the first unheard check after 42.
        if (found == HCMissing || (found == HCNotHeard && !record.heard && now - record.time > 30.0f)) {
            // The handle is read from the queue node, so the map entry must go before the node.
            m_helper.erase(record.handle);
            m_queue.erase(it);
            continue;
        }
        if (found == HCHeard) {
            record.heard = true;
            record.time = now;
        }
        else if (record.heard) {
            record.heard = false;
            record.time = now;
        }
        // Splicing keeps the helper map's iterator valid.
        m_queue.splice(m_queue.end(), m_queue, it);
    }
}

void HearingMemory::clear()
{
    m_queue.clear();
    m_helper.clear();
}

} // namespace tovi::tw
