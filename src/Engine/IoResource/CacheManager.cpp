/*
 * Turns cache names into paths and forwards creating, opening, testing and deleting to one held
 * file system. The operations get it through fileSystem(), which binds to io::fileManager on
 * demand unless setFileSystem has already supplied one. Without a file system they return null or
 * false, or do nothing.
 */
#include "Engine/IoResource/CacheManager.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IFileManager.h"

namespace tovi::kov2 {

namespace io {
ICacheManager* cacheManager = nullptr;
}

namespace {
const char* const c_cacheManagerSource = "Engine\\IoResource\\CacheManager";
}

CacheManager::~CacheManager() = default;

IFileSystem* CacheManager::fileSystem()
{
    // While io::fileManager is null nothing is stored, so the next call tries again; once bound, a
    // later change of the global goes unnoticed.
    if (!m_fileSystem && io::fileManager != nullptr)
        m_fileSystem = RefPtr<IFileSystem>::share(io::fileManager);
    return m_fileSystem.get();
}

void CacheManager::setFileSystem(IFileSystem* fileSystem)
{
    if (fileSystem == nullptr) {
        DebugMessage(DTAssert, c_cacheManagerSource, __LINE__, "fileSystem != 0");
        return;
    }
    m_fileSystem = RefPtr<IFileSystem>::share(fileSystem);
}

INonlinearStream* CacheManager::createCacheFile(const std::string& name)
{
    IFileSystem* files = fileSystem();
    if (name.empty() || files == nullptr)
        return nullptr;
    return files->open(cachePath(name), OMCreate, OAWrite, 0);
}

IAsyncStream* CacheManager::openCacheFile(const std::string& name)
{
    IFileSystem* files = fileSystem();
    if (name.empty() || files == nullptr)
        return nullptr;
    INonlinearStream* stream = files->open(cachePath(name), OMOpenExisting, OARead, OOAsync);
    if (stream == nullptr)
        return nullptr;
    // The open reference goes with the asynchronous interface of the same object.
    IAsyncStream* async = queryInterfaceAs<IAsyncStream>(stream);
    // No interface came back to carry the open reference, so it is given up here; otherwise the
    // stream would stay open with no owner.
    if (async == nullptr)
        stream->release();
    return async;
}

bool CacheManager::cacheFileExists(const std::string& name)
{
    IFileSystem* files = fileSystem();
    return files != nullptr && files->exists(cachePath(name));
}

void CacheManager::deleteCacheFile(const std::string& name)
{
    if (IFileSystem* files = fileSystem())
        files->deleteFile(cachePath(name));
}

void CacheManager::clearCache()
{
    if (IFileSystem* files = fileSystem())
        files->deleteFile("Cache");
}

} // namespace tovi::kov2
