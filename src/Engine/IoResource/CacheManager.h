/*
 * The cache managers: the standard one ("tovi.kov2.io.CacheManager.Standard"),
 * which serves "Cache/" + name + ".cache" through a file system (the file
 * manager unless one was set), and the null one ("tovi.kov2.io.CacheManager.Null"),
 * the singleton's default, which answers null or false to everything.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoResource/ICacheManager.h"

namespace tovi::kov2 {

class CacheManager final : public RefCounted<ICacheManager> {
public:
    static constexpr uint32_t c_classId = 0x453855fe;
    static constexpr const char* c_className = "tovi.kov2.io.CacheManager.Standard";

    CacheManager() = default;
    ~CacheManager() override;

    INonlinearStream* createCacheFile(const std::string& name) override;
    IAsyncStream* openCacheFile(const std::string& name) override;
    bool cacheFileExists(const std::string& name) override;
    void deleteCacheFile(const std::string& name) override;
    void clearCache() override;
    void setFileSystem(IFileSystem* fileSystem) override;

    static std::string cachePath(const std::string& name) { return "Cache/" + name + ".cache"; }

private:
    // The held file system, bound to the file manager on first use.
    IFileSystem* fileSystem();

    RefPtr<IFileSystem> m_fileSystem;
};

class NullCacheManager final : public RefCounted<ICacheManager> {
public:
    static constexpr uint32_t c_classId = 0x4a07c0fe;
    static constexpr const char* c_className = "tovi.kov2.io.CacheManager.Null";

    INonlinearStream* createCacheFile(const std::string&) override { return nullptr; }
    IAsyncStream* openCacheFile(const std::string&) override { return nullptr; }
    bool cacheFileExists(const std::string&) override { return false; }
    void deleteCacheFile(const std::string&) override {}
    void clearCache() override {}
    void setFileSystem(IFileSystem*) override {}
};

} // namespace tovi::kov2
