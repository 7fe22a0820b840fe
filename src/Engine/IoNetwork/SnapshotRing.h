/*
 * The ring of a replicated manager's last N state snapshots (the score and
 * the spawn groups keep one each). The server moves the current snapshot on
 * for each sample and compares it with the one before to build its change
 * mask; a client moves on for each read, the new snapshot a copy of the one
 * before so that values the read leaves out keep theirs, and counts what it
 * holds.
 */
#pragma once

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>

namespace tovi::kov2::io {

template <class Snapshot, int N>
class SnapshotRing {
public:
    // N zeroed snapshots, the ring empty; false without memory.
    bool allocate()
    {
        m_entries.reset(new (std::nothrow) Snapshot[N]());
        m_count = 0;
        m_current = 0;
        m_oldest = 0;
        return m_entries != nullptr;
    }
    bool isAllocated() const { return m_entries != nullptr; }

    // Null before allocate.
    const Snapshot* current() const { return m_entries != nullptr ? &m_entries[m_current] : nullptr; }
    int count() const { return m_count; }

    // Server: the next snapshot becomes the current one, to be filled; the
    // one before (previous()) stays as it was.
    Snapshot& advance()
    {
        m_current = (m_current + 1) % N;
        return m_entries[m_current];
    }
    const Snapshot& previous() const { return m_entries[(m_current + N - 1) % N]; }

    // Client: the snapshot a read fills. A reset empties the ring and takes
    // the first entry as it stands; otherwise the next one starts as a copy
    // of the current one, the oldest dropped when the ring is full.
    Snapshot& advanceForRead(bool reset)
    {
        if (reset)
            m_count = 0;
        if (m_count == 0) {
            m_current = 0;
            m_oldest = 0;
            m_count = 1;
            return m_entries[0];
        }
        if (m_count == N) {
            m_oldest = (m_oldest + 1) % N;
            m_count = N - 1;
        }
        const int previous = m_current;
        m_current = (m_current + 1) % N;
        ++m_count;
        std::copy(std::begin(m_entries[previous]), std::end(m_entries[previous]), std::begin(m_entries[m_current]));
        return m_entries[m_current];
    }

private:
    std::unique_ptr<Snapshot[]> m_entries;
    int m_count = 0;
    int m_current = 0;
    int m_oldest = 0;
};

} // namespace tovi::kov2::io
