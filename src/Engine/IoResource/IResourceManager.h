/*
 * The resource manager keeps the device data of loadable resources (such as
 * textures) under a memory limit. Owners register their resources, report
 * how urgently each is wanted every frame, and call update once per frame
 * with the frame's loading budget; the manager ranks the resources by how
 * recently and how urgently they were used, unloads the lowest-ranked when
 * the loaded bytes pass the limit, and reloads lost ones, highest rank first,
 * asynchronously where the resource supports it:
 *
 *     io::resourceManager->addResource(texture, 0);
 *     io::resourceManager->updatePriority(texture, 0.8f);   // while drawing
 *     io::resourceManager->update(0.005f);                  // once per frame
 *     io::resourceManager->removeResource(texture);         // before destroying it
 *
 * The manager holds no reference on a resource.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/IBase.h"
#include "Engine/IoFile/IStream.h"

namespace tovi::kov2 {

// What the manager calls on a resource; the owner implements it.
class IResource : public IBase {
public:
    static constexpr uint32_t c_iid = 0x7d3e21fc;

    // Begins loading the data; null when it cannot start.
    virtual IAsyncRequest* startLoad() = 0;
    // Completes a load from a finished request.
    virtual void finishLoad(IAsyncRequest* request) = 0;
    // Drops the data; true when it did.
    virtual bool unload() = 0;
    virtual std::string getName() = 0;
    // Bytes the resource takes when loaded.
    virtual uint32_t getSize() = 0;
    // Whether a load may be started now.
    virtual bool canLoad() = 0;
    // True while the data is not in memory.
    virtual bool isLost() = 0;

protected:
    ~IResource() = default;
};

class IResourceManager : public IBase {
public:
    static constexpr uint32_t c_iid = 0x90c80ffd;

    // Keeps the largest priority reported since the last update.
    virtual void updatePriority(IResource* resource, float priority) = 0;
    virtual void update(float timeBudget) = 0;
    // kind 0 or 1 take part in the ranking (1 ranks above 0).
    virtual void addResource(IResource* resource, int kind) = 0;
    virtual void removeResource(IResource* resource) = 0;
    virtual void unloadAll() = 0;
    virtual void setMemoryLimit(uint32_t kilobytes) = 0;
    virtual uint32_t getMemoryLimit() = 0;
    // One Info message per resource, highest rank first.
    virtual void printPriorityList() = 0;
    virtual void setUpdateOnAdd(bool update) = 0;
    virtual bool getUpdateOnAdd() = 0;

protected:
    ~IResourceManager() = default;
};

class IResourceStatistics : public IBase {
public:
    static constexpr uint32_t c_iid = 0x8b578bfd;

    virtual uint32_t getResourceCount() = 0;
    virtual uint32_t getTotalSize() = 0;
    virtual uint32_t getLoadedCount() = 0;
    virtual uint32_t getLoadedSize() = 0;

protected:
    ~IResourceStatistics() = default;
};

namespace io {
// The singleton "ResourceManager".
extern IResourceManager* resourceManager;
} // namespace io

} // namespace tovi::kov2
