/*
 * Hands out 32-bit handles for record pointers from one fixed table whose free entries form a
 * linked queue: adding takes the head, removing appends to the tail. Lookup, replacement and
 * removal all pass through liveEntry, which compares the handle's serial with the entry's. Removal
 * advances that serial, so the handle just removed no longer resolves.
 */
#include "AI/InformationManager.h"

#include <cstdlib>

#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

InformationManager* informationManager = nullptr;

void InformationManager::FreeEntries::operator()(Entry* entries) const { std::free(entries); }

// Entry i (1-based) is m_entries[i - 1]; every entry starts free, chained in
// order. Zeroed entries are free entries with serial 0; the chain through
// the entries not yet handed out is implied (m_neverUsed).
InformationManager::InformationManager()
    : m_entries(AI::checkPointer(static_cast<Entry*>(std::calloc(c_entryCount, sizeof(Entry)))))
{
    // With both list ends left at 0, addInformation returns 0 and liveEntry returns null, so no
    // method touches the missing table.
    if (m_entries == nullptr)
        return;
    m_firstFree = 1;
    m_lastFree = int32_t(c_entryCount);
}

InformationManager::~InformationManager() = default;

uint32_t InformationManager::addInformation(Information* record)
{
    int32_t index = m_firstFree;
    if (index <= 0)
        return 0;
    Entry& entry = m_entries[size_t(index - 1)];
    // Index 1 with serial 2 gives 0x00020001. The index is at least 1, so a handle made here
    // cannot be the 0 that means none.
    uint32_t handle = uint32_t(index) | uint32_t(entry.serial) << 16;
    entry.record = record;
    if (m_lastFree == index) {
        m_firstFree = 0;
        m_lastFree = 0;
    } else if (index == m_neverUsed && index < int32_t(c_entryCount)) {
        // An entry not yet handed out still has nextFree 0 from calloc, so its successor is
        // computed. Entry 65535 reads its stored link instead, because removed entries may already
        // be queued behind it.
        m_firstFree = index + 1;
    } else {
        m_firstFree = entry.nextFree;
    }
    if (index == m_neverUsed)
        ++m_neverUsed;
    return handle;
}

InformationManager::Entry* InformationManager::liveEntry(uint32_t handle) const
{
    uint32_t index = handle & 0xFFFFu;
    if (index == 0 || m_entries == nullptr)
        return nullptr;
    Entry& entry = m_entries[index - 1];
    return entry.serial == uint16_t(handle >> 16) ? &entry : nullptr;
}

Information* InformationManager::getInformation(uint32_t handle) const
{
    Entry* entry = liveEntry(handle);
    return entry != nullptr ? entry->record : nullptr;
}

void InformationManager::setInformation(uint32_t handle, Information* record)
{
    Entry* entry = liveEntry(handle);
    if (entry == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, "AI\\InformationManager", __LINE__, "false");
        return;
    }
    entry->record = record;
}

void InformationManager::removeInformation(uint32_t handle)
{
    Entry* entry = liveEntry(handle);
    if (entry == nullptr)
        return;
    auto index = static_cast<uint16_t>(handle & 0xFFFFu);
    ++entry->serial;
    entry->record = nullptr;
    entry->nextFree = 0;
    // The old tail must link to this entry before m_lastFree moves on; with an empty queue the
    // entry becomes the head as well.
    if (m_lastFree != 0)
        m_entries[size_t(m_lastFree - 1)].nextFree = index;
    else
        m_firstFree = index;
    m_lastFree = index;
}

} // namespace tovi::tw
