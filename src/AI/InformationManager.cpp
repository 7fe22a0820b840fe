#include "AI/InformationManager.h"

#include <new>

#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

InformationManager* informationManager = nullptr;

// Entry i (1-based) is m_entries[i - 1]; every entry starts free, chained in order.
InformationManager::InformationManager() : m_entries(AI::checkPointer(new (std::nothrow) Entry[c_entryCount]))
{
    if (m_entries == nullptr)
        return;
    for (uint32_t i = 1; i <= c_entryCount; ++i)
        m_entries[i - 1] = Entry{nullptr, static_cast<uint16_t>(i < c_entryCount ? i + 1 : 0), 0};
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
    uint32_t handle = uint32_t(index) | uint32_t(entry.serial) << 16;
    entry.record = record;
    if (m_lastFree == index) {
        m_firstFree = 0;
        m_lastFree = 0;
    } else {
        m_firstFree = entry.nextFree;
    }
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
    if (m_lastFree != 0)
        m_entries[size_t(m_lastFree - 1)].nextFree = index;
    else
        m_firstFree = index;
    m_lastFree = index;
}

} // namespace tovi::tw
