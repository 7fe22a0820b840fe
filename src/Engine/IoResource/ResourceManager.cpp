/*
 * Keeps registered resources ranked and their loaded bytes in check, with at most one unfinished
 * load held between updates. An update completes the pending load, recounts sizes, sorts, unloads
 * from the back of the list and loads lost entries from the front. Priorities reported between
 * updates feed that ranking and are reset once the pass ends.
 */
#include "Engine/IoResource/ResourceManager.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/IoConsoleMethods.h"
#include "Engine/Io/System.h"

namespace tovi::kov2 {

namespace io {
IResourceManager* resourceManager = nullptr;
}

namespace {

const char* const c_resourceManagerSource = "Engine\\IoResource\\ResourceManager";

// Handed to the console bindings as a function because they are built during static
// initialization, when the pointer may still be null.
IResourceManager* activeResourceManager() { return io::resourceManager; }

ConsoleObjectScope s_scope("ResourceManager", c_fullAccess);
auto s_memoryLimit = consoleInstanceProperty(ioConsoleMethods(), "memoryLimit", &activeResourceManager,
                                             &IResourceManager::getMemoryLimit, &IResourceManager::setMemoryLimit);
auto s_printList = consoleInstanceCommand(ioConsoleMethods(), "tempPrintPriorityList", &activeResourceManager,
                                          [](IResourceManager& manager) { manager.printPriorityList(); });

} // namespace

ResourceManager::~ResourceManager() { clearPending(); }

// Gives up both references of the pending load. The two pointers are set and cleared as a pair, so
// testing m_pendingRequest alone tells whether a load is pending.
void ResourceManager::clearPending()
{
    if (m_pendingRequest != nullptr)
        m_pendingRequest->release();
    if (m_pendingResource != nullptr)
        m_pendingResource->release();
    m_pendingRequest = nullptr;
    m_pendingResource = nullptr;
}

// Compares kind first, then zero against nonzero priority, then lastUsed, and priority only as the
// last tie-break. With equal kinds, priority 0.8 last used at 7 ranks below priority 0.2 last used
// at 9, because 7 < 9 decides first.
bool ResourceManager::ranksBelow(const Entry& a, const Entry& b)
{
    if (a.kind == 0 && b.kind == 1)
        return true;
    if (a.kind == 1 && b.kind == 0)
        return false;
    // A priority of zero ranks above every other priority.
    if (b.priority == 0 && a.priority != 0)
        return true;
    if (a.priority == 0 && b.priority != 0)
        return false;
    if (a.priority == 0)
        return a.lastUsed < b.lastUsed;
    if (a.lastUsed != b.lastUsed)
        return a.lastUsed < b.lastUsed;
    return a.priority < b.priority;
}

// Puts the highest rank first by calling ranksBelow with swapped arguments. Sorting a std::list
// relinks nodes, so the iterators in m_index stay valid.
void ResourceManager::sortByRank()
{
    // A merge sort: entries ranking equal keep their order, and an odd kind
    // (outside 0 and 1) cannot make it misbehave.
    m_entries.sort([](const Entry& a, const Entry& b) { return ranksBelow(b, a); });
}

// Stamps the entry with the current counter even when the reported priority is not a new maximum.
// Resources that are not registered are ignored.
void ResourceManager::updatePriority(IResource* resource, float priority)
{
    auto it = m_index.find(resource);
    if (it == m_index.end())
        return;
    Entry& entry = *it->second;
    if (priority > entry.priority)
        entry.priority = priority;
    entry.lastUsed = m_updateCounter;
}

// Walks from the lowest rank upwards, so the list must already be sorted. A false result does not
// undo anything: entries unloaded on the way stay unloaded.
bool ResourceManager::unloadBytes(int64_t bytes, const Entry* bar)
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        Entry& entry = *it;
        // The bar entry itself also stops the walk, since an entry never ranks below itself; a
        // resource is thus not unloaded to make room for its own load.
        if (bar != nullptr && !ranksBelow(entry, *bar))
            return false;
        if (!entry.resource->isLost()) {
            uint32_t size = entry.resource->getSize();
            bool unloaded = entry.resource->unload();
            DebugMessage(DTDebug, c_resourceManagerSource, __LINE__)
                << "Unloading resource: " << entry.name << "\" (priority: " << entry.priority << ", size: " << size
                << "), tmpResult: " << (unloaded ? 1 : 0);
            if (unloaded) {
                --m_loadedCount;
                m_loadedBytes -= size;
                bytes -= size;
            }
        }
        // The test is strict: if 100 bytes are asked for and an entry of 100 is unloaded, bytes is
        // 0 and the walk goes on to the next entry.
        if (bytes < 0)
            return true;
    }
    return false;
}

