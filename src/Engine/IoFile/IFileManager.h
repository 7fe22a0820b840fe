/*
 * The file manager: the virtual file system every file of the engine is
 * reached through (the singleton io::fileManager). It is an IFileSystem over
 * a base file system (the disk) and adds
 *   - search paths: a name not found as given is tried as path + "/" + name
 *     under each search path in turn;
 *   - mounted archives: an existing file missing on disk is looked for in the
 *     archives mounted under the longest mounted directory of its name, in
 *     mount order (mountArchive, addMergeDirectory);
 *   - path overloads, recorded and removable.
 * Deleting, moving, copying, whole-file reads and writes and full paths go
 * straight to the base file system.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/IArchive.h"
#include "Engine/IoFile/IFileSystem.h"

namespace tovi::kov2 {

class IFileManager : public IFileSystem {
public:
    static constexpr uint32_t c_iid = 0xcc0146fb;
    using ParentInterface = IFileSystem;

    // Holds the new base (adding a reference) and releases the old one.
    virtual void setBaseSystem(IFileSystem* baseSystem) = 0;
    // No reference added.
    virtual IFileSystem* getBaseSystem() = 0;
    virtual void addArchiveHandler(IArchiveHandler* handler) = 0;
    virtual void removeArchiveHandler(IArchiveHandler* handler) = 0;
    virtual bool addPathOverload(const std::string& path, const std::string& target) = 0;
    virtual bool removePathOverload(const std::string& path, const std::string& target) = 0;
    // Mounts every archive found under directory + subdirectory; a non-empty
    // filter keeps only names beginning with filter + ".rfa" or filter + "_00".
    virtual bool addMergeDirectory(const std::string& directory, const std::string& subdirectory,
                                   const std::string& filter) = 0;
    // Always false: merge directories are not recorded, so none can be removed.
    virtual bool removeMergeDirectory(const std::string& name) = 0;
    // Opens an archive file through the handler of its extension; the caller
    // owns the reference.
    virtual IArchive* openArchive(const std::string& path, bool create) = 0;
    // Opens directory + fileName and mounts it under the key made of the
    // file name; false for an unknown extension or an unopenable file.
    virtual bool mountArchive(const std::string& directory, const std::string& fileName) = 0;
    virtual void unmountAll() = 0;
    virtual void setFlag(bool flag) = 0;
    virtual void addSearchPath(const std::string& path) = 0;
    virtual void setSearchPaths(const std::vector<std::string>& paths) = 0;

protected:
    ~IFileManager() = default;
};

namespace io {
// The engine's file manager, created as the singleton "FileManager".
extern IFileManager* fileManager;
// Whether the stream that fileManager->open last returned came from a
// mounted archive.
extern bool wasOpenedFromArchive;
// The stream a loader reads from: the one it was given, else the named
// existing file opened for reading and held by holder; null when neither.
IStream* givenOrOpened(IStream* given, const std::string& name, RefPtr<IStream>& holder);
} // namespace io

} // namespace tovi::kov2
