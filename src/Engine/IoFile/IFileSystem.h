/*
 * A tree of named files: the disk (Win32FileSystem), the file manager that
 * puts search paths and archives in front of it, and every archive. Names
 * accept '/' and '\' as separators.
 *
 * open (name, mode, access, options):
 *   mode    0 create (truncate), 1 create new, 2 open existing, 3 open always
 *   access  0 read, 1 read and write, 2 write
 *   options bit 0 asynchronous (IAsyncStream transfers), bit 1 unbuffered,
 *           bit 2 no links: for files the engine names itself (logs,
 *           reports); a linked folder below the working folder on the way,
 *           or a link at the name, is refused, and mode 0 makes the file
 *           under a temporary name and renames it over the name (modes 1
 *           and 3 are refused with it)
 * The stream returned carries one reference owned by the caller.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/IoFile/IStream.h"

namespace tovi::kov2 {

enum OpenMode : int {
    OMCreate = 0,
    OMCreateNew = 1,
    OMOpenExisting = 2,
    OMOpenAlways = 3,
};

enum OpenAccess : int {
    OARead = 0,
    OAReadWrite = 1,
    OAWrite = 2,
};

enum OpenOptions : uint32_t {
    OOAsync = 1,
    OOUnbuffered = 2,
    OONoFollow = 4,
};

// One file as listings and getFileInfo describe it. Times are Windows file
// times: 100-nanosecond intervals since 1 January 1601 UTC.
struct FileInfo {
    std::string name; // '/' separated; recursive listings give a relative path
    bool isDirectory = false;
    uint32_t size = 0; // low 32 bits of the file size
    uint64_t creationTime = 0;
    uint64_t lastAccessTime = 0;
    uint64_t lastWriteTime = 0;
};

class IFileSystem : public IBase {
public:
    static constexpr uint32_t c_iid = 0x501611fe;

    virtual INonlinearStream* open(const std::string& name, int mode, int access, uint32_t options) = 0;
    virtual bool exists(const std::string& name) = 0;
    virtual bool deleteFile(const std::string& name) = 0;
    // Does not replace an existing target.
    virtual bool moveFile(const std::string& from, const std::string& to) = 0;
    virtual bool copyFile(const std::string& from, const std::string& to, bool failIfExists) = 0;
    // Reads the start of a file, at most bufferSize bytes.
    virtual bool readFile(const std::string& name, void* buffer, uint32_t bufferSize, uint32_t& bytesRead) = 0;
    // Writes a whole file; true only when at least one byte was written.
    virtual bool writeFile(const std::string& name, const void* data, uint32_t size, bool overwrite) = 0;
    // Appends the entries; returns the list's size afterwards.
    virtual uint32_t listDirectory(const std::string& directory, bool recursive, std::vector<FileInfo>& list) = 0;
    virtual bool getFileInfo(const std::string& name, FileInfo& info) = 0;
    // Replaces the name by its absolute form.
    virtual bool getFullPath(std::string& name) = 0;
    // Periodic work, such as polling change notifications.
    virtual void update() = 0;

protected:
    ~IFileSystem() = default;
};

// Receives the change notifications a listener asked for.
class IFileChangeListener : public IBase {
public:
    static constexpr uint32_t c_iid = 0xb4c1c2fc;

    virtual void onFileChange(const std::string& directory, int watchSubtree, uint32_t filter) = 0;

protected:
    ~IFileChangeListener() = default;
};

// Change-notification filter bits.
enum FileChangeFilter : uint32_t {
    FCFFileName = 0x01,
    FCFDirectoryName = 0x02,
    FCFAttributes = 0x04,
    FCFSize = 0x08,
    FCFLastWrite = 0x10,
};

// Watches directories and calls listeners from the file system's update().
class IFileChangeNotifier : public IBase {
public:
    static constexpr uint32_t c_iid = 0x472579fe;

    virtual bool addListener(IFileChangeListener* listener, const std::string& directory, int watchSubtree,
                             uint32_t filter) = 0;
    virtual void removeListener(IFileChangeListener* listener) = 0;

protected:
    ~IFileChangeNotifier() = default;
};

} // namespace tovi::kov2
