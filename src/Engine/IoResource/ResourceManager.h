/*
 * The resource managers: the standard one ("tovi.kov2.io.ResourceManager.Standard"),
 * which ranks, unloads and reloads (IResourceManager.h), and the null one
 * ("tovi.kov2.io.ResourceManager.Null"), the singleton's default, which only
 * keeps its memory-limit setting.
 */
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "Engine/IoResource/IResourceManager.h"

namespace tovi::kov2 {

// Ranks and reloads through a list of entries and a map that finds an entry by its resource.
// Resources are borrowed, so an owner must remove its resource before destroying it; only a
// pending load holds a reference.
class ResourceManager final : public RefCounted<IResourceManager, IResourceStatistics> {
public:
    static constexpr uint32_t c_classId = 0x209aecff;
    static constexpr const char* c_className = "tovi.kov2.io.ResourceManager.Standard";

    ResourceManager() = default;
    ~ResourceManager() override;
    // A copy would hold iterators into the other object's list and release the same pending
    // references a second time.
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    void updatePriority(IResource* resource, float priority) override;
    void update(float timeBudget) override;
    void addResource(IResource* resource, int kind) override;
    void removeResource(IResource* resource) override;
    void unloadAll() override;
    // Stored in bytes and widened before multiplying: 4194304 kilobytes become 4294967296 bytes,
    // which would wrap to 0 in 32 bits.
    void setMemoryLimit(uint32_t kilobytes) override { m_memoryLimit = uint64_t(kilobytes) * 1024; }
    uint32_t getMemoryLimit() override { return static_cast<uint32_t>(m_memoryLimit / 1024); }
    void printPriorityList() override;
    void setUpdateOnAdd(bool update) override { m_updateOnAdd = update; }
    bool getUpdateOnAdd() override { return m_updateOnAdd; }

    // Read from the list itself, while the three figures below come from the last recount in
    // update, adjusted by its loads and unloads.
    uint32_t getResourceCount() override { return static_cast<uint32_t>(m_entries.size()); }
    uint32_t getTotalSize() override { return static_cast<uint32_t>(m_totalBytes); }
    uint32_t getLoadedCount() override { return static_cast<uint32_t>(m_loadedCount); }
    uint32_t getLoadedSize() override { return static_cast<uint32_t>(m_loadedBytes); }

    uint32_t getUpdateCounter() const { return m_updateCounter; }
    bool hasPendingLoad() const { return m_pendingRequest != nullptr; }

private:
    struct Entry {
        IResource* resource;
        std::string name;
        float priority;
        // Value of m_updateCounter at the latest updatePriority call, or 0 if there has been none.
        uint32_t lastUsed;
        int kind;
    };
    using EntryList = std::list<Entry>;

    static bool ranksBelow(const Entry& a, const Entry& b);
    void sortByRank();
    // Frees at least bytes (more than asked) from the lowest ranks up; with a
    // bar, only from entries ranked below it.
    bool unloadBytes(int64_t bytes, const Entry* bar);
    void clearPending();

    EntryList m_entries;
    // Holds list iterators, which survive sorting and the removal of other entries; an entry and
    // its key must be removed together.
    std::map<IResource*, EntryList::iterator> m_index;
    uint32_t m_updateCounter = 0;
    int64_t m_loadedCount = 0;
    // Byte sums are signed and 64 bits wide so that differences from the limit can go negative;
    // the getters narrow them to 32 bits.
    int64_t m_totalBytes = 0;
    int64_t m_loadedBytes = 0;
    // Both pending pointers are null or both are set, and each then holds one reference that
    // clearPending releases.
    IResource* m_pendingResource = nullptr;
    IAsyncRequest* m_pendingRequest = nullptr;
    // In bytes: getMemoryLimit reports this default as 51200000 / 1024 = 50000 kilobytes.
    uint64_t m_memoryLimit = 51200000;
    bool m_updateOnAdd = false;
};

class NullResourceManager final : public RefCounted<IResourceManager> {
public:
    static constexpr uint32_t c_classId = 0x67e0cefe;
    static constexpr const char* c_className = "tovi.kov2.io.ResourceManager.Null";

    void updatePriority(IResource*, float) override {}
    void update(float) override {}
    void addResource(IResource*, int) override {}
    void removeResource(IResource*) override {}
    void unloadAll() override {}
    void setMemoryLimit(uint32_t kilobytes) override { m_memoryLimit = kilobytes; }
    uint32_t getMemoryLimit() override { return m_memoryLimit; }
    void printPriorityList() override {}
    void setUpdateOnAdd(bool) override {}
    bool getUpdateOnAdd() override { return false; }

private:
    // Kept in kilobytes without conversion; the default equals what the standard manager reports.
    uint32_t m_memoryLimit = 50000;
};

} // namespace tovi::kov2
