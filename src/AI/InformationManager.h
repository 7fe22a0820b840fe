/*
 * The AI's handle table: AI code refers to its knowledge records
 * (Information) by 32-bit handles instead of pointers, so that a record can
 * be unregistered and deleted while handles to it are still held; a stale
 * handle then resolves to null.
 *
 *     uint32_t handle = informationManager->addInformation(record);   // 0 when full
 *     Information* info = informationManager->getInformation(handle);  // null when stale
 *     informationManager->removeInformation(handle);                   // then delete the record
 *
 * A handle is the 1-based entry index (low 16 bits) and the entry's serial
 * (high 16 bits); 0 means none. Freed entries queue at the tail of the free
 * list, so an entry comes back only after every other free one was used.
 * The manager does not own the records. Main thread only.
 */
#pragma once

#include <cstdint>
#include <memory>

namespace tovi::tw {

class Information;

class InformationManager {
public:
    static constexpr uint32_t c_entryCount = 65535;

    InformationManager();
    ~InformationManager();
    InformationManager(const InformationManager&) = delete;
    InformationManager& operator=(const InformationManager&) = delete;

    // The new handle, or 0 (nothing stored) when every entry is in use.
    uint32_t addInformation(Information* record);
    // The record of a live handle (which may be null); null otherwise.
    Information* getInformation(uint32_t handle) const;
    // Replaces the record of a live handle; any other handle is reported.
    void setInformation(uint32_t handle, Information* record);
    // Frees the entry of a live handle; stale and 0 handles are ignored.
    void removeInformation(uint32_t handle);
    // Whether the handle names an entry in use (its record may be null).
    bool isLive(uint32_t handle) const { return liveEntry(handle) != nullptr; }

private:
    struct Entry {
        Information* record;
        uint16_t nextFree;
        uint16_t serial;
    };

    struct FreeEntries {
        void operator()(Entry* entries) const;
    };

    // The entry of a live handle, or null.
    Entry* liveEntry(uint32_t handle) const;

    // Zeroed by the system as it is touched: the 1 MiB table is resident only
    // as far as entries were handed out.
    std::unique_ptr<Entry[], FreeEntries> m_entries;
    int32_t m_firstFree = 0;
    int32_t m_lastFree = 0;
    // Entries from here on were never handed out: each is free and followed
    // by the next (the last one's successor is stored, as a freed entry's).
    int32_t m_neverUsed = 1;
};

// The one manager; AI.kill deletes it and AI.reset makes a new one.
extern InformationManager* informationManager;

} // namespace tovi::tw
