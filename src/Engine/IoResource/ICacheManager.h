/*
 * Cache files: ordinary files under "Cache/" with the extension ".cache",
 * reached through the file manager, whose content belongs to their user. The
 * cache manager only builds the path ("Cache/" + name + ".cache"), creates,
 * opens, tests and deletes:
 *
 *     INonlinearStream* out = io::cacheManager->createCacheFile("tex1");
 *     IAsyncStream* in = io::cacheManager->openCacheFile("tex1");
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/IBase.h"
#include "Engine/IoFile/IFileSystem.h"
#include "Engine/IoFile/IStream.h"

namespace tovi::kov2 {

class ICacheManager : public IBase {
public:
    static constexpr uint32_t c_iid = 0x485d1efe;

    // Created or truncated for writing; null for an empty name or a failure.
    virtual INonlinearStream* createCacheFile(const std::string& name) = 0;
    // Opened for reading with asynchronous transfers; null when missing.
    virtual IAsyncStream* openCacheFile(const std::string& name) = 0;
    virtual bool cacheFileExists(const std::string& name) = 0;
    virtual void deleteCacheFile(const std::string& name) = 0;
    virtual void clearCache() = 0;
    // The file system cache files go through (the file manager by default).
    virtual void setFileSystem(IFileSystem* fileSystem) = 0;

protected:
    ~ICacheManager() = default;
};

namespace io {
// The singleton "CacheManager".
extern ICacheManager* cacheManager;
} // namespace io

} // namespace tovi::kov2
