/*
 * What a bot keeps of the world between its sensings: the sight cone cycle
 * with its direction timers, the sight memory (a record per remembered
 * object, refreshed round-robin in the order of the last check), the
 * hearing memory with its chance test, and the fire records with the
 * danger sums taken from them.
 *
 *     SightMemory sight;
 *     sight.recordSighting(handle, aimPoint, -1, worldPoint, now);
 *     sight.dropSide(botSide, sideOf);   // friendly objects leave
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

#include "AIKnowledge/BotMemoryRecords.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2 {
class Random;
}

namespace tovi::tw {

// The three view cones that cover successive depth bands of the view
// distance, set 1 for an obstructed view.
struct SightCone {
    float fieldOfView;   // radians
    float turnThreshold; // cos(fieldOfView / 4)
    float nearFraction;
    float farFraction;
};
const SightCone& sightCone(bool narrow, int32_t cone);

// The cone cycle of one bot: which cone the next collection looks through.
class SightConeCycle {
public:
    // A completed cycle moves to the next cone; a view turned beyond a
    // quarter of that cone's field (dot of the old and new forward axes)
    // restarts at the widest cone. Returns the cone to look through.
    int32_t nextCone(bool narrow, float forwardDot);
    int32_t getCone() const { return m_cone; }
    void reset() { m_cone = 0; }

    // How many line tests a candidate of that radius at that distance gets.
    static int32_t testCount(float radius, float distance);

private:
    int32_t m_cone = 2;
};

// Eight timers counting the time since the bot last looked into each
// horizontal sector: 0..3 around the diagonals, 4..7 around the axes.
class DirectionTimers {
public:
    // Adds the time since the last update and lowers the sectors the view
    // (forward x, z) covers with the given half angle.
    void update(double now, float forwardX, float forwardZ, float halfAngle);
    float get(uint32_t index) const;
    void reset(uint32_t index);

private:
    std::array<float, 8> m_timers{};
    double m_lastUpdate = -100.0;
};

// One remembered object of the sight memory.
struct SightEntry {
    uint32_t handle = 0;
    SightRecord record;
    int32_t partIndex = -1;
    float outOfSightTime = 0.0f;
    kov2::Vec3 worldPosition{0.0f, 0.0f, 0.0f};
};

class SightMemory {
public:
    using Queue = std::multimap<float, SightEntry>;

    // A new object is remembered in sight; one out of sight comes back in
    // sight with the new point and moves to the back; one in sight is kept.
    void recordSighting(uint32_t handle, const kov2::Vec3& aimPoint, int32_t partIndex,
                        const kov2::Vec3& worldPosition, float now);
    const SightEntry* find(uint32_t handle) const;
    SightEntry* find(uint32_t handle);
    // The refresh's verdict: visible puts it in sight, otherwise it goes out
    // of sight; one already out of sight is forgotten unless it is big and
    // left sight at most 60 s ago. The entry moves to the back when kept.
    void refresh(uint32_t handle, bool visible, bool big, float now);
    void forget(uint32_t handle);
    // The fire simulation's bookkeeping: a shot with the weapon slot that
    // could do the damage, and a hit that did it. A slot outside 0..7
    // counts the shot or hit alone. False without a record of the handle.
    bool noteShot(uint32_t handle, int32_t slot, float damage);
    bool noteHit(uint32_t handle, int32_t slot, float damage);
    // Forgets the objects of the side and sorts the rest into enemies (side
    // not 0) and neutrals; objects whose side is unknown (sideOf false) stay unlisted.
    void rebuildLists(int32_t ownSide, const std::function<bool(uint32_t, int32_t&)>& sideOf);
    const std::vector<uint32_t>& getEnemies() const { return m_enemies; }
    const std::vector<uint32_t>& getNeutrals() const { return m_neutrals; }
    // The handles in check order, oldest first.
    std::vector<uint32_t> checkOrder() const;
    size_t size() const { return m_queue.size(); }
    void clear();
    // The consistency check: false (with a Warning) on any mismatch.
    bool checkSightMemory() const;

private:
    Queue m_queue;
    std::unordered_map<uint32_t, Queue::iterator> m_helper;
    std::vector<uint32_t> m_enemies;
    std::vector<uint32_t> m_neutrals;
};

// Hearing's chance test. A noise within its radius is heard when a draw of
// the hearing generator beats the chance to miss it, which runs from the
// near miss chance next to the noise to the far one at its edge, times
// (1 - the hearer's speed factor).
struct HearingChances {
    float nearMiss = 0.01f;
    float farMiss = 0.15f;
    float speedFactor = 0.0f;
};

// What a noise maker gives away now.
struct NoiseSource {
    // The current weapon's sound radius while its last shot is under 3 s old; below 0 for none.
    float weaponRadius = -1.0f;
    bool mobile = false;
    // A crouching or lying soldier makes no movement noise.
    bool quietStance = false;
    float soundRadius = 0.0f;
    // The radius at speed of its mobile template: the scale of the movement noise.
    float atSpeedRadius = 100.0f;
};

// A radius of 0 counts the noise as next to the hearer (no division).
float hearingMissChance(const HearingChances& chances, float distance, float radius);
// The weapon first; when it was not heard, the movement.
bool hearsNoise(const HearingChances& chances, const NoiseSource& noise, float distance, kov2::Random& random);
// The generator the hearing tests of all bots share.
kov2::Random& hearingRandom();

struct HearingRecord {
    uint32_t handle = 0;
    kov2::Vec3 position{0.0f, 0.0f, 0.0f};
    bool heard = false;
    float time = 0.0f;
};

// The heard objects in check order, oldest first, one record per handle.
class HearingMemory {
public:
    // What a check of a record's object found.
    enum Check { HCMissing, HCHeard, HCNotHeard };

    bool contains(uint32_t handle) const { return m_helper.count(handle) != 0; }
    // A new record at the back; false (nothing changed) when the handle has one.
    bool add(const HearingRecord& record);
    // Checks each record once from the front while inTime says so: a
    // missing object is forgotten; a heard one is heard now (check may set
    // the position); one not heard goes quiet, and one quiet for more than
    // 30 s is forgotten. Checked records move to the back.
    void update(float now, const std::function<Check(HearingRecord&)>& check, const std::function<bool()>& inTime);
    const std::list<HearingRecord>& getRecords() const { return m_queue; }
    size_t size() const { return m_queue.size(); }
    void clear();

private:
    std::list<HearingRecord> m_queue;
    std::unordered_map<uint32_t, std::list<HearingRecord>::iterator> m_helper;
};

// The shots at a bot and the danger they pose.
class FireMemory {
public:
    void add(const FireRecord& record);
    // Sums the danger at now for the bot's own physical kind (-1 for none)
    // and drops the records and attackers whose windows passed.
    void update(float now, int32_t ownKind);
    const std::vector<FireRecord>& getRecords() const { return m_records; }
    float getTotalDanger() const { return m_total; }
    float getOwnKindDanger() const { return m_ownKind; }
    float getAttackerDanger() const { return m_attackers; }
    size_t getAttackerCount() const { return m_newest.size(); }
    bool getLastFireTimeFrom(int32_t attacker, float& time) const;
    void clear();

    static float decayed(const FireRecord& record, size_t index, float now);
    // How long a record counts with that many records, and an attacker with that many attackers.
    static float recordWindow(size_t records);
    static float attackerWindow(size_t attackers);

private:
    std::vector<FireRecord> m_records;
    std::vector<uint64_t> m_ids;
    uint64_t m_nextId = 0;
    // attacker -> {id, record} of its newest record
    std::map<int32_t, std::pair<uint64_t, FireRecord>> m_newest;
    float m_total = 0.0f;
    float m_ownKind = 0.0f;
    float m_attackers = 0.0f;
};

} // namespace tovi::tw