void ResourceManager::update(float timeBudget)
{
    // Taken before the pending load is completed, so the time spent in finishLoad counts against
    // the budget.
    double start = io::getTime();
    if (m_pendingRequest != nullptr) {
        // While the request runs the whole pass is skipped: priorities keep accumulating and the
        // update counter stands still.
        if (!m_pendingRequest->isDone())
            return;
        m_pendingResource->finishLoad(m_pendingRequest);
        clearPending();
    }

    // Counted afresh on every pass, because an owner has no call for reporting that its resource
    // was lost or changed size.
    m_loadedCount = 0;
    m_totalBytes = 0;
    m_loadedBytes = 0;
    for (const Entry& entry : m_entries) {
        uint32_t size = entry.resource->getSize();
        m_totalBytes += size;
        if (!entry.resource->isLost()) {
            m_loadedBytes += size;
            ++m_loadedCount;
        }
    }
    sortByRank();

    int64_t limit = static_cast<int64_t>(m_memoryLimit);
    if (m_loadedBytes > limit)
        unloadBytes(m_loadedBytes - limit, nullptr);

    for (Entry& entry : m_entries) {
        IResource* resource = entry.resource;
        if (!resource->isLost())
            continue;
        // With 900 bytes loaded, a size of 200 and a limit of 1000, need is 100, to be freed from
        // lower-ranked entries. Zero or less means the resource fits already. If too little can be
        // freed, the pass ends.
        int64_t need = m_loadedBytes + resource->getSize() - limit;
        if (need > 0 && !unloadBytes(need, &entry))
            break;
        if (!resource->canLoad())
            continue;
        IAsyncRequest* request = resource->startLoad();
        if (request == nullptr) {
            DebugMessage(DTDebug, c_resourceManagerSource, __LINE__)
                << "Error starting async load of resource \"" << entry.name << "\"";
            break;
        }
        // An unfinished request ends the pass. The resource is referenced because its owner may
        // remove and release it before a later update completes the load.
        if (!request->isDone()) {
            // The request's reference from startLoad goes to the holder.
            resource->addRef();
            m_pendingResource = resource;
            m_pendingRequest = request;
            break;
        }
        resource->finishLoad(request);
        request->release();
        ++m_loadedCount;
        m_loadedBytes += resource->getSize();
        // Checked only after a completed load, so even a budget of 0 lets one load through.
        if (io::getTime() - start >= timeBudget)
            break;
    }

    // updatePriority keeps the maximum, so without this reset an old peak would hold on forever.
    for (Entry& entry : m_entries)
        entry.priority = 0;
    ++m_updateCounter;
}

void ResourceManager::addResource(IResource* resource, int kind)
{
    if (resource == nullptr) {
        DebugMessage(DTAssert, c_resourceManagerSource, __LINE__, "resource != 0");
        return;
    }
    m_entries.push_back({resource, resource->getName(), 0.0f, 0, kind});
    m_index[resource] = std::prev(m_entries.end());
    // The large budget leaves the other conditions in update, such as the memory limit or an
    // unfinished request, to end the pass.
    if (m_updateOnAdd)
        update(1024.0f);
}

void ResourceManager::removeResource(IResource* resource)
{
    auto it = m_index.find(resource);
    if (it == m_index.end())
        return;
    m_index.erase(it);
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (entry->resource == resource) {
            m_entries.erase(entry);
            break;
        }
    }
}

void ResourceManager::unloadAll()
{
    for (auto& [resource, entry] : m_index)
        resource->unload();
}

void ResourceManager::printPriorityList()
{
    // Priorities may have been reported since the last update, so the order is renewed before
    // printing.
    sortByRank();
    for (const Entry& entry : m_entries) {
        DebugMessage message(DTInfo, c_resourceManagerSource, __LINE__);
        message << "Resource: ";
        if (entry.resource->isLost())
            message << "LOST: ";
        message << "\"" << entry.name << "\", lastUsed: " << entry.lastUsed << ", priority: " << entry.priority
                << ", size: " << entry.resource->getSize();
    }
}

} // namespace tovi::kov2
