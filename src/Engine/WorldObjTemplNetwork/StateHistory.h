/*
 * The ring of a networkable's last 16 states, in one block of the history
 * pool. The server moves the head on for each sample and never counts; a
 * client appends what it reads, dropping the oldest entry when the ring is
 * full, and empties it for a state that applies at once.
 */
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "Engine/WorldObjTemplNetwork/NetworkablePools.h"

namespace tovi::kov2::world {

template <class Entry>
class StateHistory {
    static_assert(sizeof(Entry) * c_historyEntries <= c_historyBlockSize, "a history must fit one pool block");
    static_assert(std::is_trivially_destructible_v<Entry>, "entries are dropped with their block");

public:
    static constexpr int32_t c_size = c_historyEntries;

    StateHistory() = default;
    ~StateHistory() { freeHistoryBlock(m_entries); }
    StateHistory(const StateHistory&) = delete;
    StateHistory& operator=(const StateHistory&) = delete;

    // Takes a block and constructs the entries; false, touching nothing, without one.
    bool allocate()
    {
        void* block = allocateHistoryBlock();
        if (block == nullptr)
            return false;
        freeHistoryBlock(m_entries);
        m_entries = static_cast<Entry*>(block);
        for (int32_t i = 0; i < c_size; ++i)
            new (&m_entries[i]) Entry();
        return true;
    }
    bool isAllocated() const { return m_entries != nullptr; }

    static int32_t next(int32_t index) { return (index + 1) % c_size; }
    static int32_t previous(int32_t index) { return (index + c_size - 1) % c_size; }

    Entry& at(int32_t index) { return m_entries[index]; }
    const Entry& at(int32_t index) const { return m_entries[index]; }
    Entry& newest() { return m_entries[m_head]; }
    const Entry& newest() const { return m_entries[m_head]; }
    int32_t count() const { return m_count; }
    int32_t head() const { return m_head; }
    int32_t tail() const { return m_tail; }

    // Server: the entry after the head becomes the head.
    Entry& advanceHead()
    {
        m_head = next(m_head);
        return m_entries[m_head];
    }
    // Client: entry becomes the newest, the oldest goes when the ring is full.
    void append(const Entry& entry)
    {
        if (m_count == 0) {
            restart(entry);
            return;
        }
        if (m_count == c_size) {
            m_tail = next(m_tail);
            --m_count;
        }
        ++m_count;
        m_head = next(m_head);
        m_entries[m_head] = entry;
    }
    // Client: entry becomes the only one.
    void restart(const Entry& entry)
    {
        m_head = 0;
        m_tail = 0;
        m_count = 1;
        m_entries[0] = entry;
    }

    // The ring indices of the entries around time t (older before t, newer
    // at or after it); false when t is not inside the history.
    bool findBracket(float t, int32_t& older, int32_t& newer) const
    {
        if (m_count < 2 || !(m_entries[m_tail].timeStamp <= t))
            return false;
        int32_t index = m_tail;
        for (int32_t n = 0; n < m_count; ++n, index = next(index)) {
            if (m_entries[index].timeStamp >= t) {
                if (n == 0)
                    return false;
                newer = index;
                older = previous(index);
                return true;
            }
        }
        return false;
    }

private:
    Entry* m_entries = nullptr;
    int32_t m_count = 0;
    int32_t m_head = 0;
    int32_t m_tail = 0;
};

} // namespace tovi::kov2::world
