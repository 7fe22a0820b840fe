/*
 * Tone pools: the tones of one sample line, shared by every patch player
 * that plays that sample with the same 3D, loop and streaming flags. A pool
 * hands out tone ids, starts tones in free slots, grows up to its maximum
 * and, when full, lets the farthest tone (looping samples) or the oldest
 * (one-shots) give way. Started tones ask their context's voice manager
 * for a voice at the pool's next update. Main thread only:
 *
 *     ToneBuffer pool(context);              // the engine's ToneContext
 *     pool.init({"shot.wav", true, false, false});
 *     int id = pool.newTone();
 *     pool.getTone(id)->setPosition(where);
 *     pool.play(id);
 *     // each sound update: pool.update(); voice update; pool.updateStates();
 */
#pragma once

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TWSoundEngine/ToneStream.h"

namespace tovi::tw::sound {

struct ToneBufferKey {
    std::string name;
    bool is3d = false;
    bool loop = false;
    bool streaming = false;
};

// A max-heap of {tone id, distance}: the farthest on top, ties to the larger
// id. Pushing into a full heap first drops its top.
class DistanceHeap {
public:
    struct Entry {
        int id;
        float distance;
    };
    void setCapacity(size_t capacity) { m_capacity = capacity; }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const Entry& top() const { return m_entries.front(); }
    void pop();
    void popAll() { m_entries.clear(); }
    void push(const Entry& entry);

private:
    std::vector<Entry> m_entries;
    size_t m_capacity = 0; // 0: unbounded
};

class ToneBuffer {
public:
    explicit ToneBuffer(ToneContext& context) : m_context(context) {}
    ~ToneBuffer();
    ToneBuffer(const ToneBuffer&) = delete;
    ToneBuffer& operator=(const ToneBuffer&) = delete;

    // Loads the first tone and the spare; false when the sample does not load.
    bool init(const ToneBufferKey& key);
    // A new tone id to configure through getTone and start with play; 0
    // without tones.
    int newTone();
    ToneStream* getTone(int id);
    // Where the next ids continue from (after the given one).
    void setLastToneId(int id) { m_lastToneId = id; }
    void play(int id);
    // Starts a confirmed tone and asks voices for the tones started.
    void update();
    // After the voice update: finished tones give their slots back.
    void updateStates();
    void stop(int id);
    void stopAll();
    // 0 means 8; a change stops every tone.
    void setMaxTones(unsigned count);
    unsigned getMaxTones() const { return m_maxTones; }
    const ToneBufferKey& getKey() const { return m_key; }
    int getPlayingCount() const;
    bool hasActiveTones() const { return !m_virtualTones.empty(); }
    ToneStream* getToneAt(size_t index) const { return index < m_tones.size() ? m_tones[index].get() : nullptr; }
    void setFlags(int flags);
    void setLocation(int location);

private:
    std::unique_ptr<ToneStream> newPoolTone() const;
    void startPending();
    void startInSlot(int slot, float distance);
    void allocateStealTone(float distance);
    void updatePriorities();
    void reportBug(int line, const char* expression, const char* where) const;

    ToneContext& m_context;
    std::unique_ptr<ToneStream> m_spare;
    bool m_triggerPending = false;
    bool m_triggerConfirmed = false;
    ToneBufferKey m_key;
    std::vector<std::unique_ptr<ToneStream>> m_tones;
    unsigned m_maxTones = 8;
    int m_lastToneId = 0;
    std::vector<int> m_freeSlots; // a stack
    std::map<int, int> m_virtualTones; // tone id -> slot
    std::set<int> m_awaitingVoice;
    DistanceHeap m_heap;
    std::list<int> m_timeList; // newest first
    std::map<int, std::list<int>::iterator> m_timePriorityMap;
    int m_flags = 0;
    int m_location = 0;
};

// From the listener to the tone; 0 without a listener.
float toneDistance(const ToneStream& tone);

} // namespace tovi::tw::sound
